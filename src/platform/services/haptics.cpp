/*
 * Routes haptic pulses to a shared record and an optional listener. Controller methods go through
 * HapticController::Fire to Haptics::Fire, which checks the kind and the master switch before Felt
 * records the pulse. The plain vibrate call goes straight to Felt and so ignores the switch.
 */
#include "platform/services/haptics.h"

#include <array>

#include "platform/core/log.h"

namespace pw {

namespace {

constexpr size_t kRecentPulses = 256;

struct Record {
    bool enabled = true;
    // Indexed by the enum's value, so kHapticPulseKinds must grow with the enum.
    std::array<int, kHapticPulseKinds> counts{};
    int total = 0;
    int muted = 0;
    std::vector<HapticPulse> recent;
};
Record& R() {
    static Record r;
    return r;
}

Haptics::FeltListener& Listener() {
    static Haptics::FeltListener listener;
    return listener;
}

void Felt(HapticPulse kind) {
    Record& r = R();
    ++r.counts[static_cast<size_t>(kind)];
    ++r.total;
    if (r.recent.size() >= kRecentPulses) r.recent.erase(r.recent.begin());
    r.recent.push_back(kind);
    // Called after the record is updated, so a listener that reads the counts finds this pulse
    // included.
    if (Listener()) Listener()(kind);
}

// An enum can hold a value cast from any integer; this keeps such values from indexing outside
// counts.
bool InRange(HapticPulse kind) {
    const int i = static_cast<int>(kind);
    return i >= 0 && i < kHapticPulseKinds;
}

}  // namespace

const char* HapticPulseName(HapticPulse kind) {
    switch (kind) {
        case HapticPulse::Selection:
            return "Selection";
        case HapticPulse::Success:
            return "Success";
        case HapticPulse::Warning:
            return "Warning";
        case HapticPulse::Failure:
            return "Failure";
        case HapticPulse::LightImpact:
            return "LightImpact";
        case HapticPulse::MediumImpact:
            return "MediumImpact";
        case HapticPulse::HeavyImpact:
            return "HeavyImpact";
        case HapticPulse::RigidImpact:
            return "RigidImpact";
        case HapticPulse::SoftImpact:
            return "SoftImpact";
        case HapticPulse::Vibrate:
            return "Vibrate";
        case HapticPulse::PlatformVibrate:
            return "PlatformVibrate";
    }
    return "Unknown";
}

void HapticController::Selection() {
    Fire(HapticPulse::Selection);
}
void HapticController::Success() {
    Fire(HapticPulse::Success);
}
void HapticController::Warning() {
    Fire(HapticPulse::Warning);
}
void HapticController::Failure() {
    Fire(HapticPulse::Failure);
}
void HapticController::LightImpact() {
    Fire(HapticPulse::LightImpact);
}
void HapticController::MediumImpact() {
    Fire(HapticPulse::MediumImpact);
}
void HapticController::HeavyImpact() {
    Fire(HapticPulse::HeavyImpact);
}
void HapticController::RigidImpact() {
    Fire(HapticPulse::RigidImpact);
}
void HapticController::SoftImpact() {
    Fire(HapticPulse::SoftImpact);
}
void HapticController::Vibrate() {
    Fire(HapticPulse::Vibrate);
}

void HapticController::Fire(HapticPulse kind) {
    // Sent on separately because Haptics::Fire refuses this kind.
    if (kind == HapticPulse::PlatformVibrate) {
        Handheld::Vibrate();
        return;
    }
    Haptics::Fire(kind);
}

void HapticController::OnCreate() {
    Instance = this;
}

void HapticController::OnDestroy() {
    // Only the current holder clears the handle: if A is created, then B, destroying A leaves B in
    // place.
    if (Instance.Get() == this) Instance = nullptr;
}

namespace Haptics {
void SetEnabled(bool on) {
    R().enabled = on;
}
bool Enabled() {
    return R().enabled;
}
int Count(HapticPulse kind) {
    return InRange(kind) ? R().counts[static_cast<size_t>(kind)] : 0;
}
int Total() {
    return R().total;
}
int MutedCount() {
    return R().muted;
}
const std::vector<HapticPulse>& Recent() {
    return R().recent;
}
void Reset() {
    // Also turns the master switch back on; the listener is held outside the record and so
    // survives.
    R() = Record{};
}
void SetFeltListener(FeltListener listener) {
    Listener() = std::move(listener);
}

void Fire(HapticPulse kind) {
    if (!InRange(kind) || kind == HapticPulse::PlatformVibrate) {
        Log::Warning("Haptics: not a pulse preset of the library; nothing fired");
        return;
    }
    if (!R().enabled) {
        // A muted pulse raises only this count; totals, recent pulses and the listener do not see
        // it.
        ++R().muted;
        return;
    }
    Felt(kind);
}
}  // namespace Haptics

namespace Handheld {
void Vibrate() {
    Felt(HapticPulse::PlatformVibrate);
}
int VibrateCount() {
    return R().counts[static_cast<size_t>(HapticPulse::PlatformVibrate)];
}
}  // namespace Handheld

}  // namespace pw
