/*
 * Reads the clocks and frame lengths kept in Runtime; game-time readings switch to the fixed-step
 * values while a fixed step runs.
 */
#include "platform/time.h"

#include "platform/runtime.h"

namespace pw::Time {
float Scale() {
    return Runtime::Get().timeScale;
}
void SetScale(float scale) {
    // A negative or NaN scale fails the comparison and is stored as 0.
    Runtime::Get().timeScale = scale > 0 ? scale : 0.0f;
}
float Now() {
    auto& r = Runtime::Get();
    return static_cast<float>(r.inFixedStep ? r.fixedNow : r.gameNow);
}
double NowExact() {
    auto& r = Runtime::Get();
    return r.inFixedStep ? r.fixedNow : r.gameNow;
}
float FrameSeconds() {
    auto& r = Runtime::Get();
    return r.inFixedStep ? kFixedStepSeconds : static_cast<float>(r.gameFrame);
}
float RealNow() {
    return static_cast<float>(Runtime::Get().realNow);
}
float RealFrameSeconds() {
    return static_cast<float>(Runtime::Get().realFrame);
}
long long FrameCount() {
    return Runtime::Get().frameCount;
}
}  // namespace pw::Time
