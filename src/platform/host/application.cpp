/*
 * Holds application-wide requests and settings and opens web addresses in the desktop's browser.
 * OpenURL sends an address through UrlRefusal first and hands only an accepted one to a launcher,
 * either an installed replacement or the real one that starts a detached process. The language
 * comes from an override or from the locale variables of the environment. Apart from the launcher,
 * the state sits in one struct that Reset replaces whole.
 */
#include "platform/host/application.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/core/log.h"

namespace pw::Application {

namespace {

constexpr int kDefaultFrameRate = -1;

// An empty `platform` or `language` means no override was set, and the getters then work out their
// own answer.
struct State {
    bool quitRequested = false;
    int targetFrameRate = kDefaultFrameRate;
    int sleepTimeout = kSleepSystemSetting;
    std::optional<Platform> platform;
    std::optional<int> language;
    std::vector<std::string> opened;
};
State& S() {
    static State s;
    return s;
}
// Kept apart from State, so an installed launcher survives Reset.
Launcher& CurrentLauncher() {
    static Launcher launcher;
    return launcher;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only `s` is lowered, so `prefix` must be given in lower case. The cast matters because
        // tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

// A short, printable form of an address for log lines (no control characters, no 2 KB dumps).
std::string Shown(std::string_view url) {
    constexpr size_t kShown = 80;
    std::string out;
    for (size_t i = 0; i < url.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        out.push_back((c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c));
    }
    if (url.size() > kShown) out += "...";
    return out;
}

// The first executable `name` on $PATH, or empty.
std::string FindOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        // Empty entries are skipped, so "/a::/b" searches just /a and /b and not the current
        // directory.
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// fork, fork again and exec: the intermediate child exits at once and is reaped here, so the
// program runs detached, nothing waits for it and no zombie is left behind. No shell is involved:
// every argv element reaches the program as it is.
bool RealLauncher(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    const std::string program = FindOnPath(argv[0].c_str());
    if (program.empty()) {
        Log::Warning("Cannot open the address: '" + argv[0] + "' was not found on PATH");
        return false;
    }
    // Everything the children need is prepared before forking.
    std::vector<char*> args;
    // The pointers refer to the strings in `argv`, which outlive the call. execv needs the null
    // entry added below to find the end of the list.
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // If other threads exist, the child has only the forking one, and a lock another thread held,
    // such as the allocator's, would stay locked. The code in the children therefore makes plain
    // system calls and allocates nothing.
    const pid_t child = ::fork();
    if (child < 0) {
        Log::Warning(std::string("Cannot open the address: fork failed (") + std::strerror(errno) + ")");
        return false;
    }
    if (child == 0) {
        const pid_t grandchild = ::fork();
        // The exit code tells the waiting parent whether the second fork worked. _exit skips exit
        // handlers and doesn't flush stdio buffers copied from the parent, which would print their
        // contents twice.
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        ::setsid();
        const int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            // If a standard stream was closed, open may have returned 0, 1 or 2 itself, and
            // closing that would undo the redirection.
            if (devnull > 2) ::close(devnull);
        }
        ::execv(program.c_str(), args.data());
        ::_exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait, which is then repeated. On other failures, such as ECHILD
    // when SIGCHLD is ignored, status keeps its 0 and counts as success.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::Warning("Cannot open the address: the launcher could not be started");
        return false;
    }
    // True means the detached process was forked. A failing execv ends that process with 127,
    // which isn't seen here.
    return true;
}

// Several codes may share a value, as "he" and "iw" do. Codes must be in lower case, because
// LanguageFromLocale lowers its input before comparing.
struct LanguageCode {
    const char* code;
    int value;
};
// ISO 639 codes (and the old ones some systems still report) onto the platform's language values.
constexpr LanguageCode kLanguages[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"cs", 7},
    {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15},
    {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21},
    {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"nn", 26}, {"pl", 27},
    {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sh", 31}, {"sr", 31}, {"hr", 31}, {"bs", 31}, {"sk", 32},
    {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};
// These two aren't in the table because "zh" alone doesn't decide between them; LanguageFromLocale
// picks by country or script.
constexpr int kChineseSimplified = 40;
constexpr int kChineseTraditional = 41;

}  // namespace

void Quit() {
    // Only records the wish; the loop that runs the application has to ask QuitRequested.
    S().quitRequested = true;
}
bool QuitRequested() {
    return S().quitRequested;
}

namespace {

// Plain ASCII ranges, so the result doesn't change with the C locale as isalpha's can.
bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A dotted-quad IPv4 address, each part 0..255 without leading zeros (which some read as octal).
bool IsIpv4(std::string_view h) {
    int parts = 0;
    while (true) {
        const size_t dot = h.find('.');
        const std::string_view part = h.substr(0, dot);
        // The limit of three characters also keeps `value` at 999 or less. "0" passes and "01"
        // doesn't; a trailing dot leaves an empty part and fails.
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
        int value = 0;
        for (const char c : part) {
            if (!IsDigit(c)) return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        h.remove_prefix(dot + 1);
    }
    // Too few or too many parts fail only here: "1.2.3" counts 3 and "1.2.3.4.5" counts 5.
    return parts == 4;
}

// Why `host` is no host name or IP literal (empty when it is one).
std::string HostRefusal(std::string_view host) {
    if (host.empty()) return "the address names no host";
    if (host.front() == '[') {
        // The shortest form needs one character between the brackets, so "[]" is refused here too.
        if (host.size() < 3 || host.back() != ']') return "the host's IPv6 address is not closed by ']'";
        const std::string inside(host.substr(1, host.size() - 2));
        in6_addr addr{};
        // A '%' would start a zone index, as in "fe80::1%eth0", which names an interface of one
        // machine.
        if (inside.find('%') != std::string::npos || ::inet_pton(AF_INET6, inside.c_str(), &addr) != 1)
            return "the host is not a valid IPv6 address";
        return {};
    }
    std::string_view name = host;
    if (name.back() == '.') name.remove_suffix(1);  // the root of the DNS, "example.com."
    if (name.empty() || name.size() > 253) return "the host name is empty or longer than 253 bytes";
    bool lastLabelNumeric = false;
    for (std::string_view rest = name; !rest.empty();) {
        const size_t dot = rest.find('.');
        const std::string_view label = rest.substr(0, dot);
        if (label.empty() || label.size() > 63) return "the host name has an empty or over-long label";
        if (label.front() == '-' || label.back() == '-')
            return "a label of the host name begins or ends with '-'";
        // Set anew for each label, so after the loop it speaks of the last one: "example.123" ends
        // numeric and must then pass as IPv4, while "123.example" needn't.
        lastLabelNumeric = true;
        for (const char c : label) {
            if (!IsAlpha(c) && !IsDigit(c) && c != '-')
                return "the host name holds a character no host name has";
            if (!IsDigit(c)) lastLabelNumeric = false;
        }
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
        // Catches "a..": one dot was removed above, and the other leaves nothing after "a". The
        // loop condition alone would end here and accept the name.
        if (rest.empty()) return "the host name has an empty label";
    }
    // A name ending in a number is an IPv4 address or nothing.
    if (lastLabelNumeric && !IsIpv4(name)) return "the host is not a valid IPv4 address";
    return {};
}

// Characters a path, query or fragment holds as they are; anything else must be percent-encoded.
bool IsUrlChar(char c) {
    if (IsAlpha(c) || IsDigit(c)) return true;
    // '%' and '#' are missing on purpose of the caller's loop, which handles both before asking
    // here.
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':  // unreserved
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':  // sub-delimiters
        case ':':
        case '@':
        case '/':
        case '?':
            return true;
        default:
            return false;
    }
}

}  // namespace

// Returns the reason for refusing, or an empty string for an acceptable address. The checks run
// from the whole text to its parts: length and bytes, scheme, authority, then path, query and
// fragment.
std::string UrlRefusal(std::string_view url) {
    if (url.empty()) return "the address is empty";
    if (url.size() > kMaxUrlBytes) return "the address is longer than 2048 bytes";
    // Runs before the parts are examined, so a later message that quotes a character can only
    // quote printable ASCII.
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) return "the address holds a control character";
        if (c == ' ') return "the address holds a blank";
        if (c >= 0x80) return "the address holds a character outside ASCII that is not percent-encoded";
    }
    size_t at = 0;
    if (StartsWithNoCase(url, "https://")) {
        at = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        at = 7;
    } else {
        return "only http and https addresses are opened";
    }

