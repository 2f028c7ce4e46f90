// The headless runner: steps the game with a fixed real frame time, no window, and a clock
// of its own, so that the same seed, scene, save and player give the same run.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "app/tools/players.h"
#include "app/tools/scene_overrides.h"

namespace app {

struct SimOptions {
    double seconds = 60;          // of game time... see `realSeconds`
    bool secondsAreGame = false;  // --minutes counts game time; --seconds counts frames of real time
    uint32_t seed = 1;
    std::string scene;            // empty: an empty scene
    std::string saveDir;          // empty: a fresh store in memory; "-": the player's own
    std::string player = "idle";  // a name of PlayerNames()
    // Changes to the scene's fields before it loads (`--set`); checked already by the caller.
    std::vector<SceneOverride> overrides;
    double frameSeconds = 1.0 / 60;
    // Headless play: the state as loaded before the first minute, and the machine's own time at
    // the end beside the game time.
    bool play = false;
};

// A game set up to run headless: a fresh runtime seeded from the options, the store, the scene
// loaded and the player looking at it. Ends (store closed, runtime reset) when destroyed.
class HeadlessGame {
public:
    explicit HeadlessGame(const SimOptions& options) : options_(options) {}
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // False (with the message written to `err`) when the scene or the player cannot be had.
    bool Start(std::ostream& err);
    // The player's look and press, then one frame step. Returns what the player pressed.
    std::string Step();
    // The two halves of a step, for a caller that looks between them.
    std::string Act() { return player_->Act(frames_); }
    void Advance();
    // The run has reached its length (or the game asked to quit, or stopped at time scale 0 for
    // far longer than the run would take).
    bool Done() const;

    int64_t frames() const { return frames_; }
    Player& player() { return *player_; }

private:
    SimOptions options_;
    std::optional<Player> player_;
    int64_t frames_ = 0;
    int64_t frameLimit_ = 0;
    bool started_ = false;
};

// Runs the simulation and writes its report to `out`; returns the process exit status.
int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
