// `pumpworks report`: every player on every seed in a process of its own, a few at a time, and
// what they did gathered into series.csv, purchases.csv, summary.json, index.html and a table on
// standard output. The same arguments give the same files, byte for byte, whatever --jobs is.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/tools/economy_run.h"
#include "app/tools/scene_overrides.h"

namespace app {

// What produced a report, for summary.json.
struct Provenance {
    std::string version, revision, commandLine;
    std::vector<std::pair<std::string, std::string>> sceneHashes;  // file, FNV-1a 64 of its text
};

struct ReportOptions {
    std::string scene;
    double minutes = 60;
    std::vector<std::string> players;
    int seeds = 8;
    int jobs = 0;  // 0: as many as the machine has cores
    std::string saveDir;
    std::string outDir;
    std::string executable;  // empty: this program
    bool progress = false;   // a progress bar on standard error
    std::vector<Variant> variants{Variant{}};
    EffectsMode effects;
    bool force = false;  // write into an out folder that holds something other than a report
    // The watchdog: a run slower than this many game minutes a real second (after a grace of
    // half a minute) is stopped and reported.
    double watchdogRate = 1;
    std::vector<std::string> expectations;  // checked once the report is written (see expectations.h)
    Provenance provenance;
    std::string sweepPath;
    // In place of the usual page and after the usual table (a sensitivity pass's tornado).
    std::function<std::string(const struct ReportSummary&)> page, table;
};

int RunReport(const ReportOptions& options, std::ostream& out, std::ostream& err);

// What the files hold, read back: one run's seconds and purchases.
struct SeriesPoint {
    int64_t second = 0, money = 0, income = 0;
    int32_t level = 0, purchases = 0;
    double progress = 0, scale = 1;
    double deadShare =
        0;  // of the money spent so far on purchases measured, the share that was dead or harmful
    // What the screen shows: the workers on the stand, its places, their highest tier; whether an
    // offer on screen was affordable.
    int32_t workers = 0, places = 0, topTier = 0;
    bool affordable = false;
};
struct PurchasePoint {
    double second = 0;
    std::string what;
    int32_t levelBefore = 0, levelAfter = 0;  // 0: the button shows none
    int64_t price = 0, before = 0, after = 0;
    bool measured = false;
    int64_t with = 0, without = 0;  // money earned over the next game minute with and without it
    int64_t Effect() const { return with - without; }
    bool Dead() const { return measured && with == without; }
    bool Harmful() const { return measured && with < without; }
};
struct RunData {
    std::string variant = "base";
    // The player, after its variant's name and a "/" when the report has more than one variant
    // ("no-speed/buyer"): the name every table, chart and warning shows.
    std::string player;
    uint32_t seed = 0;
    std::vector<SeriesPoint> series;
    std::vector<PurchasePoint> purchases;
};

// Lowest, median and highest of a value over the seeds.
struct Spread {
    double low = 0, median = 0, high = 0;
    int count = 0;  // seeds that have the value
};
struct LevelTime {
    int32_t level = 0;
    Spread second;  // game second it was reached, over the seeds that reached it
};
struct PlayerSummary {
    std::string player;
    bool buys = false;
    std::vector<LevelTime> levels;
    std::vector<std::pair<std::string, Spread>> purchases;  // by kind, in the order first bought
    Spread totalPurchases, longestWait, moneyAtEnd, levelAtEnd;
    // Of the money spent on purchases whose effect was measured: the share spent on dead and on
    // harmful ones, over the seeds; and per offer (the spend of all seeds together).
    bool measured = false;
    Spread deadShare, harmfulShare, incomeAtEnd;
    struct OfferShare {
        std::string what;
        int64_t spent = 0, dead = 0, harmful = 0;
        int measured = 0;
    };
    std::vector<OfferShare> offers;
};
struct Warning {
    // "long wait", "slow level", "money stalled", "income drop", "dead stretch", "treadmill",
    // "content ended", "failed run"
    std::string kind;
    std::string player;
    uint32_t seed = 0;
    int64_t from = 0, to = 0;  // game seconds
    std::string text;
};
struct ReportSummary {
    std::string scene;
    double minutes = 0;
    int seeds = 0;
    std::vector<PlayerSummary> players;
    std::vector<Warning> warnings;
    std::vector<Variant> variants{Variant{}};
    std::string effects = "every";
    Provenance provenance;
    // Seeds whose runs came out byte for byte the same as another seed's, by player.
    std::vector<std::string> identicalSeeds;
    std::string sweepPath;  // the path a --sweep varied; the variants are then its steps
};

// A run's milestones: when it reached each level, first and last bought each offer, the last
// purchase of each offer that still did something (and the level it bought), the stand full,
// the first worker of each tier above the starting one, the line complete; and "nothing
// affordable", whose `second` is the total game time with no offer on screen affordable.
struct Milestone {
    std::string what;
    double second = 0;  // game time
    int32_t level = 0;  // the offer's level for "last effective", else 0
};
std::vector<Milestone> MilestonesOf(const RunData& run, const std::string& scene);
// milestones.csv: scene,variant,player,seed,milestone,second,level.
std::string MilestonesCsv(const std::string& scene, const std::vector<RunData>& runs);

// What each kind of warning means, in a sentence for the page.
const char* WarningMeaning(const std::string& kind);
// The runs' rows read back: one run's lines of series.csv and purchases.csv (no headers).
RunData ReadRunRows(const std::string& series, const std::string& purchases);
// FNV-1a, 64 bits, as 16 hex digits: the scene files' hashes in summary.json.
std::string TextHash(const std::string& text);

ReportSummary Summarise(const std::string& scene, double minutes, int seeds,
                        const std::vector<std::string>& players, const std::vector<RunData>& runs);
std::string SummaryJson(const ReportSummary& summary);
std::string SummaryTable(const ReportSummary& summary);
std::string ReportPage(const ReportSummary& summary, const std::vector<RunData>& runs);
// The milestones table of the page: the median game time of each milestone per player.
std::string MilestonesTable(const ReportSummary& summary, const std::vector<RunData>& runs);
// The warnings' texts, those that differ only in the seed said once with all their seeds
// ("planner seeds 1-8: ...").
std::vector<std::string> GroupedWarnings(const std::vector<Warning>& warnings);
// Lowest, median and highest of the values.
Spread SpreadOver(std::vector<double> values);
// "12:05", or "1:02:05" past the hour.
std::string GameClock(double seconds);

}  // namespace app
