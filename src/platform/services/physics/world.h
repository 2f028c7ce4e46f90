// Internal to the engine layer: the physics world behind physics.h. Game code uses physics.h.
//
// The step, top to bottom (world.cpp):
//   1. WakeChangedBodies  a sleeping body whose velocity, forces or gravity switch were set, or
//                         whose collider moved, is awake again;
//   2. Integrate          awake simulated bodies: forces, gravity, drag, then the move;
//   3. GatherBoxes        each live collider's world box, found afresh only when it moved (the
//                         transform's hook marks it); a solid that moved or went wakes the
//                         sleeping bodies beside it;
//   4. FindPairs          the broad phase (broad_phase.cpp): pairs of kinds that meet whose
//                         bounds overlap;
//   5. RestingContacts    awake bodies pushed out of solids (contacts.cpp);
//   6. Sleep              bodies slow for long enough fall asleep;
//   7. TriggerContacts    enters and exits found and told (triggers.cpp).
// Ray casts (rays.cpp) test every live collider's box, found afresh where it moved since.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/runtime.h"
#include "platform/services/collider.h"
#include "platform/services/physics.h"
#include "platform/services/physics/boxes.h"
#include "platform/services/physics/broad_phase.h"
#include "platform/services/rigid_body.h"

namespace pw {

class PhysicsWorld final : public System {
public:
    static PhysicsWorld& Get();

    void Step() override;
    void Reset() override;

    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    // The collider's box may have changed (its shape, or the transform of its object or of one
    // above it): the next step or ray cast finds it afresh, and a body it belongs to wakes.
    void ColliderMoved(Collider* c);
    void CollidersMoved(const SceneObject& o);
    void AddBody(RigidBody* b);
    void RemoveBody(RigidBody* b);
    void SetGravity(Vector3 g);
    Vector3 gravity() const { return gravity_; }

    std::optional<RaycastHit> CastRay(Vector3 origin, Vector3 direction, float maxDistance);

    size_t LiveColliders() const { return colliders_.size(); }
    size_t LiveBodies() const { return bodies_.size(); }
    size_t Contacts() const { return previous_.size(); }
    size_t RaysCast() const { return raysCast_; }
    size_t SleepingBodies() const { return sleeping_; }
    bool sleepAllowed = true;  // tests switch it off to compare

    // A live collider as the physics keeps it.
    struct Shape {
        Ref<Collider> collider;
        Collider* c = nullptr;                // the same, for within a step (a live collider is listed)
        const SceneObject* object = nullptr;  // its object
        Box box;                              // as of `fresh`
        bool hasBox = false;                  // the shape has an extent to test
        bool fresh = false;                   // `box` holds for the collider's pose and shape now
        bool moved = true;  // moved since the last step (its body wakes, solids wake neighbours)
        int body = -1;      // index in bodies_ of the live body carrying it, or -1
        bool carrierKnown = false;
        bool trigger = false;
        bool dynamic = false;  // carried by a simulated (non-kinematic) body
        // Its box or kind changed since the last trigger contacts: its trigger pairs are tested
        // again (those of two unchanged colliders keep their answer).
        bool changedForTriggers = true;
    };
    // A live rigid body. Sleep: a simulated body whose speed (and turn rate) stays below
    // Physics::kSleepSpeed for Physics::kSleepSeconds of game time in a row falls asleep: its
    // velocities are zeroed and its steps skipped until something wakes it (see physics.h).
    struct Body {
        Ref<RigidBody> body;
        float slowSeconds = 0;  // game time spent below the sleep speed, in a row
        bool asleep = false;
        bool sleptWithGravity = false;  // its useGravity when it fell asleep
        bool nested = false;            // a live body above it moves it: it never sleeps
        Vector3 shift;                  // this step's push out of solids
    };
    struct Candidate {
        uint32_t a, b;  // indices in colliders_
        bool trigger;   // a trigger pair (else a resting contact)
    };
    // A trigger pair; `a` is the collider with the lower instance id.
    struct Pair {
        uint64_t idA, idB;
        Ref<Collider> a, b;
        uint32_t serialA, serialB;
    };

private:
    void WakeChangedBodies();
    void Wake(Body& b);
    void Integrate(float dt);
    void GatherBoxes();
    BroadPhase::Group Gather(Shape& s, Bounds& bounds);  // one collider's part of GatherBoxes
    void Refresh(Shape& s);                              // the box found afresh
    void FindCarrier(Shape& s);
    void FindNested();
    void WakeBeside(const Bounds& solid);
    void FindPairs();
    void RestingContacts();
    void ApplyShifts();
    void Sleep(float dt);
    void TriggerContacts();
    void FindEntersAndExits();
    void TellAll();
    bool Touched(const Shape& a, const Shape& b) const;  // a trigger pair of the last step

    std::vector<Shape> colliders_;  // by Collider's slot
    std::vector<Body> bodies_;      // by RigidBody's slot
    Vector3 gravity_{0, Physics::kDefaultGravityY, 0};
    bool gravityChanged_ = false;
    bool carriersStale_ = true;     // bodies came or went: every carrier is looked up again
    std::vector<Bounds> vanished_;  // solids that left since the last step, as they stood
    size_t sleeping_ = 0;
    size_t raysCast_ = 0;

    // Working lists, kept between steps so that a steady step allocates nothing.
    BroadPhase broad_;
    std::vector<Bounds> bounds_;                        // per collider slot, for the broad phase
    std::vector<BroadPhase::Group> groups_;             // likewise
    std::vector<std::pair<uint32_t, uint32_t>> found_;  // what the broad phase found
    std::vector<Candidate> candidates_;
    std::vector<Pair> previous_, current_, exits_, enters_;
};

}  // namespace pw
