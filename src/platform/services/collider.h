// Colliders: the shapes that trigger contacts, resting contacts and ray casts see.
//
// A collider takes part while it is enabled and its object is active in hierarchy. Sizes and
// centres are in the object's local units; the world box follows the object's world position,
// rotation and lossy scale at the moment the physics step (or a ray cast) looks at it.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace pw {

class RigidBody;

// A box in world space: centre, three unit axes and the half extent along each (world units).
struct OrientedBox {
    Vector3 center;
    Vector3 axis[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    float half[3] = {0, 0, 0};
};

// Base of every collider shape. Trigger contacts are told to the behaviours of the collider's
// own object, with the other collider as the argument (see physics.h for the contact rules).
class Collider : public Behaviour {
public:
    static constexpr const char* kTypeName = "Collider";

    // A trigger reports contacts and never blocks a falling body.
    bool isTrigger = false;

    // The world box as of now; false when the shape has no extent to test.
    virtual bool WorldBox(OrientedBox& out) const = 0;
    // The nearest rigid body on this object or above it (the body that carries this collider),
    // or null for a collider that stands on its own.
    RigidBody* attachedRigidbody() const;
    Collider* AsCollider() override { return this; }

    void OnEnable() override;
    void OnDisable() override;

    // Physics bookkeeping.
    uint32_t contactSerial() const { return contactSerial_; }

protected:
    friend class PhysicsWorld;
    // A sphere around the world box, found without turning the axes: lets a ray pass most
    // colliders at a fraction of the cost of the box. False as for WorldBox.
    virtual bool WorldSphere(Vector3& centre, float& radius) const = 0;

private:
    uint32_t contactSerial_ = 0;     // grows at every enable: contacts from before a disable are void
    size_t slot_ = SIZE_MAX;         // index in the physics world's list of live colliders
    bool movedSinceGather_ = false;  // its box is not the one the last physics step gathered
    uint32_t moves_ = 0;             // grows at every change of its box
    uint32_t movedIndex_ = 0;        // its entry in the physics world's list of moved colliders
    // The box (and its world bounds) the physics last found, while moves_ is still keptMoves_:
    // a collider that did not move is not turned again at every step.
    bool boxKept_ = false;
    bool keptHasBox_ = false;
    uint32_t keptMoves_ = 0;
    OrientedBox keptBox_;
    Vector3 keptMin_, keptMax_;
    uint32_t restingStep_ = 0;  // the step in which the body carrying it was left at rest
    uint32_t restingSlot_ = 0;  // that body's slot in the physics world
    // Likewise the sphere a ray cast looks at first.
    bool sphereKept_ = false;
    bool keptHasSphere_ = false;
    uint32_t keptSphereMoves_ = 0;
    Vector3 keptCentre_;
    float keptRadius_ = 0;
};

class BoxCollider final : public Collider {
    PW_COMPONENT(BoxCollider)
public:
    // Editor-set fields, in scene-file order: "center", "size", "isTrigger". The shape changes
    // through the setters, so that the physics knows the box moved.
    Vector3 center() const { return center_; }  // local units, relative to the object's origin
    void SetCenter(Vector3 c);
    Vector3 size() const { return size_; }  // local units, full edge lengths
    void SetSize(Vector3 s);

    bool WorldBox(OrientedBox& out) const override;
    void Fields(FieldVisitor& v) override;

protected:
    bool WorldSphere(Vector3& centre, float& radius) const override;

private:
    Vector3 center_;
    Vector3 size_ = Vector3::one();
};

}  // namespace pw
