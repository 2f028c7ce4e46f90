// Rigid bodies: what the physics step moves. Units: world units, seconds of game time, mass in
// kilograms (any consistent unit); velocities in world units per game second.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/services/collider.h"

namespace pw {

namespace detail {
// What a physics step of one body starts from (compared bit for bit: every member is 4 bytes,
// so there is no padding).
struct BodyStepStart {
    Vector3 velocity, angularVelocity, pendingAcceleration, pendingVelocityChange;
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale;
    Vector3 gravity;
    float drag = 0, angularDrag = 0;
    uint32_t useGravity = 0;
};

// A body whose last step ended bit for bit where it began, and what that step saw and did: while
// nothing of it changes, the next step would do the same again (see physics.cpp).
struct BodyAtRest {
    bool valid = false;
    BodyStepStart start;
    Collider* collider = nullptr;  // its one collider, on its own object
    uint64_t colliderId = 0;
    uint32_t colliderMoves = 0;  // Collider::moves_ once its pose was kept after the step
    bool isTrigger = false;
    // After the integration.
    Vector3 velocity, localPosition;
    bool integrationMoved = false;
    // The box gathered after the integration, and what the resting contacts made of it.
    OrientedBox box;
    Vector3 min, max;
    Vector3 shift;
    bool pushed = false;  // some contact had a depth above 0
    // The solid boxes it met, in that order: collider and which of its kept boxes.
    struct Solid {
        uint64_t colliderId;
        uint32_t boxStamp;
    };
    static constexpr uint32_t kMostSolids = 4;  // a body touching more is not left at rest
    Solid solids[kMostSolids];
    uint32_t solidCount = 0;
};
}  // namespace detail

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
    // Physics bookkeeping for bodies at rest.
    detail::BodyAtRest rest_;
    detail::BodyStepStart stepStart_;  // this step's, for a body stepped in full
    Vector3 integratedVelocity_, integratedLocalPosition_;
    bool integrationMoved_ = false;
    uint32_t nestedStep_ = 0;  // the step in which a live body was found above or below this one
    uint8_t restWait_ = 0, restBackoff_ = 0;  // steps until its end state is compared again
};

}  // namespace pw
