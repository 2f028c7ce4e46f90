/*
 * Works out world position, rotation and scale by recursing through the parents on every call, so
 * nothing cached can go stale but the cost grows with depth. The setters go the other way: they
 * convert a world value into the parent's space and store only the local fields.
 */
#include "platform/transform.h"

#include <string>

#include "platform/log.h"
#include "platform/scene_object.h"

namespace pw {

Transform* Transform::parent() const {
    SceneObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = rotation() * Vector3::Scale(lossyScale(), local);
    return position() + p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 d = Quaternion::Inverse(rotation()) * (world - position());
    Vector3 s = lossyScale();
    // An axis with zero scale gives 0 instead of a division by zero: d (4, 3, 5) with scale (2, 0,
    // 1) becomes (2, 0, 5).
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

Vector3 Transform::position() const {
    const Transform* p = parent();
    if (!p) return localPosition;
    return p->position() + p->rotation() * Vector3::Scale(p->lossyScale(), localPosition);
}

void Transform::SetPosition(Vector3 world) {
    const Transform* p = parent();
    localPosition = p ? p->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
    const Transform* p = parent();
    return p ? (p->rotation() * localRotation) : localRotation;
}

void Transform::SetRotation(Quaternion world) {
    const Transform* p = parent();
    // Undoes rotation(), which is parent times local, so the parent's inverse must stand on the
    // left.
    localRotation = p ? (Quaternion::Inverse(p->rotation()) * world).normalized() : world;
}

Vector3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? Vector3::Scale(p->lossyScale(), localScale) : localScale;
}

void Transform::Translate(Vector3 v, Space space) {
    if (space == Space::Self) {
        SetPosition(position() + rotation() * v);
    } else {
        SetPosition(position() + v);
    }
}

void Transform::Rotate(Vector3 eulerDeg, Space space) {
    Quaternion r = Quaternion::Euler(eulerDeg);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes, on the left about the
        // world's; normalizing keeps rounding errors from building up over repeated turns.
        localRotation = (localRotation * r).normalized();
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
    v("position", localPosition);
    Vector3 euler = localEulerAngles();
    const Vector3 before = euler;
    v("rotation", euler);
    // Converting to Euler angles and back can shift the quaternion slightly, so it is rebuilt only
    // when the visitor changed the angles.
    if (!(euler == before)) localRotation = Quaternion::Euler(euler);
    v("scale", localScale);
}

}  // namespace pw
