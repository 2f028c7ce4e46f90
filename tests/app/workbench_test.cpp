// The designers' workbench of `pumpworks report`: overrides reaching the scene exactly, what each
// purchase did measured against a what-if run without it, expectations as checks, the out folder
// kept safe, a crashed run reported while the others complete, and the warnings that read the
// purchases' effects and the income.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/tools/economy_report.h"
#include "app/tools/scene_overrides.h"
#include "game_setup.h"
#include "platform/core/runtime.h"
#include "program.h"
#include "scenes/scene_file.h"
#include "sim_fixture.h"
#include "workshop/Upgrade_Manage.h"

namespace {

namespace fs = std::filesystem;

// The whole file as bytes, with nothing translated, so checks that include "\n" compare what was
// written. A file that cannot be opened reads as an empty string, not as an error.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits a CSV line at every comma; quotes have no special meaning. std::getline gives no last
// cell when the line ends in a comma, so that empty cell is put back: "a,b," gives three cells and
// an empty line gives none. The column counts checked below depend on it, since a row whose last
// value is absent ends in a comma.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string c; std::getline(s, c, ',');) cells.push_back(c);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

class WorkbenchTest : public pwtest::SimTest {};
// These run the executable (a native test).
class WorkbenchNativeTest : public WorkbenchTest {};

// The overrides are written into the scene's text before it is loaded, so the test follows them
// through both readers of that text: the live objects LoadSceneText makes, and the field list
// ListFields draws up.
TEST_F(WorkbenchTest, OverridesReachTheSceneExactly) {
    app::RegisterAllComponents();
    std::string text, path, error;
    ASSERT_TRUE(app::ReadSceneOf("workshop", text, path, error)) << error;
    std::vector<app::SceneOverride> sets;
    // One of each form a path can take: a component's plain field, one element of its array, and
    // an object's own active flag.
    for (const char* s : {"GameManagers/Upgrades/Upgrade_Manage.Increase_Val=75",
                          "GameManagers/Upgrades/Upgrade_Manage.Base_UPG_Price[2]=123",
                          "UI/Buttons/Upgrades/Speed.active=false"}) {
        app::SceneOverride o;
        ASSERT_TRUE(app::ParseOverride(s, o, error)) << error;
        sets.push_back(o);
    }
    // Changes the text in place. The load below and the later ListFields call both start from the
    // changed text, which is why the listed value is 75 too.
    ASSERT_TRUE(app::ApplyOverrides(text, path, sets, error)) << error;
    ASSERT_TRUE(scenes::LoadSceneText(text, path, error)) << error;
    pw::SceneObject* upgrades = app::FindPath("GameManagers/Upgrades");
    ASSERT_NE(upgrades, nullptr);
    const auto* manage = upgrades->GetComponent<Upgrade_Manage>();
    ASSERT_NE(manage, nullptr);
    EXPECT_EQ(manage->Increase_Val, 75);
    ASSERT_EQ(manage->Base_UPG_Price.size(), 4u);
    EXPECT_EQ(manage->Base_UPG_Price[2], 123);
    EXPECT_EQ(manage->Base_UPG_Price[1], 150) << "the other items stay as the file has them";
    // The object has to be found even though it is now inactive. Its sibling Merge, checked below,
    // shows that switching one button off leaves the others on.
    ASSERT_NE(app::FindPath("UI/Buttons/Upgrades/Speed"), nullptr);
    EXPECT_FALSE(app::FindPath("UI/Buttons/Upgrades/Speed")->activeSelf());
    EXPECT_TRUE(app::FindPath("UI/Buttons/Upgrades/Merge")->activeSelf());

    // Every listed path is one --set takes.
    std::vector<app::TunableField> fields;
    ASSERT_TRUE(app::ListFields(text, path, fields, error)) << error;
    // Gives fields.end() for a path that is not listed, so the ASSERT_NE has to come before the
    // lines that read through the iterator.
    auto listed = [&](const std::string& p) {
        return std::find_if(fields.begin(), fields.end(),
                            [&](const app::TunableField& f) { return f.path == p; });
    };
    ASSERT_NE(listed("GameManagers/Upgrades/Upgrade_Manage.Increase_Val"), fields.end());
    EXPECT_EQ(listed("GameManagers/Upgrades/Upgrade_Manage.Increase_Val")->value, "75");
    EXPECT_EQ(listed("GameManagers/Upgrades/Upgrade_Manage.Increase_Val")->type, "int");
}

// A bad --set, --variant, --sweep or --expect is one line and exit status 2 before any run.
TEST_F(WorkbenchNativeTest, ABadWhatIfOrExpectationIsOneLineBeforeAnyRun) {
    // Each case is a set of arguments added to a command that is valid without them, and a piece
    // of the message expected on the error stream. Some messages depend on that command: "past the
    // report's 1" comes from its --minutes 1, and "no player robot" from its only player being
    // buyer.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--set", "UI/Buttons/Upgrades/Sped.active=false"},
         "has no field UI/Buttons/Upgrades/Sped.active; the closest is UI/Buttons/Upgrades/Speed.active"},
        {{"--set", "GameManagers/Upgrades/Upgrade_Manage.Increase_Vall=5"},
         "the closest is GameManagers/Upgrades/Upgrade_Manage.Increase_Val"},
        {{"--set", "GameManagers/Upgrades/Upgrade_Manage.Increase_Val=lots"},
         "field Increase_Val: expected a whole number, found text \"lots\""},
        {{"--set", "nothing"}, "expected PATH=VALUE"},
        {{"--variant", "fast"}, "--variant fast: expected NAME:PATH=VALUE"},
        {{"--variant", "x:UI/Buttons/Upgrades/Speed.active=false", "--variant",
          "x:UI/Buttons/Upgrades/Merge.active=false"},
         "a second variant named x"},
        {{"--sweep", "GameManagers/Upgrades/Upgrade_Manage.Increase_Val=50:100"}, "expected FROM:TO:STEPS"},
        {{"--sweep", "GameManagers/Upgrades/Upgrade_Manage.Increase_Val=50:100:1"},
         "STEPS is a whole number from 2"},
        {{"--expect", "buyer level >= 3"}, "no @TIME after the metric"},
        {{"--expect", "buyer speed@1m >= 3"}, "no metric \"speed\""},
        {{"--expect", "robot level@1m >= 3"}, "the report has no player robot"},
        {{"--expect", "buyer level@5m >= 3"}, "5 game minutes is past the report's 1"},
        {{"--effects", "most"}, "--effects: expected every, first:N"},
    };
    for (const auto& c : cases) {
        // Folder() makes the parent only. The "report" folder inside it does not exist yet, so
        // finding it afterwards would mean the program had got as far as writing output.
        const std::string out = Folder() + "/report";
        std::vector<std::string> args{"report",    "--scene", "workshop", "--minutes", "1",
                                      "--players", "buyer",   "--out",    out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const pwtest::ProgramRun run = pwtest::RunPumpworks(args);
        // EXPECT, not ASSERT, so one wrong message does not hide the results of the cases after
        // it.
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Exactly one newline: the reason alone, with no usage text or second error after it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(fs::exists(out)) << "no run started: " << c.says;
    }
}

