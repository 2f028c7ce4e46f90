/*
 * Plays every combination of variant, player and seed in a process of its own and turns the rows
 * they write into CSV files, a JSON summary, a page and a printed table. RunReport leads: it
 * prepares the folder, lets RunJobs start and watch the processes, reads their files from a
 * scratch folder through ReadRunRows and passes the runs to Summarise, which also gathers the
 * warnings. A label, the player alone or "variant/player", ties a job to its runs, figures and
 * warnings. Seeds 1 and 2 go first, because later seeds are copied when those two match. Several
 * checks use a row's index as its game second, so the series must hold one row a second without
 * gaps.
 */
#include "app/tools/economy_report.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/tools/expectations.h"
#include "app/tools/players.h"
#include "state/game_utility.h"

// POSIX leaves this declaration to the program. Spawn passes it on, so a child run sees the same
// environment as the report.
extern char** environ;

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kLongWait = 5 * 60;       // game seconds between two purchases of the buyer
constexpr double kSlowLevelFactor = 3;      // a level taking this many times the one before
constexpr int64_t kSlowLevelAtLeast = 60;   // game seconds: a quicker level is never slow
constexpr int64_t kMoneyStalled = 10 * 60;  // game seconds without the money growing

constexpr double kIncomeDrop = 0.25;       // income a minute falling by more than this share
constexpr int64_t kDeadStretch = 10 * 60;  // game seconds in which every purchase is dead
constexpr int64_t kTreadmill = 60 * 60;    // game seconds of purchases at one steady gap
constexpr double kTreadmillSlack = 0.05;   // gaps within this share of each other are one gap

// One game to play. RunReport lays the jobs out by variant, then player, then seed, so the seeds
// of one label stand together in rising order. The search for identical seeds depends on that: the
// job of seed s has its seed 1 exactly s - 1 places before it.
struct Job {
    std::string player;  // as the run's process is told
    std::string label;   // as the report shows it (the variant's name first when there are several)
    size_t variant = 0;
    uint32_t seed = 0;
    std::string base;  // the run's files in the scratch folder, without their endings
};

