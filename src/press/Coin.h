// A coin object, the workpiece of the press line: every activation by the pool drops it from the
// cut point onto a conveyor side, lands it on the belt and starts that side's ride. Its three child
// models (0 raw, 1 half-pressed, 2 finished) are switched by the presses.
#pragma once

#include <cstdint>

#include "platform/core/class_wide.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/services/animation.h"
#include "platform/services/render.h"
#include "platform/services/rigid_body.h"
#include "press/State_WichDirection.h"

namespace Tarnwick {

class Coin : public pw::Behaviour {
    PW_COMPONENT_NAMED(Coin, "Tarnwick.Coin")
public:
    // Side choices made so far by every coin object; even counts go left once the left side is open.
    static inline pw::ClassWide<int32_t> whichpoint{0};

    // working
    State_WichDirection state_WichDirection = State_WichDirection::Left;
    // editor-set
    pw::Ref<pw::Transform> leftPoint;   // falling point of the left side
    pw::Ref<pw::Transform> rightPoint;  // falling point of the right side
    pw::Ref<pw::Animator> animator;     // the ride: triggers "Left" and "Right"
    pw::Ref<pw::Trail> trailRenderer;
    pw::Ref<pw::RigidBody> rgdbody;

    void Fields(pw::FieldVisitor& v) override;

    void OnEnable() override;
    void OnUpdate() override;

    pw::Vector3 WhichFallingPoint();
    void defaultMesh();
    void Convert_coin_Press_1();
    void Convert_coin_Press_2();

    static constexpr pw::Vector3 kBlankColliderSize{0.02f, 0.45f, 0.45f};
    static constexpr pw::Vector3 kCoinColliderSize{0.02f, 0.08f, 0.08f};

private:
    void Landing();
    void SetModel(int index, bool active);
    void SetColliderSize(pw::Vector3 size);

    // working
    pw::Vector3 _fallingPoint;
};

}  // namespace Tarnwick