// Past MAX_Upgrade_Income the workshop sells the income upgrade on (price and label rising) while
// the income stays: with the cap at 1, the first income purchase helps and every later one is dead.
TEST_F(WorkbenchNativeTest, APurchaseThatChangesNothingMeasuresZeroAndOneThatHelpsMoreThanZero) {
    // One run with the income cap overridden to 1 and only its first 10 purchases measured. The
    // rows of purchases.csv are then read in order, so the first measured income purchase is the
    // one below the cap and the rest are past it.
    const std::string out = Folder();
    const pwtest::ProgramRun run =
        pwtest::RunPumpworks({"report", "--scene", "workshop", "--minutes", "1", "--players", "buyer",
                              "--seeds", "1", "--effects", "first:10", "--watchdog", "0.01", "--set",
                              "GameManagers/Upgrades/Upgrade_Manage.MAX_Upgrade_Income=1", "--out", out});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = Lines(ReadFile(fs::path(out) / "purchases.csv"));
    // The header is pinned first because the cells below are read by position: 5 is the offer, 6
    // and 7 its level before and after, 13 the measured effect.
    ASSERT_EQ(rows.front(), app::kPurchasesHeader);
    int income = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> c = Cells(rows[i]);
        ASSERT_EQ(c.size(), 14u) << rows[i];
        // Row 0 is the header, so rows 1 to 10 are the measured purchases. From row 11 on the last
        // cell is empty, which is different from a measured effect of 0.
        EXPECT_EQ(c[13].empty(), i > 10) << "the first 10 purchases measured: " << rows[i];
        EXPECT_EQ(std::stoi(c[7]), std::stoi(c[6]) + 1) << "the offer's level goes up by one: " << rows[i];
        // Unmeasured rows must be skipped before std::stoll, which throws on an empty cell.
        if (c[5] != "income" || c[13].empty()) continue;
        if (income++ == 0)
            EXPECT_GT(std::stoll(c[13]), 0) << rows[i];
        else
            EXPECT_EQ(std::stoll(c[13]), 0) << rows[i];
    }
    // Counts only the measured income purchases. At least three means the zero branch above ran at
    // least twice, so the test cannot pass on the helpful purchase alone.
    EXPECT_GE(income, 3);
    const std::string summary = ReadFile(fs::path(out) / "summary.json");
    EXPECT_NE(summary.find("\"dead_spend_share\""), std::string::npos);
    EXPECT_NE(summary.find("GameManagers/Upgrades/Upgrade_Manage.MAX_Upgrade_Income=1"), std::string::npos)
        << "the override is recorded";
}

