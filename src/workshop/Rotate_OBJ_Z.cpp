/*
 * Adds a fixed `Value` per frame to an angle read once at start and writes it back as the local
 * rotation.
 */
#include "workshop/Rotate_OBJ_Z.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"

void Rotate_OBJ_Z::Fields(pw::FieldVisitor& v) {
    v("Left", Left);
    v("right", right);
    v("Value", Value);
    v("TEMP_X", TEMP_X);
}

void Rotate_OBJ_Z::OnStart() {
    angle = transform().localEulerAngles();
}

void Rotate_OBJ_Z::OnUpdate() {
    // The exact compare stops the turn at any other speed, such as the 1.1 after one tap.
    if (pw::Time::Scale() != 1.0f) return;
    if (Left) {
        angle.z += Value;
    } else if (right) {
        angle.z -= Value;
    } else {
        return;
    }
    transform().SetLocalEulerAngles(angle);
}
