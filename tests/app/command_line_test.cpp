// The command line as a new user meets it: what a wrong command says and the status it exits
// with; headless play's first and last lines; the game's own debug lines kept off the terminal.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tools/headless_runner.h"
#include "platform/host/settings.h"
#include "program.h"
#include "sim_fixture.h"

namespace {

namespace fs = std::filesystem;

struct ErrorCase {
    std::vector<std::string> args;
    std::string message;  // the whole first line of the error output
};

// The command as a test's name shows it (a long argument cut short).
void PrintTo(const ErrorCase& c, std::ostream* os) {
    std::string line;
    for (const std::string& a : c.args) line += (line.empty() ? "" : " ") + a.substr(0, 20);
    *os << line;
}

// These run the executable (a native test).
class CommandLineNativeTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CommandLineNativeTest, AWrongCommandSaysWhatWasExpectedAndExitsWithTheUsageStatus) {
    const ErrorCase& c = GetParam();
    const pwtest::ProgramRun o = pwtest::RunPumpworks(c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), c.message);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err.find("window"), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineNativeTest,
    ::testing::Values(
        ErrorCase{{"sim", "--minutes", "abc"},
                  "pumpworks sim: --minutes: expected a number of minutes, found 'abc'"},
        ErrorCase{{"sim", "--minutes", ""},
                  "pumpworks sim: --minutes: expected a number of minutes, found ''"},
        ErrorCase{{"sim", "--minutes", "5m"},
                  "pumpworks sim: --minutes: expected a number of minutes, found '5m'"},
        ErrorCase{{"sim", "--minutes", "nan"},
                  "pumpworks sim: --minutes: expected a number of minutes, found 'nan'"},
        ErrorCase{{"sim", "--minutes", "inf"},
                  "pumpworks sim: --minutes: expected a number of minutes, found 'inf'"},
        // Only plain decimals: hex and exponents would run something other than what was meant.
        ErrorCase{{"sim", "--minutes", "0x10"},
                  "pumpworks sim: --minutes: expected a number of minutes, found '0x10'"},
        ErrorCase{{"sim", "--minutes", "1e-320"},
                  "pumpworks sim: --minutes: expected a number of minutes, found '1e-320'"},
        ErrorCase{{"sim", "--minutes", " 5"},
                  "pumpworks sim: --minutes: expected a number of minutes, found ' 5'"},
        ErrorCase{{"sim", "--minutes", "."},
                  "pumpworks sim: --minutes: expected a number of minutes, found '.'"},
        ErrorCase{{"sim", "--minutes", "10081"},
                  "pumpworks sim: --minutes: must be above 0 and at most 10080 (a game week), found '10081'"},
        ErrorCase{{"sim", "--minutes", "-1"},
                  "pumpworks sim: --minutes: must be above 0 and at most 10080 (a game week), found '-1'"},
        ErrorCase{{"sim", "--minutes", "-0"},
                  "pumpworks sim: --minutes: must be above 0 and at most 10080 (a game week), found '-0'"},
        ErrorCase{{"sim", "--seconds", "0"},
                  "pumpworks sim: --seconds: must be above 0 and at most 604800 (a week), found '0'"},
        ErrorCase{{"sim", "--seconds", "1e309"},
                  "pumpworks sim: --seconds: expected a number of seconds, found '1e309'"},
        ErrorCase{{"sim", "--scene", ""},
                  "pumpworks sim: --scene: no scene ''; the scenes are press, workshop"},
        ErrorCase{{"sim", "--scene", std::string(100000, 'w')},
                  "pumpworks sim: --scene: no scene '" + std::string(60, 'w') +
                      "...' (100000 bytes); the scenes are press, workshop"},
        ErrorCase{{"sim", "--save-dir", ""}, "pumpworks sim: --save-dir: expected a folder, found ''"},
        ErrorCase{{"sim", "--save-dir", "/dev/full"},
                  "pumpworks sim: --save-dir: expected a folder, found '/dev/full', which is not one"},
        ErrorCase{{"sim", "--save-dir", "/dev/full/save"},
                  "pumpworks sim: --save-dir: cannot make the folder '/dev/full/save' (Not a directory)"},
        ErrorCase{{"play", "--screenshot", "x.png", "--after", "-1"},
                  "pumpworks play: --after: must be from 0 to 3600 (an hour), found '-1'"},
        ErrorCase{
            {"play", "--screenshot", "/nowhere/x.png"},
            "pumpworks play: --screenshot: cannot write '/nowhere/x.png': there is no folder '/nowhere'"},
        ErrorCase{{"play", "--screenshot", "/proc"},
                  "pumpworks play: --screenshot: '/proc' is a folder, not a file"},
        ErrorCase{{"play", "--save-dir", "/dev/full"},
                  "pumpworks play: --save-dir: expected a folder, found '/dev/full', which is not one"},
        ErrorCase{{"report", "--scene", "press", "--jobs", "100000", "--out", "x"},
                  "pumpworks report: --jobs: must be from 1 to " +
                      std::to_string(4 * std::max(1u, std::thread::hardware_concurrency())) +
                      " (4 per core of this machine), found '100000'"},
        ErrorCase{{"report", "--scene", "press", "--save-dir", "/dev/full", "--out", "x"},
                  "pumpworks report: --save-dir: expected a folder, found '/dev/full', which is not one"},
        ErrorCase{{"sim", "--seed", "1.5"},
                  "pumpworks sim: --seed: expected a whole number from 0 to 4294967295, found '1.5'"},
        ErrorCase{{"sim", "--seed", "4294967296"},
                  "pumpworks sim: --seed: must be from 0 to 4294967295, found '4294967296'"},
        ErrorCase{{"sim", "--scene", "nowhere"},
                  "pumpworks sim: --scene: no scene 'nowhere'; the scenes are press, workshop"},
        ErrorCase{{"sim", "--player", "robot"},
                  "pumpworks sim: --player: no player 'robot'; the players are idle, tapper, buyer, planner, "
                  "buyer+tap, planner+tap"},
        ErrorCase{{"play", "--scene", "nowhere"},
                  "pumpworks play: --scene: no scene 'nowhere'; the scenes are press, workshop"},
        ErrorCase{{"report", "--scene", "nowhere", "--out", "x"},
                  "pumpworks report: --scene: no scene 'nowhere'; the scenes are press, workshop"},
        ErrorCase{
            {"report", "--scene", "press", "--players", "idle,robot", "--out", "x"},
            "pumpworks report: --players: no player 'robot'; the players are idle, tapper, buyer, planner, "
            "buyer+tap, planner+tap"},
        ErrorCase{{"report", "--scene", "press", "--seeds", "0", "--out", "x"},
                  "pumpworks report: --seeds: must be from 1 to 1000, found '0'"},
        ErrorCase{{"report", "--scene", "press", "--jobs", "many", "--out", "x"},
                  "pumpworks report: --jobs: expected a number of runs at once, found 'many'"},
        ErrorCase{{"report", "--scene", "press", "--minutes", "0", "--out", "x"},
                  "pumpworks report: --minutes: must be from 0.05 to 10080 (a game week), found '0'"},
        ErrorCase{{"report", "--scene", "press"},
                  "pumpworks report: --out is required: the folder for the report's files"},
        ErrorCase{{"sim", "--save-dir", "-"}, "pumpworks: --save-dir: expected a folder, found '-'"},
        ErrorCase{{"sim", "--bogus"}, "pumpworks: The following argument was not expected: --bogus"},
        ErrorCase{{"sim", std::string(1000, 'b')},
                  "pumpworks: The following argument was not expected: " + std::string(159, 'b') +
                      "... (1041 bytes)"}));

