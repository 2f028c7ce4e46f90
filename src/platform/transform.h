// Position, rotation and scale of a scene object in its parent's space, with the world
// values computed through the parents.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace pw {

enum class Space { World, Self };

class Transform final : public Component {
    PW_COMPONENT(Transform)
public:
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::one();

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }  // degrees, 0..360
    void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
    Vector3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { localRotation = Quaternion::Euler(deg); }
    Vector3 lossyScale() const;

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
};

}  // namespace pw
