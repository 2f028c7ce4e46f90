// Haptics: the library's pulse presets fired through a scene component, the library's global
// on/off switch, and the platform's own plain vibrate call, which the switch does not mute.
//
// No device is driven headless; every pulse is recorded by kind so tests and the window can
// tell what was felt.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace pw {

enum class HapticPulse {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
    Vibrate,          // the library's plain short vibration
    PlatformVibrate,  // Handheld::Vibrate, outside the library
};
constexpr int kHapticPulseKinds = 11;
const char* HapticPulseName(HapticPulse kind);  // "Selection", "LightImpact", ...

// The library's scene component: one trigger per preset.
class HapticController final : public Behaviour {
    PW_COMPONENT(HapticController)
public:
    // The live controller, set in the creation hook (the latest one wins).
    static inline Ref<HapticController> Instance;

    void Selection();
    void Success();
    void Warning();
    void Failure();
    void LightImpact();
    void MediumImpact();
    void HeavyImpact();
    void RigidImpact();
    void SoftImpact();
    void Vibrate();
    void Fire(HapticPulse kind);  // any library kind; PlatformVibrate goes to Handheld::Vibrate

    void OnCreate() override;
    void OnDestroy() override;
};

namespace Haptics {
// The library's master switch: while off, every library pulse is dropped. On at start.
void SetEnabled(bool on);
bool Enabled();

// Pulses felt since the last reset, by kind (muted ones are not counted here).
int Count(HapticPulse kind);
int Total();
int MutedCount();                          // library pulses dropped by the master switch
const std::vector<HapticPulse>& Recent();  // the latest felt pulses, oldest first (at most 256)
void Reset();

// Told of every pulse at the moment it is felt (library kinds and the plain vibrate call alike;
// muted ones are not felt). The window shows each as a cue and drives a controller's rumble.
// One listener; an empty one removes it. It stays across Reset.
using FeltListener = std::function<void(HapticPulse)>;
void SetFeltListener(FeltListener listener);

// Engine side: fires a library pulse (the component calls this).
void Fire(HapticPulse kind);
}  // namespace Haptics

namespace Handheld {
// The platform's plain device vibration; not muted by Haptics::SetEnabled.
void Vibrate();
int VibrateCount();
}  // namespace Handheld

}  // namespace pw
