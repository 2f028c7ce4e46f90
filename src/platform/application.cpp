/*
 * Holds the application settings of a run in one State object, which Reset replaces as a whole;
 * the launcher sits outside it and survives. OpenURL passes an address through UrlRefusal, then
 * hands an argument list to the installed launcher or, if there is none, to RealLauncher, and
 * records it only on success. SystemLanguage takes the test override first and otherwise feeds an
 * environment locale to LanguageFromLocale. The shared state has no lock, so calls from several
 * threads need outside ordering.
 */
#include "platform/application.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/log.h"

namespace pw::Application {

namespace {

// Means that no rate was asked for; SetTargetFrameRate also stores it for zero and negative
// requests.
constexpr int kDefaultFrameRate = -1;

struct State {
    bool quitRequested = false;
    int targetFrameRate = kDefaultFrameRate;
    int sleepTimeout = kSleepSystemSetting;
    // Empty until a test sets it, and CurrentPlatform then answers Desktop.
    std::optional<Platform> platform;
    // Empty means the environment decides; a set value wins over every locale variable.
    std::optional<int> language;
    // Addresses whose launch reported success, oldest first. Refused and failed ones are not
    // added, and the list grows until Reset.
    std::vector<std::string> opened;
};
State& S() {
    static State s;
    return s;
}
// Kept apart from State so that Reset does not drop an installed launcher. An empty function
// selects RealLauncher.
Launcher& CurrentLauncher() {
    static Launcher launcher;
    return launcher;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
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
    // The cut is counted in bytes: an address of 100 bytes gives its first 80 plus the dots, 83 in
    // all.
    if (url.size() > kShown) out += "...";
    return out;
}

// The first executable `name` on $PATH, or empty.
std::string FindOnPath(const char* name) {
    // An unset PATH falls back to the usual system directories; one that is set but empty finds
    // nothing.
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        // Steps past the colon before the empty check, so `continue` still makes progress. The
        // last entry has no colon and leaves an empty view, which ends the loop. Empty entries,
        // which shells read as the current directory, are skipped.
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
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
    args.reserve(argv.size() + 1);
    // The pointers borrow the strings in `argv`, which stay alive for the whole call; the cast is
    // there only because execv takes non-const pointers. execv also needs the closing null.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) {
        Log::Warning(std::string("Cannot open the address: fork failed (") + std::strerror(errno) + ")");
        return false;
    }
    if (child == 0) {
        const pid_t grandchild = ::fork();
        // The intermediate child leaves here, passing on through its exit code whether the second
        // fork worked. _exit skips the exit handlers and stdio buffers copied from the game, which
        // would otherwise run or be flushed twice.
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        ::setsid();
        const int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            // open can return 0, 1 or 2 if that descriptor was closed before; it is then one of
            // the standard streams and must stay open.
            if (devnull > 2) ::close(devnull);
        }
        ::execv(program.c_str(), args.data());
        ::_exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait, so EINTR tries again; giving up would leave the child
    // unreaped.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The status covers the second fork only. A failing execv ends the grandchild with 127, which
    // is not seen here, so true means that the process was started, not that a browser opened.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::Warning("Cannot open the address: the launcher could not be started");
        return false;
    }
    return true;
}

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
// The two script-specific values are not in the table because the language code alone cannot
// choose them; LanguageFromLocale picks them by country or script.
constexpr int kChineseSimplified = 40;
constexpr int kChineseTraditional = 41;

}  // namespace

void Quit() {
    S().quitRequested = true;
}
bool QuitRequested() {
    return S().quitRequested;
}

// Returns the reason for a refusal, or an empty string when the address may be opened. The first
// failing check decides the text.
std::string UrlRefusal(std::string_view url) {
    if (url.empty()) return "the address is empty";
    if (url.size() > kMaxUrlBytes) return "the address is longer than 2048 bytes";
    // A leading dash could be read as an option by the launched program. The scheme check would
    // refuse it too, but with a less exact reason.
    if (url.front() == '-') return "the address begins with a dash";
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) return "the address holds a control character";
    }
    size_t rest = 0;
    if (StartsWithNoCase(url, "https://")) {
        rest = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        rest = 7;
    } else {
        return "only http and https addresses are opened";
    }
    if (rest >= url.size() || url[rest] == '/') return "the address names no host";
    return {};
}

bool OpenURL(std::string_view url) {
    const std::string refusal = UrlRefusal(url);
    if (!refusal.empty()) {
        Log::Warning("OpenURL refused '" + Shown(url) + "': " + refusal);
        return false;
    }
    const std::vector<std::string> argv{"xdg-open", std::string(url)};
    // An installed launcher gets the same argument list as the real one, after the same checks.
    const bool started = CurrentLauncher() ? CurrentLauncher()(argv) : RealLauncher(argv);
    if (started) S().opened.emplace_back(url);
    return started;
}

void SetLauncher(Launcher launcher) {
    CurrentLauncher() = std::move(launcher);
}
const std::vector<std::string>& OpenedUrls() {
    return S().opened;
}

void SetTargetFrameRate(int fps) {
    S().targetFrameRate = fps > 0 ? fps : kDefaultFrameRate;
}
int TargetFrameRate() {
    return S().targetFrameRate;
}

void SetSleepTimeout(int timeout) {
    // Zero and positive values pass, and of the negative ones only the two named constants.
    // Anything else leaves the setting as it was.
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

// "pt_BR.UTF-8" is cut to "pt_BR", then split into "pt" and "BR", giving 28. Both "zh_TW" and
// "zh-Hant" give 41, while a bare "zh" or an unlisted country gives 6.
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
        return 6;
    }
    for (const LanguageCode& l : kLanguages) {
        if (language == l.code) return l.value;
    }
    return kLanguageUnknown;  // also "C" and "POSIX", which name no language
}

int SystemLanguage() {
    if (S().language) return *S().language;
    // The first variable that is not empty settles the answer, even when it names no language:
    // LC_ALL=C gives unknown although LANG may hold "de_DE".
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0') return LanguageFromLocale(v);
    }
    return kLanguageUnknown;
}

void SetSystemLanguageForTests(int value) {
    S().language = value;
}

// Also clears the quit request, the test overrides and the list of opened addresses, so references
// from OpenedUrls see an empty list afterwards.
void Reset() {
    S() = State{};
}

}  // namespace pw::Application
