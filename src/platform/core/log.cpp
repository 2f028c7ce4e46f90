#include "platform/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
}  // namespace

void Write(LogLevel level, std::string_view line) {
    if (Capturing()) Lines().emplace_back(line);
    if (CurrentSink()) {
        CurrentSink()(level, line);
        return;
    }
    if (level == LogLevel::Info && !InfoToStderr()) return;
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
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
