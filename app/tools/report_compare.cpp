/*
 * Compares two finished reports from their files, without running the game. RunCompare reads both
 * folders, gives the runs to CompareRuns with the shorter of the two lengths, and passes the rows
 * on to the CSV, page and table writers. A row holds plain numbers and two flags for how to show
 * them: the table and the page format through the same helpers, while the CSV keeps the numbers as
 * they are. Seeds are not paired one to one; each side's seeds of a player are pooled into a
 * spread.
 */
#include "app/tools/report_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace app {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text. The callers rely on this: an empty summary
// fails to parse, an empty series gives no runs, and an empty purchases file means nobody bought.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lines of a CSV file by run (variant, player, seed), the header dropped.
std::map<std::string, std::string> ByRun(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        size_t at = 0;
        // Steps to the fourth comma; the first search starts at 0 and the later ones just past the
        // comma found before. In "x,base,buyer,3,60" the text between the first and the fourth
        // comma is "base,buyer,3", which is the key.
        for (int i = 0; i < 4 && at != std::string::npos; ++i) at = line.find(',', at + (i ? 1 : 0));
        // A line with fewer than four commas has no full key and is skipped.
        if (at == std::string::npos) continue;
        const size_t first = line.find(',');
        // Appending keeps a run's rows in file order, which matters later because the series is
        // read by position. The map itself sorts keys as text, so seed 10 comes before seed 2.
        out[line.substr(first + 1, at - first - 1)] += line + "\n";
    }
    return out;
}

// For text between tags; quotation marks pass through unchanged, so the result does not belong
// inside an attribute.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// One number in the row's own unit. A negative clock value is shown as a minus sign before the
// clock of its size. A share of 0.25 reads "25 %", and a plain number gets a decimal when it has a
// fraction: 12 reads "12", 12.5 reads "12.5".
std::string Shown(double v, const CompareRow& r) {
    if (r.clock) return v < 0 ? "-" + GameClock(-v) : GameClock(v);
    char buf[32];
    if (r.percent)
        std::snprintf(buf, sizeof buf, "%.0f %%", v * 100);
    else
        std::snprintf(buf, sizeof buf, v == std::floor(v) ? "%.0f" : "%.1f", v);
    return buf;
}

// A dash stands for a side where no seed had a value. When all seeds agree, the brackets would
// only repeat the median, so they are left out.
std::string SpreadShown(const Spread& s, const CompareRow& r) {
    if (s.count == 0) return "-";
    if (s.low == s.high) return Shown(s.median, r);
    return Shown(s.median, r) + " (" + Shown(s.low, r) + "-" + Shown(s.high, r) + ")";
}

}  // namespace

bool CompareRow::Marked() const {
    // A value on one side alone counts as a difference; no value on either side does not.
    if (a.count == 0 || b.count == 0) return a.count != b.count;
    // The difference must exceed the wider of the two spreads. With A at 100 (95-110) and B at 120
    // (115-125) it is 20 against 15, so the row is marked; at exactly 15 it is not, and the small
    // addend keeps rounding from tipping that case. With one seed a side both spreads are 0 and
    // any real difference is marked.
    return std::fabs(Difference()) > std::max(a.high - a.low, b.high - b.low) + 1e-9;
}

bool ReadReportFolder(const std::string& folder, std::vector<RunData>& runs, double& minutes,
                      std::string& error) {
    const fs::path dir(folder);
    // With exceptions switched off, broken or empty text gives a discarded value, which the next
    // test turns into the error message.
    const nlohmann::json summary = nlohmann::json::parse(ReadAll(dir / "summary.json"), nullptr, false);
    if (summary.is_discarded() || !summary.is_object() || !summary.contains("minutes")) {
        error = folder + ": no report here (no readable summary.json)";
        return false;
    }
    minutes = summary.value("minutes", 0.0);
    const bool several = summary.contains("variants") && summary["variants"].size() > 1;
    const std::map<std::string, std::string> series = ByRun(ReadAll(dir / "series.csv"));
    // Not const, because the lookup below inserts an empty entry for a run that has series rows
    // but bought nothing.
    std::map<std::string, std::string> purchases = ByRun(ReadAll(dir / "purchases.csv"));
    // The old contents go only once the summary has been accepted; a failure before this leaves
    // `runs` as the caller passed it.
    runs.clear();
    for (const auto& [key, rows] : series) {
        RunData r = ReadRunRows(rows, purchases[key]);
        // The base keeps the player's own name, so that a report with variants compares with one without.
        if (several && r.variant != "base") r.player = r.variant + "/" + r.player;
        runs.push_back(std::move(r));
    }
    if (runs.empty()) {
        error = folder + ": the report has no runs (series.csv is empty)";
        return false;
    }
    return true;
}

