// The debug log. Lines go to one sink; tests install a capturing sink and read it back.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

enum class LogLevel { Info, Warning, Error };

namespace Log {
using Sink = std::function<void(LogLevel, std::string_view)>;

void Info(std::string_view line);
void Warning(std::string_view line);
void Error(std::string_view line);
void Write(LogLevel level, std::string_view line);

// Replaces the sink; an empty sink restores the default (warnings and errors to stderr,
// info lines too when PUMPWORKS_LOG=1 is set). The default sink limits repeating lines: of each
// kind of line (its text with any run of digits counted as one), the first 5 are written in full,
// then at most one a second, saying how many like it were held back since the last one shown.
void SetSink(Sink sink);

// Keeps every line in memory from now on (in addition to the sink) until the runtime is reset.
void StartCapture();
const std::vector<std::string>& Captured();
int CountCaptured(std::string_view line);  // how many captured lines equal `line`
void ClearCaptured();
}  // namespace Log

}  // namespace pw
