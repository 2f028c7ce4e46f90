// Position, rotation and scale of a scene object in its parent's space, with the world
// values computed through the parents.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace pw {

enum class Space { World, Self };

class Transform final : public Component {
    PW_COMPONENT(Transform)
public:
    // The pose in the parent's space. Every change goes through a setter, so that the world pose
    // below can be kept until something in the chain of parents moves.
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 v) {
        localPosition_ = v;
        Moved(false);  // the rotations and scales here and below still hold
    }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = q;
        Moved();
    }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 v) {
        localScale_ = v;
        Moved();
    }

    Vector3 position() const { return World().position; }
    void SetPosition(Vector3 world);
    Quaternion rotation() const { return World().rotation; }
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }  // degrees, 0..360
    void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }
    Vector3 lossyScale() const { return World().scale; }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }

    void Translate(Vector3 v, Space space = Space::Self);
    void Rotate(Vector3 eulerDeg, Space space = Space::Self);
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    Transform* parent() const;
    // Moves the object under `parent` (null: to the top level), keeping its world pose when asked.
    void SetParent(Transform* parent, bool keepWorld = true);
    int childCount() const;
    Transform* GetChild(int i) const;  // null (and one log line) when out of range

    // The world pose as the physics sees it: the rotation made unit length at every level of the
    // chain (the getters above keep the plain products). One walk up, kept like the other.
    void BodyPose(Vector3& position, Quaternion& rotation, Vector3& scale) const;

    void Fields(FieldVisitor& v) override;

    // The one way a transform tells the physics that colliders below it moved: called with the
    // object whose pose changed, for a transform the physics marked as carrying colliders. The
    // physics sets it when it is installed; unset, a move tells no one.
    using CollidersMovedHook = void (*)(SceneObject& object);
    static void SetCollidersMovedHook(CollidersMovedHook hook);

private:
    friend class SceneObject;
    friend class PhysicsWorld;
    struct WorldValues {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale = Vector3::one();
    };
    // Computed from the parent's pose and the local one, in the order the plain recursion
    // would, so the kept values are bit for bit those of computing them afresh.
    const WorldValues& World() const;
    const WorldValues& Body() const;
    // This transform or one above it changed: the kept poses here and below are stale. A move
    // that only shifted positions (`turned` false) leaves the kept rotations and scales, which
    // depend on the rotations and scales of the chain alone.
    void Moved(bool turned = true);

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    mutable WorldValues world_, body_;
    mutable bool worldStale_ = true;
    mutable bool bodyStale_ = true;
    // The rotation and scale of world_ / body_ are stale too (implies the flag above).
    mutable bool worldTurnStale_ = true;
    mutable bool bodyTurnStale_ = true;
    bool carriesColliders_ = false;  // set by the physics: tell it when this moves
    uint16_t liveBodies_ = 0;        // rigid bodies of this object in the physics world
    static inline CollidersMovedHook collidersMoved_ = nullptr;
};

}  // namespace pw
