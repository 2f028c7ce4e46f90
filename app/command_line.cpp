#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "app/clip_check.h"
#include "app/option_checks.h"
#include "app/picture_check.h"
#include "app/report_command.h"
#include "app/tools/headless_runner.h"
#include "game_setup.h"
#include "scenes/scene_file.h"
#if PUMPWORKS_HAS_WINDOW
#include "app/window/window_front_end.h"
#endif

namespace app {

int Main(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App cli{"pumpworks: an idle game of a tire workshop and a coin press line"};
    cli.name("pumpworks");
    cli.set_version_flag("--version", std::string("pumpworks ") + PUMPWORKS_VERSION);
    cli.require_subcommand(0, 1);

    // Numbers are taken as text and read here, so that a wrong one is named with what was meant.
    std::string seconds, minutes, seed = "1";
    SimOptions sim;
    auto* simCmd = cli.add_subcommand("sim", "run the game headless and print what happens");
    auto* secondsOpt = simCmd->add_option("--seconds", seconds, "real seconds to run (60 frames each)");
    auto* minutesOpt = simCmd->add_option("--minutes", minutes, "game minutes to run");
    secondsOpt->excludes(minutesOpt);
    simCmd->add_option("--seed", seed, "seed of the random numbers (default 1)");
    auto* simSceneOpt = simCmd->add_option("--scene", sim.scene, "scene to play (workshop, press)");
    auto* simSaveOpt =
        simCmd
            ->add_option("--save-dir", sim.saveDir,
                         "folder of the saved game (default: a fresh one in memory)")
            // "-" stands for the player's own saved game inside the runner; a sim never plays on that.
            ->check([](const std::string& v) {
                return v == "-" ? std::string("expected a folder, found '-'") : "";
            });
    simCmd->add_option(
        "--player", sim.player,
        "idle (only watches), tapper (taps in bursts), buyer, planner, buyer+tap, planner+tap; "
        "+skins after a buying one also buys the workshop's skins");

    std::string playScene = "workshop";
    std::string playSaveDir;
    auto* playCmd = cli.add_subcommand("play", "play in a window (headless when there is no display)");
    playCmd->add_option("--scene", playScene, "scene to open (workshop, press)");
    auto* playSaveOpt =
        playCmd->add_option("--save-dir", playSaveDir, "folder of the saved game (default: your own)");
    std::string screenshot, windowSize, screenshotAfter = "3";
    bool debugOverlay = false;
    auto* shotOpt =
        playCmd->add_option("--screenshot", screenshot, "play, write the window as this PNG file, quit");
    playCmd->add_option("--after", screenshotAfter, "seconds of play before the screenshot (default 3)")
        ->needs(shotOpt);
    playCmd->add_option("--size", windowSize, "window size in pixels, WIDTHxHEIGHT (default 540x960)")
        ->check([](const std::string& v) {
            int w = 0, h = 0;
            char x = 0, extra = 0;
            if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 64 || h < 64 ||
                w > 8192 || h > 8192)
                return std::string("expected WIDTHxHEIGHT, each 64 to 8192 pixels");
            return std::string();
        });
    std::vector<std::string> clicks;
    playCmd
        ->add_option(
            "--click", clicks,
            "with --screenshot: click the design-screen point X,Y (1080 x 1920, from the bottom-left) "
            "after SECONDS of play, as SECONDS:X,Y; may be repeated")
        ->needs(shotOpt)
        ->check([](const std::string& v) {
            double t = 0;
            float x = 0, y = 0;
            char extra = 0;
            if (std::sscanf(v.c_str(), "%lf:%f,%f%c", &t, &x, &y, &extra) != 3 || t < 0)
                return std::string("expected SECONDS:X,Y");
            return std::string();
        });
    playCmd->add_flag("--debug", debugOverlay, "show the frame rate and time scale (F3 toggles them)");

    ReportCommand report(cli);

    std::string checkFile;
    auto* sceneCmd = cli.add_subcommand("scene", "work with scene files");
    auto* checkCmd =
        sceneCmd->add_subcommand("check", "read a scene file and say \"ok\" or what is wrong with it");
    checkCmd->add_option("FILE", checkFile, "the scene file")->required();
    sceneCmd->require_subcommand(1);