// Status 1 means the report ran and an expectation was not met; arguments refused before any run
// give 2. The error text is compared whole, so the expectation that holds (level 1 >= 1) must
// print nothing and the failing one must give the median it found.
TEST_F(WorkbenchNativeTest, AnExpectationThatFailsExitsOneWithItsReason) {
    const std::string out = Folder();
    const pwtest::ProgramRun run = pwtest::RunPumpworks(
        {"report", "--scene", "press", "--minutes", "1", "--players", "idle", "--seeds", "1", "--expect",
         "idle level@1m >= 1", "--expect", "idle level@1m >= 99", "--out", out});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pumpworks: expectation failed: idle level@1m >= 99: the median over 1 seed is 1\n");
    EXPECT_TRUE(fs::exists(fs::path(out) / "index.html")) << "the report is written all the same";
}

// The four steps share one folder and build on each other: refused beside a foreign file, written
// beside it with --force, then, once that file is gone, written again over the report the forced
// run left.
TEST_F(WorkbenchNativeTest, AnOutFolderHoldingSomethingElseIsRefusedUnlessForced) {
    const std::string out = Folder();
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // program looks into the folder.
    std::ofstream(fs::path(out) / "notes.txt") << "mine";
    const std::vector<std::string> args{"report", "--scene", "press", "--minutes", "0.1", "--players",
                                        "idle",   "--seeds", "1",     "--out",     out};
    const pwtest::ProgramRun refused = pwtest::RunPumpworks(args);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("holds notes.txt"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(fs::path(out) / "summary.json"));
    std::vector<std::string> forced = args;
    forced.push_back("--force");
    EXPECT_EQ(pwtest::RunPumpworks(forced).status, 0);
    // --force lets the report in beside the foreign file; it does not clear the folder.
    EXPECT_EQ(ReadFile(fs::path(out) / "notes.txt"), "mine");
    fs::remove(fs::path(out) / "notes.txt");
    EXPECT_EQ(pwtest::RunPumpworks(args).status, 0) << "an earlier report is replaced";
}

