/*
 * Keeps one queue of delayed callbacks for the SDKs, timed against the runtime's real seconds.
 * ScheduleSdkDelivery adds to it, StepSdks takes out what is due and runs it, and
 * DropSdkDeliveries removes one source's waiting entries.
 */
#include "platform/sdk/sdk.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/runtime.h"

namespace pw {

namespace detail {
// `hadOwner` tells a handler that never had a component, which runs directly, from one whose
// component is gone, since `owner` is null in both cases.
void RunSdkHandler(Component* owner, bool hadOwner, const char* eventName, const std::function<void()>& f) {
    if (owner != nullptr) {
        Runtime::Get().Invoke(owner, eventName, f);
    } else if (!hadOwner) {
        f();
    }
    // A handler whose component is gone is skipped silently: the SDK outlives scenes.
}
}  // namespace detail

namespace {

struct Delivery {
    double due;
    uint64_t order;
    detail::SdkSource source;
    std::function<void()> run;
};
struct Scheduler {
    std::vector<Delivery> pending;
    uint64_t next = 0;
};
Scheduler& Sched() {
    static Scheduler s;
    return s;
}

}  // namespace

namespace detail {
void ScheduleSdkDelivery(SdkSource source, int64_t milliseconds, std::function<void()> run) {
    const double due =
        Runtime::Get().RealSeconds() + static_cast<double>(std::max<int64_t>(0, milliseconds)) / 1000.0;
    Sched().pending.push_back({due, Sched().next++, source, std::move(run)});
}

void DropSdkDeliveries(SdkSource source) {
    auto& p = Sched().pending;
    p.erase(std::remove_if(p.begin(), p.end(), [source](const Delivery& d) { return d.source == source; }),
            p.end());
}

void StepSdks() {
    const double now = Runtime::Get().RealSeconds();
    auto& pending = Sched().pending;
    std::vector<Delivery> due;
    // Due entries move to a local list before any runs, because a callback may schedule again and
    // the push could reallocate `pending` mid-loop.
    auto split = std::stable_partition(pending.begin(), pending.end(),
                                       [now](const Delivery& d) { return d.due > now; });
    std::move(split, pending.end(), std::back_inserter(due));
    pending.erase(split, pending.end());
    // Equal due times run in scheduling order: of orders 3 and 4, both due at 1.5 s, 3 runs first.
    std::sort(due.begin(), due.end(), [](const Delivery& a, const Delivery& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Delivery& d : due) d.run();
}
}  // namespace detail

}  // namespace pw
