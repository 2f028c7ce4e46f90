// Stand-ins for the outside SDKs the game starts: ad mediation, analytics and social.
//
// They accept the calls the game makes and raise the events it listens to, with a deterministic
// behaviour that tests script (delays, load results, show results, answers). Every event and
// callback is delivered on the main thread in a frame step (the Late phase), never inside the
// call that caused it; delays are real milliseconds counted by the runtime's real time. Handlers
// are run through the runtime's guarded invoke in the name of the component that subscribed, and
// are skipped once that component is destroyed.
//
// This file holds what the three share: the event list and the queue of deliveries in real time.
// Each SDK has its own pair: ads_sdk.h, analytics_sdk.h, social_sdk.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace pw {

// An event list of an SDK: handlers subscribed with the component they belong to.
template <class... Args>
class SdkEvent {
public:
    using Handler = std::function<void(const Args&...)>;
    // `owner` may be null for handlers that belong to no component (tests).
    void Subscribe(Component* owner, Handler handler) {
        entries_.push_back({Ref<Component>(owner), owner != nullptr, std::move(handler)});
    }
    size_t Subscribers() const { return entries_.size(); }
    void Clear() { entries_.clear(); }
    // Runs the handlers as the list was when the raise began.
    void Raise(const char* eventName, const Args&... args) const;

private:
    struct Entry {
        Ref<Component> owner;
        bool hadOwner;
        Handler handler;
    };
    std::vector<Entry> entries_;
};

namespace detail {
void RunSdkHandler(Component* owner, bool hadOwner, const char* eventName, const std::function<void()>& f);

// Deliveries in real time, run in the Late phase of the frame step (StepSdks). What is scheduled
// while the due ones run waits for the next step, so a handler that calls the SDK again never
// recurses. Each SDK drops only its own deliveries when it is reset.
enum class SdkSource { Ads, Analytics, Social };
void ScheduleSdkDelivery(SdkSource source, int64_t milliseconds, std::function<void()> run);
void DropSdkDeliveries(SdkSource source);
// Delivers whatever is due.
void StepSdks();
inline int64_t NonNegativeMs(int64_t ms) {
    return ms < 0 ? 0 : ms;
}
}  // namespace detail

template <class... Args>
void SdkEvent<Args...>::Raise(const char* eventName, const Args&... args) const {
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) {
        detail::RunSdkHandler(e.owner.Get(), e.hadOwner, eventName, [&] { e.handler(args...); });
    }
}

}  // namespace pw
