#include "app/report_command.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "app/option_checks.h"
#include "app/tools/economy_report.h"
#include "app/tools/economy_run.h"
#include "app/tools/players.h"
#include "game_setup.h"

namespace app {

struct ReportCommand::Values {
    CLI::App* report = nullptr;
    CLI::App* run = nullptr;
    std::string scene, minutes = "60", players = "idle,tapper,buyer,planner", seeds = "8", jobs, saveDir, out;
    // report-run
    std::string runScene, runMinutes, runPlayer, runSeed, series, purchases, runSaveDir;
};

ReportCommand::ReportCommand(CLI::App& cli) : v_(std::make_unique<Values>()) {
    Values& v = *v_;
    v.report = cli.add_subcommand("report", "measure the economy of a line: players x seeds, with charts");
    v.report->add_option("--scene", v.scene, "the line: workshop or press")->required();
    v.report->add_option("--minutes", v.minutes, "game minutes each run plays (default 60)");
    v.report->add_option("--players", v.players,
                         "players, comma-separated (default idle,tapper,buyer,planner; also buyer+tap, "
                         "planner+tap, and +skins after a buying one for the workshop's skins)");
    v.report->add_option("--seeds", v.seeds, "seeds per player, 1 to N (default 8)");
    v.report->add_option("--jobs", v.jobs, "runs at once (default: one per core)");
    v.report->add_option("--save-dir", v.saveDir,
                         "start every run from a copy of the saved game in this folder");
    v.report->add_option("--out", v.out, "folder for series.csv, purchases.csv, summary.json, index.html")
        ->required();

    // One run of a report, in a process of its own; not for people.
    v.run = cli.add_subcommand("report-run", "");
    v.run->group("");
    v.run->add_option("--scene", v.runScene)->required();
    v.run->add_option("--minutes", v.runMinutes)->required();
    v.run->add_option("--player", v.runPlayer)->required();
    v.run->add_option("--seed", v.runSeed)->required();
    v.run->add_option("--series", v.series)->required();
    v.run->add_option("--purchases", v.purchases)->required();
    v.run->add_option("--save-dir", v.runSaveDir);
}

ReportCommand::~ReportCommand() = default;

bool ReportCommand::Chosen() const {
    return v_->report->parsed() || v_->run->parsed();
}

int ReportCommand::Run(std::ostream& out, std::ostream& err) {
    const Values& v = *v_;
    std::string error;
    auto usage = [&](const std::string& message) {
        err << "pumpworks report: " << message << "\n";
        return kUsageStatus;
    };
    const NumberRule minutesRule{"a number of minutes", 0.05, kGameWeekMinutes, false, "10080 (a game week)"};
    auto cannotWrite = [&](const std::string& path) {
        err << "pumpworks: cannot write " << Quoted(path) << " (" << std::strerror(errno) << ")\n";
        return 1;
    };
    const NumberRule seedRule{"a seed", 0, 4294967295.0, true, "4294967295"};
    if (v.run->parsed()) {
        EconomyRunOptions o;
        o.scene = v.runScene;
        o.player = v.runPlayer;
        o.saveDir = v.runSaveDir;
        const auto minutes = ReadNumber("--minutes", v.runMinutes, minutesRule, error);
        const auto seed = ReadNumber("--seed", v.runSeed, seedRule, error);
        if (!minutes || !seed) return usage(error);
        if (error = CheckScene("--scene", o.scene); !error.empty()) return usage(error);
        if (error = CheckPlayer("--player", o.player); !error.empty()) return usage(error);
        if (!o.saveDir.empty() || v.run->count("--save-dir") > 0)
            if (error = CheckSaveDir("--save-dir", o.saveDir); !error.empty()) return usage(error);
        o.minutes = *minutes;
        o.seed = static_cast<uint32_t>(*seed);
        std::ofstream series(v.series, std::ios::binary | std::ios::trunc);
        if (!series) return cannotWrite(v.series);
        std::ofstream purchases(v.purchases, std::ios::binary | std::ios::trunc);
        if (!purchases) return cannotWrite(v.purchases);
        const int status = RunEconomy(o, series, purchases, err);
        errno = 0;
        if (!series.flush()) return cannotWrite(v.series);
        if (!purchases.flush()) return cannotWrite(v.purchases);
        return status;
    }

    ReportOptions o;
    o.scene = v.scene;
    o.saveDir = v.saveDir;
    o.outDir = v.out;
    o.progress = ::isatty(STDERR_FILENO) == 1;
    if (error = CheckScene("--scene", o.scene); !error.empty()) return usage(error);
    if (v.report->count("--save-dir") > 0) {
        if (error = CheckSaveDir("--save-dir", o.saveDir); !error.empty()) return usage(error);
        // The runs start from copies: a save being played would be copied halfway through a change.
        if (error = SaveOpenElsewhere(o.saveDir); !error.empty()) {
            err << "pumpworks: " << error << "\n";
            return 1;
        }
    }
    const auto minutes = ReadNumber("--minutes", v.minutes, minutesRule, error);
    if (!minutes) return usage(error);
    const auto players = ReadPlayers("--players", v.players, error);
    if (!players) return usage(error);
    const auto seeds = ReadNumber("--seeds", v.seeds, {"a number of seeds", 1, 1000, true, "1000"}, error);
    if (!seeds) return usage(error);
    if (!v.jobs.empty()) {
        // More runs at once than the machine has cores for only slows each one down.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const std::string most = std::to_string(cores * 4) + " (4 per core of this machine)";
        const auto jobs = ReadNumber("--jobs", v.jobs,
                                     {"a number of runs at once", 1, cores * 4.0, true, most.c_str()}, error);
        if (!jobs) return usage(error);
        o.jobs = static_cast<int>(*jobs);
    }
    o.minutes = *minutes;
    o.players = *players;
    o.seeds = static_cast<int>(*seeds);
    return RunReport(o, out, err);
}

}  // namespace app
