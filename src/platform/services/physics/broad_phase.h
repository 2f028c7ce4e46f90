// The broad phase: which pairs of live colliders may touch. Colliders come in three groups, and
// only some groups meet: a trigger meets everything, a simulated body meets triggers and solids
// (bodies never push each other), and a solid meets triggers and bodies. Each group is kept
// sorted by the low x of its bounds (the order of the last step, nearly sorted already, is
// finished by insertion), and each pair of groups that meet is swept along x, so coins heaped in
// one box cost what they touch, not what they crowd.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/services/physics/boxes.h"

namespace pw {

class BroadPhase {
public:
    enum Group : uint8_t { kTrigger, kBody, kSolid, kGroups, kOut = kGroups };

    // Every pair (indices into `boxes`) of colliders in groups that meet whose bounds overlap;
    // `groups[i]` is the group of boxes[i] (kOut: not in the world this step). The pairs come
    // out in an order fixed by the boxes and their indices alone.
    void Find(const std::vector<Bounds>& boxes, const std::vector<Group>& groups,
              std::vector<std::pair<uint32_t, uint32_t>>& pairs);

private:
    void Sort(Group g, const std::vector<Bounds>& boxes);
    void Sweep(Group g, const std::vector<Bounds>& boxes,
               std::vector<std::pair<uint32_t, uint32_t>>& pairs) const;
    void Sweep(Group g, Group h, const std::vector<Bounds>& boxes,
               std::vector<std::pair<uint32_t, uint32_t>>& pairs) const;

    std::vector<uint32_t> sorted_[kGroups];  // per group, by the low x of the bounds
    std::vector<uint32_t> members_;
};

}  // namespace pw
