/*
 * Ties colliders to the physics world and works out their boxes in world space. Enabling adds a
 * collider to the world and disabling removes it, while shape changes are reported through
 * ColliderMoved. WorldBox computes from the current transform on each call and stores nothing in
 * the collider.
 */
#include "platform/services/collider.h"

#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/services/physics/world.h"
#include "platform/services/rigid_body.h"

namespace pw {

RigidBody* Collider::attachedRigidbody() const {
    // Asked for every collider at every step, so without a dynamic cast.
    for (SceneObject* o = &gameObject(); o; o = o->parent())
        for (const auto& c : o->components())
            if (RigidBody* body = c->AsRigidBody()) return body;
    return nullptr;
}

void Collider::OnEnable() {
    // Raised before the collider is added, so the world never receives it with the old serial.
    ++contactSerial_;
    PhysicsWorld::Get().AddCollider(this);
}

void Collider::OnDisable() {
    PhysicsWorld::Get().RemoveCollider(this);
}

namespace {
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

bool BoxCollider::WorldBox(OrientedBox& out) const {
    const Transform& t = transform();
    const Vector3 position = t.position(), scale = t.lossyScale();
    const Quaternion q = t.rotation().normalized();
    // The three turned axes at once: the columns of the rotation's matrix.
    const float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    // These formulas give unit axes only for a normalized rotation. A quarter turn about Y makes
    // axis[0] (0, 0, -1) and axis[2] (1, 0, 0).
    out.axis[0] = {1 - (yy + zz), xy + wz, xz - wy};
    out.axis[1] = {xy - wz, 1 - (xx + zz), yz + wx};
    out.axis[2] = {xz + wy, yz - wx, 1 - (xx + yy)};
    const Vector3 c = Vector3::Scale(scale, center_);
    out.center = position + out.axis[0] * c.x + out.axis[1] * c.y + out.axis[2] * c.z;
    // Mirroring scales still give positive extents: size 2 at scale -3 yields 3.
    out.half[0] = std::fabs(size_.x * scale.x) * 0.5f;
    out.half[1] = std::fabs(size_.y * scale.y) * 0.5f;
    out.half[2] = std::fabs(size_.z * scale.z) * 0.5f;
    const Vector3 half{out.half[0], out.half[1], out.half[2]};
    // A flat box passes, as one positive extent is enough; out is filled in even when the result
    // is false.
    return Finite(out.center) && Finite(half) && (half.x > 0 || half.y > 0 || half.z > 0);
}

void BoxCollider::SetCenter(Vector3 c) {
    center_ = c;
    PhysicsWorld::Get().ColliderMoved(this);
}

void BoxCollider::SetSize(Vector3 s) {
    size_ = s;
    PhysicsWorld::Get().ColliderMoved(this);
}

void BoxCollider::Fields(FieldVisitor& v) {
    v("center", center_);
    v("size", size_);
    v("isTrigger", isTrigger);
    PhysicsWorld::Get().ColliderMoved(this);  // a reader may have changed the shape
}

}  // namespace pw