// A run that crashes is named with its player, seed and variant; the other runs complete.
TEST_F(WorkbenchNativeTest, ACrashedRunIsReportedAndTheRestCompletes) {
    // A shell script stands in for the program each run starts. It joins its arguments with spaces
    // and looks for "--seed 2 ", where the closing space keeps a seed such as 20 from matching.
    // For that seed it kills itself with SIGSEGV, so the parent sees a real death by signal. For
    // the others exec replaces the shell with the real program, whose output and exit status pass
    // through unchanged.
    const std::string dir = Folder(), out = Folder();
    const std::string script = dir + "/crashy";
    std::ofstream(script) << "#!/bin/sh\ncase \"$*\" in *\"--seed 2 \"*) kill -SEGV $$;; esac\nexec "
                          << PUMPWORKS_EXE << " \"$@\"\n";
    ::chmod(script.c_str(), 0755);
    // RunReport is called inside the test process, since the executable it starts for its runs is
    // set through the options.
    app::ReportOptions o;
    o.scene = "workshop";
    o.minutes = 0.2;
    o.players = {"idle"};
    o.seeds = 3;
    o.jobs = 2;
    o.outDir = out;
    o.executable = script;
    std::ostringstream table, err;
    EXPECT_EQ(app::RunReport(o, table, err), 1);
    EXPECT_NE(err.str().find("idle seed 2: the run crashed"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("(variant base)"), std::string::npos) << err.str();
    const std::vector<std::string> series = Lines(ReadFile(fs::path(out) / "series.csv"));
    // 0.2 minutes is 12 s, and a series has a row for both ends: 13 rows for each of the two
    // surviving seeds, plus the header, makes 27. The crashed seed leaves no partial rows.
    EXPECT_EQ(series.size(), 1u + 2 * 13) << "seeds 1 and 3, 0 to 12 s";
    EXPECT_NE(table.str().find("idle seed 2: the run crashed"), std::string::npos) << table.str();
}

// Made-up runs: the warnings that read the income and the purchases' measured effects.
TEST(WorkbenchWarnings, SayWhereTheIncomeFellAndWherePurchasesStoppedMattering) {
    // Two hours at one point a second, both ends included, to match the 120 minutes given to
    // Summarise. The level and the income change together at second 600, so the fall from 1000 to
    // 600 (40 %) is reported at 10:00 and at level 10.
    auto run = [](const std::string& player) {
        app::RunData r;
        r.player = player;
        r.seed = 1;
        for (int64_t s = 0; s <= 7200; ++s) {
            app::SeriesPoint p;
            p.second = s;
            p.level = s < 600 ? 9 : 10;
            p.income = s < 600 ? 1000 : 600;  // the rim wraps at level 10
            r.series.push_back(p);
        }
        return r;
    };
    // A measured purchase of price 10. Equal values of with and without make it one that changed
    // nothing.
    auto buy = [](app::RunData& r, double at, int64_t with, int64_t without) {
        app::PurchasePoint p;
        p.second = at;
        p.what = "speed";
        p.price = 10;
        p.measured = true;
        p.with = with;
        p.without = without;
        r.purchases.push_back(p);
    };
    app::RunData a = run("idle");
    app::RunData b = run("buyer");
    // The purchases fall at seconds 100, 250, 400, 550, 700 and 850. The warning's span runs on to
    // the next purchase that helps, at second 1000: 1000 - 100 = 900 s, hence "15:00, from 1:40 to
    // 16:40" and 60 spent.
    for (int i = 0; i < 6; ++i) buy(b, 100 + i * 150, 500, 500);  // dead from 1:40 to 14:10
    buy(b, 1000, 700, 500);
    // The last one is at 1100 + 69 * 90 = 7310 s, or 2:01:50, and the span from first to last is
    // 6210 s, or 1:43:30. Each has an effect of 50, so none of them adds to the dead spending.
    for (int i = 0; i < 70; ++i) buy(b, 1100 + i * 90, 600, 550);  // every 1:30 for 1:43:30
    const app::ReportSummary s = app::Summarise("workshop", 120, 1, {"idle", "buyer"}, {a, b});
    // Two kinds of warning are left out, so the list compared below holds just those about income
    // and purchases. Its order counts too: the income warnings of both runs come before the
    // purchase warnings.
    std::vector<std::string> texts;
    for (const app::Warning& w : s.warnings)
        if (w.kind != "money stalled" && w.kind != "slow level") texts.push_back(w.text);
    EXPECT_EQ(
        texts,
        (std::vector<std::string>{
            "idle seed 1: income fell by 40 % in a game minute, from 1000 to 600 a minute, at level 10 "
            "(10:00)",
            "buyer seed 1: income fell by 40 % in a game minute, from 1000 to 600 a minute, at level 10 "
            "(10:00)",
            "buyer seed 1: 6 purchases in a row changed nothing (60 spent) for 15:00, from 1:40 to 16:40",
            "buyer seed 1: a purchase every 1:30 for 1:43:30, from 18:20 to 2:01:50"}));
    // The summaries follow the order of the player list given to Summarise, so index 1 is the
    // buyer.
    ASSERT_EQ(s.players.size(), 2u);
    EXPECT_TRUE(s.players[1].measured);
    // 6 dead purchases out of 6 + 1 + 70 = 77. All cost 10, so the share of the money, 60 of 770,
    // is the same number.
    EXPECT_NEAR(s.players[1].deadShare.median, 6.0 / 77, 1e-9);
}

}  // namespace

