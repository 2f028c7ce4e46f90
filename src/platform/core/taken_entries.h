// Which entries of one map a field list has taken, for the readers that fill fields from a map
// (a copy's values, a scene file's members). A field list reads a map in the order it was written,
// so a search for the next entry starts at `cursor`, after the last one found; `matched` counts
// the entries taken. Up to 64 entries are marked in `bits`, without allocating; a larger map
// marks them in `more`, sized by `Expect`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pw {

struct TakenEntries {
    size_t matched = 0, cursor = 0;
    uint64_t bits = 0;
    std::vector<bool> more;  // instead of `bits` past 64 entries

    void Expect(size_t entries) {
        if (entries > 64) more.assign(entries, false);
    }
    bool Taken(size_t i) const { return more.empty() ? (bits >> i & 1) != 0 : more[i]; }
    void Take(size_t i) {
        if (Taken(i)) return;
        ++matched;
        if (more.empty()) {
            bits |= uint64_t{1} << i;
        } else {
            more[i] = true;
        }
    }
};

}  // namespace pw