// 17 significant digits bring a double back unchanged from its text, so the child plays exactly
// the length the report was given; 0.1 is written as 0.10000000000000001.
std::string Number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// A file that cannot be opened gives an empty text, the same as an empty file. A run that died
// before writing is therefore known by its Outcome and not by this result.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Empty cells are kept, also at the end: "a,,b," gives four cells and an empty line gives one.
// Quotes have no special meaning, so the callers compare the number of cells with what they
// expect.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> cells;
    size_t at = 0;
    while (true) {
        const size_t comma = line.find(',', at);
        // Without a further comma the length wraps to a huge number, which substr cuts at the end
        // of the line; that yields the last cell.
        cells.push_back(line.substr(at, comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return cells;
}

// The share of the measured spend that was dead or harmful, second by second.
void FillDeadShare(RunData& r) {
    // Both lists run forward in time, so `next` moves through the purchases once. The share covers
    // the spend from the start up to the row and not that of a recent window: 100 spent in vain
    // and then 300 spent well give 1 and later 0.25.
    size_t next = 0;
    int64_t measured = 0, wasted = 0;
    for (SeriesPoint& p : r.series) {
        // A purchase at second 59.4 first counts in the row of second 60. The small tolerance lets
        // one stamped on a whole second count in that second's own row despite rounding.
        while (next < r.purchases.size() &&
               r.purchases[next].second <= static_cast<double>(p.second) + 1e-9) {
            const PurchasePoint& b = r.purchases[next++];
            if (!b.measured) continue;
            measured += b.price;
            if (b.with <= b.without) wasted += b.price;
        }
        // Until something has been measured the share is 0, which also avoids dividing by zero.
        p.deadShare = measured > 0 ? static_cast<double>(wasted) / static_cast<double>(measured) : 0;
    }
}

// Follows Linux's link to the running program. An empty result tells RunReport that the program
// could not be found, and it stops before starting anything.
std::string SelfExecutable() {
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

// Starts one child and returns without waiting for it; RunJobs collects it later by the returned
// process id. On failure the result is -1 and `error` holds the reason. The arguments have to
// satisfy the options that `report-run` requires, so a change of names there must be made here
// too.
pid_t Spawn(const std::string& exe, const ReportOptions& o, const Job& job, std::string& error) {
    std::vector<std::string> args{exe,           "report-run",
                                  "--scene",     o.scene,
                                  "--minutes",   Number(o.minutes),
                                  "--player",    job.player,
                                  "--seed",      std::to_string(job.seed),
                                  "--series",    job.base + ".series",
                                  "--purchases", job.base + ".purchases",
                                  "--variant",   o.variants[job.variant].name,
                                  "--effects",   EffectsText(o.effects)};
    // Changes travel as the text they were given in, one --set each and in their order, and the
    // child parses them anew.
    for (const SceneOverride& set : o.variants[job.variant].overrides) {
        args.push_back("--set");
        args.push_back(set.text);
    }
    // The child is pointed at its own copy, which RunReport has made beside the run's other files,
    // so runs at the same time do not share a save.
    if (!o.saveDir.empty()) {
        args.push_back("--save-dir");
        args.push_back(job.base + ".save");
    }
    // These pointers lead into the strings of `args`, so `args` must not grow or change from here
    // until the child is started. The null at the end marks the end of the list for posix_spawn.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = job.base + ".log";
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Order matters: standard output already goes to the log when standard error is made a copy of
    // it, so both land in one file. The log keeps the child's messages out of the progress bar,
    // and its last line explains a failed run.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so the message is made from `rc` and not from
    // errno.
    if (rc != 0) {
        error = "cannot start " + exe + " (" + std::strerror(rc) + ")";
        return -1;
    }
    return pid;
}

// A bar on standard error, redrawn in place. RunReport shows it once at 0, and after that it is
// shown whenever a job ends, fails to start or is filled in as a copy, so `done` has to count all
// of these to reach the total and close the line.
class Progress {
public:
    Progress(bool on, size_t total) : on_(on), total_(total), began_(std::chrono::steady_clock::now()) {}
    void Show(size_t done) {
        if (!on_) return;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
        constexpr int kWidth = 30;
        // Whole-number division rounds down: 7 of 20 runs fill 10 of the 30 places. With no runs
        // at all the bar is full.
        const int filled = total_ ? static_cast<int>(kWidth * done / total_) : kWidth;
        std::string bar(static_cast<size_t>(filled), '#');
        bar.resize(kWidth, '.');
        std::string left = "--:--";
        // Takes the remaining runs to go at the pace so far: 4 of 10 done after 60 seconds is 15
        // seconds a run, so 6 more show as 1:30. Before the first one ends there is no pace to go
        // by.
        if (done > 0)
            left = GameClock(elapsed / static_cast<double>(done) * static_cast<double>(total_ - done));
        // The carriage return takes the cursor back to the start of the line, so the next call
        // writes over this one; the last call adds the newline.
        std::fprintf(stderr, "\r[%s] %zu/%zu runs  %s elapsed  %s left ", bar.c_str(), done, total_,
                     GameClock(elapsed).c_str(), left.c_str());
        if (done == total_) std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }

private:
    bool on_;
    size_t total_;
    std::chrono::steady_clock::time_point began_;
};

// Works on its own copy because it sorts. An even number of values takes the mean of the middle
// two: 1, 2, 4, 9 give 3. With no values the count is 0 and the other figures stay at their
// defaults.
Spread SpreadOf(std::vector<double> v) {
    Spread s;
    s.count = static_cast<int>(v.size());
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.low = v.front();
    s.high = v.back();
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return s;
}

std::string Span(int64_t from, int64_t to) {
    return GameClock(static_cast<double>(to - from)) + ", from " + GameClock(static_cast<double>(from)) +
           " to " + GameClock(static_cast<double>(to));
}

// Drops the variant's name before comparing: "fast/buyer+tap" and "buyer" are buyers, "planner" is
// not.
bool IsBuyer(std::string player) {
    if (const size_t slash = player.find('/'); slash != std::string::npos) player.erase(0, slash + 1);
    return player == "buyer" || player.rfind("buyer+", 0) == 0;
}

// Income a minute falling by more than a quarter from one minute to the next: the money earned
// (spending put back), so a purchase is never the reason.
void WarnAboutIncome(const RunData& run, std::vector<Warning>& out) {
    const std::vector<SeriesPoint>& s = run.series;
    const std::string who = run.player + " seed " + std::to_string(run.seed) + ": ";
    // Indexes stand for seconds here. Starting at 120 makes the earlier of the two figures that of
    // row 60 or later, when a whole minute has been played.
    for (size_t t = 120; t < s.size(); ++t) {
        const int64_t before = s[t - 60].income, now = s[t].income;
        // Without earlier income there is no share to speak of. From 1000, a fall to 750 still
        // passes and 749 is reported.
        if (before <= 0 || static_cast<double>(now) >= (1 - kIncomeDrop) * static_cast<double>(before))
            continue;
        // The deepest point of this fall, within the next minute.
        size_t low = t;
        // Compares the ratios of income now to income a minute before by multiplying crosswise,
        // which needs no division. With incomes of zero or more, a row whose earlier income is 0
        // cannot become the lowest, so `from` stays above zero for the division below.
        for (size_t u = t; u < std::min(s.size(), t + 60); ++u)
            if (static_cast<double>(s[u].income) * static_cast<double>(s[low - 60].income) <
                static_cast<double>(s[low].income) * static_cast<double>(s[u - 60].income))
                low = u;
        const int64_t from = s[low - 60].income, to = s[low].income;
        const int drop =
            static_cast<int>(std::lround(100.0 * static_cast<double>(from - to) / static_cast<double>(from)));
        out.push_back({"income drop", run.player, run.seed, s[low].second - 60, s[low].second,
                       who + "income fell by " + std::to_string(drop) + " % in a game minute, from " +
                           std::to_string(from) + " to " + std::to_string(to) + " a minute, at level " +
                           std::to_string(s[low].level) + " (" +
                           GameClock(static_cast<double>(s[low].second)) + ")"});
        // With the loop's own step the next comparison starts from row low + 1, after the fall, so
        // one fall is not reported again second by second.
        t = low + 60;
    }
}

// Purchases measured dead or harmful one after another over a long stretch; and a steady gap
// between purchases for an hour (buying, but nothing changes).
void WarnAboutPurchases(const RunData& run, int64_t end, std::vector<Warning>& out) {
    // Makes two separate passes over the purchases, first for stretches without effect and then
    // for a steady rhythm; the same purchases may appear in both.
    const std::string who = run.player + " seed " + std::to_string(run.seed) + ": ";
    const std::vector<PurchasePoint>& b = run.purchases;
    for (size_t i = 0; i < b.size();) {
        if (!b[i].measured || !(b[i].Dead() || b[i].Harmful())) {
            ++i;
            continue;
        }
        // The stretch runs on while purchases are measured as dead or harmful. An unmeasured
        // purchase ends it just as a useful one does, since nothing is known of its effect.
        size_t j = i;
        int64_t spent = 0;
        while (j < b.size() && b[j].measured && (b[j].Dead() || b[j].Harmful())) spent += b[j++].price;
        const auto from = static_cast<int64_t>(b[i].second);
        // The stretch lasts until the purchase that breaks it, or to the end of the run when none
        // does. One useless purchase followed by a long wait does not count; it takes two.
        const auto to = j < b.size() ? static_cast<int64_t>(b[j].second) : end;
        if (to - from > kDeadStretch && j - i >= 2)
            out.push_back({"dead stretch", run.player, run.seed, from, to,
                           who + std::to_string(j - i) + " purchases in a row changed nothing (" +
                               std::to_string(spent) + " spent) for " + Span(from, to)});
        i = j;
    }
    // The gap before purchase i sets the measure, and later gaps are held against it and not
    // against their neighbour, so a slow drift cannot pass as one rhythm. A first gap of 100
    // seconds accepts 95 to 105. Purchases at the same moment have no gap and start no rhythm.
    for (size_t i = 1; i + 1 < b.size();) {
        const double gap = b[i].second - b[i - 1].second;
        size_t j = i + 1;
        while (j < b.size() && gap > 0 &&
               std::fabs((b[j].second - b[j - 1].second) - gap) <= kTreadmillSlack * gap)
            ++j;
        // `j` is one past the last purchase that kept the rhythm, so the span ends at j - 1.
        const auto from = static_cast<int64_t>(b[i - 1].second), to = static_cast<int64_t>(b[j - 1].second);
        if (to - from >= kTreadmill) {
            out.push_back({"treadmill", run.player, run.seed, from, to,
                           who + "a purchase every " + GameClock(gap) + " for " + Span(from, to)});
            // Goes on with the gap that broke the rhythm as the new measure, so one treadmill
            // gives one warning.
            i = j;
        } else {
            ++i;
        }
    }
}

// The second from which the press line stays complete to the end of the run (every plate open);
// null when it never does.
// (A full progress alone is not enough: it is also the money covering the next plate's price.)
constexpr int32_t kPressLineLevels = 16;  // the scene's 15 plates to buy, plus 1

// A row that falls short clears the result, so a line complete at second 1800 and short again at
// 1900 counts from its later return. The pointer leads into run.series and is good only while that
// stays unchanged. MilestonesOf uses this too, so the warning and the milestone name the same
// second.
const SeriesPoint* CompleteFrom(const RunData& run) {
    const SeriesPoint* from = nullptr;
    for (const SeriesPoint& p : run.series) {
        if (p.progress < 1 || p.second == 0 || p.level < kPressLineLevels)
            from = nullptr;
        else if (from == nullptr)
            from = &p;
    }
    return from;
}

// The content ends: the press line complete (every plate open, nothing left to reach).
void WarnAboutContent(const RunData& run, const std::string& scene, std::vector<Warning>& out) {
    if (scene != "press") return;
    // Start and end are the same second, because this marks a moment and not a stretch.
    if (const SeriesPoint* p = CompleteFrom(run))
        out.push_back({"content ended", run.player, run.seed, p->second, p->second,
                       run.player + " seed " + std::to_string(run.seed) + ": the line was complete at " +
                           GameClock(static_cast<double>(p->second)) + " (level " + std::to_string(p->level) +
                           "); nothing was left to reach"});
}

// Three independent checks: waits of buyers, levels that take much longer than the one before, and
// money that stands still. `end` is the length of the game in seconds and closes whatever is still
// open when the rows stop.
void WarnAbout(const RunData& run, int64_t end, std::vector<Warning>& out) {
    const std::string who = run.player + " seed " + std::to_string(run.seed) + ": ";
    // The buyer's waits, from the start to its first purchase, between purchases, and to the end.
    if (IsBuyer(run.player)) {
        int64_t last = 0;
        // Measures from the previous call's time and then moves it on. The first call thus covers
        // the wait from the start and the closing gap(end) the tail, so a buyer that buys nothing
        // in 60 minutes gets one warning from 0 to 3600. A wait of exactly 300 seconds passes.
        auto gap = [&](int64_t at) {
            if (at - last > kLongWait)
                out.push_back(
                    {"long wait", run.player, run.seed, last, at, who + "no purchase for " + Span(last, at)});
            last = at;
        };
        for (const PurchasePoint& p : run.purchases) gap(static_cast<int64_t>(p.second));
        gap(end);
    }
    // Levels: each one's time against the one before it.
    std::vector<std::pair<int32_t, int64_t>> reached;  // level, second it began
    // Notes the first row of each new highest level. A level that drops back adds nothing, and one
    // skipped between two rows gets no entry of its own.
    for (const SeriesPoint& p : run.series)
        if (reached.empty() || p.level > reached.back().first) reached.push_back({p.level, p.second});
    for (size_t i = 1; i < reached.size(); ++i) {
        const int64_t before = reached[i].second - reached[i - 1].second;
        const bool last = i + 1 == reached.size();
        // The last level is still running, so it is timed up to the end of the game.
        const int64_t took = (last ? end : reached[i + 1].second) - reached[i].second;
        // A last level with nothing left to reach (the press line with every plate open) is no wait.
        if (last && run.series.back().progress >= 1) continue;
        // Both limits must be passed. After a level of 50 seconds one of 160 is slow (over 150);
        // after one of 10 seconds, 45 is more than three times as long but not over 60, so it is
        // let go. A level that took no time gives nothing to compare with.
        if (before > 0 && took > kSlowLevelAtLeast &&
            static_cast<double>(took) > kSlowLevelFactor * static_cast<double>(before)) {
            out.push_back({"slow level", run.player, run.seed, reached[i].second, reached[i].second + took,
                           who + "level " + std::to_string(reached[i].first) +
                               (last ? " still running after " : " took ") +
                               Span(reached[i].second, reached[i].second + took) +
                               ", more than three times level " + std::to_string(reached[i - 1].first) +
                               " (" + GameClock(static_cast<double>(before)) + ")"});
        }
    }
    // Money that stops growing: a stretch of 10 game minutes without a purchase in which the money
    // never rises above what it was at the stretch's start.
    std::vector<int64_t> boughtAt;
    // Rounding up gives the row in which the purchase first shows: one at 59.4 belongs to second
    // 60.
    for (const PurchasePoint& p : run.purchases)
        boughtAt.push_back(static_cast<int64_t>(std::ceil(p.second)));
    const std::vector<SeriesPoint>& s = run.series;
    size_t start = 0;
    while (start < s.size()) {
        size_t j = start + 1;
        // Looks for a purchase after the second the stretch starts in, since one in that same
        // second is already part of the starting money. The search needs sorted times, which the
        // order of the purchases gives.
        auto nextBuy = std::lower_bound(boughtAt.begin(), boughtAt.end(), s[start].second + 1);
        const int64_t buyAt = nextBuy == boughtAt.end() ? INT64_MAX : *nextBuy;
        while (j < s.size() && s[j].money <= s[start].money && s[j].second < buyAt) ++j;
        // `j` is one past the stretch and at least start + 1, so j - 1 is a valid row. From second
        // 100 to 700 is 600 and is reported.
        const int64_t stretch = s[j - 1].second - s[start].second;
        if (stretch >= kMoneyStalled) {
            out.push_back({"money stalled", run.player, run.seed, s[start].second, s[j - 1].second,
                           who + "money not growing for " + Span(s[start].second, s[j - 1].second) +
                               " (stayed at " + std::to_string(s[start].money) + " or less)"});
            // Continuing behind the reported stretch keeps warnings from overlapping. When nothing
            // was found, the next second is tried as a start.
            start = j;
        } else {
            ++start;
        }
    }
}

}  // namespace

// Joins the warnings that differ only in their seed, in the order in which they first appear.
// Times and amounts are part of the text compared, so seeds that ran differently stay on lines of
// their own.
std::vector<std::string> GroupedWarnings(const std::vector<Warning>& warnings) {
    struct Group {
        std::string player, rest;
        std::vector<uint32_t> seeds;
    };
    std::vector<Group> groups;
    for (const Warning& w : warnings) {
        const std::string prefix = w.player + " seed " + std::to_string(w.seed) + ": ";
        // The player and seed at the front are cut off before comparing; a text without that
        // beginning is compared whole.
        const std::string rest = w.text.rfind(prefix, 0) == 0 ? w.text.substr(prefix.size()) : w.text;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const Group& g) { return g.player == w.player && g.rest == rest; });
        if (it == groups.end()) {
            groups.push_back({w.player, rest, {w.seed}});
        } else {
            it->seeds.push_back(w.seed);
        }
    }
    std::vector<std::string> out;
    for (Group& g : groups) {
        // Ranges are found by looking for the next higher number, so the seeds must be sorted
        // first. Seeds 5, 1, 3, 2 become "1-3,5".
        std::sort(g.seeds.begin(), g.seeds.end());
        std::string seeds;
        for (size_t i = 0; i < g.seeds.size();) {
            size_t j = i;
            while (j + 1 < g.seeds.size() && g.seeds[j + 1] == g.seeds[j] + 1) ++j;
            seeds += (seeds.empty() ? "" : ",") + std::to_string(g.seeds[i]);
            if (j > i) seeds += "-" + std::to_string(g.seeds[j]);
            i = j + 1;
        }
        out.push_back(g.player + (g.seeds.size() > 1 ? " seeds " : " seed ") + seeds + ": " + g.rest);
    }
    return out;
}