// Builds the rows player by player, in the order the players first appear in A, and leaves out
// players that B lacks. Within a player the order is levels, incomes, gaps and then the dead-spend
// share. `minutes` should be covered by both sides, since it decides which incomes and quarter
// hours get a row.
std::vector<CompareRow> CompareRuns(const std::vector<RunData>& a, const std::vector<RunData>& b,
                                    double minutes) {
    std::vector<std::string> players;
    for (const RunData& r : a)
        if (std::find(players.begin(), players.end(), r.player) == players.end() &&
            std::any_of(b.begin(), b.end(), [&](const RunData& x) { return x.player == r.player; }))
            players.push_back(r.player);
    // The tiny addend keeps a product such as 2999.9999999 from being cut down to a second less.
    const auto end = static_cast<int64_t>(minutes * 60 + 1e-9);
    std::vector<CompareRow> rows;
    using Measure = std::function<std::optional<double>(const RunData&)>;
    // Applies one measure to every run of the player on both sides. A run for which the measure
    // has no value is left out of the spread, not counted as zero, so a median may rest on fewer
    // seeds than were played.
    auto add = [&](const std::string& player, const std::string& metric, const Measure& m, bool clock,
                   bool percent) {
        auto spread = [&](const std::vector<RunData>& runs) {
            std::vector<double> v;
            for (const RunData& r : runs)
                if (r.player == player)
                    if (const std::optional<double> x = m(r)) v.push_back(*x);
            return SpreadOver(v);
        };
        CompareRow row{player, metric, spread(a), spread(b), clock, percent};
        // A metric that no run on either side could supply gets no row.
        if (row.a.count > 0 || row.b.count > 0) rows.push_back(row);
    };
    for (const std::string& p : players) {
        int32_t top = 0;
        // The highest level is taken from each run's last point, which relies on levels not
        // falling during a run.
        for (const auto* side : {&a, &b})
            for (const RunData& r : *side)
                if (r.player == p && !r.series.empty()) top = std::max(top, r.series.back().level);
        for (int32_t level = 2; level <= top; ++level)
            add(
                p, "time to level " + std::to_string(level),
                [level](const RunData& r) -> std::optional<double> {
                    // The first point at or above the level counts, so a run that jumps from 3 to
                    // 5 gets the same time for levels 4 and 5.
                    for (const SeriesPoint& s : r.series)
                        if (s.level >= level) return static_cast<double>(s.second);
                    return std::nullopt;
                },
                true, false);
        for (int m : {5, 30, 60})
            if (m * 60 <= end)
                add(
                    p, "income at " + std::to_string(m) + " min",
                    [m](const RunData& r) -> std::optional<double> {
                        // The series is indexed by second, so the income at 5 min is point 300 and
                        // needs at least 301 points.
                        if (r.series.size() <= static_cast<size_t>(m * 60)) return std::nullopt;
                        return static_cast<double>(r.series[static_cast<size_t>(m * 60)].income);
                    },
                    false, false);
        // The last window is cut at the end in its label: a run of 20 minutes gets one row for 0
        // to 15 and one for 15 to 20.
        for (int64_t from = 0; from < end; from += 15 * 60)
            add(
                p,
                "median gap " + GameClock(static_cast<double>(from)) + "-" +
                    GameClock(static_cast<double>(std::min(end, from + 900))),
                [from](const RunData& r) -> std::optional<double> {
                    std::vector<double> gaps;
                    // Starts at 1 because a gap needs a purchase before it. A gap belongs to the
                    // window in which it ends: purchases at 890 s and 910 s give a gap of 20 s in
                    // the second quarter hour.
                    for (size_t i = 1; i < r.purchases.size(); ++i)
                        if (r.purchases[i].second >= static_cast<double>(from) &&
                            r.purchases[i].second < static_cast<double>(from + 900))
                            gaps.push_back(r.purchases[i].second - r.purchases[i - 1].second);
                    if (gaps.empty()) return std::nullopt;
                    return SpreadOver(gaps).median;
                },
                true, false);
        add(
            p, "dead-spend share",
            [](const RunData& r) -> std::optional<double> {
                int64_t spent = 0, dead = 0;
                for (const PurchasePoint& b : r.purchases)
                    if (b.measured) {
                        spent += b.price;
                        // Spend counts as dead when the run with the purchase earned no more than
                        // the one without, so harmful purchases are included. Measured purchases
                        // of 100, 200 and 100, where the 200 brought nothing, give 200 / 400, or
                        // 50 %.
                        if (b.with <= b.without) dead += b.price;
                    }
                // Without any measured spend there is no share, and a division by zero is avoided.
                if (spent == 0) return std::nullopt;
                return static_cast<double>(dead) / static_cast<double>(spent);
            },
            false, true);
    }
    return rows;
}

std::string CompareTable(const std::string& a, const std::string& b, const std::vector<CompareRow>& rows) {
    std::ostringstream out;
    out << "A: " << a << "\nB: " << b
        << "\nmedian (lowest-highest) over the seeds; * where B-A is larger than the spread over the "
           "seeds\n\n";
    // Pads to the column width but never cuts: a longer text pushes the rest of its row to the
    // right, and the two spaces still keep it apart from the next cell.
    auto cell = [](std::string t, size_t w) {
        if (t.size() < w) t.resize(w, ' ');
        return t + "  ";
    };
    size_t marked = 0;
    out << cell("player", 14) << cell("metric", 24) << cell("A", 26) << cell("B", 26) << "B-A\n";
    for (const CompareRow& r : rows) {
        marked += r.Marked() ? 1 : 0;
        // A difference needs a median on both sides. Such a one-sided row shows a dash here and
        // still carries the star.
        const std::string diff = r.a.count && r.b.count ? Shown(r.Difference(), r) : "-";
        out << cell(r.player, 14) << cell(r.metric, 24) << cell(SpreadShown(r.a, r), 26)
            << cell(SpreadShown(r.b, r), 26) << diff << (r.Marked() ? " *" : "") << "\n";
    }
    out << "\n"
        << (marked == 0 ? std::string("no difference larger than the spread over the seeds")
                        : std::to_string(marked) + " of " + std::to_string(rows.size()) +
                              " rows differ by more than the spread over the seeds")
        << "\n";
    return out.str();
}

