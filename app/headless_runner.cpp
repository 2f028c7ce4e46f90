#include "app/headless_runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/game_setup.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/wall_clock.h"

namespace app {
namespace {

// A store folder of its own for a run that was given none; removed when the run ends.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "pumpworks-sim-XXXXXX").string();
        if (char* p = mkdtemp(tmpl.data())) path_ = p;
    }
    ~TemporaryFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err) {
    RegisterAllComponents();
    auto& rt = pw::Runtime::Get();
    rt.Reset();
    pw::Random::Seed(options.seed);

    TemporaryFolder temp;
    std::string dir = options.saveDir.empty() ? temp.path() : options.saveDir == "-" ? std::string() : options.saveDir;
    std::string message;
    if (!OpenStore(dir, message)) err << "pumpworks: " << message << "\n";

    // The run's own clock: wall-clock delays count the simulated real time, so runs repeat.
    int64_t frames = 0;
    const double frame = options.frameSeconds;
    pw::WallClock::SetSource([&] { return static_cast<int64_t>(std::llround(frames * frame * 1000.0)); });

    if (!options.scene.empty()) {
        std::string error;
        if (!rt.LoadScene(options.scene, &error)) {
            err << "pumpworks: " << error << "\n";
            pw::Settings::Close();
            return 1;
        }
    }

    if (options.secondsAreGame) {
        while (pw::Time::NowExact() < options.seconds - 1e-9) {
            rt.Step(frame);
            ++frames;
        }
    } else {
        const auto total = static_cast<int64_t>(std::llround(options.seconds / frame));
        for (; frames < total; ++frames) rt.Step(frame);
    }

    char line[160];
    std::snprintf(line, sizeof line, "frames stepped: %lld, game time reached: %.3f s\n",
                  static_cast<long long>(frames), pw::Time::NowExact());
    out << line;
    pw::Settings::Close();
    rt.Reset();
    return 0;
}

}  // namespace app
