/*
 * Forwards each question about game or real time to the runtime, which holds the clocks; no state
 * is kept here.
 */
#include "platform/core/time.h"

#include "platform/core/runtime.h"

namespace pw::Time {
float Scale() {
    return Runtime::Get().TimeScale();
}
void SetScale(float scale) {
    Runtime::Get().SetTimeScale(scale);
}
float Now() {
    // A float gets coarser as time grows: near 20000 s its steps are about 0.002 s, where NowExact
    // keeps the double.
    return static_cast<float>(Runtime::Get().NowSeconds());
}
double NowExact() {
    return Runtime::Get().NowSeconds();
}
float FrameSeconds() {
    auto& r = Runtime::Get();
    // Inside a physics step the answer is 0.02 however long the frame was.
    return r.InFixedStep() ? kFixedStepSeconds : static_cast<float>(r.FrameGameSeconds());
}
float RealNow() {
    return static_cast<float>(Runtime::Get().RealSeconds());
}
float RealFrameSeconds() {
    return static_cast<float>(Runtime::Get().FrameRealSeconds());
}
long long FrameCount() {
    return Runtime::Get().FrameCount();
}
}  // namespace pw::Time