// Lets other code take a spread by the same rules, as SpreadOf itself is local to this source.
Spread SpreadOver(std::vector<double> values) {
    return SpreadOf(std::move(values));
}

// The small addition keeps a time such as 59.9999999 from showing as 0:59 when 1:00 is meant.
// Hours appear from 3600 on: 65 gives "1:05" and 3725 gives "1:02:05".
std::string GameClock(double seconds) {
    const auto s = static_cast<long long>(std::floor(seconds + 1e-6));
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}

// `players` holds labels, and a run belongs to the label its `player` equals, so RunReport must
// set that field before calling. Runs that failed are not handed in, which means the spreads cover
// the finished ones while `seeds` still gives the number asked for.
ReportSummary Summarise(const std::string& scene, double minutes, int seeds,
                        const std::vector<std::string>& players, const std::vector<RunData>& runs) {
    ReportSummary summary;
    summary.scene = scene;
    summary.minutes = minutes;
    summary.seeds = seeds;
    // The tiny addition protects a product that lands just below a whole second from being cut
    // down by one.
    const auto end = static_cast<int64_t>(minutes * 60 + 1e-9);
    for (const std::string& name : players) {
        PlayerSummary ps;
        ps.player = name;
        // Being sorted by level, the map delivers ps.levels in rising order; SummaryTable depends
        // on that when it takes the front entry as the lowest.
        std::map<int32_t, std::vector<double>> levelTimes;
        std::vector<std::string> kinds;
        std::vector<double> total, wait, money, level, dead, harmful, income;
        for (const RunData& r : runs) {
            if (r.player != name) continue;
            if (!r.purchases.empty()) ps.buys = true;
            int64_t measuredSpend = 0, deadSpend = 0, harmfulSpend = 0;
            for (const PurchasePoint& p : r.purchases) {
                auto it = std::find_if(ps.offers.begin(), ps.offers.end(),
                                       [&](const PlayerSummary::OfferShare& o) { return o.what == p.what; });
                // An offer is entered at its first purchase, measured or not. The iterator has to
                // be taken from insert, because growing the vector may move its entries.
                if (it == ps.offers.end()) it = ps.offers.insert(ps.offers.end(), {p.what});
                if (!p.measured) continue;
                ps.measured = true;
                ++it->measured;
                it->spent += p.price;
                measuredSpend += p.price;
                if (p.Dead()) {
                    it->dead += p.price;
                    deadSpend += p.price;
                } else if (p.Harmful()) {
                    it->harmful += p.price;
                    harmfulSpend += p.price;
                }
            }
            // A run without measured spend adds no share at all. Entering it as 0 would pull the
            // median down as if its purchases had been good ones.
            if (measuredSpend > 0) {
                dead.push_back(static_cast<double>(deadSpend) / static_cast<double>(measuredSpend));
                harmful.push_back(static_cast<double>(harmfulSpend) / static_cast<double>(measuredSpend));
            }
            income.push_back(r.series.empty() ? 0 : static_cast<double>(r.series.back().income));
            // The level a run starts on gets no time. A jump from 3 to 5 at second 120 records 120
            // for both 4 and 5, and coming back to a level after a drop records nothing new.
            int32_t seen = r.series.empty() ? 0 : r.series.front().level;
            for (const SeriesPoint& p : r.series)
                while (p.level > seen) levelTimes[++seen].push_back(static_cast<double>(p.second));
            for (const PurchasePoint& p : r.purchases)
                if (std::find(kinds.begin(), kinds.end(), p.what) == kinds.end()) kinds.push_back(p.what);
            total.push_back(static_cast<double>(r.purchases.size()));
            int64_t last = 0, longest = 0;
            for (const PurchasePoint& p : r.purchases) {
                longest = std::max(longest, static_cast<int64_t>(p.second) - last);
                last = static_cast<int64_t>(p.second);
            }
            // The wait after the last purchase counts too. Purchases at 100 and 400 in a game of
            // 600 seconds leave waits of 100, 300 and 200, so the longest is 300.
            wait.push_back(static_cast<double>(std::max(longest, end - last)));
            money.push_back(r.series.empty() ? 0 : static_cast<double>(r.series.back().money));
            level.push_back(r.series.empty() ? 0 : r.series.back().level);
        }
        for (auto& [l, times] : levelTimes) ps.levels.push_back({l, SpreadOf(times)});
        // Needs a second pass over the runs, since the kinds are known only after the first. A run
        // that did not buy a kind counts as 0: bought 4 times by one of three seeds, it has a
        // median of 0.
        for (const std::string& kind : kinds) {
            std::vector<double> counts;
            for (const RunData& r : runs) {
                if (r.player != name) continue;
                counts.push_back(static_cast<double>(
                    std::count_if(r.purchases.begin(), r.purchases.end(),
                                  [&](const PurchasePoint& p) { return p.what == kind; })));
            }
            ps.purchases.push_back({kind, SpreadOf(counts)});
        }
        ps.totalPurchases = SpreadOf(total);
        ps.longestWait = SpreadOf(wait);
        ps.moneyAtEnd = SpreadOf(money);
        ps.levelAtEnd = SpreadOf(level);
        ps.deadShare = SpreadOf(dead);
        ps.harmfulShare = SpreadOf(harmful);
        ps.incomeAtEnd = SpreadOf(income);
        summary.players.push_back(std::move(ps));
    }
    // Warnings are gathered after the figures and label by label, so those of one player stand
    // together in the report.
    for (const std::string& name : players)
        for (const RunData& r : runs)
            if (r.player == name) {
                WarnAbout(r, end, summary.warnings);
                WarnAboutIncome(r, summary.warnings);
                WarnAboutPurchases(r, end, summary.warnings);
                WarnAboutContent(r, scene, summary.warnings);
            }
    return summary;
}

