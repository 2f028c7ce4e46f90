#include "app/tools/headless_runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/tools/sim_report.h"
#include "game_setup.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/core/wall_clock.h"
#include "platform/host/application.h"
#include "platform/host/settings.h"
#include "scenes/scene_file.h"

namespace app {
namespace {

std::string Clock(double seconds) {
    char buf[32];
    auto total = static_cast<long long>(std::floor(seconds + 1e-6));
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", total / 60, total % 60);
    return buf;
}

}  // namespace

HeadlessGame::~HeadlessGame() {
    if (!started_) return;
    pw::Settings::Close();
    pw::Runtime::Get().Reset();
}

bool HeadlessGame::Start(std::ostream& err) {
    const std::optional<PlayerKind> kind = ParsePlayer(options_.player);
    if (!kind) {
        err << "pumpworks: no player '" << options_.player << "'\n";
        return false;
    }
    RegisterAllComponents();
    auto& rt = pw::Runtime::Get();
    rt.Reset();
    started_ = true;
    pw::Random::Seed(options_.seed);

    // The run's own clock: wall-clock delays count the simulated real time, so runs repeat.
    const double frame = options_.frameSeconds;
    pw::WallClock::SetSource(
        [this, frame] { return static_cast<int64_t>(std::llround(frames_ * frame * 1000.0)); });

    // Without a save folder the run keeps its store in memory: nothing is made on disk.
    std::string message;
    if (options_.saveDir.empty())
        pw::Settings::OpenInMemory();
    else if (!OpenStore(options_.saveDir == "-" ? std::string() : options_.saveDir, message)) {
        err << "pumpworks: " << message << "\n";
        if (pw::Settings::OpenElsewhereBy() != 0) return false;
    }

    if (!options_.scene.empty()) {
        std::string error;
        // The scene as the file has it, or as changed by the overrides: registered again at each
        // start, so that one run's changes never reach the next one of the same process.
        if (options_.overrides.empty()) {
            scenes::RegisterSceneFile(options_.scene, options_.scene + ".json");
        } else {
            rt.RegisterScene(options_.scene,
                             [scene = options_.scene, overrides = options_.overrides](std::string& message) {
                                 std::string text, path;
                                 if (!ReadSceneOf(scene, text, path, message)) return false;
                                 if (!ApplyOverrides(text, path, overrides, message)) return false;
                                 return scenes::LoadSceneText(text, path, message);
                             });
        }
        if (!rt.LoadScene(options_.scene, &error)) {
            err << "pumpworks: " << error << "\n";
            return false;
        }
    }
    player_.emplace(*kind, options_.seed);
    player_->Begin(options_.scene);
    // A game stopped at time scale 0 (a settings panel left open) would never get there.
    frameLimit_ = options_.secondsAreGame ? static_cast<int64_t>(options_.seconds / frame * 20) + 600
                                          : static_cast<int64_t>(std::llround(options_.seconds / frame));
    // Any time above zero asked for runs at least its one frame.
    if (options_.seconds > 0) frameLimit_ = std::max<int64_t>(frameLimit_, 1);
    return true;
}

std::string HeadlessGame::Step() {
    std::string pressed = Act();
    Advance();
    return pressed;
}

void HeadlessGame::Advance() {
    pw::Runtime::Get().Step(options_.frameSeconds);
    ++frames_;
}

bool HeadlessGame::Done() const {
    if (frames_ >= frameLimit_ || pw::Application::QuitRequested()) return true;
    return options_.secondsAreGame && pw::Time::NowExact() >= options_.seconds - 1e-9;
}

int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err) {
    const auto began = std::chrono::steady_clock::now();
    HeadlessGame game(options);
    if (!game.Start(err)) return 1;
    SceneReport report = options.scene.empty() ? SceneReport{} : ReportFor(options.scene);

    double nextMinute = 60;
    if (options.play && report.minuteLine) {
        // The state as loaded: one frame runs the start hooks that set it up.
        game.Step();
        out << Clock(pw::Time::NowExact()) << "  " << report.minuteLine() << "\n";
    }
    while (!game.Done()) {
        game.Step();
        if (report.minuteLine && pw::Time::NowExact() >= nextMinute - 1e-9) {
            out << Clock(pw::Time::NowExact()) << "  " << report.minuteLine() << "\n";
            nextMinute += 60;
        }
    }

    const Player& player = game.player();
    char line[200];
    if (options.play) {
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::snprintf(line, sizeof line, "played %s of game time in %.2f s of real time (%lld frame%s)",
                      Clock(pw::Time::NowExact()).c_str(), took, static_cast<long long>(game.frames()),
                      game.frames() == 1 ? "" : "s");
    } else {
        std::snprintf(line, sizeof line, "frames stepped: %lld, game time reached: %.3f s, real time: %.3f s",
                      static_cast<long long>(game.frames()), pw::Time::NowExact(),
                      game.frames() * options.frameSeconds);
    }
    out << line;
    if (ParsePlayer(options.player)->taps) out << ", taps: " << player.taps();
    if (ParsePlayer(options.player)->buying != PlayerKind::Buying::None)
        out << ", purchases: " << player.purchases();
    out << "\n";
    if (report.summary) out << "summary: " << report.summary() << "\n";
    return 0;
}

}  // namespace app
