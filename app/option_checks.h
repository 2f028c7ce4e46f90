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
    double min, max;   // allowed, both included (the minimum excluded with `aboveMin`)
    bool whole = false;
    const char* bound;      // the maximum in words, e.g. "10080 (a game week)"
    bool aboveMin = false;  // a duration: the minimum itself (0) runs nothing, so it is refused
};

inline constexpr double kGameWeekMinutes = 7 * 24 * 60;

// The number `text` gives `option`, or nothing with the reason in `error`. Only plain decimal
// numbers are taken ("12", "-3", "0.5"): no hex, no exponent, no "inf" or "nan", no blanks.
std::optional<double> ReadNumber(const std::string& option, const std::string& text, const NumberRule& rule,
                                 std::string& error);

// `text` as a message quotes it: cut to a short excerpt when it is long.
std::string Quoted(const std::string& text);
// A message of the command-line parser, cut to a few lines' length (it may quote a huge argument).
std::string Shortened(const std::string& message);

// Empty when `dir` can be a save folder (an existing folder, or one that can be made: it is made
// here), else the reason.
std::string CheckSaveDir(const std::string& option, const std::string& dir);
// Empty when a file can be written at `path` (its folder exists and takes files, and the path is
// not a folder), else the reason. Nothing is written.
std::string CheckWritableFile(const std::string& option, const std::string& path);

// Empty when `scene` is a scene of the game, else the reason, naming the scenes there are.
std::string CheckScene(const std::string& option, const std::string& scene);
// Empty when `player` is a player, else the reason, naming the players there are.
std::string CheckPlayer(const std::string& option, const std::string& player);
// The players of a comma-separated list, each once, in the order given; the reason in `error`.
std::optional<std::vector<std::string>> ReadPlayers(const std::string& option, const std::string& list,
                                                    std::string& error);

}  // namespace app
