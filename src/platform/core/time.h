// Game time: real time scaled by one global time scale. Seconds are game seconds unless
// the name says Real.
#pragma once

namespace pw::Time {
constexpr float kFixedStepSeconds = 0.02f;  // one physics step of game time
// A long frame catches up at most this much game time in physics steps; the rest is skipped.
constexpr double kMaxPhysicsSecondsPerFrame = 0.3333;
// Game time is summed from frame times, so moments are compared with this much slack: thirty
// frames of 1/60 s make exactly 0.5 s, and a wait, tween or destroy due at the very moment of a
// frame step happens in it.
constexpr double kSlackSeconds = 1e-6;

float Scale();
void SetScale(float scale);  // negative values are taken as 0

float Now();           // game seconds since start, as of the current step (physics step inside one)
double NowExact();     // the same from the exact accumulator
float FrameSeconds();  // game seconds of this frame; the fixed step inside a physics step
float RealNow();       // real seconds since start
float RealFrameSeconds();
long long FrameCount();  // frame steps taken since start
}  // namespace pw::Time