// The ordered JSON type keeps the fields as they are added, so the same summary gives the same
// text.
std::string SummaryJson(const ReportSummary& s) {
    using nlohmann::ordered_json;
    auto spread = [](const Spread& v) {
        return ordered_json{{"median", v.median}, {"lowest", v.low}, {"highest", v.high}};
    };
    ordered_json players = ordered_json::array();
    for (const PlayerSummary& p : s.players) {
        ordered_json levels = ordered_json::array();
        for (const LevelTime& l : p.levels) {
            levels.push_back({{"level", l.level},
                              {"median", l.second.median},
                              {"lowest", l.second.low},
                              {"highest", l.second.high},
                              {"seeds_reaching", l.second.count}});
        }
        ordered_json kinds = ordered_json::object();
        for (const auto& [kind, v] : p.purchases) kinds[kind] = spread(v);
        ordered_json offers = ordered_json::object();
        // An offer without measured spend shows shares of 0; its `measured` count of 0 tells that
        // apart from money well spent.
        for (const PlayerSummary::OfferShare& o : p.offers)
            offers[o.what] = {
                {"measured", o.measured},
                {"spent", o.spent},
                {"dead_share",
                 o.spent > 0 ? static_cast<double>(o.dead) / static_cast<double>(o.spent) : 0.0},
                {"harmful_share",
                 o.spent > 0 ? static_cast<double>(o.harmful) / static_cast<double>(o.spent) : 0.0}};
        // An empty ordered_json is written as null. It stands for a figure that does not exist, as
        // the longest wait of a player that bought nothing or the dead share where no purchase was
        // measured, so that neither reads as a real 0.
        players.push_back({{"player", p.player},
                           {"seconds_to_level", levels},
                           {"purchases", kinds},
                           {"purchases_in_all", spread(p.totalPurchases)},
                           {"longest_wait_seconds", p.buys ? spread(p.longestWait) : ordered_json()},
                           {"money_at_end", spread(p.moneyAtEnd)},
                           {"income_last_minute_at_end", spread(p.incomeAtEnd)},
                           {"level_at_end", spread(p.levelAtEnd)},
                           {"dead_spend_share", p.measured ? spread(p.deadShare) : ordered_json()},
                           {"harmful_spend_share", p.measured ? spread(p.harmfulShare) : ordered_json()},
                           {"effects_by_offer", offers}});
    }
    ordered_json warnings = ordered_json::array();
    for (const Warning& w : s.warnings)
        warnings.push_back({{"kind", w.kind},
                            {"player", w.player},
                            {"seed", w.seed},
                            {"from_second", w.from},
                            {"to_second", w.to},
                            {"text", w.text}});
    ordered_json variants = ordered_json::array();
    for (const Variant& v : s.variants) {
        ordered_json sets = ordered_json::array();
        for (const SceneOverride& o : v.overrides) sets.push_back(o.text);
        variants.push_back({{"name", v.name}, {"overrides", sets}});
    }
    ordered_json hashes = ordered_json::object();
    for (const auto& [file, hash] : s.provenance.sceneHashes) hashes[file] = hash;
    // An empty revision is written as null as well, so a reader can tell an unknown revision from
    // a named one.
    const ordered_json made{
        {"version", s.provenance.version},
        {"revision", s.provenance.revision.empty() ? ordered_json() : ordered_json(s.provenance.revision)},
        {"scene_files_fnv1a64", hashes},
        {"command_line", s.provenance.commandLine}};
    const ordered_json doc{{"scene", s.scene},
                           {"minutes", s.minutes},
                           {"seeds", s.seeds},
                           {"made_by", made},
                           {"variants", variants},
                           {"effects", s.effects},
                           {"sweep", s.sweepPath.empty() ? ordered_json() : ordered_json(s.sweepPath)},
                           {"identical_seeds", s.identicalSeeds},
                           {"players", players},
                           {"warnings", warnings}};
    return doc.dump(2) + "\n";
}

