// `pumpworks report`: the same arguments give the same files byte for byte whatever the number of
// processes at once; the balance warnings on small made-up runs; and the page opening in a real
// browser with its charts drawn.
#include "app/tools/economy_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program.h"
#include "sim_fixture.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so that the comparison sees the bytes as stored. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The report runs the executable for each run (a native test).
class EconomyReportNativeTest : public pwtest::SimTest {};

TEST_F(EconomyReportNativeTest, TheSameArgumentsGiveTheSameFilesWhateverTheJobs) {
    for (const char* scene : {"workshop", "press"}) {
        SCOPED_TRACE(scene);
        const std::string one = Folder(), many = Folder();
        const std::vector<std::string> args{
            "report",  "--scene", scene, "--minutes", "0.5", "--players", "idle,buyer,planner+tap",
            "--seeds", "2"};
        auto with = [&](const char* jobs, const std::string& out) {
            std::vector<std::string> a = args;
            a.insert(a.end(), {"--jobs", jobs, "--out", out});
            return a;
        };
        const pwtest::ProgramRun a = pwtest::RunPumpworks(with("1", one));
        const pwtest::ProgramRun b = pwtest::RunPumpworks(with("8", many));
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(a.out, b.out);
        EXPECT_EQ(a.err, "") << "no progress bar when standard error is not a terminal";
        for (const char* file : {"series.csv", "purchases.csv", "summary.json", "index.html"})
            EXPECT_EQ(ReadFile(fs::path(one) / file), ReadFile(fs::path(many) / file)) << file;
        EXPECT_FALSE(fs::exists(fs::path(one) / ".runs"));

        // A row per game second of every run, 0 to 30, after the header; the buyers bought.
        const std::vector<std::string> series = Lines(ReadFile(fs::path(one) / "series.csv"));
        ASSERT_FALSE(series.empty());
        EXPECT_EQ(series[0], app::kSeriesHeader);
        EXPECT_EQ(series.size(), 1u + 3 * 2 * 31);
        EXPECT_EQ(series[1].rfind(std::string(scene) + ",base,idle,1,0,", 0), 0u) << series[1];
        EXPECT_EQ(series.back().rfind(std::string(scene) + ",base,planner+tap,2,30,", 0), 0u)
            << series.back();
        const std::vector<std::string> purchases = Lines(ReadFile(fs::path(one) / "purchases.csv"));
        EXPECT_EQ(purchases[0], app::kPurchasesHeader);
        EXPECT_GT(purchases.size(), 4u);
        EXPECT_EQ(std::count_if(purchases.begin(), purchases.end(),
                                [](const std::string& l) { return l.find(",idle,") != std::string::npos; }),
                  0);
        EXPECT_EQ(a.out.rfind(std::string(scene) + ", 0.5 game minutes, 2 seeds a player", 0), 0u) << a.out;
    }
}

// Made-up runs of 20 game minutes: a row a second from what happens at which second.
app::RunData MadeUp(const std::string& player, std::vector<std::pair<int64_t, int32_t>> levels,
                    std::vector<int64_t> buys, int64_t flatFrom = -1, bool complete = false) {
    app::RunData r;
    r.player = player;
    r.seed = 3;
    for (int64_t s : buys) {
        app::PurchasePoint p;
        p.second = static_cast<double>(s);
        p.what = "speed";
        p.price = 10;
        p.before = 100;
        p.after = 90;
        r.purchases.push_back(p);
    }
    int32_t level = 1;
    for (int64_t s = 0; s <= 1200; ++s) {
        for (const auto& [at, l] : levels)
            if (at == s) level = l;
        app::SeriesPoint p;
        p.second = s;
        p.level = level;
        p.money = flatFrom >= 0 && s >= flatFrom ? flatFrom : s;
        r.series.push_back(p);
    }
    if (complete) r.series.back().progress = 1;
    return r;
}

