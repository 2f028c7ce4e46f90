/*
 * Adds each step to the angle copied at start and writes it back whole, overwriting rotation set
 * elsewhere meanwhile; Left wins if both flags are set.
 */
#include "workshop/Rotate_OBJ_X.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"

void Rotate_OBJ_X::Fields(pw::FieldVisitor& v) {
    v("Left", Left);
    v("right", right);
    v("Value", Value);
    v("TEMP_X", TEMP_X);
}

void Rotate_OBJ_X::OnStart() {
    angle = transform().localEulerAngles();
}

void Rotate_OBJ_X::OnUpdate() {
    if (pw::Time::Scale() != 1.0f) return;
    if (Left) {
        angle.x += Value;
    } else if (right) {
        angle.x -= Value;
    } else {
        return;
    }
    transform().SetLocalEulerAngles(angle);
}
