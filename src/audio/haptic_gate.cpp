/*
 * Turns a requested pulse into one call on the haptics component or the platform, once the stored
 * switch and then the component's presence have been checked. Both checks precede the choice of
 * kind, so even Strong needs the component in the scene.
 */
#include "audio/haptic_gate.h"

#include "platform/host/settings.h"
#include "platform/services/haptics.h"
#include "state/keys.h"

namespace haptics {

bool GatedPulse(PulseKind kind) {
    if (pw::Settings::GetFloat(keys::VIBRATION) != 1.0f) return false;
    if (!pw::HapticController::Instance) return false;
    pw::HapticController& h = *pw::HapticController::Instance.Get();
    switch (kind) {
        case PulseKind::Vibrate:
            h.Vibrate();
            break;
        case PulseKind::Strong:
            pw::Handheld::Vibrate();
            break;
        case PulseKind::Failure:
            h.Failure();
            break;
        case PulseKind::Success:
            h.Success();
            break;
        case PulseKind::LightImpact:
            h.LightImpact();
            break;
    }
    // Means a call was made, not that the device vibrated.
    return true;
}

void SelectionPulse() {
    if (pw::HapticController::Instance) pw::HapticController::Instance->Selection();
}

}  // namespace haptics