// For other programs to read: times stay in seconds and shares in 0 to 1, and 17 significant
// digits let each double be read back exactly.
std::string CompareCsv(const std::vector<CompareRow>& rows) {
    std::ostringstream out;
    out << "player,metric,a_median,a_lowest,a_highest,b_median,b_lowest,b_highest,difference,beyond_spread\n";
    for (const CompareRow& r : rows) {
        char line[400];
        std::snprintf(line, sizeof line, "%s,%s,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%s\n",
                      r.player.c_str(), r.metric.c_str(), r.a.median, r.a.low, r.a.high, r.b.median, r.b.low,
                      r.b.high, r.Difference(), r.Marked() ? "yes" : "no");
        out << line;
    }
    return out.str();
}

std::string ComparePage(const std::string& a, const std::string& b, const std::vector<CompareRow>& rows) {
    std::ostringstream h;
    h << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>pumpworks economy: compare</title>\n<style>\n"
         "body{font:15px/1.45 system-ui,sans-serif;margin:24px auto;max-width:1000px;padding:0 "
         "10px;color:#222}\n"
         "table{border-collapse:collapse;width:100%}td,th{padding:3px 8px;border-bottom:1px solid #ddd;"
         "text-align:right}td:nth-child(-n+2),th:nth-child(-n+2){text-align:left}\n"
         "tr.marked td{background:#fff3d6;font-weight:600}.note{color:#555}\n"
         "@media (max-width:600px){td,th{padding:2px 3px;font-size:12px}}\n"
         "</style>\n</head>\n<body>\n<h1>Compare two reports</h1>\n<p class=\"note\">A: "
      << Escape(a) << "<br>B: " << Escape(b)
      << "<br>Medians over the seeds, lowest&ndash;highest in brackets. Highlighted: the difference is "
         "larger "
         "than the spread over the seeds of either report.</p>\n<table>\n<tr><th>player</th><th>metric</th>"
         "<th>A</th><th>B</th><th>B&minus;A</th></tr>\n";
    // The same formatting and the same mark as in the text table, so the two views of a row agree.
    for (const CompareRow& r : rows)
        h << "<tr" << (r.Marked() ? " class=\"marked\"" : "") << "><td>" << Escape(r.player) << "</td><td>"
          << Escape(r.metric) << "</td><td>" << SpreadShown(r.a, r) << "</td><td>" << SpreadShown(r.b, r)
          << "</td><td>" << (r.a.count && r.b.count ? Shown(r.Difference(), r) : "-") << "</td></tr>\n";
    h << "</table>\n</body>\n</html>\n";
    return h.str();
}

int RunCompare(const std::string& a, const std::string& b, const std::string& out, std::ostream& table,
               std::ostream& err) {
    std::vector<RunData> ra, rb;
    double ma = 0, mb = 0;
    std::string error;
    // The second folder is read only if the first succeeded, so the message names the first one
    // that failed.
    if (!ReadReportFolder(a, ra, ma, error) || !ReadReportFolder(b, rb, mb, error)) {
        err << "pumpworks report compare: " << error << "\n";
        return 1;
    }
    // The shorter length is used, so that no row asks for a time one of the reports never reached.
    const std::vector<CompareRow> rows = CompareRuns(ra, rb, std::min(ma, mb));
    if (rows.empty()) {
        err << "pumpworks report compare: " << a << " and " << b << " have no player in common\n";
        return 1;
    }
    if (!out.empty()) {
        std::error_code ec;
        // The error code is not looked at: if the folder could not be made, opening the file below
        // fails and is reported there.
        fs::create_directories(out, ec);
        for (const auto& [name, text] :
             {std::pair<const char*, std::string>{"compare.csv", CompareCsv(rows)},
              std::pair<const char*, std::string>{"index.html", ComparePage(a, b, rows)}}) {
            std::ofstream f(fs::path(out) / name, std::ios::binary | std::ios::trunc);
            f << text;
            // Flushing pushes the buffered text out now, so a failed open or a full disk shows
            // here and not in the destructor, where it would go unnoticed.
            if (!f.flush()) {
                err << "pumpworks report compare: cannot write " << (fs::path(out) / name).string() << "\n";
                return 1;
            }
        }
    }
    // The table comes after the files, so a failed write returns 1 with no table printed. Marked
    // rows do not change the exit status.
    table << CompareTable(a, b, rows);
    return 0;
}

}  // namespace app