// The warnings have to equal the expected list in full and in order, so an extra one fails a case
// just as a missing one does.
TEST(BalanceWarnings, SayWhatHappenedWhenForWhichPlayerAndSeed) {
    struct Case {
        const char* what;
        app::RunData run;
        std::vector<std::string> warnings;
    };
    // Each level lasts 100 seconds, the last one included, so the cases about purchases and money
    // raise no level warning.
    const std::vector<std::pair<int64_t, int32_t>> steadyLevels{{100, 2},  {200, 3},   {300, 4},  {400, 5},
                                                                {500, 6},  {600, 7},   {700, 8},  {800, 9},
                                                                {900, 10}, {1000, 11}, {1100, 12}};
    std::vector<int64_t> often;
    // Gives ten purchases two minutes apart, from second 60 to second 1140.
    for (int64_t s = 60; s <= 1200; s += 120) often.push_back(s);
    // The expected times follow from the seconds. The long wait runs from 180 to 600, which is 420
    // seconds or 7:00. Level 3 lasts from 160 to 400, 240 seconds against 60 for level 2, so four
    // times as long. The unfinished level 5 has run 800 seconds against 100. In the case of short
    // levels, level 2 lasts 48 seconds after a level of 2, far more than three times, yet stays
    // under a minute. The planner waits 940 seconds and idle never buys, and neither gets a
    // purchase warning.
    const Case cases[] = {
        {"a steady buyer", MadeUp("buyer", steadyLevels, often), {}},
        {"the buyer's long wait",
         MadeUp("buyer", steadyLevels, {60, 180, 600, 700, 800, 900, 1000, 1100, 1200}),
         {"buyer seed 3: no purchase for 7:00, from 3:00 to 10:00"}},
        {"the buyer stopped buying",
         MadeUp("buyer+tap", steadyLevels, {60, 120}),
         {"buyer+tap seed 3: no purchase for 18:00, from 2:00 to 20:00"}},
        {"a planner may wait", MadeUp("planner", steadyLevels, {60, 1000}), {}},
        {"a level three times as long as the one before",
         MadeUp("idle", {{100, 2}, {160, 3}, {400, 4}, {500, 5}, {700, 6}, {900, 7}, {1100, 8}}, {}),
         {"idle seed 3: level 3 took 4:00, from 2:40 to 6:40, more than three times level 2 (1:00)"}},
        {"the last level still running",
         MadeUp("idle", {{100, 2}, {200, 3}, {300, 4}, {400, 5}}, {}),
         {"idle seed 3: level 5 still running after 13:20, from 6:40 to 20:00, more than three times level 4 "
          "(1:40)"}},
        {"a level under a minute is never slow",
         MadeUp("idle",
                {{2, 2},
                 {50, 3},
                 {100, 4},
                 {200, 5},
                 {300, 6},
                 {400, 7},
                 {500, 8},
                 {600, 9},
                 {700, 10},
                 {800, 11},
                 {900, 12},
                 {1000, 13},
                 {1100, 14}},
                {}),
         {}},
        {"a complete line's last level is no wait",
         MadeUp("buyer", {{100, 2}, {200, 3}, {300, 4}, {400, 5}}, often, -1, /*complete=*/true),
         {}},
        {"money that stops growing",
         MadeUp("idle", steadyLevels, {}, 300),
         {"idle seed 3: money not growing for 15:00, from 5:00 to 20:00 (stayed at 300 or less)"}},
    };
    for (const Case& c : cases) {
        // Each run is summarised alone, so no case can affect another; the seed 3 in the texts is
        // the one MadeUp puts into the run.
        const app::ReportSummary s = app::Summarise("press", 20, 1, {c.run.player}, {c.run});
        std::vector<std::string> texts;
        for (const app::Warning& w : s.warnings) texts.push_back(w.text);
        EXPECT_EQ(texts, c.warnings) << c.what;
    }
}

TEST(BalanceWarnings, TheSameWarningOnSeveralSeedsIsSaidOnceWithItsSeeds) {
    // Puts the seed into the text as the real warnings do, so grouping has to see past that number
    // to find equal ones.
    auto w = [](uint32_t seed, const char* rest) {
        return app::Warning{"long wait", "buyer", seed,
                            0,           0,       "buyer seed " + std::to_string(seed) + ": " + rest};
    };
    // Text "a" comes from seeds 1, 2, 3, 5, 7 and 6: they come out sorted although 7 is given
    // before 6, and the missing 4 splits them into two ranges. Seed 3 also has "b", which stays a
    // separate line with the singular "seed".
    EXPECT_EQ(
        app::GroupedWarnings({w(1, "a"), w(2, "a"), w(3, "b"), w(3, "a"), w(5, "a"), w(7, "a"), w(6, "a")}),
        (std::vector<std::string>{"buyer seeds 1-3,5-7: a", "buyer seed 3: b"}));
}

// The terminal table: its count of warnings is the number of lines it lists, one game minute and
// one seed read as such, and money reads as the game shows it.
TEST(SummaryTable, CountsWhatItListsAndReadsLikeTheGame) {
    auto w = [](uint32_t seed, const char* rest) {
        return app::Warning{"long wait", "buyer", seed,
                            0,           0,       "buyer seed " + std::to_string(seed) + ": " + rest};
    };
    app::ReportSummary s;
    s.scene = "press";
    s.minutes = 1;
    s.seeds = 1;
    app::PlayerSummary p;
    p.player = "buyer";
    p.buys = true;
    p.moneyAtEnd = {1700, 1721.5, 1743, 1};
    p.totalPurchases = {3, 3.5, 4, 1};
    s.players = {p};
    s.warnings = {w(1, "a"), w(2, "a"), w(3, "a"), w(4, "b")};
    const std::string table = app::SummaryTable(s);
    EXPECT_EQ(table.rfind("press, 1 game minute, 1 seed a player", 0), 0u) << table;
    EXPECT_NE(table.find("1.72K (1.70K-1.74K)"), std::string::npos) << table;
    EXPECT_EQ(table.find("1721.5"), std::string::npos) << table;
    EXPECT_NE(table.find("3.5 (3-4)"), std::string::npos) << table;
    EXPECT_NE(table.find("\nwarnings: 2\n  buyer seeds 1-3: a\n  buyer seed 4: b\n"), std::string::npos)
        << table;
}

