// Spins a prop about its local x axis, one fixed step per frame. It only turns at normal game
// speed, so a tap boost or a slow-motion moment freezes it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

class Rotate_OBJ_X final : public pw::Behaviour {
    PW_COMPONENT(Rotate_OBJ_X)
public:
    // editor-set
    bool Left = true;
    bool right = false;
    float Value = 5;  // degrees per frame
    float TEMP_X = 0;
    // working
    pw::Vector3 angle;  // local Euler angles in degrees, taken at start

    void Fields(pw::FieldVisitor& v) override;

    void OnStart() override;
    void OnUpdate() override;
};