namespace {

// These run the executable (a native test).
class WorkbenchCompareNativeTest : public pwtest::SimTest {};

// Two folders of the same report differ nowhere; a variant that takes the speed offer away
// differs from its base, and the sensitivity pass charts it.
TEST_F(WorkbenchCompareNativeTest, IdenticalFoldersShowNoDifferenceAndAVariantShowsItsOwn) {
    // Folder a is the base for both comparisons: first against b, made by the same command, then
    // against c, made by that command plus one override. Players, seeds and minutes are equal
    // throughout, so the override is the only thing that can account for a difference.
    const std::string a = Folder(), b = Folder(), page = Folder();
    const std::vector<std::string> args{"report", "--scene", "workshop", "--minutes", "2",   "--players",
                                        "buyer",  "--seeds", "2",        "--effects", "none"};
    auto into = [&](const std::string& out) {
        std::vector<std::string> v = args;
        v.insert(v.end(), {"--out", out});
        return v;
    };
    ASSERT_EQ(pwtest::RunPumpworks(into(a)).status, 0);
    ASSERT_EQ(pwtest::RunPumpworks(into(b)).status, 0);
    const pwtest::ProgramRun same = pwtest::RunPumpworks({"report", "compare", a, b, "--out", page});
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_NE(same.out.find("no difference larger than the spread over the seeds"), std::string::npos)
        << same.out;
    // A row with no difference is still listed, which shows that the folders were really compared
    // and not found empty.
    EXPECT_NE(same.out.find("time to level 2"), std::string::npos) << same.out;
    EXPECT_TRUE(fs::exists(fs::path(page) / "index.html"));
    // The last column says whether a row differs by more than the spread over the seeds; no row
    // may end in yes.
    EXPECT_EQ(ReadFile(fs::path(page) / "compare.csv").find(",yes\n"), std::string::npos);

    // The pass is given one field to vary and, through --ablate offers, also tries the workshop
    // without an offer. Its output must name the field and the missing speed offer, and its page
    // must hold a chart for level and one for income.
    const std::string pass = Folder();
    const pwtest::ProgramRun tornado = pwtest::RunPumpworks(
        {"report", "sensitivity", "--scene", "workshop", "--minutes", "2", "--seeds", "1", "--fields",
         "GameManagers/Upgrades/Upgrade_Manage.Increase_Val", "--ablate", "offers", "--out", pass});
    ASSERT_EQ(tornado.status, 0) << tornado.err;
    EXPECT_NE(tornado.out.find("GameManagers/Upgrades/Upgrade_Manage.Increase_Val"), std::string::npos)
        << tornado.out;
    EXPECT_NE(tornado.out.find("no speed"), std::string::npos) << tornado.out;
    const std::string html = ReadFile(fs::path(pass) / "index.html");
    EXPECT_NE(html.find("<svg id=\"tornado-level\""), std::string::npos);
    EXPECT_NE(html.find("<svg id=\"tornado-income\""), std::string::npos);

    const std::string c = Folder();
    std::vector<std::string> noSpeed = into(c);
    noSpeed.insert(noSpeed.end(), {"--set", "UI/Buttons/Upgrades/Speed.active=false"});
    ASSERT_EQ(pwtest::RunPumpworks(noSpeed).status, 0);
    // Without --out the comparison is only printed; status 0 shows that finding differences is not
    // a failure.
    const pwtest::ProgramRun differ = pwtest::RunPumpworks({"report", "compare", a, c});
    ASSERT_EQ(differ.status, 0) << differ.err;
    EXPECT_NE(differ.out.find("rows differ by more than the spread over the seeds"), std::string::npos)
        << differ.out;
}

}  // namespace

