/*
 * Simulates an SDK start-up through the shared delivery queue: Init queues a completion that sets
 * the initialised flag and then runs the callback, and ActivateApp counts only once that flag is
 * set. The setters script the delay and the outcome in one static state.
 */
#include "platform/sdk/social_sdk.h"

#include "platform/core/log.h"
#include "platform/core/object.h"

namespace pw::SocialSdk {
namespace {
void After(int64_t milliseconds, std::function<void()> run) {
    detail::ScheduleSdkDelivery(detail::SdkSource::Social, milliseconds, std::move(run));
}
constexpr int64_t kDefaultInitDelayMs = 300;
struct State {
    bool initialised = false;
    bool succeeds = true;
    int64_t initDelayMs = kDefaultInitDelayMs;
    int inits = 0;
    int activations = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

// The delay is read here but the outcome at delivery, so SetInitSucceeds still affects an Init in
// flight while SetInitDelay does not.
void Init(Component* owner, std::function<void()> onInitComplete) {
    ++S().inits;
    Ref<Component> ownerRef(owner);
    After(S().initDelayMs, [ownerRef, hadOwner = owner != nullptr, cb = std::move(onInitComplete)] {
        if (S().succeeds) S().initialised = true;
        if (cb) detail::RunSdkHandler(ownerRef.Get(), hadOwner, "SocialInitCallback", cb);
    });
}

bool IsInitialized() {
    return S().initialised;
}

void ActivateApp() {
    if (!S().initialised) {
        Log::Warning("Social SDK: app activation before initialisation; not sent");
        return;
    }
    ++S().activations;
}

void SetInitDelay(int64_t milliseconds) {
    S().initDelayMs = detail::NonNegativeMs(milliseconds);
}
void SetInitSucceeds(bool succeeds) {
    S().succeeds = succeeds;
}
int InitCount() {
    return S().inits;
}
int ActivateAppCount() {
    return S().activations;
}
void Reset() {
    // A queued Init left behind would set `initialised` in the fresh state.
    detail::DropSdkDeliveries(detail::SdkSource::Social);
    S() = State{};
}

}  // namespace pw::SocialSdk
