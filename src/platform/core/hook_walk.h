// The list one walked hook (OnUpdate, OnFixedUpdate) is run over every frame step: the
// behaviours that override it and are started, enabled, active in hierarchy and alive, in
// creation order.
//
// Each entry carries the function that calls its class's hook (made by PW_COMPONENT from the
// class itself), so a walk neither loads a behaviour's virtual table nor tests its flags. That
// function also calls the entries right after it that share it and then jumps on to the next
// entry's function, so a row of behaviours of one class costs one indirect jump, not a call and
// a return each.
//
// The rules of a walk: a behaviour that leaves during it leaves a hole (skipped, and compacted
// before the next walk); one that joins during it is put in its place at once, so the walk
// reaches it when it is still ahead; one that joins outside a walk waits in `joining` until the
// next walk begins. Behaviours made during a walk are not started yet, so they join after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine_error.h"

namespace pw {
class Behaviour;
class Component;
}  // namespace pw

namespace pw::detail {

struct HookWalk;
// Runs the entry at `at` and the entries after it that share this function, then hands on to
// the next entry's function (up to `handOns` times); returns the index after the last entry run.
using HookRun = size_t (*)(HookWalk& walk, size_t at, unsigned handOns);

// The engine's one line for an absent handle used inside a hook (runtime.cpp).
void ReportAbsentInHook(const Component* who, const char* hook, const std::string& field);

struct HookWalk {
    struct Entry {
        uint64_t serial;
        Behaviour* behaviour;  // null: a hole
        HookRun run;
    };
    static constexpr size_t kNotWalking = static_cast<size_t>(-1);

    explicit HookWalk(const char* hook) : hook(hook) {}

    std::vector<Entry> entries;  // by serial
    std::vector<Entry> joining;
    std::vector<Entry> scratch;
    size_t cursor = kNotWalking;  // the entry being called
    bool moved = false;           // a join behind the walk moved the cursor
    bool holes = false;
    const char* hook;                    // "OnUpdate", for the engine's messages
    const Component** caller = nullptr;  // where the runtime keeps the behaviour being called

    void Join(Behaviour* b, HookRun run, uint64_t serial);
    void Leave(uint64_t serial);
    void Prepare();  // before a walk: merges the joining, compacts the holes
    void Walk();     // every entry, by the rules above
    void Clear();

    // The loop of one HookRun: `call(B&)` for the entry at `at` and the following entries
    // walked by `self`. The list is read afresh after every call (a hook may switch others on
    // or off), and the index walked is kept apart from `cursor`, which only tells a join where
    // the walk is: reading it back after every call would put a store and a load on the
    // loop's critical path. At a change of class the next entry's function is called in tail
    // position, so a walk over mixed classes costs one jump a behaviour rather than a call and
    // a return; `handOns` bounds the depth where the compiler makes it a real call.
    static constexpr unsigned kHandOns = 32;
    template <class B, class Call>
    size_t RunFrom(size_t at, unsigned handOns, HookRun self, Call call) {
        size_t i = at;
        do {
            if (B* b = static_cast<B*>(entries[i].behaviour)) {
                cursor = i;
                *caller = b;
                try {
                    call(*b);
                } catch (const AbsentReferenceError& e) {
                    ReportAbsentInHook(b, hook, e.field);
                }
                if (__builtin_expect(moved, false)) {
                    moved = false;
                    i = cursor;
                }
            }
            ++i;
            if (i >= entries.size()) return i;
        } while (entries[i].run == self);
        if (handOns == 0) return i;
        return entries[i].run(*this, i, handOns - 1);
    }
};

}  // namespace pw::detail