std::string SummaryTable(const ReportSummary& s) {
    auto number = [](double v) {
        char buf[32];
        // 12 prints as "12" and the median 12.5 as "12.5".
        if (v == std::floor(v))
            std::snprintf(buf, sizeof buf, "%.0f", v);
        else
            std::snprintf(buf, sizeof buf, "%.1f", v);
        return std::string(buf);
    };
    // Money reads as the game shows it (1.72K); counts as plain numbers, a median of two halves
    // with its ".5".
    auto money = [](double v) {
        return Dresk::Helper::GameUtility::FormatFloatToReadableString(static_cast<float>(v));
    };
    enum class As { Number, Clock, Money };
    // When all seeds agree one figure is enough; otherwise the range follows the median, as in "12
    // (10-15)".
    auto spread = [&](const Spread& v, As as) {
        auto f = [&](double x) {
            return as == As::Clock ? GameClock(x) : as == As::Money ? money(x) : number(x);
        };
        if (v.low == v.high) return f(v.median);
        return f(v.median) + " (" + f(v.low) + "-" + f(v.high) + ")";
    };
    // Pads but does not cut: a text longer than its column is shown whole and pushes the rest of
    // its row to the right.
    auto cell = [](std::string text, size_t width) {
        if (text.size() < width) text.resize(width, ' ');
        return text + "  ";
    };
    std::ostringstream out;
    out << s.scene << ", " << number(s.minutes) << (s.minutes == 1 ? " game minute, " : " game minutes, ")
        << s.seeds
        << (s.seeds == 1 ? " seed a player: the one run's figures\n"
                         : " seeds a player: median (lowest-highest) over the seeds\n");
    // A single variant without changes is the plain scene and gets no line here.
    if (s.variants.size() > 1 || (!s.variants.empty() && !s.variants.front().overrides.empty())) {
        for (const Variant& v : s.variants) {
            std::string sets;
            for (const SceneOverride& o : v.overrides) sets += (sets.empty() ? "" : ", ") + o.text;
            out << "variant " << v.name << ": " << (sets.empty() ? "the scene as its file has it" : sets)
                << "\n";
        }
    }
    for (const std::string& line : s.identicalSeeds) out << "note: " << line << "\n";
    if (s.effects.rfind("sample:", 0) == 0)
        out << "dead spend: of the money spent on the purchases measured (" << s.effects
            << ": the first purchase of each " << s.effects.substr(7)
            << " game seconds), the share that changed nothing over the next game minute\n";
    out << "\n";
    // Starts at the length of the heading "player" and widens to the longest label.
    size_t w = 6;
    for (const PlayerSummary& p : s.players) w = std::max(w, p.player.size());
    auto percent = [](const Spread& v) {
        char buf[48];
        // Compares the percentages as they will be shown, so 0.251 and 0.254 do not produce a
        // range of 25 to 25.
        if (std::lround(v.low * 100) == std::lround(v.high * 100))
            std::snprintf(buf, sizeof buf, "%.0f %%", v.median * 100);
        else
            std::snprintf(buf, sizeof buf, "%.0f %% (%.0f-%.0f)", v.median * 100, v.low * 100, v.high * 100);
        return std::string(buf);
    };
    out << cell("player", w) << cell("level at end", 14) << cell("money at end", 26) << cell("purchases", 16)
        << cell("longest wait", 20) << cell("dead spend", 16) << "bought\n";
    for (const PlayerSummary& p : s.players) {
        std::string kinds;
        for (const auto& [kind, v] : p.purchases)
            kinds += (kinds.empty() ? "" : ", ") + kind + " " + number(v.median);
        out << cell(p.player, w) << cell(spread(p.levelAtEnd, As::Number), 14)
            << cell(spread(p.moneyAtEnd, As::Money), 26) << cell(spread(p.totalPurchases, As::Number), 16)
            << cell(p.buys ? spread(p.longestWait, As::Clock) : "-", 20)
            << cell(p.measured ? percent(p.deadShare) : "-", 16) << (kinds.empty() ? "-" : kinds) << "\n";
    }
    int32_t top = 0;
    for (const PlayerSummary& p : s.players)
        for (const LevelTime& l : p.levels) top = std::max(top, l.level);
    if (top > 0) {
        out << "\ntime to level (median; (k/n) when only k of the n seeds got there)\n" << cell("level", 5);
        for (const PlayerSummary& p : s.players) out << cell(p.player, 20);
        out << "\n";
        // Rows start at the lowest level for which some player has a time, so a game begun from a
        // high level does not open with a column of dashes.
        int32_t first = top;
        for (const PlayerSummary& p : s.players)
            if (!p.levels.empty()) first = std::min(first, p.levels.front().level);
        for (int32_t l = first; l <= top; ++l) {
            out << cell(std::to_string(l), 5);
            for (const PlayerSummary& p : s.players) {
                auto it = std::find_if(p.levels.begin(), p.levels.end(),
                                       [&](const LevelTime& t) { return t.level == l; });
                std::string text = "-";
                if (it != p.levels.end()) {
                    text = GameClock(it->second.median);
                    // A level reached by 3 of 8 seeds shows "(3/8)". Its median is taken over
                    // those 3 alone, so it may look quicker than the level really is for the
                    // player.
                    if (it->second.count < s.seeds)
                        text += " (" + std::to_string(it->second.count) + "/" + std::to_string(s.seeds) + ")";
                }
                out << cell(text, 20);
            }
            out << "\n";
        }
    }
    // One line a warning as listed: the same warning of several seeds is one line naming the seeds.
    const std::vector<std::string> grouped = GroupedWarnings(s.warnings);
    // Counts the joined lines and not the single warnings, so the number agrees with the list
    // below it.
    out << "\nwarnings: " << (grouped.empty() ? "none" : std::to_string(grouped.size())) << "\n";
    for (const std::string& text : grouped) out << "  " << text << "\n";
    return out.str();
}

// Collects the turning points of one run by kind and not by time: levels, purchases, then what
// belongs to the scene. A level of 0 means that no level is given for that milestone.
std::vector<Milestone> MilestonesOf(const RunData& run, const std::string& scene) {
    std::vector<Milestone> out;
    int32_t seen = run.series.empty() ? 0 : run.series.front().level;
    for (const SeriesPoint& p : run.series)
        while (p.level > seen)
            out.push_back({"level " + std::to_string(++seen), static_cast<double>(p.second), 0});
    std::vector<std::string> kinds;
    for (const PurchasePoint& b : run.purchases)
        if (std::find(kinds.begin(), kinds.end(), b.what) == kinds.end()) kinds.push_back(b.what);
    for (const std::string& k : kinds) {
        // `effective` ends on the last measured purchase that earned more than going without it.
        // When it lies well before `last`, the later measured ones of that kind brought no gain;
        // when there is none, its milestone is left out.
        const PurchasePoint *first = nullptr, *last = nullptr, *effective = nullptr;
        for (const PurchasePoint& b : run.purchases) {
            if (b.what != k) continue;
            if (!first) first = &b;
            last = &b;
            if (b.measured && b.with > b.without) effective = &b;
        }
        // `first` and `last` are set here, since the kind was taken from these same purchases. The
        // first purchase gives the level before it and the last the level after it, so the pair
        // spans what was bought.
        out.push_back({"first " + k, first->second, first->levelBefore});
        out.push_back({"last " + k, last->second, last->levelAfter});
        if (effective) out.push_back({"last effective " + k, effective->second, effective->levelAfter});
    }
    if (scene == "workshop" && !run.series.empty()) {
        // Asking for places above 0 keeps a row with neither places nor workers from passing as
        // full. The first such row counts, even if a place falls empty later.
        for (const SeriesPoint& p : run.series)
            if (p.places > 0 && p.workers == p.places) {
                out.push_back({"stand full", static_cast<double>(p.second), 0});
                break;
            }
        int32_t tier = run.series.front().topTier;
        // A rise by several tiers within one row gives a milestone for each tier passed, all with
        // the same second.
        for (const SeriesPoint& p : run.series)
            while (p.topTier > tier)
                out.push_back({"worker tier " + std::to_string(++tier), static_cast<double>(p.second), 0});
    }
    if (scene == "press")
        if (const SeriesPoint* done = CompleteFrom(run))
            out.push_back({"line complete", static_cast<double>(done->second), done->level});
    // Each row is a game second: the seconds with nothing affordable, less the last (it ends the run).
    if (!run.series.empty()) {
        // The value is a number of seconds and not a point in time, unlike the other milestones.
        // Stepping back from the end needs at least one row, which the test above ensures.
        const auto none = std::count_if(run.series.begin(), run.series.end() - 1,
                                        [](const SeriesPoint& p) { return !p.affordable; });
        out.push_back({"nothing affordable", static_cast<double>(none), 0});
    }
    return out;
}

