// Tap-to-speed: every tap raises the one global time scale by 0.1 while it is below 1.4, a set of
// wheel props turns while the player keeps tapping, and once the taps have stopped for more than
// 0.8 s of game time the scale sinks back by 0.1 every 0.5 s until it is no longer above 1.
// The workshop's gameplay manager applies the same rule to the same scale, so taps on either add
// up under the one cap.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

class TAP_TAP_to_speedUP_Manager final : public pw::Behaviour {
    PW_COMPONENT(TAP_TAP_to_speedUP_Manager)
public:
    // editor-set
    std::vector<pw::Ref<pw::SceneObject>> all_chakar_Obj;  // wheel props, each with a scene tween

    void Fields(pw::FieldVisitor& v) override;

    void OnStart() override;

    void BT_Tap_To_Speed_Inc();
    pw::Routine Wait_For_RESET_speed();
    pw::Routine Slow_Speed_Slow();

private:
    void PlayWheels();
    void PauseWheels();

    // working
    float Tap_timeCount = 0;  // game time of the latest tap
    float CurrentTAP = 0;     // time scale - 1 after the latest step
    bool IS_TAP_TAP = false;  // a burst of taps is in progress
};
