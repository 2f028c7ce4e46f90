#include "platform/core/log.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace pw::Log {
namespace {
Sink& CurrentSink() {
    static Sink sink;
    return sink;
}
bool& Capturing() {
    static bool on = false;
    return on;
}
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}
bool InfoToStderr() {
    static const bool on = [] {
        const char* v = std::getenv("PUMPWORKS_LOG");
        return v != nullptr && std::strcmp(v, "1") == 0;
    }();
    return on;
}
// The terminal's share of a repeating line: a clip firing an event nobody receives, 60 times a
// second for hours, must not bury everything else (or slow the game to a crawl writing it). A
// line's kind is its text with every run of digits taken as one: the same fault on another frame
// or at another count is the same kind.
constexpr int kLinesInFull = 5;
constexpr int64_t kQuietMs = 1000;

struct Repeats {
    int shown = 0;
    long long held = 0;  // lines of this kind not shown since the last one that was
    int64_t lastShownMs = 0;
};

uint64_t KindOf(std::string_view line) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the text, digits runs as one '#'
    bool inDigits = false;
    for (char c : line) {
        const bool digit = c >= '0' && c <= '9';
        if (digit && inDigits) continue;
        inDigits = digit;
        h = (h ^ static_cast<unsigned char>(digit ? '#' : c)) * 1099511628211ull;
    }
    return h;
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Whether `line` goes to the terminal now; `held` gets how many of its kind were held back since.
bool ShowOnTerminal(std::string_view line, long long& held) {
    static std::unordered_map<uint64_t, Repeats> kinds;
    if (kinds.size() > 4096) kinds.clear();  // many different lines: nothing is repeating much
    Repeats& r = kinds[KindOf(line)];
    const int64_t now = NowMs();
    if (r.shown < kLinesInFull || now - r.lastShownMs >= kQuietMs) {
        ++r.shown;
        r.lastShownMs = now;
        held = r.held;
        r.held = 0;
        return true;
    }
    ++r.held;
    return false;
}
}  // namespace

void Write(LogLevel level, std::string_view line) {
    if (Capturing()) Lines().emplace_back(line);
    if (CurrentSink()) {
        CurrentSink()(level, line);
        return;
    }
    if (level == LogLevel::Info && !InfoToStderr()) return;
    long long held = 0;
    if (!ShowOnTerminal(line, held)) return;
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    if (held > 0) {
        std::fprintf(stderr, "%s%.*s (%lld more like it since the last shown)\n", prefix,
                     static_cast<int>(line.size()), line.data(), held);
    } else {
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
    }
}

void Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Warning(std::string_view line) {
    Write(LogLevel::Warning, line);
}
void Error(std::string_view line) {
    Write(LogLevel::Error, line);
}
void SetSink(Sink sink) {
    CurrentSink() = std::move(sink);
}
void StartCapture() {
    Capturing() = true;
}
const std::vector<std::string>& Captured() {
    return Lines();
}
int CountCaptured(std::string_view line) {
    int n = 0;
    for (const auto& l : Lines()) n += (l == line);
    return n;
}
void ClearCaptured() {
    Lines().clear();
    Capturing() = false;
}

}  // namespace pw::Log
