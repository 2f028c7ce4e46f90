/*
 * Keeps a list of delayed continuations and runs those whose time has come. After stores an
 * absolute due time from the current clock, and RunDue, called regularly, removes the due entries
 * and runs them. Nothing here locks, so all calls belong on one thread.
 */
#include "platform/core/wall_clock.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/core/engine_error.h"
#include "platform/core/log.h"

namespace pw::WallClock {
namespace {
struct Entry {
    int64_t dueMs;
    uint64_t order;
    std::function<void()> run;
};
struct State {
    Source source;
    std::vector<Entry> pending;
    uint64_t nextOrder = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

int64_t NowMilliseconds() {
    if (S().source) return S().source();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SetSource(Source source) {
    S().source = std::move(source);
}

void After(int64_t milliseconds, std::function<void()> continuation) {
    // Negative delays count as 0. Even then the continuation waits for RunDue and doesn't run
    // inside this call.
    S().pending.push_back({NowMilliseconds() + (milliseconds > 0 ? milliseconds : 0), S().nextOrder++,
                           std::move(continuation)});
}

size_t Pending() {
    return S().pending.size();
}

void RunDue() {
    auto& p = S().pending;
    if (p.empty()) return;
    int64_t now = NowMilliseconds();
    // Take the due ones out first: a continuation may schedule another delay.
    std::vector<Entry> due;
    for (size_t i = 0; i < p.size();) {
        if (p[i].dueMs <= now) {
            due.push_back(std::move(p[i]));
            // The next entry slides into slot i, so i stays put.
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Several entries can fall due in one call. They run by due time, and `order` settles ties in
    // the order they were scheduled, which std::sort alone wouldn't keep.
    std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
        return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
    });
    for (auto& e : due) {
        // Catching per entry lets the remaining due ones run after an absent reference; other
        // exceptions pass to the caller.
        try {
            e.run();
        } catch (const detail::AbsentReferenceError& err) {
            Log::Error("a wall-clock continuation used the absent reference " + err.field);
        }
    }
}

void Reset() {
    S().pending.clear();
    S().source = nullptr;
}
}  // namespace pw::WallClock
