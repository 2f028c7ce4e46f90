/*
 * Turns the command line into one run of the game or one check, and its outcome into an exit
 * status. Each command object registers its subcommand and options with the parser, which writes
 * the values into the object's members; Main parses, then runs the command that was chosen. Run
 * makes the checks the parser could not, most of them through the functions of option_checks, and
 * only then starts the runner or the window. Values that cannot be used end with kUsageStatus,
 * while work that was started and failed ends with 1.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/clip_check.h"
#include "app/option_checks.h"
#include "app/picture_check.h"
#include "app/report_command.h"
#include "app/tools/headless_runner.h"
#include "game_setup.h"
#include "monetisation/ads_notice.h"
#include "platform/host/settings.h"
#include "scenes/scene_file.h"

namespace app {
namespace {

// Returns the status so that a caller can report and leave in one statement. A bad seed prints as
// "pumpworks sim: --seed: ...", the option's name being already in the message.
int Usage(std::ostream& err, const std::string& command, const std::string& message) {
    err << "pumpworks " << command << ": " << message << "\n";
    return kUsageStatus;
}

// `sim`: the game headless, a line a game minute.
class SimCommand {
public:
    // The parser keeps references to the members bound here and fills them during parse, so this
    // object must stay where it is until parsing is over.
    explicit SimCommand(CLI::App& cli) {
        // Numbers are taken as text and read here, so that a wrong one is named with what was meant.
        cmd_ = cli.add_subcommand("sim", "run the game headless and print what happens");
        secondsOpt_ = cmd_->add_option("--seconds", seconds_, "real seconds to run (60 frames each)");
        minutesOpt_ = cmd_->add_option("--minutes", minutes_, "game minutes to run");
        // Giving both is a parse error, so Run never has to choose between them.
        secondsOpt_->excludes(minutesOpt_);
        cmd_->add_option("--seed", seed_, "seed of the random numbers (default 1)");
        sceneOpt_ = cmd_->add_option("--scene", sim_.scene, "scene to play (workshop, press)");
        saveOpt_ =
            cmd_->add_option("--save-dir", sim_.saveDir,
                             "folder of the saved game (default: a fresh one in memory)")
                // "-" stands for the player's own saved game inside the runner; a sim never plays on that.
                ->check([](const std::string& v) {
                    return v == "-" ? std::string("expected a folder, found '-'") : "";
                });
        cmd_->add_option(
            "--player", sim_.player,
            "idle (only watches), tapper (taps in bursts), buyer, planner, buyer+tap, planner+tap; "
            "+skins after a buying one also buys the workshop's skins");
    }
    bool Chosen() const { return cmd_->parsed(); }

    int Run(std::ostream& out, std::ostream& err) {
        std::string error;
        // Checked only when given, because a sim without a scene is allowed and steps an empty
        // one.
        if (*sceneOpt_)
            if (error = CheckScene("--scene", sim_.scene); !error.empty()) return Usage(err, "sim", error);
        // CheckSaveDir refuses an empty name, which is also the value of an option not given,
        // hence the test that it was. A missing folder is made by this call.
        if (*saveOpt_)
            if (error = CheckSaveDir("--save-dir", sim_.saveDir); !error.empty())
                return Usage(err, "sim", error);
        if (error = CheckPlayer("--player", sim_.player); !error.empty()) return Usage(err, "sim", error);
        // The upper bound is the largest uint32_t and only whole numbers pass, so the cast below
        // loses nothing.
        const auto seedValue =
            ReadNumber("--seed", seed_, {"a seed", 0, 4294967295.0, true, "4294967295"}, error);
        if (!seedValue) return Usage(err, "sim", error);
        sim_.seed = static_cast<uint32_t>(*seedValue);
        if (*minutesOpt_) {
            // The last true refuses 0, as a run of no length does nothing. With --minutes 10 the
            // run gets 600 seconds of game time.
            const auto m = ReadNumber(
                "--minutes", minutes_,
                {"a number of minutes", 0, kGameWeekMinutes, false, "10080 (a game week)", true}, error);
            if (!m) return Usage(err, "sim", error);
            sim_.seconds = *m * 60;
            sim_.secondsAreGame = true;
        } else if (*secondsOpt_) {
            // Here secondsAreGame keeps its default, so the length counts real time. With neither
            // option given, sim_ keeps its default length as well.
            const auto s = ReadNumber(
                "--seconds", seconds_,
                {"a number of seconds", 0, kGameWeekMinutes * 60, false, "604800 (a week)", true}, error);
            if (!s) return Usage(err, "sim", error);
            sim_.seconds = *s;
        }
        if (!*sceneOpt_)
            err << "pumpworks sim: no --scene given: stepping an empty scene (the runner alone)\n";
        // A balancing run is not a player: the note that this build shows no ads stays in the log.
        ads_notice::Mute();
        return RunSim(sim_, out, err);
    }

private:
    CLI::App* cmd_ = nullptr;
    CLI::Option* sceneOpt_ = nullptr;
    CLI::Option* saveOpt_ = nullptr;
    CLI::Option* secondsOpt_ = nullptr;
    CLI::Option* minutesOpt_ = nullptr;
    // Seed and lengths stay text until Run, where ReadNumber can quote exactly what was typed.
    std::string seconds_, minutes_, seed_ = "1";
    SimOptions sim_;
};

// `play`: the window when there is one, else three game minutes headless.
class PlayCommand {
public:
    PlayCommand(CLI::App& cli, const WindowRunner& window) : window_(window) {
        cmd_ = cli.add_subcommand("play", "play in a window (headless when there is no display)");
        cmd_->add_option("--scene", scene_, "scene to open (workshop, press)");
        saveOpt_ = cmd_->add_option("--save-dir", saveDir_, "folder of the saved game (default: your own)");
        shotOpt_ =
            cmd_->add_option("--screenshot", screenshot_, "play, write the window as this PNG file, quit");
        cmd_->add_option("--after", screenshotAfter_, "seconds of play before the screenshot (default 3)")
            ->needs(shotOpt_);
        cmd_->add_option("--size", windowSize_, "window size in pixels, WIDTHxHEIGHT (default 540x960)")
            ->check([](const std::string& v) {
                // The second %c is there to catch trailing characters: "540x960" fills three
                // values and passes, "540x960p" fills four and is refused, "540" fills one and is
                // refused too.
                int w = 0, h = 0;
                char x = 0, extra = 0;
                if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 64 ||
                    h < 64 || w > 8192 || h > 8192)
                    return std::string("expected WIDTHxHEIGHT, each 64 to 8192 pixels");
                return std::string();
            });
        cmd_->add_option("--click", clicks_,
                         "with --screenshot: click the design-screen point X,Y (1080 x 1920, from the "
                         "bottom-left) after SECONDS of play, as SECONDS:X,Y; may be repeated")
            ->needs(shotOpt_)
            ->check([](const std::string& v) {
                // As with the size, a fourth value means something follows Y. "2.5:540,960" reads
                // as 2.5 seconds and the point 540,960; a negative time is refused.
                double t = 0;
                float x = 0, y = 0;
                char extra = 0;
                if (std::sscanf(v.c_str(), "%lf:%f,%f%c", &t, &x, &y, &extra) != 3 || t < 0)
                    return std::string("expected SECONDS:X,Y");
                return std::string();
            });
        cmd_->add_flag("--debug", debugOverlay_, "show the frame rate and time scale (F3 toggles them)");
    }
    bool Chosen() const { return cmd_->parsed(); }

    // The order matters: all values are checked, then whether the save is in use, and only then is
    // a window tried. Headless play is the last resort.
    int Run(std::ostream& out, std::ostream& err) {
        std::string error;
        if (error = CheckScene("--scene", scene_); !error.empty()) return Usage(err, "play", error);
        if (*saveOpt_)
            if (error = CheckSaveDir("--save-dir", saveDir_); !error.empty())
                return Usage(err, "play", error);
        // Checked even without a screenshot, which is harmless since the default "3" passes.
        // Unlike the lengths of a sim, 0 is allowed here.
        const auto after = ReadNumber("--after", screenshotAfter_,
                                      {"a number of seconds", 0, 3600, false, "3600 (an hour)"}, error);
        if (!after) return Usage(err, "play", error);
        after_ = *after;
        // Found out now rather than after the seconds of play that come before the picture is
        // written.
        if (*shotOpt_)
            if (error = CheckWritableFile("--screenshot", screenshot_); !error.empty())
                return Usage(err, "play", error);
        // Before a window opens: the other game keeps its save, this one does not start.
        if (error = SaveOpenElsewhere(saveDir_); !error.empty()) {
            err << "pumpworks: " << error << "\n";
            return 1;
        }
        // An empty runner means this build has no window. Otherwise `opened` decides, not the
        // status: when it stays false, play goes on headless. The runner in main.cpp replaces the
        // process, so it comes back only if the start failed; it then sets `opened`, and its
        // status 1 is returned here with no headless play.
        if (window_) {
            bool opened = false;
            const int status = window_(Options(), out, err, opened);
            if (opened) return status;
            // A screenshot needs a window, so this fails instead of playing headless and leaving
            // no picture behind.
            if (!screenshot_.empty()) {
                err << "pumpworks: no window could be opened for the screenshot (no display?)\n";
                return 1;
            }
            err << "pumpworks: no window could be opened; " << HeadlessOn() << "\n";
        } else {
            if (!screenshot_.empty()) {
                err << "pumpworks: this build has no window to take a screenshot of\n";
                return 1;
            }
            err << "pumpworks: this build has no window; " << HeadlessOn() << "\n";
        }
        // Headless play: three game minutes on the player's own saved game, a line a minute.
        SimOptions headless;
        headless.scene = scene_;
        // An empty folder would mean a store in memory to the runner, so the player's own save has
        // to be asked for by "-".
        headless.saveDir = saveDir_.empty() ? "-" : saveDir_;  // "-": the player's own saved game
        headless.seconds = 3 * 60;
        headless.secondsAreGame = true;
        headless.play = true;
        return RunSim(headless, out, err);
    }

private:
    // Headless play goes on the player's own saved game (or the one of --save-dir): say which, and
    // where it is, before it starts.
    std::string HeadlessOn() const {
        // Resolves the folder from the same value the options carry, and leaves the place out of
        // the message when no folder comes back.
        const std::string dir = pw::Settings::DefaultDirectory(saveDir_);
        return std::string("playing three game minutes headless on ") +
               (saveDir_.empty() ? "your real saved game" : "the saved game") +
               (dir.empty() ? std::string() : " in " + dir + "/settings.db");
    }

    // Packs the checked values for the window runner. The one in main.cpp ignores them and passes
    // the original arguments on.
    PlayOptions Options() const {
        PlayOptions play;
        play.scene = scene_;
        play.saveDir = saveDir_;
        play.debug = debugOverlay_;
        // The results of sscanf here and below go untested because the checks on the options have
        // already accepted each text. Without --size the width and height of PlayOptions keep
        // their defaults.
        if (!windowSize_.empty()) std::sscanf(windowSize_.c_str(), "%dx%d", &play.width, &play.height);
        if (!screenshot_.empty()) play.shots.push_back({after_, screenshot_});
        for (const std::string& c : clicks_) {
            PlayOptions::Click click;
            std::sscanf(c.c_str(), "%lf:%f,%f", &click.atSeconds, &click.x, &click.y);
            play.clicks.push_back(click);
        }
        return play;
    }

    // A reference, so the runner given to Main must live as long as this command.
    const WindowRunner& window_;
    CLI::App* cmd_ = nullptr;
    CLI::Option* saveOpt_ = nullptr;
    CLI::Option* shotOpt_ = nullptr;
    std::string scene_ = "workshop";
    std::string saveDir_;
    std::string screenshot_, windowSize_, screenshotAfter_ = "3";
    double after_ = 3;
    bool debugOverlay_ = false;
    std::vector<std::string> clicks_;
};

// `scene check FILE`: "ok", or the first thing wrong with the file.
class SceneCheckCommand {
public:
    explicit SceneCheckCommand(CLI::App& cli) {
        auto* sceneCmd = cli.add_subcommand("scene", "work with scene files");
        cmd_ = sceneCmd->add_subcommand("check", "read a scene file and say \"ok\" or what is wrong with it");
        cmd_->add_option("FILE", file_, "the scene file")->required();
        // Makes `scene` alone a parse error; cmd_ is the inner `check`, so Chosen is true only for
        // the full command.
        sceneCmd->require_subcommand(1);
    }
    bool Chosen() const { return cmd_->parsed(); }

    int Run(std::ostream& out, std::ostream& err) const {
        RegisterAllComponents();
        // One bounded read; the clips and pictures are checked on what it planned, nothing built.
        std::set<std::string> clips;
        std::string pictureProblems;
        const std::string folder = PictureSourcesFolder();
        // Clips are only gathered here, as comparing them needs the whole set, while picture
        // problems are added to one text as each component comes by.
        auto problem = scenes::CheckSceneFile(file_, [&](const scenes::CheckedComponent& c) {
            AddClipNames(c, clips);
            CheckComponentPictures(c, file_, folder, pictureProblems);
        });
        // Problems are reported in order of weight: a file that fails the check first, then
        // missing recipes, then pictures. Each step runs only if nothing was found before, so the
        // first problem is never overwritten.
        if (!problem) problem = MissingClipRecipes(file_, clips);
        if (!problem && !pictureProblems.empty())
            problem = pictureProblems.substr(0, pictureProblems.size() - 1);
        if (problem) {
            err << *problem << "\n";
            return 1;
        }
        out << "ok\n";
        return 0;
    }

private:
    CLI::App* cmd_ = nullptr;
    std::string file_;
};

}  // namespace

int Main(int argc, char** argv, std::ostream& out, std::ostream& err, const WindowRunner& window) {
    CLI::App cli{"pumpworks: an idle game of a tire workshop and a coin press line"};
    cli.name("pumpworks");
    cli.set_version_flag("--version", std::string("pumpworks ") + PUMPWORKS_VERSION);
    cli.require_subcommand(0, 1);
    // All four are built before parsing, because their constructors declare the subcommands, and
    // they live to the end of Main, because the parser writes into them.
    SimCommand sim(cli);
    PlayCommand play(cli, window);
    ReportCommand report(cli);
    SceneCheckCommand sceneCheck(cli);

    // Without arguments the help goes to the error stream with the usage status, unlike --help,
    // which succeeds.
    if (argc <= 1) {
        err << cli.help();
        return kUsageStatus;
    }
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The parser also leaves by exception for --help and --version, with exit code 0. Real
        // errors may quote an argument of any length, so their text is shortened.
        if (e.get_exit_code() == 0) return cli.exit(e, out, err);  // --help, --version
        err << "pumpworks: " << Shortened(e.what()) << "\nRun with --help for more information.\n";
        return kUsageStatus;
    }
    // At most one subcommand is accepted, so the order of these tests does not matter. The help
    // below is for a line that parsed but chose none.
    if (sceneCheck.Chosen()) return sceneCheck.Run(out, err);
    if (sim.Chosen()) return sim.Run(out, err);
    if (play.Chosen()) return play.Run(out, err);
    if (report.Chosen()) return report.Run(out, err);
    err << cli.help();
    return kUsageStatus;
}

}  // namespace app