    // The authority: host and optional port, up to the path, query or fragment.
    const size_t end = url.find_first_of("/?#", at);
    const std::string_view authority =
        url.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (authority.find('@') != std::string_view::npos) return "the address holds a user name or password";
    std::string_view host = authority;
    const size_t closing = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    // Colons inside an IPv6 literal don't start a port: in "[::1]" the last colon comes before the
    // bracket, in "[::1]:80" after it.
    if (colon != std::string_view::npos && (closing == std::string_view::npos || colon > closing)) {
        host = authority.substr(0, colon);
        const std::string_view port = authority.substr(colon + 1);
        // Five digits at most keep `value` below 100000, so it can't overflow. Refusing a leading
        // 0 also rules out port 0.
        if (port.empty() || port.size() > 5 || port[0] == '0')
            return "the port is not a number from 1 to 65535";
        int value = 0;
        for (const char c : port) {
            if (!IsDigit(c)) return "the port is not a number from 1 to 65535";
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return "the port is not a number from 1 to 65535";
    }
    if (std::string refusal = HostRefusal(host); !refusal.empty()) return refusal;

    // The path, query and fragment.
    bool inFragment = false;
    for (size_t i = end == std::string_view::npos ? url.size() : end; i < url.size(); ++i) {
        const char c = url[i];
        if (c == '%') {
            // Both digits must lie inside the address, so "%4" at its end is refused without
            // reading past it.
            if (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2]))
                return "the address holds a '%' that is not followed by two hex digits";
            // Steps over the two digits; the loop's own increment steps over the '%'.
            i += 2;
        } else if (c == '#') {
            if (inFragment) return "the address holds a second '#'";
            inFragment = true;
        } else if (!IsUrlChar(c)) {
            return std::string("the address holds '") + c + "', which must be percent-encoded";
        }
    }
    return {};
}

