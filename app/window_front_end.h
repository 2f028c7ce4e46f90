// The desktop window: draws the scene's shapes through the main camera and the widgets where
// they are placed, turns mouse presses into taps on controls or touches on the play area, and
// steps the game with the measured frame time.
#pragma once

#include <ostream>
#include <string>

namespace app {

struct PlayOptions {
    std::string scene = "workshop";
    std::string saveDir;  // empty: the player's own saved game
    int width = 540;      // window pixels; the game's screen is 1080 x 1920, scaled to fit
    int height = 960;
};

// False in `opened` when no window could be made (no display): the caller runs headless instead.
int RunWindow(const PlayOptions& options, std::ostream& out, std::ostream& err, bool& opened);

}  // namespace app
