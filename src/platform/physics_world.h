// Internal to the engine layer: the state behind physics.h. Game code uses physics.h.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/collider.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/rigid_body.h"
#include "platform/runtime.h"

namespace pw {

// World position, rotation (unit length) and lossy scale of a transform in one walk up.
void WorldPose(const Transform& t, Vector3& position, Quaternion& rotation, Vector3& scale);

class PhysicsWorld final : public System {
public:
    static PhysicsWorld& Get();

    void Step() override;
    void Reset() override;

    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(RigidBody* b);
    void RemoveBody(RigidBody* b);

    std::optional<RaycastHit> CastRay(Vector3 origin, Vector3 direction, float maxDistance) const;

    Vector3 gravity{0, Physics::kDefaultGravityY, 0};

    size_t LiveColliders() const;
    size_t LiveBodies() const;
    size_t Contacts() const { return previous_.size(); }

private:
    struct Shape {
        Collider* collider;
        OrientedBox box;
        Vector3 min, max;  // world bounds of the box
        uint64_t objectId;
        int body;  // index in bodies_, -1 when no live body carries the collider
        bool trigger;
        bool dynamic;  // carried by a simulated (non-kinematic) body
    };
    struct Candidate {
        uint32_t a, b;  // indices in shapes_
        bool trigger;   // a trigger pair (else a resting contact)
    };
    // A trigger pair; `a` is the collider with the lower instance id.
    struct Pair {
        uint64_t idA, idB;
        Ref<Collider> a, b;
        uint32_t serialA, serialB;
    };
    enum class Message { Enter, Exit };

    void Integrate(float dt);
    void GatherShapes();
    void BroadPhase();
    void RestingContacts();
    void TriggerContacts();
    void Tell(const Pair& p, Message m);
    void TellSide(Collider* self, Collider* other, const Pair& p, Message m);
    static bool PairLive(const Pair& p);

    std::vector<Ref<Collider>> colliders_;
    std::vector<Ref<RigidBody>> bodies_;
    // Working storage, kept between steps so that a steady step allocates nothing.
    std::vector<Shape> shapes_;
    std::vector<uint32_t> order_;
    std::vector<Candidate> candidates_;
    std::vector<Vector3> shifts_;
    std::vector<Pair> previous_, current_;
    std::vector<Pair> exits_, enters_;
};

}  // namespace pw
