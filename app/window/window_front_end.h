// The desktop window: draws the scene's shapes through the main camera and the widgets where
// they are placed, turns mouse presses into taps on controls or touches on the play area, and
// steps the game with the measured frame time.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace app {

struct PlayOptions {
    std::string scene = "workshop";
    std::string saveDir;  // empty: the player's own saved game
    int width = 540;      // window pixels; the game's screen is 1080 x 1920, scaled to fit
    int height = 960;
    bool debug = false;  // the frame-rate and time-scale overlay from the start (F3 toggles it)

    // Scripted play, for screenshots and tests: seconds are real seconds played (the frame
    // times the game was stepped with). With shots, the window closes after the last one.
    struct Shot {
        double afterSeconds = 0;
        std::string file;  // PNG
    };
    struct Click {
        double atSeconds = 0;
        float x = 0, y = 0;  // design-screen point (1080 x 1920, origin bottom-left)
    };
    std::vector<Shot> shots;
    std::vector<Click> clicks;
};

// False in `opened` when no window could be made (no display): the caller runs headless instead.
int RunWindow(const PlayOptions& options, std::ostream& out, std::ostream& err, bool& opened);

}  // namespace app
