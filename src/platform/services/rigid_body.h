// Rigid bodies: what the physics step moves. Units: world units, seconds of game time, mass in
// kilograms (any consistent unit); velocities in world units per game second.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/services/collider.h"

namespace pw {

// How AddForce reads its vector (dt is the fixed physics step, 0.02 game seconds):
//   Force:          continuous force, velocity += force / mass * dt
//   Acceleration:   continuous acceleration, velocity += force * dt (mass ignored)
//   Impulse:        instant push, velocity += force / mass
//   VelocityChange: instant velocity change, velocity += force (mass ignored)
// Every mode takes effect in the next physics step (while the time scale is 0, it waits).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// A body moves its own object's transform (and with it every collider below it that has no body
// of its own). It is simulated while enabled and active in hierarchy; a kinematic body is
// moved only by its transform (tweens, animation) and ignores forces and gravity.
// Leaving play (object deactivated, body disabled or destroyed) stops the body: a pooled coin
// comes back at rest. A push given while the body is out of play is dropped.
class RigidBody final : public Behaviour {
    PW_COMPONENT(RigidBody)
public:
    // Editor-set fields, in scene-file order.
    float mass = 1;             // non-positive masses are taken as 1e-7
    float drag = 0;             // linear damping per game second
    float angularDrag = 0.05f;  // angular damping per game second
    bool useGravity = true;     // Physics::gravity() pulls the body while set
    bool isKinematic = false;

    // Working state, read and written by game code.
    Vector3 velocity;         // world units per game second
    Vector3 angularVelocity;  // world axis times radians per game second

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // Forgets velocities and forces not yet applied.
    void Stop();

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    RigidBody* AsRigidBody() override { return this; }

private:
    friend class PhysicsWorld;
    Vector3 pendingAcceleration_;    // applied over the next step (Force / mass, Acceleration)
    Vector3 pendingVelocityChange_;  // applied at the next step (Impulse / mass, VelocityChange)
    size_t slot_ = SIZE_MAX;         // index in the physics world's list of live bodies
};

}  // namespace pw
