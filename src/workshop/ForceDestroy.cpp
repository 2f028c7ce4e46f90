/*
 * Picks a random push from 800 to 999 at each enable and applies it to the rigid body on the same
 * object, if there is one.
 */
#include "workshop/ForceDestroy.h"

#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/services/rigid_body.h"

void ForceDestroy::OnEnable() {
    Blast_Car();
}

void ForceDestroy::Blast_Car() {
    const int strength = pw::Random::IntInRange(800, 1000);
    // Pieces under one top-level object share its up axis, however each is turned itself.
    pw::Transform* root = &transform();
    while (root->parent()) root = root->parent();
    const pw::Vector3 up = root->up();
    if (auto* body = GetComponent<pw::RigidBody>())
        body->AddForce(up * static_cast<float>(strength), pw::ForceMode::Force);
}