TEST(CommandLineNativeTest, BarePumpworksPrintsTheHelpAndExitsWithTheUsageStatus) {
    const pwtest::ProgramRun o = pwtest::RunPumpworks({});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("Usage: pumpworks"), std::string::npos) << o.err;
    for (const char* command : {"sim", "play", "report", "scene"})
        EXPECT_NE(o.err.find(std::string("  ") + command + " "), std::string::npos) << command;
    EXPECT_EQ(o.err.find("report-run"), std::string::npos) << "the per-run command is not for people";
}

// A run whose output cannot be written says so and fails, rather than exiting 1 without a word.
TEST(CommandLineNativeTest, AReportRunOnAFullDiskNamesTheFileItCouldNotWrite) {
    const pwtest::ProgramRun o =
        pwtest::RunPumpworks({"report-run", "--scene", "press", "--minutes", "0.1", "--player", "idle",
                              "--seed", "1", "--series", "/dev/full", "--purchases", "/dev/null"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("pumpworks: cannot write '/dev/full' (No space left on device)"), std::string::npos)
        << o.err;
}

// A second game on a save that is open elsewhere (here: in this test's process) stops at once with
// one line naming the holder, before it runs anything or opens a window.
TEST(CommandLineNativeTest, ASaveOpenInAnotherProcessIsRefusedWithItsProcessId) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("pumpworks-locked-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    pw::Settings::ResetForTests();
    ASSERT_TRUE(pw::Settings::Open(folder.string()));
    const std::string line = "pumpworks: this saved game is open in another pumpworks, process " +
                             std::to_string(::getpid()) + "\n";
    const std::vector<std::vector<std::string>> commands{
        {"sim", "--scene", "press", "--minutes", "1", "--save-dir", folder.string()},
        {"play", "--scene", "press", "--save-dir", folder.string()},
        {"report", "--scene", "press", "--minutes", "1", "--seeds", "1", "--save-dir", folder.string(),
         "--out", (folder / "report").string()}};
    for (const auto& args : commands) {
        const pwtest::ProgramRun o = pwtest::RunPumpworks(args);
        EXPECT_EQ(o.status, 1) << args[0];
        EXPECT_NE(o.err.find(line), std::string::npos) << args[0] << ": " << o.err;
        EXPECT_EQ(o.out, "") << args[0];
    }
    pw::Settings::ResetForTests();
    fs::remove_all(folder);
}

class HeadlessPlayTest : public pwtest::SimTest {};

// Headless play shows the state it loaded before its first minute, and at the end the game time
// beside the machine's own time it took (a fraction of a second, not the game's three minutes).
TEST_F(HeadlessPlayTest, ShowsTheLoadedStateFirstAndTheRealTimeItTook) {
    // Calls RunSim inside the test process instead of starting the program, so both outputs land
    // in string streams. The 60 seconds count as game time, which is why the later lines say
    // 01:00.
    app::SimOptions o;
    o.scene = "workshop";
    o.seconds = 60;
    o.secondsAreGame = true;
    o.play = true;
    std::ostringstream out, err;
    ASSERT_EQ(app::RunSim(o, out, err), 0) << err.str();
    const std::vector<std::string> lines = Lines(out.str());
    // The four lines are the state at 00:00, the state after the single minute, the line with the
    // time taken, and one more whose text is not checked here.
    ASSERT_EQ(lines.size(), 4u) << out.str();
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix; the lines below use the same form.
    EXPECT_EQ(lines[0].rfind("00:00  level 1, progress 0/", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("money 300"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("01:00  level ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("played 01:00 of game time in ", 0), 0u) << lines[2];
    // The number starts right after the fixed prefix, and stod stops at the first character that
    // does not belong to it, so text after the number does no harm.
    const double took = std::stod(lines[2].substr(std::string("played 01:00 of game time in ").size()));
    // The limit is wide so that a slow machine does not fail the test, yet it is still half of the
    // 60 seconds played, so a run in real time would fail.
    EXPECT_LT(took, 30.0) << lines[2];
}

// The game's own debug-log lines (the market's "SELECTEDNONFOUND", the ad lines) are info lines:
// the terminal shows them only with PUMPWORKS_LOG=1. A sim, a balancing run, says nothing of ads.
TEST(CommandLineNativeTest, TheGamesDebugLinesReachTheTerminalOnlyWhenAskedFor) {
    for (const char* scene : {"press", "workshop"}) {
        const pwtest::ProgramRun quiet = pwtest::RunPumpworks({"sim", "--scene", scene, "--minutes", "0.5"});
        EXPECT_EQ(quiet.status, 0);
        EXPECT_EQ(quiet.err, "") << scene;
    }
    ::setenv("PUMPWORKS_LOG", "1", 1);
    const pwtest::ProgramRun loud = pwtest::RunPumpworks({"sim", "--scene", "press", "--minutes", "0.5"});
    ::unsetenv("PUMPWORKS_LOG");
    EXPECT_NE(loud.err.find("\nSELECTEDNONFOUND\n"), std::string::npos) << loud.err;
    EXPECT_NE(loud.err.find("Ads are not configured: MediationSdkKey"), std::string::npos) << loud.err;
}

// `play` without a display plays headless, through the same command line whichever executable
// ends up running it (the window's own, in a build that has one). Runs the executable: a native test.
class HeadlessPlayNativeTest : public HeadlessPlayTest {};
TEST_F(HeadlessPlayNativeTest, PlayWithoutADisplayPlaysHeadless) {
    std::string display;
    if (const char* d = std::getenv("DISPLAY")) display = d;
    ::unsetenv("DISPLAY");
    const std::string save =
        (fs::temp_directory_path() / ("pumpworks-play-" + std::to_string(::getpid()))).string();
    const pwtest::ProgramRun o = pwtest::RunPumpworks({"play", "--scene", "press", "--save-dir", save});
    if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
    fs::remove_all(save);
    EXPECT_EQ(o.status, 0) << o.err;
    // The first line says that it plays headless, on which saved game and where that lies.
    const std::string first = o.err.substr(0, o.err.find('\n'));
    EXPECT_NE(
        first.find("; playing three game minutes headless on the saved game in " + save + "/settings.db"),
        std::string::npos)
        << o.err;
    EXPECT_EQ(o.out.rfind("00:00  panel ", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("\nplayed 03:00 of game time in "), std::string::npos) << o.out;
}

// Only `play` loads the window's libraries: the headless commands start without them.
TEST(CommandLineNativeTest, TheHeadlessCommandsLoadNoneOfTheWindowsLibraries) {
    ::setenv("LD_DEBUG", "libs", 1);  // the loader names every library it opens on stderr
    const pwtest::ProgramRun o = pwtest::RunPumpworks({"--version"});
    ::unsetenv("LD_DEBUG");
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.err.find("libsqlite3"), std::string::npos) << o.err;
    for (const char* library : {"libSDL2", "libGL", "libX11", "libimgui"})
        EXPECT_EQ(o.err.find(library), std::string::npos) << library;
}

}  // namespace
