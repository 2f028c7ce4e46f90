// `pumpworks report compare A B`: two report folders side by side. For every player both have,
// the time to each level, the income at 5, 30 and 60 game minutes, the median gap between
// purchases in each quarter hour and the dead-spend share, as medians over the seeds; a row is
// marked when the difference is larger than the spread over the seeds of either side.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/tools/economy_report.h"

namespace app {

struct CompareRow {
    std::string player, metric;
    Spread a, b;
    bool clock = false;    // values are game seconds
    bool percent = false;  // values are shares 0..1
    double Difference() const { return b.median - a.median; }
    // Larger than the spread over the seeds (highest minus lowest) of either side.
    bool Marked() const;
};

// A report folder's runs read back from its series.csv and purchases.csv; false with `error`
// when the folder holds no report.
bool ReadReportFolder(const std::string& folder, std::vector<RunData>& runs, double& minutes,
                      std::string& error);
std::vector<CompareRow> CompareRuns(const std::vector<RunData>& a, const std::vector<RunData>& b,
                                    double minutes);
std::string CompareTable(const std::string& a, const std::string& b, const std::vector<CompareRow>& rows);
std::string CompareCsv(const std::vector<CompareRow>& rows);
std::string ComparePage(const std::string& a, const std::string& b, const std::vector<CompareRow>& rows);
// The command: writes compare.csv and index.html into `out` when given; returns the exit status.
int RunCompare(const std::string& a, const std::string& b, const std::string& out, std::ostream& table,
               std::ostream& err);

}  // namespace app
