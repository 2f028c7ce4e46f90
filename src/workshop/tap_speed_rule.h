// The tap-to-speed rule, shared by the gameplay manager's own copy and the tap manager: both act
// on the one global time scale with the same constants.
#pragma once

#include "platform/core/time.h"

namespace tap_speed {

inline constexpr float kTapStep = 0.1f;         // added per tap (as a 32-bit float)
inline constexpr float kTapCap = 1.4f;          // a tap adds a step only while the scale is below
inline constexpr float kQuietAfterTap = 0.8f;   // game seconds after the latest tap (strictly more)
inline constexpr float kWatchdogPeriod = 1.0f;  // game seconds
inline constexpr float kSlowDownPeriod = 0.5f;  // game seconds
inline constexpr float kSlowDownFloor = 1.0f;   // a slow-down tick removes a step only while above

// One tap's step: raises the scale while it is below the cap and updates the boost.
inline void StepUp(float& currentTap) {
    if (pw::Time::Scale() < kTapCap) {
        pw::Time::SetScale(pw::Time::Scale() + kTapStep);
        currentTap = pw::Time::Scale() - 1.0f;
    }
}

// True once the quiet time after the latest tap has passed.
inline bool TapsStopped(float tapTime) {
    return pw::Time::Now() > tapTime + kQuietAfterTap;
}

// One slow-down tick's step: lowers the scale while it is above the floor; false when it did not.
inline bool StepDown(float& currentTap) {
    if (pw::Time::Scale() <= kSlowDownFloor) return false;
    pw::Time::SetScale(pw::Time::Scale() + -kTapStep);
    currentTap = pw::Time::Scale() - 1.0f;
    return true;
}

}  // namespace tap_speed
