// When the next frame may begin, for a target frame rate: one period after the previous
// deadline, so that frames keep an even pace; after a stall (a slow frame, a debugger stop, a
// minimised window) the count starts afresh from now instead of rushing through missed frames.
#pragma once

#include <algorithm>
#include <chrono>

namespace app {

using FrameClock = std::chrono::steady_clock;

// A rate of 0 or less is unset (the engine's -1): the desktop's own rate, 60 frames a second. (It
// once counted as 1, and a scene without a manager that sets the rate ran at a tenth of real time,
// each frame's step cut to the longest the game takes.)
inline constexpr int kDesktopFramesPerSecond = 60;

inline FrameClock::time_point NextFrameDeadline(FrameClock::time_point previous, FrameClock::time_point now,
                                                int framesPerSecond) {
    const int rate = framesPerSecond > 0 ? framesPerSecond : kDesktopFramesPerSecond;
    const auto period =
        std::chrono::duration_cast<FrameClock::duration>(std::chrono::duration<double>(1.0 / rate));
    const FrameClock::time_point next = previous + period;
    return next + period < now ? now : next;
}

}  // namespace app