bool OpenURL(std::string_view url) {
    const std::string refusal = UrlRefusal(url);
    if (!refusal.empty()) {
        Log::Warning("OpenURL refused '" + Shown(url) + "': " + refusal);
        return false;
    }
    // The address is an argument of its own, with no quoting needed. UrlRefusal made sure it
    // begins with http, so it can't be mistaken for an option.
    const std::vector<std::string> argv{"xdg-open", std::string(url)};
    const bool started = CurrentLauncher() ? CurrentLauncher()(argv) : RealLauncher(argv);
    // Refused addresses and failed launches aren't recorded, so OpenedUrls lists just those a
    // launcher accepted.
    if (started) S().opened.emplace_back(url);
    return started;
}

void SetLauncher(Launcher launcher) {
    // An empty launcher brings RealLauncher back, since OpenURL tests for one on each call.
    CurrentLauncher() = std::move(launcher);
}
const std::vector<std::string>& OpenedUrls() {
    return S().opened;
}

void SetTargetFrameRate(int fps) {
    // Zero and negative rates all become -1, so TargetFrameRate gives either a positive rate or
    // that default.
    S().targetFrameRate = fps > 0 ? fps : kDefaultFrameRate;
}
int TargetFrameRate() {
    return S().targetFrameRate;
}

void SetSleepTimeout(int timeout) {
    // The two named constants are let through by name; other negative values leave the setting as
    // it was, while 0 and above are stored.
    if (timeout < 0 && timeout != kSleepNever && timeout != kSleepSystemSetting) {
        Log::Warning("SetSleepTimeout: " + std::to_string(timeout) + " is no timeout; kept the current one");
        return;
    }
    S().sleepTimeout = timeout;
}
int SleepTimeout() {
    return S().sleepTimeout;
}

Platform CurrentPlatform() {
    return S().platform.value_or(Platform::Desktop);
}
void SetPlatformForTests(Platform p) {
    S().platform = p;
}

// For "pt_BR.UTF-8" the codeset is cut off, "pt" and "BR" are split, and the table gives 28.
// Either '_' or '-' separates them, so "zh-Hant" works as well and gives traditional Chinese.
int LanguageFromLocale(std::string_view locale) {
    // "ll_CC.codeset@modifier": the language, then the country.
    const size_t end = locale.find_first_of(".@");
    std::string_view name = locale.substr(0, end);
    const size_t sep = name.find_first_of("_-");
    std::string language(name.substr(0, sep));
    std::string country(sep == std::string_view::npos ? std::string_view{} : name.substr(sep + 1));
    for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (language == "zh") {
        if (country == "CN" || country == "SG" || country == "HANS") return kChineseSimplified;
        if (country == "TW" || country == "HK" || country == "MO" || country == "HANT")
            return kChineseTraditional;
        // Chinese without a recognised country or script gets the general value, the same 6 the
        // table holds for "zh".
        return 6;
    }
    for (const LanguageCode& l : kLanguages) {
        if (language == l.code) return l.value;
    }
    return kLanguageUnknown;  // also "C" and "POSIX", which name no language
}

int SystemLanguage() {
    if (S().language) return *S().language;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // The first variable that is set and not empty decides, even if it names no language: with
        // LC_ALL=C the result is unknown and LANG isn't consulted.
        if (v != nullptr && *v != '\0') return LanguageFromLocale(v);
    }
    return kLanguageUnknown;
}

void SetSystemLanguageForTests(int value) {
    S().language = value;
}

void Reset() {
    // Also clears the overrides set for tests and the list of opened addresses, so a reference
    // from OpenedUrls then shows an empty list.
    S() = State{};
}

}  // namespace pw::Application
