// Spins a part (a truck wheel, a blade) about the world x axis every physics step. Unlike the
// frame spinners it keeps turning at any game speed, its step growing with the time scale.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

class Rotate_Y_SubObj_Weapon final : public pw::Behaviour {
    PW_COMPONENT(Rotate_Y_SubObj_Weapon)
public:
    // editor-set
    bool Left = true;
    bool right = false;
    float Value = 7;  // degrees per physics step at normal speed
    float TEMP_X = 0;
    // working
    pw::Vector3 angle;  // world Euler angles in degrees, taken at start

    void Fields(pw::FieldVisitor& v) override;

    void OnStart() override;
    void OnFixedUpdate() override;
};
