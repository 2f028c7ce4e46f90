/*
 * Splits the window's start into consecutive parts, each timed from the mark before it, and puts
 * them into one line of text.
 */
#include "app/window/start_times.h"

#include <cmath>

namespace app {

void StartTimes::Mark(const char* what) {
    const Clock::time_point now = Clock::now();
    parts_.push_back({what, std::chrono::duration<double, std::milli>(now - last_).count()});
    last_ = now;
}

std::string StartTimes::Line() const {
    // Ends at the last mark, not at this call. Rounded on its own, it can differ from the printed
    // parts: 1.4 + 1.4 gives 3 beside 1 and 1.
    const double total = std::chrono::duration<double, std::milli>(last_ - begun_).count();
    std::string line = "Window start: " + std::to_string(std::lround(total)) + " ms to the first frame (";
    for (size_t i = 0; i < parts_.size(); ++i)
        line +=
            (i ? ", " : "") + std::string(parts_[i].what) + " " + std::to_string(std::lround(parts_[i].ms));
    // Asides are listed apart, since the total does not add them.
    for (size_t i = 0; i < asides_.size(); ++i)
        line += (i ? ", " : "; alongside: ") + std::string(asides_[i].what) + " " +
                std::to_string(std::lround(asides_[i].ms));
    return line + ")";
}

}  // namespace app
