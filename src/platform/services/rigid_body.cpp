/*
 * Collects pushes from game code in two sums, one of acceleration and one of velocity change, that
 * wait on the body for the physics step. Enabling adds the body to the physics world; disabling
 * removes it and clears its motion.
 */
#include "platform/services/rigid_body.h"

#include <algorithm>

#include "platform/services/physics/world.h"

namespace pw {

namespace {
// Matches the smallest mass the engines our scenes were tuned with accept.
constexpr float kMinMass = 1e-7f;
}  // namespace

void RigidBody::AddForce(Vector3 force, ForceMode mode) {
    if (isKinematic) return;  // a kinematic body goes where its transform is put
    if (!isActiveAndEnabled()) return;
    // A mass of 0 or below divides as 1e-7, which keeps a zero out of the divisor.
    const float m = std::max(mass, kMinMass);
    switch (mode) {
        case ForceMode::Force:
            pendingAcceleration_ += force / m;
            break;
        case ForceMode::Acceleration:
            pendingAcceleration_ += force;
            break;
        case ForceMode::Impulse:
            pendingVelocityChange_ += force / m;
            break;
        case ForceMode::VelocityChange:
            pendingVelocityChange_ += force;
            break;
    }
}

void RigidBody::Stop() {
    velocity = Vector3::zero();
    angularVelocity = Vector3::zero();
    pendingAcceleration_ = Vector3::zero();
    pendingVelocityChange_ = Vector3::zero();
}

void RigidBody::Fields(FieldVisitor& v) {
    v("mass", mass);
    v("drag", drag);
    v("angularDrag", angularDrag);
    v("useGravity", useGravity);
    v("isKinematic", isKinematic);
}

void RigidBody::OnEnable() {
    PhysicsWorld::Get().AddBody(this);
}
void RigidBody::OnDisable() {
    PhysicsWorld::Get().RemoveBody(this);
    // Clears the waiting sums too, or a push from before the disable could act after the next
    // enable.
    Stop();
}

}  // namespace pw
