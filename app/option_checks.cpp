/*
 * Checks option values and words the refusals. Most checks return the reason as text, empty when
 * the value is good; ReadNumber and ReadPlayers return the value itself and put the reason in
 * `error`. Messages start with the option's name and quote the value through Quoted, so that a
 * huge argument cannot flood the terminal.
 */
#include "app/option_checks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/tools/players.h"
#include "game_setup.h"

namespace app {
namespace {

std::string Joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

// Words the range for a message: "from 0 to 4294967295", or with aboveMin "above 0 and at most
// 10080 (a game week)". The maximum comes from rule.bound, which has to agree with rule.max.
std::string Bounds(const NumberRule& rule) {
    char min[32];
    std::snprintf(min, sizeof min, "%g", rule.min);
    if (rule.aboveMin) return std::string("above ") + min + " and at most " + rule.bound;
    return std::string("from ") + min + " to " + rule.bound;
}

// An optional sign, then digits with at most one decimal point among or around them.
bool PlainDecimal(const std::string& text) {
    size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // Refuses an empty text, a sign alone and a point alone, while "5." and ".5" pass.
    return digits;
}

}  // namespace

std::string Quoted(const std::string& text) {
    constexpr size_t kKeep = 60;
    if (text.size() <= kKeep) return "'" + text + "'";
    size_t cut = kKeep;  // back to the first byte of a UTF-8 character
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return "'" + text.substr(0, cut) + "...' (" + std::to_string(text.size()) + " bytes)";
}

std::string Shortened(const std::string& message) {
    constexpr size_t kKeep = 200;
    if (message.size() <= kKeep) return message;
    // Cutting inside a character would leave broken UTF-8. If a three-byte character fills bytes
    // 199 to 201, byte 200 is a continuation, so the cut moves back to 199 and the character is
    // dropped whole.
    size_t cut = kKeep;
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
    return message.substr(0, cut) + "... (" + std::to_string(message.size()) + " bytes)";
}

std::optional<double> ReadNumber(const std::string& option, const std::string& text, const NumberRule& rule,
                                 std::string& error) {
    const std::string found = " found " + Quoted(text);
    // Must come before strtod, which would also take "1e5", "0x10", "inf" and leading blanks.
    if (!PlainDecimal(text)) {
        error = option + ": expected " + rule.what + "," + found;
        return std::nullopt;
    }
    const double v = std::strtod(text.c_str(), nullptr);
    // The value counts, not the spelling: "2.0" is whole, "1.5" is not.
    if (rule.whole && std::isfinite(v) && v != std::floor(v)) {
        error = option + ": expected a whole number " + Bounds(rule) + "," + found;
        return std::nullopt;
    }
    // Too many digits for a double make strtod return infinity, which is reported as out of
    // bounds.
    if (!std::isfinite(v) || v < rule.min || v > rule.max || (rule.aboveMin && v <= rule.min)) {
        error = option + ": must be " + Bounds(rule) + "," + found;
        return std::nullopt;
    }
    return v;
}

std::string CheckSaveDir(const std::string& option, const std::string& dir) {
    namespace fs = std::filesystem;
    if (dir.empty()) return option + ": expected a folder, found ''";
    std::error_code ec;
    const fs::file_status status = fs::status(dir, ec);
    // Tested before `ec`, since status() may set an error for a path that does not exist, and that
    // case is no failure here. Missing parent folders are made too.
    if (status.type() == fs::file_type::not_found) {
        fs::create_directories(dir, ec);
        if (ec) return option + ": cannot make the folder " + Quoted(dir) + " (" + ec.message() + ")";
        return {};
    }
    if (ec) return option + ": cannot use " + Quoted(dir) + " (" + ec.message() + ")";
    if (status.type() != fs::file_type::directory)
        return option + ": expected a folder, found " + Quoted(dir) + ", which is not one";
    return {};
}

std::string CheckWritableFile(const std::string& option, const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return option + ": expected a file name, found ''";
    std::error_code ec;
    if (fs::is_directory(path, ec)) return option + ": " + Quoted(path) + " is a folder, not a file";
    // A bare name such as "shot.png" has an empty parent path and belongs to the current folder.
    const fs::path parent =
        fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
    if (!fs::is_directory(parent, ec))
        return option + ": cannot write " + Quoted(path) + ": there is no folder " + Quoted(parent.string());
    // Making a new file takes write and search permission on the folder; a file that already
    // exists must be writable itself.
    if (::access(parent.c_str(), W_OK | X_OK) != 0 ||
        (fs::exists(path, ec) && ::access(path.c_str(), W_OK) != 0))
        return option + ": cannot write " + Quoted(path) + ": permission denied";
    return {};
}

std::string CheckScene(const std::string& option, const std::string& scene) {
    const std::vector<std::string>& names = SceneNames();
    if (std::find(names.begin(), names.end(), scene) != names.end()) return {};
    return option + ": no scene " + Quoted(scene) + "; the scenes are " + Joined(names);
}

std::string CheckPlayer(const std::string& option, const std::string& player) {
    if (ParsePlayer(player)) return {};
    return option + ": no player " + Quoted(player) + "; the players are " + Joined(PlayerNames());
}

std::optional<std::vector<std::string>> ReadPlayers(const std::string& option, const std::string& list,
                                                    std::string& error) {
    std::vector<std::string> players;
    size_t at = 0;
    // With "<=" the empty name after a trailing comma is checked too, instead of being passed
    // over. For "idle,tapper" the comma is at 4, so the next name starts at 5 and runs to the end
    // at 11; then `at` becomes 12 and the loop stops.
    while (at <= list.size()) {
        const size_t comma = std::min(list.find(',', at), list.size());
        const std::string name = list.substr(at, comma - at);
        error = CheckPlayer(option, name);
        if (!error.empty()) return std::nullopt;
        // A repeated player is dropped and keeps its first place in the order.
        if (std::find(players.begin(), players.end(), name) == players.end()) players.push_back(name);
        at = comma + 1;
    }
    return players;
}

}  // namespace app
