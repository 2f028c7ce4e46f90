#include "app/window/haptic_cues.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace app {

const CuePattern& PatternOf(pw::HapticPulse kind) {
    using K = pw::HapticPulse;
    // Strengths in thousandths of the window height (960 px high: 14 = 13 px).
    static const CuePattern kStrong{0.30, 14, 1, 0.3f, 28, 1.0f, 1.0f};  // the platform's own vibrate
    static const CuePattern kVibrate{0.16, 8, 1, 0, 30, 0.6f, 0.6f};     // the library's plain buzz
    static const CuePattern kFailure{0.24, 7, 1, 0, 9, 0.7f, 0.2f};      // a slow head shake
    static const CuePattern kWarning{0.20, 6, 1, 0, 12, 0.5f, 0.3f};
    static const CuePattern kSuccess{0.18, 5, 0, 1, 11, 0.2f, 0.6f};  // two little hops up
    static const CuePattern kHeavy{0.14, 9, 0, -1, 0, 0.9f, 0.4f};
    static const CuePattern kMedium{0.11, 6, 0, -1, 0, 0.6f, 0.3f};
    static const CuePattern kLight{0.08, 3, 0, -1, 0, 0.25f, 0.15f};  // one small nudge down
    static const CuePattern kRigid{0.06, 4, 0, -1, 0, 0.2f, 0.5f};
    static const CuePattern kSoft{0.12, 3, 0, -1, 0, 0.3f, 0.1f};
    static const CuePattern kSelection{0.05, 2, 1, 0, 0, 0.0f, 0.25f};  // a tick to the side
    switch (kind) {
        case K::PlatformVibrate:
            return kStrong;
        case K::Vibrate:
            return kVibrate;
        case K::Failure:
            return kFailure;
        case K::Warning:
            return kWarning;
        case K::Success:
            return kSuccess;
        case K::HeavyImpact:
            return kHeavy;
        case K::MediumImpact:
            return kMedium;
        case K::LightImpact:
            return kLight;
        case K::RigidImpact:
            return kRigid;
        case K::SoftImpact:
            return kSoft;
        case K::Selection:
            return kSelection;
    }
    return kSelection;
}

void HapticCues::Attach() {
    pw::Haptics::SetFeltListener([this](pw::HapticPulse kind) { Felt(kind); });
}

void HapticCues::Detach() {
    pw::Haptics::SetFeltListener({});
    if (controller_) SDL_GameControllerClose(controller_);
    controller_ = nullptr;
}

void HapticCues::Felt(pw::HapticPulse kind) {
    cues_.push_back({kind, 0});
    if (cues_.size() > 16) cues_.erase(cues_.begin());  // a burst of pulses is one long shake
    if (controller_) {
        const CuePattern& p = PatternOf(kind);
        SDL_GameControllerRumble(controller_, static_cast<Uint16>(p.rumbleLow * 0xFFFF),
                                 static_cast<Uint16>(p.rumbleHigh * 0xFFFF),
                                 static_cast<Uint32>(std::lround(p.seconds * 1000)));
    }
}

void HapticCues::Advance(double seconds) {
    for (Cue& c : cues_) c.age += seconds;
    std::erase_if(cues_, [](const Cue& c) { return c.age >= PatternOf(c.kind).seconds; });
}

Jolt HapticCues::Offset(int height) const {
    float x = 0, y = 0;
    for (const Cue& c : cues_) {
        const CuePattern& p = PatternOf(c.kind);
        const float u = static_cast<float>(c.age / p.seconds);  // 0..1 through the cue
        const float fade = (1 - u) * (1 - u);
        // A shake turns side to side; a push goes one way and eases back. Both start at full
        // strength, so the very next frame shows the pulse.
        float swing = 1;
        if (p.turnsPerSecond > 0)
            swing = (static_cast<long>(std::floor(c.age * p.turnsPerSecond * 2)) % 2 == 0) ? 1.0f : -1.0f;
        const float px = p.strength * 0.001f * static_cast<float>(height) * fade * swing;
        x += px * p.dirX;
        y += px * p.dirY;
    }
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

void HapticCues::ControllerAdded(int joystickIndex) {
    if (controller_ || !SDL_IsGameController(joystickIndex)) return;
    controller_ = SDL_GameControllerOpen(joystickIndex);
}

void HapticCues::ControllerRemoved(int instanceId) {
    if (!controller_) return;
    SDL_Joystick* j = SDL_GameControllerGetJoystick(controller_);
    if (j && SDL_JoystickInstanceID(j) == instanceId) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
    }
}

}  // namespace app
