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

    void Fields(FieldVisitor& v) override;

    // The one way a transform tells the physics that colliders moved: once this transform was
    // asked to (TellMoves, when a collider joins the physics on its object), the hook is called
    // with its object whenever its world pose changes after it was last read (by its own setters
    // or one above it). The physics sets the hook when it is installed; unset, a move tells no one.
    using CollidersMovedHook = void (*)(SceneObject& object);
    static void SetCollidersMovedHook(CollidersMovedHook hook);
    void TellMoves() { tellsMoves_ = true; }

private:
    friend class SceneObject;
    struct WorldValues {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale = Vector3::one();
    };
    // Computed from the parent's pose and the local one, in the order the plain recursion
    // would, so the kept values are bit for bit those of computing them afresh.
    const WorldValues& World() const;
    // This transform or one above it changed: the kept poses here and below are stale. A move
    // that only shifted positions (`turned` false) leaves the kept rotations and scales, which
    // depend on the rotations and scales of the chain alone.
    void Moved(bool turned = true);

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    mutable WorldValues world_;
    mutable bool worldStale_ = true;
    mutable bool worldTurnStale_ = true;  // the rotation and scale of world_ are stale too
    bool tellsMoves_ = false;             // see TellMoves
    static inline CollidersMovedHook collidersMoved_ = nullptr;
};

}  // namespace pw
