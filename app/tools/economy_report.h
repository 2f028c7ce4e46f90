// `pumpworks report`: every player on every seed in a process of its own, a few at a time, and
// what they did gathered into series.csv, purchases.csv, summary.json, index.html and a table on
// standard output. The same arguments give the same files, byte for byte, whatever --jobs is.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/tools/economy_run.h"

namespace app {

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
};

int RunReport(const ReportOptions& options, std::ostream& out, std::ostream& err);

// What the files hold, read back: one run's seconds and purchases.
struct SeriesPoint {
    int64_t second = 0, money = 0, income = 0;
    int32_t level = 0, purchases = 0;
    double progress = 0, scale = 1;
};
struct PurchasePoint {
    double second = 0;
    std::string what;
    int64_t price = 0, before = 0, after = 0;
};
struct RunData {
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
};
struct Warning {
    std::string kind;  // "long wait", "slow level", "money stalled"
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
};

ReportSummary Summarise(const std::string& scene, double minutes, int seeds,
                        const std::vector<std::string>& players, const std::vector<RunData>& runs);
std::string SummaryJson(const ReportSummary& summary);
std::string SummaryTable(const ReportSummary& summary);
std::string ReportPage(const ReportSummary& summary, const std::vector<RunData>& runs);
// The warnings' texts, those that differ only in the seed said once with all their seeds
// ("planner seeds 1-8: ...").
std::vector<std::string> GroupedWarnings(const std::vector<Warning>& warnings);
// "12:05", or "1:02:05" past the hour.
std::string GameClock(double seconds);

}  // namespace app
