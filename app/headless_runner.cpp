#include "app/headless_runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/game_setup.h"
#include "app/sim_report.h"
#include "platform/application.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"

namespace app {
namespace {

// The tapper: a burst of taps on the middle of the play area every so often. A tap on a control
// presses it; anywhere else it touches the play area, as a finger would.
class Tapper {
public:
    void Step(int64_t frame) {
        constexpr int64_t kBurstEvery = 60 * 15;  // frames: a burst every 15 s of real time
        constexpr int64_t kTapEvery = 9;          // frames between the taps of a burst
        constexpr int kTapsPerBurst = 6;
        int64_t inBurst = frame % kBurstEvery;
        if (inBurst % kTapEvery != 0 || inBurst / kTapEvery >= kTapsPerBurst) return;
        pw::Vector2 p = pw::Ui::ScreenSize() * 0.5f;
        if (!pw::Ui::TapAt(p)) pw::Input::Tap(1, p);
        ++taps_;
    }
    int taps() const { return taps_; }

private:
    int taps_ = 0;
};

std::string Clock(double seconds) {
    char buf[32];
    // The small addition keeps 59.9999999 from showing as 00:59. Minutes are not carried into
    // hours: 3725 seconds gives 62:05.
    auto total = static_cast<long long>(std::floor(seconds + 1e-6));
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", total / 60, total % 60);
    return buf;
}

}  // namespace

int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err) {
    RegisterAllComponents();
    auto& rt = pw::Runtime::Get();
    rt.Reset();
    pw::Random::Seed(options.seed);

    // The run's own clock: wall-clock delays count the simulated real time, so runs repeat.
    int64_t frames = 0;
    const double frame = options.frameSeconds;
    pw::WallClock::SetSource([&] { return static_cast<int64_t>(std::llround(frames * frame * 1000.0)); });

    // Without a save folder the run keeps its store in memory: nothing is made on disk.
    std::string message;
    if (options.saveDir.empty())
        pw::Settings::OpenInMemory();
    else if (!OpenStore(options.saveDir == "-" ? std::string() : options.saveDir, message))
        err << "pumpworks: " << message << "\n";

    SceneReport report;
    if (!options.scene.empty()) {
        std::string error;
        if (!rt.LoadScene(options.scene, &error)) {
            err << "pumpworks: " << error << "\n";
            pw::Settings::Close();
            rt.Reset();
            return 1;
        }
        report = ReportFor(options.scene);
    }

    Tapper tapper;
    const bool tapping = options.player == "tapper";
    double nextMinute = 60;
    auto stepOnce = [&] {
        if (tapping) tapper.Step(frames);
        rt.Step(frame);
        ++frames;
        if (report.minuteLine && pw::Time::NowExact() >= nextMinute - 1e-9) {
            out << Clock(pw::Time::NowExact()) << "  " << report.minuteLine() << "\n";
            nextMinute += 60;
        }
    };
    if (options.secondsAreGame) {
        // A game stopped at time scale 0 (a settings panel left open) would never get there.
        const auto frameLimit = static_cast<int64_t>(options.seconds / frame * 20) + 600;
        while (pw::Time::NowExact() < options.seconds - 1e-9 && frames < frameLimit &&
               !pw::Application::QuitRequested())
            stepOnce();
    } else {
        const auto total = static_cast<int64_t>(std::llround(options.seconds / frame));
        while (frames < total && !pw::Application::QuitRequested()) stepOnce();
    }

    char line[200];
    std::snprintf(line, sizeof line, "frames stepped: %lld, game time reached: %.3f s, real time: %.3f s",
                  static_cast<long long>(frames), pw::Time::NowExact(), frames * frame);
    out << line;
    if (tapping) out << ", taps: " << tapper.taps();
    out << "\n";
    if (report.summary) out << "summary: " << report.summary() << "\n";
    pw::Settings::Close();
    rt.Reset();
    return 0;
}

}  // namespace app
