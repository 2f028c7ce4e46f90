// Resting contacts: a simulated body whose solid collider overlaps a solid collider that no
// simulated body carries is pushed out along the axis of least overlap, and its velocity into
// that collider is zeroed. Pushes of one body add up, each found from where the earlier ones put
// it, in the order the broad phase gave its pairs.
#include "platform/core/scene_object.h"
#include "platform/services/physics/world.h"

namespace pw {

void PhysicsWorld::RestingContacts() {
    for (const Candidate& c : candidates_) {
        if (c.trigger) continue;
        const Shape& a = colliders_[c.a];
        const Shape& b = colliders_[c.b];
        if (a.dynamic == b.dynamic) continue;
        const Shape& moving = a.dynamic ? a : b;
        const Shape& solid = a.dynamic ? b : a;
        Body& body = bodies_[static_cast<size_t>(moving.body)];
        if (body.asleep) continue;
        OrientedBox box = moving.box.box;
        box.center += body.shift;
        Vector3 normal;
        float depth = 0;
        if (!Penetration(solid.box.box, box, normal, depth)) continue;
        body.shift += normal * depth;
        RigidBody* rb = body.body.Get();
        const float into = Vector3::Dot(rb->velocity, normal);
        if (into < 0) rb->velocity -= normal * into;
    }
}

void PhysicsWorld::ApplyShifts() {
    for (Body& entry : bodies_) {
        RigidBody* rb = entry.body.Get();
        if (!rb || entry.shift == Vector3::zero()) continue;
        Transform& t = rb->transform();
        t.SetPosition(t.position() + entry.shift);
    }
    // The trigger contacts and the ray casts see the bodies where they were pushed to.
    for (Shape& s : colliders_)
        if (s.dynamic && !s.fresh) Refresh(s);
}

}  // namespace pw
