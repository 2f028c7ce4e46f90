/*
 * Computes world poses on demand and keeps them until something in the chain of parents changes.
 * Setters write the local pose and call Moved, which marks this transform and those below it as
 * stale; the next read goes through World, which refreshes the parents first. Setting a world
 * value means converting it into the parent's space and storing it as a local one.
 */
#include "platform/core/transform.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace pw {

Transform* Transform::parent() const {
    SceneObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

// Scale comes first, then rotation, then position. Unrotated at x = 10 with scale 2, local x = 3
// becomes 16.
Vector3 Transform::TransformPoint(Vector3 local) const {
    const WorldValues& w = World();
    Vector3 p = w.rotation * Vector3::Scale(w.scale, local);
    return w.position + p;
}

// Undoes TransformPoint in reverse order: world x = 16 gives 16 - 10 = 6, then 6 / 2 = 3. An axis
// with scale 0 has no inverse and yields 0.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const WorldValues& w = World();
    Vector3 d = Quaternion::Inverse(w.rotation) * (world - w.position);
    Vector3 s = w.scale;
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

const Transform::WorldValues& Transform::World() const {
    if (!worldStale_) return world_;
    if (const Transform* p = parent()) {
        const WorldValues& pw = p->World();
        world_.position = pw.position + pw.rotation * Vector3::Scale(pw.scale, localPosition_);
        // After a pure shift, the kept rotation and scale still hold and only the position is
        // recomputed.
        if (worldTurnStale_) {
            world_.rotation = pw.rotation * localRotation_;
            world_.scale = Vector3::Scale(pw.scale, localScale_);
        }
    } else {
        world_.position = localPosition_;
        world_.rotation = localRotation_;
        world_.scale = localScale_;
    }
    worldStale_ = worldTurnStale_ = false;
    return world_;
}

void Transform::SetCollidersMovedHook(CollidersMovedHook hook) {
    collidersMoved_ = hook;
}

void Transform::Moved(bool turned) {
    // A kept pose below needs this one kept (computing it computes the chain above), so when
    // everything here is stale already, so is everything below.
    if (worldStale_ && (!turned || worldTurnStale_)) return;
    // A turn after an unread shift gets this far with the pose already stale: it must still mark
    // rotations and scales below, but the colliders were told at the shift and aren't told again.
    const bool wasKept = !worldStale_;
    worldStale_ = true;
    if (turned) worldTurnStale_ = true;
    // A pose no one read since it last changed was told then.
    if (wasKept && tellsMoves_ && collidersMoved_) collidersMoved_(gameObject());
    for (const auto& child : gameObject().children()) child->transform().Moved(turned);
}

void Transform::SetPosition(Vector3 world) {
    const Transform* p = parent();
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quaternion world) {
    const Transform* p = parent();
    // World rotation is the parent's times the local one, so the parent's inverse goes on the
    // left. Normalizing removes the rounding error of the product.
    SetLocalRotation(p ? (Quaternion::Inverse(p->rotation()) * world).normalized() : world);
}

void Transform::Translate(Vector3 v, Space space) {
    if (space == Space::Self) {
        // The offset is turned but not scaled, so its length counts in world units.
        SetPosition(position() + rotation() * v);
    } else {
        SetPosition(position() + v);
    }
}

void Transform::Rotate(Vector3 eulerDeg, Space space) {
    Quaternion r = Quaternion::Euler(eulerDeg);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; on the left, as below, about
        // the world's.
        SetLocalRotation((localRotation_ * r).normalized());
    } else {
        SetRotation((r * rotation()).normalized());
    }
}

int Transform::childCount() const {
    return static_cast<int>(gameObject().children().size());
}

Transform* Transform::GetChild(int i) const {
    const auto& ch = gameObject().children();
    if (i < 0 || static_cast<size_t>(i) >= ch.size()) {
        Log::Error("child " + std::to_string(i) + " asked of '" + gameObject().Path() + "', which has " +
                   std::to_string(ch.size()));
        return nullptr;
    }
    return &ch[static_cast<size_t>(i)]->transform();
}

void Transform::Fields(FieldVisitor& v) {
    v("position", localPosition_);
    Vector3 euler = localEulerAngles();
    const Vector3 before = euler;
    v("rotation", euler);
    // The rotation is shown to the visitor as Euler angles. It is converted back only if the
    // visitor changed them, since the round trip through angles could alter the quaternion
    // slightly.
    if (!(euler == before)) localRotation_ = Quaternion::Euler(euler);
    v("scale", localScale_);
    Moved();  // a reader may have changed any of them
}

}  // namespace pw
