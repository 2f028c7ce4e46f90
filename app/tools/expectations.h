// Balance targets as checks: `--expect 'buyer level@60m >= 16'` makes the report exit 1 with a
// one-line reason when the median over the seeds misses the target.
//
//   WHO METRIC@TIME OP NUMBER
//   WHO     a player of the report ("buyer"; "no-speed/buyer" with variants)
//   METRIC  level, money, income (over the last game minute), purchases, dead-share (percent)
//   TIME    game time: 90s, 60m, 1.5h
//   OP      >=, <=, >, <, ==
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/tools/economy_report.h"

namespace app {

struct Expectation {
    std::string text, who, metric, op;
    double second = 0, value = 0;
};

// False with a one-line `error` for a malformed expectation.
bool ParseExpectation(const std::string& text, Expectation& out, std::string& error);
// A fault that the report's own players and length make certain: a player it does not have, a
// time past its end. Empty when fine.
std::string CheckExpectation(const Expectation& e, const std::vector<std::string>& players, double minutes);
// The median over the seeds of the expectation's value; nothing without a run of that player.
std::optional<double> MeasuredValue(const Expectation& e, const std::vector<RunData>& runs);
// Why the expectation failed ("buyer level@60m >= 16: the median over 4 seeds is 14"); nothing
// when it holds.
std::optional<std::string> FailedExpectation(const Expectation& e, const std::vector<RunData>& runs);

}  // namespace app
