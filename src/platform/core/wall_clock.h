// Wall-clock delays: counted in real milliseconds from an injectable clock, whatever the time
// scale; the continuation runs on the main thread in the first frame step after the time passed.
#pragma once

#include <cstdint>
#include <functional>

namespace pw::WallClock {
using Source = std::function<int64_t()>;  // milliseconds, monotonic

void After(int64_t milliseconds, std::function<void()> continuation);
// Replaces the clock (tests, the headless runner); an empty source restores the steady clock.
void SetSource(Source source);
int64_t NowMilliseconds();
size_t Pending();

// Engine side: run what is due; drop everything on reset.
void RunDue();
void Reset();
}  // namespace pw::WallClock
