#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <string>

#include "app/headless_runner.h"

namespace app {

int Main(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App cli{"pumpworks: an idle game of a tire workshop and a coin press line"};
    cli.set_version_flag("--version", std::string("pumpworks ") + PUMPWORKS_VERSION);
    cli.require_subcommand(0, 1);

    SimOptions sim;
    double minutes = 0;
    auto* simCmd = cli.add_subcommand("sim", "run the game headless and print what happens");
    auto* secondsOpt = simCmd->add_option("--seconds", sim.seconds, "real seconds to run (60 frames each)")
                           ->check(CLI::NonNegativeNumber);
    auto* minutesOpt = simCmd->add_option("--minutes", minutes, "game minutes to run")->check(CLI::NonNegativeNumber);
    secondsOpt->excludes(minutesOpt);
    simCmd->add_option("--seed", sim.seed, "seed of the random numbers");
    simCmd->add_option("--scene", sim.scene, "scene to play (workshop, press)");
    simCmd->add_option("--save-dir", sim.saveDir, "folder of the saved game (default: a fresh temporary one)");
    simCmd->add_option("--player", sim.player, "idle (only watches) or tapper (taps in bursts)")
        ->check(CLI::IsMember({"idle", "tapper"}));

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e, out, err);
    }

    if (*simCmd) {
        if (*minutesOpt) {
            sim.seconds = minutes * 60;
            sim.secondsAreGame = true;
        }
        return RunSim(sim, out, err);
    }
    out << cli.help();
    return 0;
}

}  // namespace app
