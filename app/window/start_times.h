// Where the window's start goes, from the session's first step to its first frame on screen:
// one line, "Window start: ...", in the log (shown with PUMPWORKS_LOG=1), to tell which wait to
// take on next.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace app {

class StartTimes {
public:
    StartTimes() : begun_(Clock::now()), last_(begun_) {}
    // Ends the part named `what` (a short lower-case name) now.
    void Mark(const char* what);
    // A part done on a thread of its own alongside the others (not in the sum), `ms` long.
    void Aside(const char* what, double ms) { asides_.push_back({what, ms}); }
    // "Window start: 212 ms to the first frame (SDL 20, ...; alongside: game 17)", once all parts
    // are marked.
    std::string Line() const;
    bool done() const { return done_; }
    void Finish() { done_ = true; }

private:
    using Clock = std::chrono::steady_clock;
    struct Part {
        const char* what;
        double ms;
    };
    Clock::time_point begun_, last_;
    std::vector<Part> parts_, asides_;
    bool done_ = false;
};

}  // namespace app
