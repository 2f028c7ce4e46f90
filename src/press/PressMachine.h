// A press machine: it watches the space above its press head with a ray and strokes every coin
// object it has not just pressed, paying the income, showing the earn popup and steam at the bottom
// of the stroke and switching the coin object to its next model.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"
#include "platform/services/animation.h"
#include "platform/services/render.h"
#include "press/AnimationController.h"
#include "press/StateWhichMhacine.h"

namespace Tarnwick {

class PressMachine : public pw::Behaviour {
    PW_COMPONENT_NAMED(PressMachine, "Tarnwick.PressMachine")
public:
    // editor-set
    StateWhichMhacine stateWhichMhacine = StateWhichMhacine::Crude;
    pw::Ref<pw::Transform> press;           // the head; the ray starts at its world position
    pw::Ref<pw::Transform> earnCanvaPoint;  // where the stroke's earn popup appears
    pw::Ref<pw::ParticleEffect> pressSteam;
    pw::Ref<pw::Animator> conveyorAnimator;

private:
    // working
    pw::Vector3 _basePosition;  // top of the stroke
    pw::Vector3 _target;        // bottom of the stroke

public:
    // editor-set
    std::string _tag = "Coin";  // what a hit object must carry to be pressed
    // working
    // Identity of the object pressed last: the same object is never pressed twice in a row.
    int32_t ID = 0;

private:
    // working
    pw::Ref<AnimationController> _animationController;

public:
    void Fields(pw::FieldVisitor& v) override;

    void OnStart() override;
    void OnUpdate() override;

    // One paying stroke of `press`: `time` is each half of the stroke, `delay` the pause at the bottom.
    void PressAnimation(pw::Ref<pw::Transform> press, float time, float delay,
                        pw::Ref<pw::ParticleEffect> pressSteam);
    void WhichPress(StateWhichMhacine state, pw::Transform& t);
    // Strokes every half second without paying; runs only when the scene starts it.
    pw::Routine AutoMatic_Press_Machine();

    static constexpr float kRayLength = 25.0f;

private:
    void StrokeSound();  // the first or second press clip of the line's effects player
};

}  // namespace Tarnwick
