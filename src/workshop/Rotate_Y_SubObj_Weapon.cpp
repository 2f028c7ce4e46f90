/*
 * Accumulates its own copy of the world angles and writes all three back, so outside turns are
 * overwritten while a direction is set.
 */
#include "workshop/Rotate_Y_SubObj_Weapon.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"

void Rotate_Y_SubObj_Weapon::Fields(pw::FieldVisitor& v) {
    v("Left", Left);
    v("right", right);
    v("Value", Value);
    v("TEMP_X", TEMP_X);
}

void Rotate_Y_SubObj_Weapon::OnStart() {
    angle = transform().eulerAngles();
}

void Rotate_Y_SubObj_Weapon::OnFixedUpdate() {
    // At `Value` 7 and scale 1.4 the step is 9.8 degrees.
    const float step = Value * pw::Time::Scale();
    if (Left) {
        angle.x += step;
    } else if (right) {
        angle.x -= step;
    } else {
        return;
    }
    transform().SetEulerAngles(angle);
}
