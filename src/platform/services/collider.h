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

private:
    friend class PhysicsWorld;
    uint32_t contactSerial_ = 0;  // grows at every enable: contacts from before a disable are void
    size_t slot_ = SIZE_MAX;      // index in the physics world's list of live colliders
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

private:
    Vector3 center_;
    Vector3 size_ = Vector3::one();
};

}  // namespace pw
