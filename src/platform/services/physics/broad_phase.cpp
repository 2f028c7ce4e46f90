#include "platform/services/physics/broad_phase.h"

#include <algorithm>

namespace pw {

namespace {
bool OverlapYZ(const Bounds& a, const Bounds& b) {
    return a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z && b.min.z <= a.max.z;
}
}  // namespace

void BroadPhase::Find(const std::vector<Bounds>& boxes, const std::vector<Group>& groups,
                      std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
    pairs.clear();
    for (int g = 0; g < kGroups; ++g) {
        // Keep the last order of those still in the group, then add the newcomers at the end.
        members_.clear();
        for (uint32_t i : sorted_[g])
            if (i < groups.size() && groups[i] == g) members_.push_back(i);
        std::vector<uint32_t>& list = sorted_[g];
        list.swap(members_);
        if (list.size() != static_cast<size_t>(std::count(groups.begin(), groups.end(), g))) {
            list.clear();
            for (uint32_t i = 0; i < groups.size(); ++i)
                if (groups[i] == g) list.push_back(i);
        }
        Sort(static_cast<Group>(g), boxes);
    }
    Sweep(kTrigger, boxes, pairs);
    Sweep(kTrigger, kBody, boxes, pairs);
    Sweep(kTrigger, kSolid, boxes, pairs);
    Sweep(kBody, kSolid, boxes, pairs);
}

void BroadPhase::Sort(Group g, const std::vector<Bounds>& boxes) {
    std::vector<uint32_t>& list = sorted_[g];
    // Ties go by index, so the order is total and any sort gives the same one.
    auto before = [&boxes](uint32_t a, uint32_t b) {
        return boxes[a].min.x != boxes[b].min.x ? boxes[a].min.x < boxes[b].min.x : a < b;
    };
    // Insertion, while little has to move; a list far from sorted goes to the full sort.
    size_t budget = 8 * list.size() + 8;
    for (size_t i = 1; i < list.size(); ++i) {
        const uint32_t v = list[i];
        size_t j = i;
        for (; j > 0 && before(v, list[j - 1]) && budget > 0; --j, --budget) list[j] = list[j - 1];
        list[j] = v;
        if (budget == 0) {
            std::sort(list.begin(), list.end(), before);
            return;
        }
    }
}

void BroadPhase::Sweep(Group g, const std::vector<Bounds>& boxes,
                       std::vector<std::pair<uint32_t, uint32_t>>& pairs) const {
    const std::vector<uint32_t>& list = sorted_[g];
    for (size_t i = 0; i < list.size(); ++i) {
        const Bounds& a = boxes[list[i]];
        for (size_t j = i + 1; j < list.size() && boxes[list[j]].min.x <= a.max.x; ++j)
            if (OverlapYZ(a, boxes[list[j]])) pairs.emplace_back(list[i], list[j]);
    }
}

void BroadPhase::Sweep(Group g, Group h, const std::vector<Bounds>& boxes,
                       std::vector<std::pair<uint32_t, uint32_t>>& pairs) const {
    // Both lists in x order: whichever starts first is paired with the other list's boxes that
    // start before it ends.
    const std::vector<uint32_t>& a = sorted_[g];
    const std::vector<uint32_t>& b = sorted_[h];
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool aFirst = boxes[a[i]].min.x <= boxes[b[j]].min.x;
        const uint32_t lead = aFirst ? a[i] : b[j];
        const std::vector<uint32_t>& other = aFirst ? b : a;
        const Bounds& box = boxes[lead];
        for (size_t k = aFirst ? j : i; k < other.size() && boxes[other[k]].min.x <= box.max.x; ++k)
            if (OverlapYZ(box, boxes[other[k]])) pairs.emplace_back(lead, other[k]);
        ++(aFirst ? i : j);
    }
}

}  // namespace pw
