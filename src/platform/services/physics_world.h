// Internal to the engine layer: the state behind physics.h. Game code uses physics.h.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/runtime.h"
#include "platform/services/collider.h"
#include "platform/services/physics.h"
#include "platform/services/rigid_body.h"

namespace pw {

class PhysicsWorld final : public System {
public:
    static PhysicsWorld& Get();

    void Step() override;
    void Reset() override;

    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    // A collider's box may have changed since the last step gathered it (its shape, or the
    // transform of its object or of one above it): ray casts look at it afresh.
    void ColliderMoved(Collider* c);
    void CollidersMoved(const SceneObject& o);
    void AddBody(RigidBody* b);
    void RemoveBody(RigidBody* b);

    std::optional<RaycastHit> CastRay(Vector3 origin, Vector3 direction, float maxDistance) const;

    Vector3 gravity{0, Physics::kDefaultGravityY, 0};

    size_t LiveColliders() const;
    size_t LiveBodies() const;
    size_t Contacts() const { return previous_.size(); }
    mutable size_t raysCast = 0;
    // Whether bodies left at rest skip their steps (on by default; the results are the same
    // bit for bit, which a test checks by running with it off).
    bool skipBodiesAtRest = true;
    size_t BodiesAtRest() const { return bodiesAtRest_; }  // left at rest in the last step

private:
    struct Shape {
        Collider* collider;
        OrientedBox box;
        Vector3 min, max;  // world bounds of the box
        uint64_t objectId;
        uint64_t colliderId;  // a cast after the step checks that the collider still lives
        // Which of the collider's kept boxes this is (Collider::keptMoves_): with its id, the
        // same stamp means the same box, bit for bit, as the kept box changes only with it.
        uint32_t boxStamp;
        int body;  // index in bodies_, -1 when no live body carries the collider
        bool trigger;
        bool dynamic;  // carried by a simulated (non-kinematic) body
        // A body left at rest and pushed where it already was: `box` is what the trigger
        // contacts saw, min and max (after the step) bound its box as it stands, which the ray
        // casts test instead, as they would after a move.
        bool rayFresh;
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
    // Marks the bodies with a live body above or below them this step: those never rest.
    void MarkNestedBodies();
    bool StillAtRest(const RigidBody& b) const;
    // A body left at rest after all: what its integration would have done, done now.
    void Wake(size_t body, bool afterGather);
    void GatherShapes();
    bool GatherOnce();  // false when it had to wake a body (the gather starts again)
    void RecordRest(size_t body, const Shape& shape);
    // The collider's world box and bounds, found afresh only when it moved since they were
    // last found; false as for WorldBox.
    static bool KeptBox(Collider* c, OrientedBox& box, Vector3& min, Vector3& max);
    void BuildRayGrid() const;
    size_t RayCell(float x, size_t cells) const;
    // The old-style test of one collider against a ray (sphere first, then the box's slabs);
    // updates `best` when it is nearer, or as near and earlier in the list of colliders.
    void RayTest(Collider* c, const OrientedBox* box, Vector3 origin, Vector3 dir,
                 std::optional<RaycastHit>& best, float& bestDistance, size_t& bestSlot) const;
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
    std::vector<float> sweepKeys_;  // per shape: the low x of its bounds
    struct SweepBox {
        float minX, maxX, minY, maxY, minZ, maxZ;
        uint32_t rank;  // in order_
    };
    std::vector<SweepBox> groupRanks_[3];  // the triggers, bodies and solids, in sweep order
    std::vector<uint32_t> partners_;
    std::vector<Candidate> candidates_;
    std::vector<Vector3> shifts_;
    std::vector<Pair> previous_, current_;
    std::vector<Pair> exits_, enters_;
    // What the trigger candidates of the last step came to, in their order, with the boxes they
    // were found for: the shapes of that step, kept as they stood after it (nothing changes a
    // shape's box after the trigger contacts).
    struct OverlapMemo {
        uint64_t idA, idB;
        uint32_t a, b;  // in lastShapes_
        bool overlap;
    };
    std::vector<OverlapMemo> memo_, memoNext_;
    std::vector<Shape> lastShapes_;
    // Bodies at rest, per slot in bodies_, for this step.
    uint32_t step_ = 0;
    std::vector<uint8_t> resting_;    // left at rest: not integrated, not pushed
    std::vector<int32_t> bodyShape_;  // its one shape (-1: none, -2: more than one)
    std::vector<uint8_t> pushed_;     // some resting contact had a depth above 0
    std::vector<uint8_t> touched_;    // it had a resting contact to test
    std::vector<uint8_t> mismatch_;
    std::vector<uint32_t> cursor_;
    size_t restingCount_ = 0, bodiesAtRest_ = 0;
    // Moved since the last gather (flagged movedSinceGather_), with its sphere once a cast
    // found it (a later move of the collider forgets it: ColliderMoved).
    struct Moved {
        Ref<Collider> collider;
        Vector3 centre;
        float radius = 0;
        bool known = false;
        bool hasSphere = false;
    };
    void ListMoved(Collider* c) const;
    mutable std::vector<Moved> moved_;

    // Ray casts cull with a grid of cells along one axis (the one the gathered boxes spread
    // along most), built from the gathered bounds at the first cast after a step; a world of
    // few shapes is scanned instead.
    static constexpr size_t kRayScanShapes = 128;
    mutable bool rayGridStale_ = true;
    mutable int rayAxis_ = 0;
    mutable float rayCellMin_ = 0, rayCellScale_ = 1;  // cell = floor((x - min) * scale), clamped
    mutable std::vector<std::pair<uint32_t, uint32_t>> rayShapeCells_;
    struct ScanBounds {
        float lo[3], hi[3];
    };
    mutable std::vector<ScanBounds>
        rayScan_;  // per shape, for a world scanned instead  // per shape: first and last cell
    mutable std::vector<uint32_t> rayCellStart_;  // per cell, into rayCellShapes_ (one more at the end)
    mutable std::vector<uint32_t> rayCellShapes_;
    mutable std::vector<uint32_t> rayShapeMark_;  // per shape: the cast that last looked at it
    mutable uint32_t rayCastSerial_ = 0;
    mutable std::vector<std::pair<size_t, uint32_t>> rayCandidates_;  // (collider slot, shape or moved index)
};

}  // namespace pw