std::string MilestonesCsv(const std::string& scene, const std::vector<RunData>& runs) {
    std::string csv = "scene,variant,player,seed,milestone,second,level\n";
    char line[300];
    for (const RunData& r : runs) {
        // RunReport stores the label as the player. The variant has its own column here, so
        // "fast/buyer" is written as "buyer".
        const size_t slash = r.player.find('/');
        const std::string player = slash == std::string::npos ? r.player : r.player.substr(slash + 1);
        for (const Milestone& m : MilestonesOf(r, scene)) {
            std::snprintf(line, sizeof line, "%s,%s,%s,%u,%s,%.3f,%d\n", scene.c_str(), r.variant.c_str(),
                          player.c_str(), r.seed, m.what.c_str(), m.second, m.level);
            csv += line;
        }
    }
    return csv;
}

// The kinds are matched by their text, so they must be spelled as in the code that raises the
// warnings. An unknown kind gets an empty explanation.
const char* WarningMeaning(const std::string& kind) {
    if (kind == "long wait") return "The buyer had nothing it could afford for over five game minutes.";
    if (kind == "slow level")
        return "A level took more than three times the one before it: the curve steepens there.";
    if (kind == "money stalled")
        return "The money did not grow for ten game minutes while nothing was bought.";
    if (kind == "income drop")
        return "What the player earns a minute fell by more than a quarter with nothing spent to explain it: "
               "the game got harder under the player (a new level's tires, say).";
    if (kind == "dead stretch")
        return "Every purchase for over ten game minutes changed nothing: the player paid for upgrades that "
               "no longer do anything (a capped income, a cutter already at top speed).";
    if (kind == "treadmill")
        return "Purchases came at one steady gap for an hour: the prices rise exactly as fast as the income, "
               "so nothing feels like progress.";
    if (kind == "content ended")
        return "Nothing was left to reach: every plate bought (or every offer maxed).";
    if (kind == "failed run") return "A run crashed or was stopped by the watchdog; its seed is left out.";
    return "";
}

// Expects the rows as the child wrote them, without a heading; RunReport adds that to the joined
// files. A line with another number of cells is passed over, which drops one cut short in the
// middle.
RunData ReadRunRows(const std::string& series, const std::string& purchases) {
    RunData r;
    std::istringstream s(series);
    for (std::string line; std::getline(s, line);) {
        const std::vector<std::string> c = Split(line);
        if (c.size() != 15) continue;
        // Variant, player and seed are taken again from each row, so the last one stands.
        // RunReport later sets all three from the job, which also covers a run without rows.
        r.variant = c[1];
        r.player = c[2];
        r.seed = static_cast<uint32_t>(std::stoul(c[3]));
        SeriesPoint p;
        p.second = std::stoll(c[4]);
        p.money = std::stoll(c[5]);
        p.income = std::stoll(c[6]);
        p.level = std::stoi(c[7]);
        p.progress = std::stod(c[8]);
        p.purchases = std::stoi(c[9]);
        p.scale = std::stod(c[10]);
        p.workers = std::stoi(c[11]);
        p.places = std::stoi(c[12]);
        p.topTier = std::stoi(c[13]);
        p.affordable = c[14] == "1";
        r.series.push_back(p);
    }
    std::istringstream b(purchases);
    for (std::string line; std::getline(b, line);) {
        const std::vector<std::string> c = Split(line);
        if (c.size() != 14) continue;
        PurchasePoint p;
        p.second = std::stod(c[4]);
        p.what = c[5];
        // An empty level cell is read as 0, because std::stoi throws on an empty text.
        p.levelBefore = c[6].empty() ? 0 : std::stoi(c[6]);
        p.levelAfter = c[7].empty() ? 0 : std::stoi(c[7]);
        p.price = std::stoll(c[8]);
        p.before = std::stoll(c[9]);
        p.after = std::stoll(c[10]);
        // The two incomes count only as a pair. If either is missing the purchase is unmeasured
        // and stays out of the shares and the dead stretches.
        p.measured = !c[11].empty() && !c[12].empty();
        if (p.measured) {
            p.with = std::stoll(c[11]);
            p.without = std::stoll(c[12]);
        }
        r.purchases.push_back(p);
    }
    // Has to come last, as it goes through the finished series and purchases together.
    FillDeadShare(r);
    return r;
}