// Where two players' lines would lie on top of each other the page adds a small chart per
// player; a player whose taps sped the game up gets its real time under the game time.
TEST(ReportPage, SmallChartsWhereLinesHideEachOtherAndRealTimeWhereTapsSpeedTheGameUp) {
    auto run = [](const std::string& player, int64_t perSecond, double scale) {
        app::RunData r;
        r.player = player;
        r.seed = 1;
        for (int64_t s = 0; s <= 240; ++s)
            r.series.push_back({s, s * perSecond, perSecond * 60, 1, 0, 0, scale});
        return r;
    };
    auto charts = [](const std::vector<app::RunData>& runs) {
        std::vector<std::string> players;
        for (const app::RunData& r : runs) players.push_back(r.player);
        const std::string page = app::ReportPage(app::Summarise("workshop", 4, 1, players, runs), runs);
        const size_t from = page.find("<h2>Money on screen</h2>"), to = page.find("<h2>Income");
        return page.substr(from, to - from);
    };

    // Idle and a tapper as fast again: the same money a game second, so one line hides the other.
    const std::string same = charts({run("idle", 10, 1), run("tapper", 10, 2)});
    EXPECT_NE(same.find("<svg id=\"money-1\""), std::string::npos);
    EXPECT_NE(same.find("<svg id=\"money-2\""), std::string::npos);
    // The tapper's row under the big chart and under its own small one: 4:00 of game time took 2:00.
    const std::regex real(R"re(<text class="real"[^>]*>([0-9:]+)</text>)re");
    std::vector<std::string> labels;
    for (auto it = std::sregex_iterator(same.begin(), same.end(), real); it != std::sregex_iterator(); ++it)
        labels.push_back((*it)[1]);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back(), "2:00");
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "2:00"), 2);

    // Lines far apart and nobody tapping: one chart, game time alone.
    const std::string apart = charts({run("idle", 10, 1), run("buyer", 1, 1)});
    EXPECT_EQ(apart.find("money-1"), std::string::npos);
    EXPECT_EQ(apart.find("class=\"real\""), std::string::npos);
}

// index.html opens in headless Chromium (scripts/setup installs it) without an error, and the DOM
// it built holds every chart with its paths drawn.
TEST_F(EconomyReportNativeTest, ThePageOpensInABrowserWithItsChartsDrawn) {
    const char* candidates[] = {"/usr/bin/chromium", "/usr/bin/chromium-browser"};
    std::string chromium;
    for (const char* c : candidates)
        if (::access(c, X_OK) == 0) chromium = c;
    if (chromium.empty()) GTEST_SKIP() << "no chromium here (scripts/setup installs it)";

    const std::string out = Folder();
    const pwtest::ProgramRun report =
        pwtest::RunPumpworks({"report", "--scene", "press", "--minutes", "1", "--players", "idle,buyer",
                              "--seeds", "2", "--out", out});
    ASSERT_EQ(report.status, 0) << report.err;

    const std::string profile = Folder(), dom = (fs::path(Folder()) / "dom.html").string(),
                      log = (fs::path(Folder()) / "log.txt").string();
    std::string command = chromium +
                          " --headless --disable-gpu --no-first-run --disable-background-networking"
                          " --disable-component-update --disable-sync --enable-logging=stderr --v=0"
                          " --user-data-dir=" +
                          profile + (::geteuid() == 0 ? " --no-sandbox" : "") + " --dump-dom file://" + out +
                          "/index.html >" + dom + " 2>" + log;
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(log);
    const std::string page = ReadFile(dom), messages = ReadFile(log);
    for (const char* error : {"CONSOLE", "Uncaught", "net::ERR", "Failed to load"})
        EXPECT_EQ(messages.find(error), std::string::npos) << messages;

    for (const char* chart : {"money", "income", "level", "purchases"}) {
        const size_t at = page.find(std::string("<svg id=\"") + chart + "\"");
        ASSERT_NE(at, std::string::npos) << chart;
        const std::string svg = page.substr(at, page.find("</svg>", at) - at);
        const std::regex path(R"re(<path [^>]*d="([^"]*)")re");
        int drawn = 0;
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path); it != std::sregex_iterator();
             ++it) {
            const std::string d = (*it)[1];
            EXPECT_GT(d.size(), 10u) << chart << ": " << d;
            ++drawn;
        }
        // A band and a median line per player; the strip has a row per kind the buyer bought.
        EXPECT_GE(drawn, std::string(chart) == "purchases" ? 1 : 4) << chart;
    }
}

}  // namespace
