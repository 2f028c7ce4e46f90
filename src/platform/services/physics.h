// The physics step and ray casts.
//
// The runtime runs one physics step per 0.02 s of game time (none while the time scale is 0),
// after every OnFixedUpdate of that step. A step, in this order:
//   1. bodies: forces added since the last step, gravity and drag change the velocity; the
//      velocity moves the body's transform (kinematic bodies are left alone);
//   2. resting contacts: a simulated body whose solid (non-trigger) collider overlaps a solid
//      collider that no simulated body carries (ground, walls, kinematic bodies) is pushed out
//      along the axis of least overlap, and its velocity into that collider is zeroed.
//      Simulated bodies do not push each other (a box of coins may overlap inside itself);
//   3. sleep: a body slow for long enough falls asleep (below);
//   4. trigger contacts: messages are gathered over the whole step, then told.
//
// Sleep: a simulated body whose speed and turn rate both stay at or below kSleepSpeed for
// kSleepSeconds of game time in a row falls asleep: its velocities are zeroed, and it is neither
// moved nor pushed until it wakes; its collider still takes part in trigger contacts and ray
// casts. It wakes when its velocity, its angular velocity or its gravity switch is set, a force
// is added, the gravity changes, its own transform (or one above it) or its collider's shape
// changes, or a solid collider whose bounds touch its own moves, appears or goes.
//
// The physics code lives in physics/ (world, broad phase, contacts, triggers, rays).
//
// Trigger contact rules:
//   - a contact is a pair of colliders, at least one of them a trigger, whose world boxes overlap
//     (oriented boxes, separating axis test). No rigid body is needed on either side: trigger
//     volumes, trucks and blades in our scenes move by their transforms alone, and a contact
//     between them must count all the same;
//   - two colliders on the same object, or carried by the same rigid body, never touch;
//   - OnTriggerEnter is told once when a pair starts to overlap, OnTriggerExit once when it stops;
//   - both sides are told: every enabled behaviour on each collider's own object, in component
//     order, gets the OTHER collider. Exits of a step are told before its enters;
//   - a pair is forgotten without any message when either side is disabled, deactivated or
//     destroyed (also when it is switched off and on again between two steps: if it still
//     overlaps, the next step tells a fresh enter);
//   - each message runs guarded: an absent handle used in a handler ends only that call.
//
// Ray casts see every enabled collider of an active object, triggers included, except a box the
// ray starts inside (a press head inside its own housing still sees what is above it).
#pragma once

#include <limits>
#include <optional>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/services/collider.h"

namespace pw {

class SceneObject;
class Transform;

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit {
    Ref<Collider>
        collider;        // the collider hit; a handle, so a hit kept for later reads absent once it is gone
    Vector3 point;       // world point where the ray enters the box
    Vector3 normal;      // world normal of the face entered
    float distance = 0;  // world units from the ray's origin

    Transform* transform() const;     // the hit collider's transform, or null
    SceneObject* gameObject() const;  // the hit collider's object, or null
};

namespace Physics {
constexpr float kDefaultGravityY = -9.81f;

// The pull on every body with useGravity, in world units per game second squared.
// Starts at (0, -9.81, 0) and goes back there when the runtime resets.
Vector3 gravity();
void SetGravity(Vector3 g);

// The nearest collider hit by a ray from `origin` along `direction` (any length, not zero)
// within `maxDistance` world units; nothing when no collider is within reach.
std::optional<RaycastHit> CastRay(Vector3 origin, Vector3 direction,
                                  float maxDistance = std::numeric_limits<float>::infinity());
std::optional<RaycastHit> CastRay(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity());
// The same with the result in `hit`; returns whether anything was hit.
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
             float maxDistance = std::numeric_limits<float>::infinity());

// Whether two world boxes overlap (separating axis test over the 15 axes). Touching faces count.
bool BoxesOverlap(const OrientedBox& a, const OrientedBox& b);

// Diagnostics for tests and benchmarks.
size_t LiveColliderCount();
size_t LiveBodyCount();
size_t ContactCount();  // trigger pairs that overlap as of the last step
size_t RaysCast();      // ray casts since the last reset (the benchmarks' floor counts them)
// Sleep (above). Tests switch it off to compare; a runtime reset switches it on again.
constexpr float kSleepSpeed = 0.05f;   // world units (and radians) per game second
constexpr float kSleepSeconds = 0.5f;  // game seconds
void SetSleeping(bool on);
size_t SleepingBodyCount();  // asleep after the last step
}  // namespace Physics

// Joins physics, input and cameras to the runtime (engine_services.cpp calls these).
void InstallPhysicsInputCamera();
void RegisterPhysicsInputCameraComponents();

}  // namespace pw
