// Haptic cues: what the player would feel in the hand, shown on screen and rumbled on a game
// controller. Every pulse the game really fires (after the haptic gate and the library's master
// switch) jolts the picture for a moment; each kind has its own pattern, and the strong pulse
// moves it the most.
#pragma once

#include <vector>

#include "platform/services/haptics.h"

struct _SDL_GameController;

namespace app {

struct Jolt {
    int x = 0, y = 0;  // window pixels to move the picture by, x right, y up
};

class HapticCues {
public:
    // Starts listening to the pulses the game fires.
    void Attach();
    void Detach();

    // A pulse felt now (also what the listener calls).
    void Felt(pw::HapticPulse kind);
    // Real time moves on by `seconds`; cues that are over are dropped.
    void Advance(double seconds);
    // How far the picture is moved now, for a window `height` pixels high.
    Jolt Offset(int height) const;
    bool Active() const { return !cues_.empty(); }

    // The game controller that rumbles with the pulses, opened when one is plugged in.
    void ControllerAdded(int joystickIndex);
    void ControllerRemoved(int instanceId);

private:
    struct Cue {
        pw::HapticPulse kind;
        double age = 0;  // real seconds since it was felt
    };
    std::vector<Cue> cues_;
    _SDL_GameController* controller_ = nullptr;
};

// The shape of one kind's cue: how long, how far (in thousandths of the window's height), which
// way, and how often it turns.
struct CuePattern {
    double seconds;
    float strength;
    float dirX, dirY;
    float turnsPerSecond;         // 0: one push that eases back
    float rumbleLow, rumbleHigh;  // 0..1 motor strengths
};
const CuePattern& PatternOf(pw::HapticPulse kind);

}  // namespace app
