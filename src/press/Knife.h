// The cutter: a blade assembly spinning at the speed of the stored speed level, showing the model
// and decoration rings of the stage the idle panel picks from the open plates.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

namespace Tarnwick {

class Knife : public pw::Behaviour {
    PW_COMPONENT_NAMED(Knife, "Tarnwick.Knife")
public:
    static inline pw::Ref<Knife> Instance;

    // editor-set
    pw::Ref<pw::Transform> knifeMechanic;  // the spinning part

private:
    // working
    float _knifeRotation = 0.0f;  // accumulated spin, degrees

public:
    // working
    float knifeRotationSpeed = 0.0f;  // degrees per game second, from the speed level
    // editor-set
    std::vector<pw::Ref<pw::SceneObject>> knifes;   // cutter models, one shown at a time
    std::vector<pw::Ref<pw::SceneObject>> circles;  // rings, switched on and never off

    void Fields(pw::FieldVisitor& v) override;

    void OnCreate() override;
    void OnUpdate() override;

    // Levels 0 to 35 give 20 to 55 degrees per second; higher levels stay at 55.
    void Set_Upgrade_Knif_speed();
    void CutterAnimation(pw::Transform& knife);
    void GetKnife(int32_t index);
    void GetCircle(int32_t index);
};

}  // namespace Tarnwick