// The 64-bit FNV-1a hash: the byte goes in before the multiplication, and the product wraps at 64
// bits as the method needs. Reading the text as unsigned bytes keeps the result the same on
// machines where char is signed. Leading zeros make it 16 digits long.
std::string TextHash(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

namespace {

// The rows of a run with its seed taken out: two seeds whose rows match so ran the same.
std::string WithoutSeed(const std::string& rows) {
    // The seed is the fourth cell, so the third comma is looked for and everything up to the next
    // one is left out: "a,b,c,1,60" becomes "a,b,c,60". A line with too few cells is kept whole,
    // so a difference in it still counts.
    std::string out;
    std::istringstream in(rows);
    for (std::string line; std::getline(in, line);) {
        size_t comma = 0;
        for (int i = 0; i < 3 && comma != std::string::npos; ++i) comma = line.find(',', comma + (i ? 1 : 0));
        const size_t next = comma == std::string::npos ? comma : line.find(',', comma + 1);
        out += comma == std::string::npos || next == std::string::npos
                   ? line
                   : line.substr(0, comma) + line.substr(next);
        out += '\n';
    }
    return out;
}

// The same rows for another seed.
std::string AsSeed(const std::string& rows, uint32_t seed) {
    // Finds the seed as WithoutSeed does but puts the new one in its place: "a,b,c,1,60" for seed
    // 5 becomes "a,b,c,5,60". A line too short to hold a seed and a cell after it is dropped here.
    std::string out;
    std::istringstream in(rows);
    for (std::string line; std::getline(in, line);) {
        size_t comma = 0;
        for (int i = 0; i < 3 && comma != std::string::npos; ++i) comma = line.find(',', comma + (i ? 1 : 0));
        const size_t next = comma == std::string::npos ? comma : line.find(',', comma + 1);
        if (comma == std::string::npos || next == std::string::npos) continue;
        out += line.substr(0, comma + 1) + std::to_string(seed) + line.substr(next) + "\n";
    }
    return out;
}

// What an out folder may hold of an earlier report; anything else there is someone's own.
bool IsReportFile(const std::string& name) {
    // Must name everything RunReport writes, and also the scratch folder that an interrupted
    // report leaves behind. A new output file missing here would make the next report into the
    // same folder stop and ask for --force.
    static const char* const kFiles[] = {"series.csv", "purchases.csv",  "summary.json",
                                         "index.html", "milestones.csv", ".runs"};
    return std::find_if(std::begin(kFiles), std::end(kFiles), [&](const char* f) { return name == f; }) !=
           std::end(kFiles);
}

// Starts out as good, so a job that RunJobs was not asked to run comes back as ok; RunReport
// therefore takes over just the entries of the jobs it passed in.
struct Outcome {
    bool ok = true;
    std::string why;  // for a failed run: crashed, stopped by the watchdog, could not start
};

// Runs the jobs a few at a time, the longest first; a run that crashes or outlives the watchdog
// is stopped and reported, and the others go on.
std::vector<Outcome> RunJobs(const std::string& exe, const ReportOptions& o, const std::vector<Job>& jobs,
                             const std::vector<size_t>& which, Progress& progress, size_t& done) {
    // Sized for all jobs and indexed by job number, not by the order of starting, so that results
    // of two calls can be merged.
    std::vector<Outcome> outcomes(jobs.size());
    const int parallel =
        o.jobs > 0 ? o.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    // A buying player grows the line (more to step each frame), one that taps too grows it faster.
    auto weight = [](const std::string& player) {
        // Buying and tapping weighs 3, buying alone 2, tapping alone 1 and neither 0; a name that
        // cannot be parsed also weighs 0.
        const std::optional<PlayerKind> k = ParsePlayer(player);
        if (!k) return 0;
        return (k->buying != PlayerKind::Buying::None ? 2 : 0) + (k->taps ? 1 : 0);
    };
    // Starting the heavy runs first avoids ending with one long run while the other cores stand
    // idle. The stable sort leaves runs of equal weight in their given order.
    std::vector<size_t> order = which;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return weight(jobs[a].player) > weight(jobs[b].player); });
    using Clock = std::chrono::steady_clock;
    // Real seconds one run may take: 60 game minutes at a rate of 1 give 90. The lower bound on
    // the rate rules out a division by zero.
    const double limit = 30 + o.minutes / std::max(o.watchdogRate, 1e-3);
    struct Running {
        size_t job;
        Clock::time_point began;
    };
    std::map<pid_t, Running> running;
    size_t next = 0;
    // One turn fills the free places, then either collects one ended child or checks the watchdog
    // and sleeps. It goes on until nothing waits and nothing runs.
    while (next < order.size() || !running.empty()) {
        while (next < order.size() && static_cast<int>(running.size()) < parallel) {
            const size_t job = order[next++];
            std::string error;
            const pid_t pid = Spawn(exe, o, jobs[job], error);
            // A run that could not start is finished too, so it moves the bar on and the next one
            // gets its place.
            if (pid < 0) {
                outcomes[job] = {false, error};
                progress.Show(++done);
                continue;
            }
            running[pid] = {job, Clock::now()};
        }
        // Reached when all the remaining starts failed; there is no child to wait for, and the
        // loop's condition then ends it.
        if (running.empty()) continue;
        int status = 0;
        // Does not block, so a run that hangs cannot keep the watchdog from being looked at. A
        // result of 0 means that the children are all still running.
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid < 0 && errno == EINTR) continue;
        if (pid < 0) {
            // No child left to wait for: the runs still counted as running are lost.
            for (auto& [p, r] : running)
                outcomes[r.job] = {false, std::string("lost (") + std::strerror(errno) + ")"};
            while (next < order.size()) outcomes[order[next++]] = {false, "not started"};
            break;
        }
        if (pid == 0) {
            // None ended yet: look at the watchdog, then wait a little.
            const auto now = Clock::now();
            // A stopped run stays in `running` until waitpid has collected it, so its place is not
            // given away while it still exists. Its reason is set at once, which is what keeps it
            // from being reported as a crash afterwards.
            for (auto& [p, r] : running)
                if (std::chrono::duration<double>(now - r.began).count() > limit) {
                    ::kill(p, SIGKILL);
                    char why[160];
                    std::snprintf(why, sizeof why, "stopped by the watchdog after %.0f s of real time",
                                  limit);
                    outcomes[r.job] = {false, why};
                }
            // Without this pause the loop would keep one core busy with asking and slow down the
            // very runs it times.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        auto it = running.find(pid);
        // waitpid takes any child of this process, so one that was not started here is passed
        // over.
        if (it == running.end()) continue;
        const size_t job = it->second.job;
        running.erase(it);
        progress.Show(++done);
        if (!outcomes[job].ok) continue;  // the watchdog's
        // A child ended by a signal has no exit status of its own, so the two cases are told apart
        // before either number is read.
        if (WIFSIGNALED(status)) {
            outcomes[job] = {false, std::string("crashed (") + strsignal(WTERMSIG(status)) + ")"};
        } else if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            outcomes[job] = {false, "failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")"};
        }
    }
    return outcomes;
}

// Newlines at the end are dropped first, so "a\nb\n\n" gives "b" and not an empty line. An empty
// log stays empty.
std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

}  // namespace

