#include "app/option_checks.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/tools/players.h"
#include "game_setup.h"

namespace app {
namespace {

std::string Joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

std::string Bounds(const NumberRule& rule) {
    char min[32];
    std::snprintf(min, sizeof min, "%g", rule.min);
    return std::string("from ") + min + " to " + rule.bound;
}

}  // namespace

std::optional<double> ReadNumber(const std::string& option, const std::string& text, const NumberRule& rule,
                                 std::string& error) {
    const std::string found = " found '" + text + "'";
    errno = 0;
    char* end = nullptr;
    const double v = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || std::isnan(v) ||
        std::isspace(static_cast<unsigned char>(text[0]))) {
        error = option + ": expected " + rule.what + "," + found;
        return std::nullopt;
    }
    if (rule.whole && std::isfinite(v) && v != std::floor(v)) {
        error = option + ": expected a whole number " + Bounds(rule) + "," + found;
        return std::nullopt;
    }
    if (!std::isfinite(v) || v < rule.min || v > rule.max) {
        error = option + ": must be " + Bounds(rule) + "," + found;
        return std::nullopt;
    }
    return v;
}

std::string CheckScene(const std::string& option, const std::string& scene) {
    const std::vector<std::string>& names = SceneNames();
    if (std::find(names.begin(), names.end(), scene) != names.end()) return {};
    return option + ": no scene '" + scene + "'; the scenes are " + Joined(names);
}

std::string CheckPlayer(const std::string& option, const std::string& player) {
    if (ParsePlayer(player)) return {};
    return option + ": no player '" + player + "'; the players are " + Joined(PlayerNames());
}

std::optional<std::vector<std::string>> ReadPlayers(const std::string& option, const std::string& list,
                                                    std::string& error) {
    std::vector<std::string> players;
    size_t at = 0;
    while (at <= list.size()) {
        const size_t comma = std::min(list.find(',', at), list.size());
        const std::string name = list.substr(at, comma - at);
        error = CheckPlayer(option, name);
        if (!error.empty()) return std::nullopt;
        if (std::find(players.begin(), players.end(), name) == players.end()) players.push_back(name);
        at = comma + 1;
    }
    return players;
}

}  // namespace app
