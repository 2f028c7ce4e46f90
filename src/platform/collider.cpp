/*
 * Ties colliders to the physics world and computes their world-space shape. Enabling and disabling
 * add and remove the collider, and WorldBox builds an oriented box from the pose that WorldPose
 * gathers along the parent chain.
 */
#include "platform/collider.h"

#include <cmath>

#include "platform/physics_world.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"

namespace pw {

// The search begins at the collider's own object, so the nearest body wins; null means no ancestor
// has one.
RigidBody* Collider::attachedRigidbody() const {
    for (SceneObject* o = &gameObject(); o; o = o->parent())
        if (auto* body = o->GetComponent<RigidBody>()) return body;
    return nullptr;
}

void Collider::OnEnable() {
    ++contactSerial_;
    PhysicsWorld::Get().AddCollider(this);
}

void Collider::OnDisable() { PhysicsWorld::Get().RemoveCollider(this); }

bool BoxCollider::WorldBox(OrientedBox& out) const {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    WorldPose(transform(), position, rotation, scale);
    out.center = position + rotation * Vector3::Scale(scale, center);
    out.axis[0] = rotation * Vector3::right();
    out.axis[1] = rotation * Vector3::up();
    out.axis[2] = rotation * Vector3::forward();
    // Scale may be negative for mirrored objects, hence fabs: size 2 with scale -3 gives a half
    // extent of 3.
    out.half[0] = std::fabs(size.x * scale.x) * 0.5f;
    out.half[1] = std::fabs(size.y * scale.y) * 0.5f;
    out.half[2] = std::fabs(size.z * scale.z) * 0.5f;
    bool finite = true;
    for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(out.half[k]);
    finite = finite && std::isfinite(out.center.x) && std::isfinite(out.center.y) && std::isfinite(out.center.z);
    // A flat box still counts, since one positive extent is enough. Zero size on all axes or a
    // non-finite centre or extent returns false, with `out` already written.
    return finite && (out.half[0] > 0 || out.half[1] > 0 || out.half[2] > 0);
}

void BoxCollider::Fields(FieldVisitor& v) {
    v("center", center);
    v("size", size);
    v("isTrigger", isTrigger);
}

// One walk up the parents for all three parts of the world pose; the separate transform
// queries each walk the chain again, which adds up over a few hundred colliders per step.
void WorldPose(const Transform& t, Vector3& position, Quaternion& rotation, Vector3& scale) {
    // Recursion ends at the root, whose local pose is its world pose. With an unrotated parent at
    // x 10 and scale 2, a child at local x 1 lands at 10 + 2 * 1 = 12.
    const Transform* parent = t.parent();
    if (!parent) {
        position = t.localPosition;
        rotation = t.localRotation.normalized();
        scale = t.localScale;
        return;
    }
    Vector3 pp;
    Quaternion pr;
    Vector3 ps;
    WorldPose(*parent, pp, pr, ps);
    position = pp + pr * Vector3::Scale(ps, t.localPosition);
    rotation = (pr * t.localRotation).normalized();
    scale = Vector3::Scale(ps, t.localScale);
}

}  // namespace pw
