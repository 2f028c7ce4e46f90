// Checks of the command line's values, each failing with one line that says what was expected
// and what was found.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// The exit status of a command line that cannot be run as given.
inline constexpr int kUsageStatus = 2;

struct NumberRule {
    const char* what;  // "a number of minutes"
    double min, max;   // allowed, both included
    bool whole = false;
    const char* bound;  // the maximum in words, e.g. "10080 (a game week)"
};

inline constexpr double kGameWeekMinutes = 7 * 24 * 60;

// The number `text` gives `option`, or nothing with the reason in `error`.
std::optional<double> ReadNumber(const std::string& option, const std::string& text, const NumberRule& rule,
                                 std::string& error);

// Empty when `scene` is a scene of the game, else the reason, naming the scenes there are.
std::string CheckScene(const std::string& option, const std::string& scene);
// Empty when `player` is a player, else the reason, naming the players there are.
std::string CheckPlayer(const std::string& option, const std::string& player);
// The players of a comma-separated list, each once, in the order given; the reason in `error`.
std::optional<std::vector<std::string>> ReadPlayers(const std::string& option, const std::string& list,
                                                    std::string& error);

}  // namespace app