// Returns 0 when all went well, 2 when the folder holds other files, and 1 for a file or folder
// that fails, a failed run or a missed expectation. A failed run or missed expectation does not
// hold back the report: the files and the table come out first.
int RunReport(const ReportOptions& o, std::ostream& out, std::ostream& err) {
    const std::string exe = o.executable.empty() ? SelfExecutable() : o.executable;
    if (exe.empty()) {
        err << "pumpworks: cannot find this program to run the games\n";
        return 1;
    }
    std::error_code ec;
    if (fs::is_directory(o.outDir, ec) && !o.force) {
        for (const auto& entry : fs::directory_iterator(o.outDir, ec)) {
            const std::string name = entry.path().filename().string();
            if (IsReportFile(name)) continue;
            err << "pumpworks report: --out " << o.outDir << " holds " << name
                << ", which is not part of a report; give --force to write there anyway\n";
            return 2;
        }
    }
    fs::create_directories(o.outDir, ec);
    if (ec || !fs::is_directory(o.outDir)) {
        err << "pumpworks: cannot make the folder " << o.outDir << " (" << ec.message() << ")\n";
        return 1;
    }
    const fs::path scratch = fs::path(o.outDir) / ".runs";
    // Clears what an interrupted report may have left. Otherwise the old rows and logs under the
    // same numbers could be taken for those of this report.
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    if (ec) {
        err << "pumpworks: cannot make the folder " << scratch.string() << " (" << ec.message() << ")\n";
        return 1;
    }
    // Checked once before the jobs are laid out, so a wrong folder gives one clear message and not
    // a copy error for the first run.
    const fs::path savedGame = o.saveDir.empty() ? fs::path() : fs::path(o.saveDir) / "settings.db";
    if (!o.saveDir.empty() && !fs::is_regular_file(savedGame)) {
        err << "pumpworks: --save-dir: no saved game in " << o.saveDir << " (no settings.db there)\n";
        return 1;
    }

    std::vector<Job> jobs;
    std::vector<std::string> labels;
    // With one variant its name is left out of the labels. ReportCommand checks expectations
    // against labels made by the same rule, so the two must change together.
    const bool several = o.variants.size() > 1;
    for (size_t v = 0; v < o.variants.size(); ++v)
        for (const std::string& player : o.players) {
            const std::string label = several ? o.variants[v].name + "/" + player : player;
            labels.push_back(label);
            for (int seed = 1; seed <= o.seeds; ++seed) {
                // Files are named by the job's number (.runs/0, .runs/1) and not by its label,
                // which may contain a slash. The size is read before the job is added, so the name
                // equals its index.
                Job j{player, label, v, static_cast<uint32_t>(seed),
                      (scratch / std::to_string(jobs.size())).string()};
                if (!o.saveDir.empty()) {
                    // Every run starts from its own copy of the saved game; the folder given stays as it was.
                    fs::create_directories(j.base + ".save", ec);
                    fs::copy_file(savedGame, fs::path(j.base + ".save") / "settings.db", ec);
                    if (ec) {
                        err << "pumpworks: cannot copy " << savedGame.string() << " (" << ec.message()
                            << ")\n";
                        return 1;
                    }
                }
                jobs.push_back(std::move(j));
            }
        }

    // Seeds 1 and 2 of every player first: where they come out the same byte for byte, the line
    // has no chance in it for that player and the other seeds would only be copies.
    Progress progress(o.progress, jobs.size());
    progress.Show(0);
    size_t done = 0;
    std::vector<size_t> first, rest;
    // With one or two seeds all jobs fall into `first`, and the later call of RunJobs gets an
    // empty list and returns at once.
    for (size_t i = 0; i < jobs.size(); ++i) (jobs[i].seed <= 2 ? first : rest).push_back(i);
    std::vector<Outcome> outcomes = RunJobs(exe, o, jobs, first, progress, done);
    std::vector<std::string> series(jobs.size()), purchases(jobs.size());
    auto read = [&](size_t i) {
        series[i] = ReadAll(jobs[i].base + ".series");
        purchases[i] = ReadAll(jobs[i].base + ".purchases");
    };
    for (size_t i : first) read(i);
    std::vector<std::string> identical;
    std::vector<bool> same(jobs.size(), false);  // by the job of seed 1
    // Relies on seeds 1 and 2 of a label standing side by side. If either run failed nothing is
    // shown about chance, so `same` stays false and the other seeds are played.
    for (size_t one = 0; one + 1 < jobs.size(); ++one) {
        const size_t two = one + 1;
        if (jobs[one].seed != 1 || jobs[two].seed != 2 || !outcomes[one].ok || !outcomes[two].ok) continue;
        // The seed column always differs and is taken out first. Both files have to match: an
        // equal series with different purchases is not the same game.
        same[one] = WithoutSeed(series[one]) == WithoutSeed(series[two]) &&
                    WithoutSeed(purchases[one]) == WithoutSeed(purchases[two]);
        if (same[one])
            identical.push_back(
                o.scene + " is deterministic for " + jobs[one].label +
                ": 1 seed stands for all (seeds 1 and 2 ran the same byte for byte" +
                (o.seeds > 3    ? "; seeds 3-" + std::to_string(o.seeds) + " are copies of seed 1, not run)"
                 : o.seeds == 3 ? std::string("; seed 3 is a copy of seed 1, not run)")
                                : std::string(")")));
    }
    std::vector<size_t> copies, toRun;
    // Steps back to seed 1 of the same label: job 12 with seed 5 looks at job 8.
    for (size_t i : rest) (same[i - (jobs[i].seed - 1)] ? copies : toRun).push_back(i);
    const std::vector<Outcome> later = RunJobs(exe, o, jobs, toRun, progress, done);
    // `later` covers all jobs but holds news only for those in `toRun`; copying the rest would
    // overwrite the failures found in the first round.
    for (size_t i : toRun) {
        outcomes[i] = later[i];
        read(i);
    }
    // A copy counts as a finished run: its outcome is still the ok that the first call gave to
    // jobs outside its list. From here on its rows are treated like played ones.
    for (size_t i : copies) {
        const size_t one = i - (jobs[i].seed - 1);
        series[i] = AsSeed(series[one], jobs[i].seed);
        purchases[i] = AsSeed(purchases[one], jobs[i].seed);
        progress.Show(++done);
    }

    std::string seriesCsv = std::string(kSeriesHeader) + "\n",
                purchasesCsv = std::string(kPurchasesHeader) + "\n";
    std::vector<RunData> runs;
    std::vector<Warning> failures;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const Job& j = jobs[i];
        if (!outcomes[i].ok) {
            // The end of the log most likely holds the child's error message. It has to be read
            // before the scratch folder is removed below.
            const std::string log = LastLine(ReadAll(j.base + ".log"));
            const std::string text = j.label + " seed " + std::to_string(j.seed) + ": the run " +
                                     outcomes[i].why + " (variant " + o.variants[j.variant].name + ")" +
                                     (log.empty() ? "" : ": " + log);
            err << "pumpworks: " << text << "\n";
            failures.push_back({"failed run", j.label, j.seed, 0, 0, text});
            continue;
        }
        seriesCsv += series[i];
        purchasesCsv += purchases[i];
        RunData r = ReadRunRows(series[i], purchases[i]);
        // Replaces the bare player from the rows with the label, which is what Summarise and the
        // expectations look for; without it, runs of several variants would match no label.
        r.player = j.label;
        r.variant = o.variants[j.variant].name;
        r.seed = j.seed;
        runs.push_back(std::move(r));
    }
    // Safe to remove at this point, since rows and log lines are in memory by now.
    fs::remove_all(scratch, ec);
    ReportSummary summary = Summarise(o.scene, o.minutes, o.seeds, labels, runs);
    // Failed runs go in front, because they explain why some figures rest on fewer seeds.
    summary.warnings.insert(summary.warnings.begin(), failures.begin(), failures.end());
    summary.variants = o.variants;
    summary.effects = o.saveDir.empty() ? EffectsText(o.effects) : "none (runs from a saved game)";
    summary.provenance = o.provenance;
    summary.identicalSeeds = identical;
    summary.sweepPath = o.sweepPath;
    // All the texts are made before the first file is opened, so no file is touched until the
    // whole report is ready. A page function given in the options takes the place of the usual
    // page, as the sensitivity report does.
    const std::pair<const char*, std::string> files[] = {
        {"series.csv", seriesCsv},
        {"purchases.csv", purchasesCsv},
        {"summary.json", SummaryJson(summary)},
        {"milestones.csv", MilestonesCsv(o.scene, runs)},
        {"index.html", o.page ? o.page(summary) : ReportPage(summary, runs)}};
    for (const auto& [name, text] : files) {
        const fs::path path = fs::path(o.outDir) / name;
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << text;
        // Writing may be held back in the buffer, so the flush is what brings a full disk to
        // light. The files written before it stay.
        if (!f.flush()) {
            err << "pumpworks: cannot write " << path.string() << "\n";
            return 1;
        }
    }
    out << SummaryTable(summary);
    if (o.table) out << "\n" << o.table(summary);
    // A failed run already makes the status 1, even if the remaining seeds meet the expectations;
    // a missed expectation sets it too, and the loop goes on so that all misses are named.
    int status = failures.empty() ? 0 : 1;
    for (const std::string& text : o.expectations) {
        Expectation e;
        std::string error;
        if (!ParseExpectation(text, e, error)) continue;  // checked before the runs
        if (std::optional<std::string> failed = FailedExpectation(e, runs)) {
            err << "pumpworks: expectation failed: " << *failed << "\n";
            status = 1;
        }
    }
    return status;
}

}  // namespace app
