// Navigation agent: walks its object straight towards a destination over the ground plane (the
// world y of the object is kept; there is no navigation mesh and no obstacle avoidance).
//
//   agent->SetEnabled(true);
//   if (agent->enabled()) agent->SetDestination(Target->position());
//
// It walks in the animation phase of the frame step (after the frame updates), at `speed` world
// units per second of game time, and stops `stoppingDistance` short of the destination.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace pw {

class System;

class NavAgent final : public Behaviour {
    PW_COMPONENT(NavAgent)
public:
    float speed = 3.5f;          // world units per second of game time
    float stoppingDistance = 0;  // world units, measured in the ground plane
    bool updateRotation = true;  // turns (about world y) to face the way it walks

    void Fields(FieldVisitor& v) override;

    void OnEnable() override;
    void OnDisable() override;

    // Sets where to walk. Returns false, and changes nothing, while the agent is disabled or its
    // object inactive (callers test `enabled()` first).
    bool SetDestination(Vector3 worldPosition);
    void ResetPath();  // stops walking; keeps `destination()`
    Vector3 destination() const { return destination_; }
    bool hasPath() const { return hasPath_; }
    // Ground-plane (x, z) distance from the object to the destination; 0 without a path.
    float remainingDistance() const;
    // Walks one frame of `gameSeconds`; the system calls it.
    void Walk(float gameSeconds);

private:
    Vector3 destination_;
    bool hasPath_ = false;
};

namespace detail {
System& NavigationSystem();  // Phase::Animations, before the clips
}

}  // namespace pw