    if (argc <= 1) {
        err << cli.help();
        return kUsageStatus;
    }
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return cli.exit(e, out, err);  // --help, --version
        err << "pumpworks: " << Shortened(e.what()) << "\nRun with --help for more information.\n";
        return kUsageStatus;
    }
    auto usage = [&](const std::string& command, const std::string& message) {
        err << "pumpworks " << command << ": " << message << "\n";
        return kUsageStatus;
    };

    if (*checkCmd) {
        RegisterAllComponents();
        if (auto problem = scenes::CheckSceneFile(checkFile)) {
            err << *problem << "\n";
            return 1;
        }
        if (auto problem = CheckSceneClips(checkFile)) {
            err << *problem << "\n";
            return 1;
        }
        if (auto pictureProblem = CheckScenePictureFile(checkFile)) {
            err << *pictureProblem << "\n";
            return 1;
        }
        out << "ok\n";
        return 0;
    }
    if (*simCmd) {
        std::string error;
        if (*simSceneOpt)
            if (error = CheckScene("--scene", sim.scene); !error.empty()) return usage("sim", error);
        if (*simSaveOpt)
            if (error = CheckSaveDir("--save-dir", sim.saveDir); !error.empty()) return usage("sim", error);
        if (error = CheckPlayer("--player", sim.player); !error.empty()) return usage("sim", error);
        const auto seedValue =
            ReadNumber("--seed", seed, {"a seed", 0, 4294967295.0, true, "4294967295"}, error);
        if (!seedValue) return usage("sim", error);
        sim.seed = static_cast<uint32_t>(*seedValue);
        if (*minutesOpt) {
            const auto m = ReadNumber(
                "--minutes", minutes,
                {"a number of minutes", 0, kGameWeekMinutes, false, "10080 (a game week)", true}, error);
            if (!m) return usage("sim", error);
            sim.seconds = *m * 60;
            sim.secondsAreGame = true;
        } else if (*secondsOpt) {
            const auto s = ReadNumber(
                "--seconds", seconds,
                {"a number of seconds", 0, kGameWeekMinutes * 60, false, "604800 (a week)", true}, error);
            if (!s) return usage("sim", error);
            sim.seconds = *s;
        }
        if (!*simSceneOpt)
            err << "pumpworks sim: no --scene given: stepping an empty scene (the runner alone)\n";
        return RunSim(sim, out, err);
    }
    if (*playCmd) {
        std::string error;
        if (error = CheckScene("--scene", playScene); !error.empty()) return usage("play", error);
        if (*playSaveOpt)
            if (error = CheckSaveDir("--save-dir", playSaveDir); !error.empty()) return usage("play", error);
        const auto after = ReadNumber("--after", screenshotAfter,
                                      {"a number of seconds", 0, 3600, false, "3600 (an hour)"}, error);
        if (!after) return usage("play", error);
        if (*shotOpt)
            if (error = CheckWritableFile("--screenshot", screenshot); !error.empty())
                return usage("play", error);
        // Before a window opens: the other game keeps its save, this one does not start.
        if (error = SaveOpenElsewhere(playSaveDir); !error.empty()) {
            err << "pumpworks: " << error << "\n";
            return 1;
        }
#if PUMPWORKS_HAS_WINDOW
        PlayOptions play;
        play.scene = playScene;
        play.saveDir = playSaveDir;
        play.debug = debugOverlay;
        if (!windowSize.empty()) std::sscanf(windowSize.c_str(), "%dx%d", &play.width, &play.height);
        if (!screenshot.empty()) play.shots.push_back({*after, screenshot});
        for (const std::string& c : clicks) {
            PlayOptions::Click click;
            std::sscanf(c.c_str(), "%lf:%f,%f", &click.atSeconds, &click.x, &click.y);
            play.clicks.push_back(click);
        }
        bool opened = false;
        int status = RunWindow(play, out, err, opened);
        if (opened) return status;
        if (!screenshot.empty()) {
            err << "pumpworks: no window could be opened for the screenshot (no display?)\n";
            return 1;
        }
        err << "pumpworks: no window could be opened; playing headless instead\n";
#else
        if (!screenshot.empty()) {
            err << "pumpworks: this build has no window to take a screenshot of\n";
            return 1;
        }
        err << "pumpworks: this build has no window; playing headless instead\n";
#endif
        // Headless play: three game minutes on the player's own saved game, a line a minute.
        SimOptions headless;
        headless.scene = playScene;
        headless.saveDir = playSaveDir.empty() ? "-" : playSaveDir;  // "-": the player's own saved game
        headless.seconds = 3 * 60;
        headless.secondsAreGame = true;
        headless.play = true;
        return RunSim(headless, out, err);
    }
    if (report.Chosen()) return report.Run(out, err);
    err << cli.help();
    return kUsageStatus;
}

}  // namespace app