namespace {

// Runs the executable (a native test).
class WorkbenchSeedsNativeTest : public pwtest::SimTest {};

// The press line draws no random numbers: its seeds are said once to stand for all, unless the
// player's habits come from the seed (+jitter). Every run's milestones are written.
TEST_F(WorkbenchSeedsNativeTest, IdenticalSeedsAreSaidOnceAndJitterMakesThemDiffer) {
    // The two players cover both sides: the plain buyer plays the same game under each seed, while
    // the jitter player's runs vary with it. The note must name the first and not the second.
    const std::string out = Folder();
    const pwtest::ProgramRun run =
        pwtest::RunPumpworks({"report", "--scene", "press", "--minutes", "2", "--players",
                              "buyer,tapper+jitter", "--seeds", "3", "--out", out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("note: press is deterministic for buyer: 1 seed stands for all"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("deterministic for tapper+jitter"), std::string::npos) << run.out;
    const std::vector<std::string> series = Lines(ReadFile(fs::path(out) / "series.csv"));
    // 2 players, 3 seeds and 121 points each (0 to 120 s, both ends included) give 726 rows, plus
    // the header.
    EXPECT_EQ(series.size(), 1u + 2 * 3 * 121) << "the copies are written as the seeds' own rows";
    const std::string milestones = ReadFile(fs::path(out) / "milestones.csv");
    EXPECT_EQ(milestones.rfind("scene,variant,player,seed,milestone,second,level\n", 0), 0u);
    // The last seed has its own row here as well, although the note says one seed stands for all.
    EXPECT_NE(milestones.find("press,base,buyer,3,level 2,"), std::string::npos) << milestones;
}

}  // namespace

namespace {

// The milestones read off the screen: the stand full, the first worker of each tier (two tiers
// reached in one second are both there), and the game time with no offer affordable.
TEST_F(WorkbenchTest, MilestonesOfTheStandAndOfNothingAffordableComeFromTheScreen) {
    // Five made-up seconds. The workers reach the 6 places at second 2. The top tier jumps from 1
    // to 3 at second 1, so tiers 2 and 3 both get that time, and the starting tier 1 gets no
    // milestone. For "nothing affordable" the number is a length, not a moment: seconds 1 and 2
    // count, and second 4 does not because no time follows it.
    app::RunData made;
    made.player = "buyer";
    const int32_t workers[] = {5, 5, 6, 6, 6}, tiers[] = {1, 3, 3, 3, 3};
    const bool affordable[] = {true, false, false, true, false};  // the last second ends the run
    for (int s = 0; s < 5; ++s) {
        app::SeriesPoint p;
        p.second = s;
        p.level = 1;
        p.workers = workers[s];
        p.places = 6;
        p.topTier = tiers[s];
        p.affordable = affordable[s];
        made.series.push_back(p);
    }
    std::vector<std::string> got;
    for (const app::Milestone& m : app::MilestonesOf(made, "workshop"))
        got.push_back(m.what + "@" + std::to_string(static_cast<int>(m.second)));
    // The order is by kind, not by time: the stand at second 2 comes before the tiers at second 1.
    EXPECT_EQ(got, (std::vector<std::string>{"stand full@2", "worker tier 2@1", "worker tier 3@1",
                                             "nothing affordable@2"}));

    // A real minute: the buyer merges its first workers (the stand shows a tier-2 look) and is
    // almost never able to afford anything; the idle player's savings cover an offer nearly always.
    const std::string out = Folder();
    const pwtest::ProgramRun run =
        pwtest::RunPumpworks({"report", "--scene", "workshop", "--minutes", "1", "--players", "idle,buyer",
                              "--seeds", "1", "--effects", "none", "--watchdog", "0.01", "--out", out});
    ASSERT_EQ(run.status, 0) << run.err;
    // Keyed by player and milestone, which is enough because the run has one seed and no variants.
    // The header is passed over because its first cell is "scene".
    std::map<std::string, double> at;
    for (const std::string& line : Lines(ReadFile(fs::path(out) / "milestones.csv"))) {
        const std::vector<std::string> c = Cells(line);
        if (c.size() == 7 && c[0] == "workshop") at[c[2] + " " + c[4]] = std::atof(c[5].c_str());
    }
    // count() tells an absent milestone from one at second 0; operator[] would add the key and
    // read 0. The buyer's presence is asserted before its time is read.
    EXPECT_EQ(at.count("idle worker tier 2"), 0u);
    ASSERT_EQ(at.count("buyer worker tier 2"), 1u);
    EXPECT_GT(at["buyer worker tier 2"], 0);
    // Both limits are in seconds out of the run's 60, set far enough apart to tell the two
    // players' habits without pinning exact times.
    EXPECT_GT(at["buyer nothing affordable"], 45);
    EXPECT_LT(at["idle nothing affordable"], 15);
    const std::string page = ReadFile(fs::path(out) / "index.html");
    EXPECT_NE(page.find("<td>worker tier 2</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>nothing affordable</td>"), std::string::npos);
}

}  // namespace
