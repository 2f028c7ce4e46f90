/*
 * Keeps one hook's entries sorted by serial, so a binary search finds where a behaviour belongs.
 * Between walks, joins gather in `joining` and entries that leave become null holes; Prepare folds
 * both into `entries` before the walk starts. During a walk, `cursor` makes Join edit `entries` in
 * place.
 */
#include "platform/core/hook_walk.h"

#include <algorithm>

namespace pw::detail {

namespace {
auto FindSerial(std::vector<HookWalk::Entry>& entries, uint64_t serial) {
    return std::lower_bound(entries.begin(), entries.end(), serial,
                            [](const HookWalk::Entry& e, uint64_t s) { return e.serial < s; });
}
}  // namespace

void HookWalk::Join(Behaviour* b, HookRun run, uint64_t serial) {
    if (cursor == kNotWalking) {
        joining.push_back({serial, b, run});
        return;
    }
    auto it = FindSerial(entries, serial);
    const auto at = static_cast<size_t>(it - entries.begin());
    if (it != entries.end() && it->serial == serial) {
        it->behaviour = b;  // back into its own hole
        it->run = run;
        return;
    }
    entries.insert(it, Entry{serial, b, run});
    // An insert at or before the cursor shifts the entry being called: with cursor 5 and an insert
    // at 3, it now sits at 6. RunFrom sees `moved` and goes on from there; otherwise that hook
    // would run twice.
    if (at <= cursor) {  // behind the walk: it waits for the next one
        ++cursor;
        moved = true;
    }
}

void HookWalk::Leave(uint64_t serial) {
    for (size_t i = 0; i < joining.size(); ++i)
        if (joining[i].serial == serial) {
            joining.erase(joining.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    auto it = FindSerial(entries, serial);
    if (it != entries.end() && it->serial == serial && it->behaviour) {
        // Nulled, not erased, because a walk may hold an index into `entries`.
        it->behaviour = nullptr;
        holes = true;
    }
}

void HookWalk::Prepare() {
    if (joining.empty() && !holes) return;
    std::sort(joining.begin(), joining.end(),
              [](const Entry& a, const Entry& b) { return a.serial < b.serial; });
    scratch.clear();
    size_t j = 0;
    for (const Entry& e : entries) {
        while (j < joining.size() && joining[j].serial < e.serial) scratch.push_back(joining[j++]);
        // The joiner is not consumed here: with entries 2, 5, 9 and joiners 5, 7, the old 5 is
        // dropped and both joiners go in before 9.
        if (j < joining.size() && joining[j].serial == e.serial) continue;  // rejoined: the new entry stays
        if (e.behaviour) scratch.push_back(e);
    }
    while (j < joining.size()) scratch.push_back(joining[j++]);
    entries.swap(scratch);
    joining.clear();
    holes = false;
}

void HookWalk::Walk() {
    Prepare();
    for (size_t i = 0; i < entries.size();) i = entries[i].run(*this, i, kHandOns);  // a run skips holes
    cursor = kNotWalking;
}

void HookWalk::Clear() {
    entries.clear();
    joining.clear();
    scratch.clear();
    holes = false;
    moved = false;
    cursor = kNotWalking;
}

}  // namespace pw::detail
