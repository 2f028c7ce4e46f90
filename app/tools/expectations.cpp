/*
 * Turns a one-line balance target into an Expectation and tests it against the runs of a report.
 * ParseExpectation checks the syntax, and CheckExpectation then compares the result with the
 * report's players and length. FailedExpectation takes the median from MeasuredValue and words the
 * reason for a miss. The time check matters before measuring, because MeasuredValue quietly uses a
 * run's last sample for a time beyond its series.
 */
#include "app/tools/expectations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace app {
namespace {

constexpr const char* kMetrics[] = {"level", "money", "income", "purchases", "dead-share"};
constexpr const char* kForm = "expected WHO METRIC@TIME OP NUMBER, e.g. 'buyer level@60m >= 16'";

// The character filter keeps out forms strtod would accept, such as exponents, hex, "inf" and
// leading spaces. The end check then refuses leftovers: "1-2" stops after the 1, and a lone "-"
// reads nothing.
bool ReadDecimal(const std::string& text, double& out) {
    if (text.empty() || text.size() > 24 || text.find_first_not_of("0123456789.-") != std::string::npos)
        return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// Any name not tested here falls through to the dead share, so the metric must have passed
// ParseExpectation. The share is scaled to percent: 0.25 is compared as 25.
double ValueAt(const std::string& metric, const SeriesPoint& p) {
    if (metric == "level") return p.level;
    if (metric == "money") return static_cast<double>(p.money);
    if (metric == "income") return static_cast<double>(p.income);
    if (metric == "purchases") return p.purchases;
    return p.deadShare * 100;
}

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

bool ParseExpectation(const std::string& text, Expectation& out, std::string& error) {
    std::istringstream in(text);
    std::string who, what, op, number, extra;
    in >> who >> what >> op >> number;
    // An empty number covers every text with fewer than four words. The operator needs spaces
    // around it, since words are split only at whitespace.
    if (who.empty() || number.empty() || (in >> extra)) {
        error = "--expect '" + text + "': " + kForm;
        return false;
    }
    const size_t at = what.find('@');
    if (at == std::string::npos) {
        error = "--expect '" + text + "': no @TIME after the metric; " + kForm;
        return false;
    }
    // The fields are filled as the checks go on, so after a false return `out` may be partly
    // written.
    out.text = text;
    out.who = who;
    out.metric = what.substr(0, at);
    if (std::find_if(std::begin(kMetrics), std::end(kMetrics),
                     [&](const char* m) { return out.metric == m; }) == std::end(kMetrics)) {
        error = "--expect '" + text + "': no metric \"" + out.metric +
                "\"; expected level, money, income, purchases or dead-share";
        return false;
    }
    std::string time = what.substr(at + 1);
    double scale = 0;
    if (!time.empty()) {
        const char unit = time.back();
        // A missing or unknown unit leaves the scale at 0, which is refused below. "1.5h" gives
        // 1.5 * 3600 = 5400 seconds.
        scale = unit == 's' ? 1 : unit == 'm' ? 60 : unit == 'h' ? 3600 : 0;
        time.pop_back();
    }
    double amount = 0;
    if (scale == 0 || !ReadDecimal(time, amount) || amount < 0) {
        error = "--expect '" + text + "': the time \"" + what.substr(at + 1) +
                "\" is not a game time such as 90s, 60m or 1.5h";
        return false;
    }
    out.second = amount * scale;
    if (op != ">=" && op != "<=" && op != ">" && op != "<" && op != "==") {
        error = "--expect '" + text + "': \"" + op + "\" is not one of >=, <=, >, <, ==";
        return false;
    }
    out.op = op;
    if (!ReadDecimal(number, out.value)) {
        error = "--expect '" + text + "': \"" + number + "\" is not a decimal number";
        return false;
    }
    return true;
}

std::string CheckExpectation(const Expectation& e, const std::vector<std::string>& players, double minutes) {
    if (std::find(players.begin(), players.end(), e.who) == players.end()) {
        std::string names;
        for (const std::string& p : players) names += (names.empty() ? "" : ", ") + p;
        return "--expect '" + e.text + "': the report has no player " + e.who + " (it has " + names + ")";
    }
    // The end itself is allowed: 60m is 3600 s and passes for a 60-minute report. The small slack
    // absorbs rounding.
    if (e.second > minutes * 60 + 1e-9)
        return "--expect '" + e.text + "': " + Number(e.second / 60) + " game minutes is past the report's " +
               Number(minutes);
    return {};
}

std::optional<double> MeasuredValue(const Expectation& e, const std::vector<RunData>& runs) {
    std::vector<double> v;
    for (const RunData& r : runs) {
        if (r.player != e.who || r.series.empty()) continue;
        // The series is indexed by game second, rounded to the nearest. Skipping empty series
        // above keeps size() - 1 from wrapping.
        const auto i = std::min(static_cast<size_t>(std::llround(e.second)), r.series.size() - 1);
        v.push_back(ValueAt(e.metric, r.series[i]));
    }
    if (v.empty()) return std::nullopt;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // An even count takes the mean of the middle two: 14 and 16 give 15.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::optional<std::string> FailedExpectation(const Expectation& e, const std::vector<RunData>& runs) {
    const std::optional<double> m = MeasuredValue(e, runs);
    // Having nothing to measure counts as a failure, not as a pass.
    if (!m) return e.text + ": no run of " + e.who + " finished";
    const double x = *m, y = e.value;
    const bool holds = e.op == ">="   ? x >= y
                       : e.op == "<=" ? x <= y
                       : e.op == ">"  ? x > y
                       : e.op == "<"  ? x < y
                                      : x == y;
    if (holds) return std::nullopt;
    size_t seeds = 0;
    for (const RunData& r : runs) seeds += r.player == e.who ? 1 : 0;
    return e.text + ": the median over " + std::to_string(seeds) + (seeds == 1 ? " seed is " : " seeds is ") +
           Number(x);
}

}  // namespace app
