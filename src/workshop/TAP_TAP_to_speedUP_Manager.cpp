/*
 * Turns button taps into time scale steps and runs two self-restarting routines that undo them.
 * The watchdog runs from start on; when it finds a burst over, it pauses the wheels and starts the
 * slow-down chain. That chain ends at a new tap or once no step is left to remove.
 */
#include "workshop/TAP_TAP_to_speedUP_Manager.h"

#include "platform/core/time.h"
#include "platform/services/tween_animation.h"
#include "platform/services/ui.h"
#include "workshop/tap_speed_rule.h"

namespace {
[[maybe_unused]] const bool kButtonMethods = pw::ButtonMethods::Register<TAP_TAP_to_speedUP_Manager>(
    "BT_Tap_To_Speed_Inc", &TAP_TAP_to_speedUP_Manager::BT_Tap_To_Speed_Inc);

pw::TweenAnimation* TweenOf(pw::Ref<pw::SceneObject>& prop) {
    return prop ? prop->GetComponent<pw::TweenAnimation>() : nullptr;
}
}  // namespace

void TAP_TAP_to_speedUP_Manager::Fields(pw::FieldVisitor& v) {
    v("all_chakar_Obj", all_chakar_Obj);
}

void TAP_TAP_to_speedUP_Manager::OnStart() {
    StartRoutine(Wait_For_RESET_speed());
    PauseWheels();
}

void TAP_TAP_to_speedUP_Manager::PlayWheels() {
    for (auto& prop : all_chakar_Obj)
        if (auto* tween = TweenOf(prop)) tween->Play();
}

void TAP_TAP_to_speedUP_Manager::PauseWheels() {
    for (auto& prop : all_chakar_Obj)
        if (auto* tween = TweenOf(prop)) tween->Pause();
}

void TAP_TAP_to_speedUP_Manager::BT_Tap_To_Speed_Inc() {
    Tap_timeCount = pw::Time::Now();
    if (!IS_TAP_TAP) PlayWheels();  // only the first tap of a burst
    IS_TAP_TAP = true;
    tap_speed::StepUp(CurrentTAP);
}

pw::Routine TAP_TAP_to_speedUP_Manager::Wait_For_RESET_speed() {
    co_await pw::WaitSeconds{tap_speed::kWatchdogPeriod};
    // Clearing the flag below makes one burst start one slow-down chain, however long the quiet
    // lasts.
    if (tap_speed::TapsStopped(Tap_timeCount) && IS_TAP_TAP) {
        IS_TAP_TAP = false;
        StartRoutine(Slow_Speed_Slow());
        PauseWheels();
    }
    StartRoutine(Wait_For_RESET_speed());
}

pw::Routine TAP_TAP_to_speedUP_Manager::Slow_Speed_Slow() {
    co_await pw::WaitSeconds{tap_speed::kSlowDownPeriod};
    // The tap check comes first, so the scale is not lowered during a burst. Ticks 0.5 s apart
    // normally meet the 0.8 s window after a new tap, which ends this chain before the watchdog
    // starts another.
    if (tap_speed::TapsStopped(Tap_timeCount) && tap_speed::StepDown(CurrentTAP))
        StartRoutine(Slow_Speed_Slow());
}
