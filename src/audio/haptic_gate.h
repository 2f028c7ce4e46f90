// The haptic gate: the one rule every vibration of the game obeys.
//
// A gated pulse fires only while the stored switch "VIBRATION" reads exactly 1 and the haptics
// component is in the scene. The strong pulse is the platform's own vibrate call, so the haptics
// library's master switch does not mute it; every other kind goes through the library.
#pragma once

namespace haptics {

enum class PulseKind {
    Vibrate,      // the library's plain short vibration
    Strong,       // the platform's own vibrate call
    Failure,      // the library's failure pattern
    Success,      // the library's success pattern
    LightImpact,  // the library's light-impact pattern
};

// Fires `kind` when the gate is open; returns whether it fired.
bool GatedPulse(PulseKind kind);

// The press line's selection pulse (a coin appearing, a tap on the play area): straight on the
// haptics component, without the gate; only the library's master switch mutes it.
void SelectionPulse();

}  // namespace haptics
