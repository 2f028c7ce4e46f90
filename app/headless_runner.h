// The headless runner: steps the game with a fixed real frame time, no window, and a clock
// of its own, so that the same seed, scene and save give the same run.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace app {

struct SimOptions {
    double seconds = 60;          // of game time... see `realSeconds`
    bool secondsAreGame = false;  // --minutes counts game time; --seconds counts frames of real time
    uint32_t seed = 1;
    std::string scene;            // empty: an empty scene
    std::string saveDir;          // empty: a fresh store in memory; "-": the player's own
    std::string player = "idle";  // idle | tapper
    double frameSeconds = 1.0 / 60;
};

// Runs the simulation and writes its report to `out`; returns the process exit status.
int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
