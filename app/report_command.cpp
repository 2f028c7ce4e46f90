/*
 * Turns a command line into one measured game or a whole report of many games. The constructor
 * ties the options to the members of Values; parsing fills those in, and Run then checks the texts
 * and builds the options for RunEconomy or RunReport, so the parse has to come between the two.
 * The paths meet again in the report: RunReport starts this same program with `report-run` for its
 * games, and that branch of Run writes the rows which the report collects. Checks of the options
 * come before the first game, so a mistyped option costs no playing time.
 */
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
#include "app/tools/expectations.h"
#include "app/tools/players.h"
#include "app/tools/report_compare.h"
#include "app/tools/scene_overrides.h"
#include "app/tools/sensitivity.h"
#include "game_setup.h"
#include "monetisation/ads_notice.h"
#include "scenes/scene_file.h"

namespace app {
namespace {

// Fields read from the scene's text come first and the constants held in code after them, so one
// listing shows both kinds of --set path. When the scene cannot be read or listed, `out` stays
// empty and the status is 1.
int ListSceneFields(const std::string& scene, std::ostream& out, std::ostream& err) {
    RegisterAllComponents();
    std::string text, path, error;
    std::vector<TunableField> fields;
    // ListFields runs only on a text that ReadSceneOf has filled in; the two share `error`, so one
    // message line serves both failures.
    if (!ReadSceneOf(scene, text, path, error) || !ListFields(text, path, fields, error)) {
        err << "pumpworks report: " << error << "\n";
        return 1;
    }
    for (const TunableField& f : CodeConstantsOf(scene)) fields.push_back(f);
    out << "# " << path << ": --set path, type, value, bounds\n";
    for (const TunableField& f : fields)
        out << f.path << "  " << f.type << "  " << f.value << "  " << f.bounds << "\n";
    return 0;
}

}  // namespace

// Storage behind the CLI options. add_option keeps a reference to the member it is given and the
// parse writes through it, so this object must stay at one address until parsing is over; v_ keeps
// it on the heap for that. Numbers are held as text so that Run can check their ranges and word
// its own messages. The initial values are the defaults that apply when an option is left out.
struct ReportCommand::Values {
    CLI::App* report = nullptr;
    CLI::App* run = nullptr;
    CLI::App* compare = nullptr;
    CLI::App* sensitivity = nullptr;
    std::string compareA, compareB;
    std::string delta = "10%", ablate, first = "20";
    std::vector<std::string> under, fields;
    // An empty `jobs` means that the option was not given; Run then leaves the number of parallel
    // runs at its default in ReportOptions.
    std::string scene, minutes = "60", players = "idle,tapper,buyer,planner", seeds = "8", jobs, saveDir, out;
    std::vector<std::string> sets, variants, expects;
    std::string effects = "sample:60", sweep, watchdog = "1";
    bool force = false, listFields = false;
    // report-run
    std::string runScene, runMinutes, runPlayer, runSeed, series, purchases, runSaveDir, runVariant = "base",
                                                                                         runEffects = "none";
    std::vector<std::string> runSets;
};

// Declares the options and checks nothing but that the required ones are there; ranges and names
// are left to Run. `cli` owns the subcommands whose pointers are kept in Values, so it must
// outlive the calls of Chosen and Run.
ReportCommand::ReportCommand(CLI::App& cli) : v_(std::make_unique<Values>()) {
    Values& v = *v_;
    v.report = cli.add_subcommand("report", "measure the economy of a line: players x seeds, with charts");
    v.report->add_option("--scene", v.scene, "the line: workshop or press");
    v.report->add_option(
        "--set", v.sets,
        "PATH=VALUE: change an editor-set field of the scene before it loads, e.g. "
        "GameManagers/Upgrades/Upgrade_Manage.Increase_Val=75 (repeatable; paths: --list-fields)");
    v.report->add_option(
        "--variant", v.variants,
        "NAME:PATH=VALUE,...: also run the scene with these changes, beside the base (repeatable)");
    v.report->add_option("--sweep", v.sweep,
                         "PATH=FROM:TO:STEPS: run the scene at STEPS values of one field, from FROM to TO");
    v.report->add_option(
        "--effects", v.effects,
        "which purchases get their effect measured: sample:S (default sample:60, the first purchase "
        "of each S game seconds), every, first:N or none");
    v.report->add_option(
        "--expect", v.expects,
        "'WHO METRIC@TIME OP NUMBER', e.g. 'buyer level@60m >= 16': exit 1 when the median "
        "over the seeds misses it (metrics: level, money, income, purchases, dead-share; repeatable)");
    v.report->add_option(
        "--watchdog", v.watchdog,
        "stop a run slower than this many game minutes a real second, after 30 s (default 1)");
    v.report->add_flag("--force", v.force, "write into an --out folder that holds other files too");
    v.report->add_flag("--list-fields", v.listFields,
                       "print every tunable field of the scene: its --set path, type, value and bounds");
    v.report->add_option("--minutes", v.minutes, "game minutes each run plays (default 60)");
    v.report->add_option("--players", v.players,
                         "players, comma-separated (default idle,tapper,buyer,planner; also buyer+tap, "
                         "planner+tap, and +skins after a buying one for the workshop's skins)");
    v.report->add_option("--seeds", v.seeds, "seeds per player, 1 to N (default 8)");
    v.report->add_option("--jobs", v.jobs, "runs at once (default: one per core)");
    v.report->add_option("--save-dir", v.saveDir,
                         "start every run from a copy of the saved game in this folder");
    v.report->add_option("--out", v.out, "folder for series.csv, purchases.csv, summary.json, index.html");

    v.compare = v.report->add_subcommand(
        "compare", "two report folders side by side: every difference larger than the spread over the seeds");
    v.compare->add_option("A", v.compareA, "the first report's folder")->required();
    v.compare->add_option("B", v.compareB, "the second report's folder")->required();
    // Lets options of `report` stand after the word `compare`. Run reads --out for a comparison,
    // and that option is declared on the parent.
    v.compare->fallthrough();
    v.sensitivity = v.report->add_subcommand(
        "sensitivity", "change each number of the scene by -/+ delta in turn and chart what moves most");
    v.sensitivity->add_option("--delta", v.delta, "the change, as 10% or 0.1 (default 10%)");
    v.sensitivity->add_option("--under", v.under,
                              "vary the numbers whose --set path begins so (repeatable; default: the scene's "
                              "managers, e.g. GameManagers/ and Spawners/ of the workshop)");
    v.sensitivity->add_option("--fields", v.fields, "vary exactly these --set paths (repeatable)");
    v.sensitivity->add_option("--first", v.first, "at most this many numbers, in file order (default 20)");
    v.sensitivity->add_option("--ablate", v.ablate, "offers: also take each offer off the screen in turn");
    // Needed for a line such as `report sensitivity --scene press --out DIR`: both options belong
    // to `report`, and without the fallthrough the subcommand would refuse them.
    v.sensitivity->fallthrough();

    // One run of a report, in a process of its own; not for people.
    v.run = cli.add_subcommand("report-run", "");
    // An empty group name keeps the command out of the help text while it can still be called. The
    // names of its options must match those that Spawn in the economy report puts on the child's
    // command line.
    v.run->group("");
    v.run->add_option("--scene", v.runScene)->required();
    v.run->add_option("--minutes", v.runMinutes)->required();
    v.run->add_option("--player", v.runPlayer)->required();
    v.run->add_option("--seed", v.runSeed)->required();
    v.run->add_option("--series", v.series)->required();
    v.run->add_option("--purchases", v.purchases)->required();
    v.run->add_option("--save-dir", v.runSaveDir);
    v.run->add_option("--variant", v.runVariant);
    v.run->add_option("--set", v.runSets);
    v.run->add_option("--effects", v.runEffects);
}

// Defined here because deleting a Values needs its full definition, and the header only declares
// the type.
ReportCommand::~ReportCommand() = default;

// Choosing `compare` or `sensitivity` counts as well: they sit under `report`, which is then
// marked as parsed too.
bool ReportCommand::Chosen() const {
    return v_->report->parsed() || v_->run->parsed();
}

// The branches leave in a fixed order: a single run, a comparison, the field list, then the report
// proper. Each asks just for what it uses, so `compare` works without --scene and --list-fields
// without --out. Moving a check upward would make it apply to the branches above it.
int ReportCommand::Run(std::ostream& out, std::ostream& err) {
    const Values& v = *v_;
    // The report and its runs measure, they do not play: the note that ads are off stays in the log.
    ads_notice::Mute();
    std::string error;
    auto usage = [&](const std::string& message) {
        err << "pumpworks report: " << message << "\n";
        return kUsageStatus;
    };
    // One rule serves both the report and its child runs, so a length accepted by the report is
    // accepted again when the child reads it back. The lower limit of 0.05 game minutes is 3 game
    // seconds.
    const NumberRule minutesRule{"a number of minutes", 0.05, kGameWeekMinutes, false, "10080 (a game week)"};
    // Reads errno when it is called, so nothing that may change errno can stand between the failed
    // write and this call.
    auto cannotWrite = [&](const std::string& path) {
        err << "pumpworks: cannot write " << Quoted(path) << " (" << std::strerror(errno) << ")\n";
        return 1;
    };
    // The top is the largest value of a 32-bit unsigned number, which a double holds exactly, so
    // the cast to uint32_t below loses nothing.
    const NumberRule seedRule{"a seed", 0, 4294967295.0, true, "4294967295"};
    if (v.run->parsed()) {
        EconomyRunOptions o;
        o.scene = v.runScene;
        o.player = v.runPlayer;
        o.saveDir = v.runSaveDir;
        const auto minutes = ReadNumber("--minutes", v.runMinutes, minutesRule, error);
        const auto seed = ReadNumber("--seed", v.runSeed, seedRule, error);
        if (!minutes || !seed) return usage(error);
        // The Check functions answer with a message, and an empty one means that the value passed.
        if (error = CheckScene("--scene", o.scene); !error.empty()) return usage(error);
        if (error = CheckPlayer("--player", o.player); !error.empty()) return usage(error);
        // The count catches `--save-dir ""`: an empty folder that was given is checked, while an
        // option left out means that there is no saved game to start from.
        if (!o.saveDir.empty() || v.run->count("--save-dir") > 0)
            if (error = CheckSaveDir("--save-dir", o.saveDir); !error.empty()) return usage(error);
        o.minutes = *minutes;
        o.seed = static_cast<uint32_t>(*seed);
        o.variant = v.runVariant;
        if (!ParseEffects(v.runEffects, o.effects, error)) return usage(error);
        for (const std::string& text : v.runSets) {
            SceneOverride set;
            if (!ParseOverride(text, set, error)) return usage(error);
            o.overrides.push_back(std::move(set));
        }
        // Both files are opened before the game plays, so a path that cannot be written shows up
        // at once and not after a long run.
        std::ofstream series(v.series, std::ios::binary | std::ios::trunc);
        if (!series) return cannotWrite(v.series);
        std::ofstream purchases(v.purchases, std::ios::binary | std::ios::trunc);
        if (!purchases) return cannotWrite(v.purchases);
        const int status = RunEconomy(o, series, purchases, err);
        // A stream that already failed during the run makes flush fail without a new system call.
        // Clearing errno first keeps the message from quoting an older error that has nothing to
        // do with the file.
        errno = 0;
        // Rows may still sit in the buffer here. Without this test a full disk would leave a
        // shortened file behind a successful exit status, so a failed write takes precedence over
        // the run's own status.
        if (!series.flush()) return cannotWrite(v.series);
        if (!purchases.flush()) return cannotWrite(v.purchases);
        return status;
    }

    ReportOptions o;
    o.scene = v.scene;
    o.saveDir = v.saveDir;
    o.outDir = v.out;
    // The progress bar redraws its line with carriage returns, which suits a terminal but would
    // clutter a redirected log.
    o.progress = ::isatty(STDERR_FILENO) == 1;
    o.force = v.force;
    if (v.compare->parsed()) return RunCompare(v.compareA, v.compareB, v.out, out, err);
    if (o.scene.empty()) return usage("--scene is required: workshop or press");
    if (error = CheckScene("--scene", o.scene); !error.empty()) return usage(error);
    if (v.listFields) return ListSceneFields(o.scene, out, err);
    if (o.outDir.empty()) return usage("--out is required: the folder for the report's files");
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
    // A sensitivity pass reads one player: the buyer on two seeds, unless told otherwise.
    const bool pass = v.sensitivity->parsed();
    // The count tells a default from a given value. Plain `sensitivity` reads "buyer";
    // `sensitivity --players idle,tapper` keeps both names and is turned down further on, where
    // one player is required.
    const auto players = ReadPlayers(
        "--players", pass && v.report->count("--players") == 0 ? std::string("buyer") : v.players, error);
    if (!players) return usage(error);
    const auto seeds =
        ReadNumber("--seeds", pass && v.report->count("--seeds") == 0 ? std::string("2") : v.seeds,
                   {"a number of seeds", 1, 1000, true, "1000"}, error);
    if (!seeds) return usage(error);
    if (!v.jobs.empty()) {
        // More runs at once than the machine has cores for only slows each one down.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        // The rule holds a pointer into this string, so it needs a name and must live until
        // ReadNumber has returned.
        const std::string most = std::to_string(cores * 4) + " (4 per core of this machine)";
        const auto jobs = ReadNumber("--jobs", v.jobs,
                                     {"a number of runs at once", 1, cores * 4.0, true, most.c_str()}, error);
        if (!jobs) return usage(error);
        o.jobs = static_cast<int>(*jobs);
    }
    o.minutes = *minutes;
    o.players = *players;
    o.seeds = static_cast<int>(*seeds);
    // RunJobs divides the minutes by this rate and adds 30 seconds: 60 game minutes at the default
    // of 1 may take 90 real seconds, at a rate of 2 only 60.
    const auto watchdog = ReadNumber("--watchdog", v.watchdog,
                                     {"game minutes a real second", 0.001, 100000, false, "100000"}, error);
    if (!watchdog) return usage(error);
    o.watchdogRate = *watchdog;
    if (!ParseEffects(pass && v.report->count("--effects") == 0 ? std::string("none") : v.effects, o.effects,
                      error))
        return usage(error);

    // The variants: the base (the scene with the report's --set), each --variant beside it, or the
    // steps of a --sweep in its place. Every one is checked through the scene reader before a run.
    std::vector<SceneOverride> common;
    for (const std::string& text : v.sets) {
        SceneOverride set;
        if (!ParseOverride(text, set, error)) return usage(error);
        common.push_back(std::move(set));
    }
    // The base stands first, so the loop below also refuses a --variant that takes the base's
    // name.
    o.variants = {Variant{}};
    for (const std::string& text : v.variants) {
        Variant variant;
        if (!ParseVariant(text, variant, error)) return usage(error);
        // With several variants the name becomes part of the label ("fast/buyer"), and two
        // variants named alike would have their runs mixed in one summary.
        for (const Variant& other : o.variants)
            if (other.name == variant.name)
                return usage("--variant " + text + ": a second variant named " + variant.name);
        o.variants.push_back(std::move(variant));
    }
    if (!v.sweep.empty()) {
        if (!v.variants.empty()) return usage("--sweep and --variant: give one or the other");
        if (!ParseSweep(v.sweep, o.variants, error)) return usage(error);
        // Keeps the path alone: "A/B.C=1:5:3" leaves "A/B.C". ParseSweep has accepted the text by
        // now.
        o.sweepPath = v.sweep.substr(0, v.sweep.find('='));
    }
    RegisterAllComponents();
    std::string sceneText, scenePath;
    if (!ReadSceneOf(o.scene, sceneText, scenePath, error)) return usage(error);
    // Shared because the page and table functions stored in `o` use it later, during RunReport;
    // their captured copies keep it alive as long as they exist.
    auto sensitivity = std::make_shared<Sensitivity>();
    if (pass) {
        if (!v.variants.empty() || !v.sweep.empty())
            return usage("sensitivity makes its own variants: no --variant or --sweep");
        if (players->size() != 1) return usage("sensitivity reads one player: give one to --players");
        if (!ParseDelta(v.delta, sensitivity->options.delta, error)) return usage(error);
        const auto first =
            ReadNumber("--first", v.first, {"a number of numbers", 1, 1000, true, "1000"}, error);
        if (!first) return usage(error);
        if (!v.ablate.empty() && v.ablate != "offers")
            return usage("--ablate: expected offers, found \"" + v.ablate + "\"");
        sensitivity->options.first = static_cast<int>(*first);
        sensitivity->options.under = v.under;
        sensitivity->options.fields = v.fields;
        sensitivity->options.ablateOffers = v.ablate == "offers";
        sensitivity->player = players->front();
        std::vector<Variant> made;
        if (!BuildSensitivity(o.scene, sceneText, scenePath, common, *sensitivity, made, error))
            return usage(error);
        // Added behind the base, which keeps its place at the front.
        o.variants.insert(o.variants.end(), made.begin(), made.end());
        o.page = [sensitivity](const ReportSummary& s) { return TornadoPage(s, *sensitivity); };
        o.table = [sensitivity](const ReportSummary& s) { return TornadoTable(s, *sensitivity); };
    }
    // The common changes go in front of the variant's own: `--set A=1` with `--variant x:A=2`
    // gives the list A=1, A=2. The result of applying them is thrown away, since this pass only
    // finds changes that do not fit the scene; the child runs get the texts and apply them
    // themselves. `sceneText` stays untouched for the next variant and for the hash.
    for (Variant& variant : o.variants) {
        if (!pass || variant.name == "base")  // the pass's own variants hold the common ones already
            variant.overrides.insert(variant.overrides.begin(), common.begin(), common.end());
        std::string text = sceneText;
        if (!ApplyOverrides(text, scenePath, variant.overrides, error)) return usage(error);
    }
    // These labels must be built as RunReport builds its own: the player alone for one variant,
    // "variant/player" for several, so 2 variants of 3 players give 6. If the two differed, an
    // expectation accepted here would match no run there.
    std::vector<std::string> labels;
    for (const Variant& variant : o.variants)
        for (const std::string& p : o.players)
            labels.push_back(o.variants.size() > 1 ? variant.name + "/" + p : p);
    for (const std::string& text : v.expects) {
        Expectation e;
        if (!ParseExpectation(text, e, error)) return usage(error);
        if (error = CheckExpectation(e, labels, o.minutes); !error.empty()) return usage(error);
        // The text is kept and not the parsed form; RunReport parses it again once the runs are
        // in.
        o.expectations.push_back(text);
    }

    o.provenance.version = PUMPWORKS_VERSION;
    o.provenance.revision = PUMPWORKS_REVISION;
    // The hash covers the scene as read from its file, before any change from --set or a variant;
    // those are recorded with the variants.
    o.provenance.sceneHashes = {{scenes::ScenePath(o.scene + ".json"), TextHash(sceneText)}};
    // The command line as given, less what cannot change the results (--jobs, --out, --force):
    // the same command line on the same files gives the same report.
    std::string line = "pumpworks report --scene " + o.scene + " --minutes " + v.minutes + " --players " +
                       v.players + " --seeds " + v.seeds + " --effects " + v.effects;
    for (const std::string& t : v.sets) line += " --set '" + t + "'";
    for (const std::string& t : v.variants) line += " --variant '" + t + "'";
    if (!v.sweep.empty()) line += " --sweep '" + v.sweep + "'";
    for (const std::string& t : v.expects) line += " --expect '" + t + "'";
    if (!v.saveDir.empty()) line += " --save-dir " + v.saveDir;
    o.provenance.commandLine = line;
    return RunReport(o, out, err);
}

}  // namespace app
