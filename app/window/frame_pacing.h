// When the next frame may begin, for a target frame rate: one period after the previous
// deadline, so that frames keep an even pace; after a stall (a slow frame, a debugger stop, a
// minimised window) the count starts afresh from now instead of rushing through missed frames.
#pragma once

#include <algorithm>
#include <chrono>

namespace app {

using FrameClock = std::chrono::steady_clock;

inline FrameClock::time_point NextFrameDeadline(FrameClock::time_point previous, FrameClock::time_point now,
                                                int framesPerSecond) {
    const auto period = std::chrono::duration_cast<FrameClock::duration>(
        std::chrono::duration<double>(1.0 / std::max(1, framesPerSecond)));
    const FrameClock::time_point next = previous + period;
    return next + period < now ? now : next;
}

}  // namespace app
