/*
 * Each enable draws a new strength, so pieces switched on together get different pushes.
 */
#include "workshop/ForceDestroy.h"

#include "platform/random.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"
#include "platform/transform.h"

void ForceDestroy::OnEnable() {
    Blast_Car();
}

void ForceDestroy::Blast_Car() {
    const int strength = pw::Random::IntInRange(800, 1000);
    // Climbs to the object without a parent, so the piece's own tilt does not turn the push.
    pw::Transform* root = &transform();
    while (root->parent()) root = root->parent();
    const pw::Vector3 up = root->up();
    if (auto* body = GetComponent<pw::RigidBody>())
        body->AddForce(up * static_cast<float>(strength), pw::ForceMode::Force);
}
