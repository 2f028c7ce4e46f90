// The physics world: who takes part, and the step (see world.h for its order).
#include "platform/services/physics/world.h"

#include <algorithm>

#include "platform/core/component_registry.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/services/camera.h"

namespace pw {

namespace detail {
System& TouchInputSystem();  // input.cpp
System& CameraListSystem();  // camera.cpp
}  // namespace detail

PhysicsWorld& PhysicsWorld::Get() {
    // One world for the whole program, built on the first call; the free functions in Physics all
    // work on it.
    static PhysicsWorld world;
    return world;
}

// ---- who takes part ------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
    // slot_ may be out of date, so it counts only if the entry there really is this collider.
    // Adding the same collider twice therefore keeps one entry.
    if (c->slot_ < colliders_.size() && colliders_[c->slot_].collider.Get() == c) return;
    c->slot_ = colliders_.size();
    Shape& s = colliders_.emplace_back();
    s.collider = Ref<Collider>(c);
    s.c = c;
    s.object = &c->gameObject();
    c->transform().TellMoves();
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    const size_t slot = c->slot_;
    if (slot >= colliders_.size() || colliders_[slot].collider.Get() != c) return;
    const Shape& s = colliders_[slot];
    // Read before the entry is overwritten below, since `s` refers to that slot. GatherBoxes later
    // wakes the sleepers beside these bounds.
    if (s.hasBox && !s.trigger && !s.dynamic) vanished_.push_back(s.box.bounds);  // what lay on it falls
    // The last entry fills the gap, so the list stays dense but changes order. Removing slot 1 of
    // 4 moves entry 3 to slot 1, and that collider's slot_ must become 1. When the last entry
    // itself goes, nothing needs renumbering.
    colliders_[slot] = std::move(colliders_.back());
    colliders_.pop_back();
    if (slot < colliders_.size())
        if (Collider* moved = colliders_[slot].collider.Get()) moved->slot_ = slot;
    // SIZE_MAX fails every slot check, so a later move or second removal does nothing.
    c->slot_ = SIZE_MAX;
}

void PhysicsWorld::ColliderMoved(Collider* c) {
    if (c->slot_ >= colliders_.size() || colliders_[c->slot_].collider.Get() != c) return;
    Shape& s = colliders_[c->slot_];
    // Only flags are set here, so many moves between steps cost one new box, found by Gather,
    // ApplyShifts or CastRay, whichever comes first.
    s.fresh = false;
    s.moved = true;
    s.carrierKnown = false;  // a move may be a new parent
}

void PhysicsWorld::CollidersMoved(const SceneObject& o) {
    for (const auto& comp : o.components())
        if (Collider* c = comp->AsCollider()) ColliderMoved(c);
}

void PhysicsWorld::AddBody(RigidBody* b) {
    if (b->slot_ < bodies_.size() && bodies_[b->slot_].body.Get() == b) return;
    b->slot_ = bodies_.size();
    bodies_.emplace_back().body = Ref<RigidBody>(b);
    carriersStale_ = true;
}

void PhysicsWorld::RemoveBody(RigidBody* b) {
    const size_t slot = b->slot_;
    if (slot >= bodies_.size() || bodies_[slot].body.Get() != b) return;
    if (bodies_[slot].asleep) --sleeping_;
    bodies_[slot] = std::move(bodies_.back());
    bodies_.pop_back();
    if (slot < bodies_.size())
        if (RigidBody* moved = bodies_[slot].body.Get()) moved->slot_ = slot;
    b->slot_ = SIZE_MAX;
    // Shapes hold their body as an index into bodies_, and the swap above may have changed the
    // last body's index. The flag makes the next GatherBoxes look up every carrier again.
    carriersStale_ = true;
}

void PhysicsWorld::SetGravity(Vector3 g) {
    // The flag adds up until the next step: setting another value and then the old one back still
    // wakes the sleepers, while setting the present value wakes none.
    gravityChanged_ = gravityChanged_ || !(g == gravity_);
    gravity_ = g;
}

void PhysicsWorld::Reset() {
    // The colliders and bodies keep their old slot_ values here; the identity check in each add,
    // remove and move call is what makes those harmless.
    colliders_.clear();
    bodies_.clear();
    vanished_.clear();
    candidates_.clear();
    previous_.clear();
    current_.clear();
    exits_.clear();
    enters_.clear();
    broad_ = BroadPhase();
    sleeping_ = raysCast_ = 0;
    sleepAllowed = true;
    carriersStale_ = true;
    gravityChanged_ = false;
    gravity_ = {0, Physics::kDefaultGravityY, 0};
}

// ---- the step ------------------------------------------------------------------------------

void PhysicsWorld::Step() {
    const float dt = Time::kFixedStepSeconds;
    // Waking comes first because Integrate skips sleepers: a push given to a sleeping body would
    // otherwise wait. FindPairs then needs the bounds and groups of GatherBoxes, and
    // RestingContacts only sums up shifts, which ApplyShifts writes to the transforms.
    WakeChangedBodies();
    Integrate(dt);
    GatherBoxes();
    FindPairs();
    RestingContacts();
    ApplyShifts();
    Sleep(dt);
    // Last, because its handlers may move objects. Sleep has already cleared the moved flags, so
    // what a handler moves stays flagged for the next step.
    TriggerContacts();
}

void PhysicsWorld::Wake(Body& b) {
    // Returning early for a body already awake keeps sleeping_ equal to the number of sleepers,
    // whichever of the several callers gets here first.
    if (!b.asleep) return;
    b.asleep = false;
    b.slowSeconds = 0;
    --sleeping_;
}

void PhysicsWorld::WakeChangedBodies() {
    for (Body& entry : bodies_) {
        const RigidBody* b = entry.body.Get();
        if (!entry.asleep || !b) continue;
        // Sleep zeroes both velocities, so a nonzero one here was set since. Pending pushes and a
        // switched useGravity count as changes too.
        const bool changed =
            gravityChanged_ || !(b->velocity == Vector3::zero()) ||
            !(b->angularVelocity == Vector3::zero()) || !(b->pendingAcceleration_ == Vector3::zero()) ||
            !(b->pendingVelocityChange_ == Vector3::zero()) || b->useGravity != entry.sleptWithGravity;
        if (changed || !sleepAllowed) Wake(entry);
    }
    gravityChanged_ = false;
    // A body whose collider moved (by its transform, one above it, or a new shape) is awake.
    for (const Shape& s : colliders_)
        if (s.moved && s.body >= 0 && static_cast<size_t>(s.body) < bodies_.size()) Wake(bodies_[s.body]);
}

void PhysicsWorld::Integrate(float dt) {
    for (Body& entry : bodies_) {
        RigidBody* b = entry.body.Get();
        // Cleared before any of the skips below, or ApplyShifts would apply the last step's push
        // again.
        entry.shift = Vector3::zero();
        if (!b || !b->isActiveAndEnabled()) continue;
        if (b->isKinematic) {
            // Pushes on a kinematic body are dropped, not saved up, so they don't all act at once
            // when it becomes simulated.
            b->pendingAcceleration_ = Vector3::zero();
            b->pendingVelocityChange_ = Vector3::zero();
            continue;
        }
        if (entry.asleep) continue;
        Vector3 v = b->velocity;
        // Acceleration is scaled by the step, a velocity change is added whole. The position below
        // then uses the new velocity, not the old one.
        v += b->pendingAcceleration_ * dt;
        if (b->useGravity) v += gravity_ * dt;
        v += b->pendingVelocityChange_;
        b->pendingAcceleration_ = Vector3::zero();
        b->pendingVelocityChange_ = Vector3::zero();
        // Dividing keeps the factor between 0 and 1 however large the drag, so it slows a body but
        // never reverses it: drag * dt of 0.25 keeps 0.8 of the speed, 3 keeps a quarter.
        if (b->drag > 0) v *= 1.0f / (1.0f + b->drag * dt);
        b->velocity = v;

        Vector3 w = b->angularVelocity;
        if (b->angularDrag > 0) w *= 1.0f / (1.0f + b->angularDrag * dt);
        b->angularVelocity = w;

        Transform& t = b->transform();
        if (!(v == Vector3::zero())) t.SetPosition(t.position() + v * dt);
        const float speed = w.magnitude();
        if (speed > 0) {
            // The length of w is the speed in radians per second and w / speed the unit axis; the
            // test above avoids dividing by zero. Normalizing the product stops rounding errors
            // from building up over many steps.
            const Quaternion turn = Quaternion::AngleAxis(speed * dt * math::kRad2Deg, w / speed);
            t.SetRotation((turn * t.rotation()).normalized());
        }
    }
}

void PhysicsWorld::FindCarrier(Shape& s) {
    RigidBody* rb = s.c->attachedRigidbody();
    const bool live = rb && rb->slot_ < bodies_.size() && bodies_[rb->slot_].body.Get() == rb;
    // -1 means no listed body carries the collider. The index holds only until bodies_ is
    // reordered.
    s.body = live ? static_cast<int>(rb->slot_) : -1;
    s.carrierKnown = true;
}

void PhysicsWorld::FindNested() {
    // Each moves the other (a body carries the bodies below it): neither may sleep.
    for (Body& entry : bodies_) entry.nested = false;
    for (Body& entry : bodies_) {
        const RigidBody* b = entry.body.Get();
        // The walk starts at the parent, so a body does not count as its own carrier, and goes to
        // the root, so bodies several levels apart are marked too.
        for (const SceneObject* o = b ? b->gameObject().parent() : nullptr; o; o = o->parent())
            for (const auto& comp : o->components())
                if (const RigidBody* above = comp->AsRigidBody(); above && above->slot_ < bodies_.size()) {
                    entry.nested = true;
                    bodies_[above->slot_].nested = true;
                }
    }
}

void PhysicsWorld::Refresh(Shape& s) {
    OrientedBox box;
    // Without a box, s.box keeps its old value, so readers must check hasBox first. The shape
    // still counts as fresh and is not asked again until it moves.
    s.hasBox = s.c->WorldBox(box);
    if (s.hasBox) s.box = WithBounds(box);
    s.fresh = true;
    s.changedForTriggers = true;
}

void PhysicsWorld::GatherBoxes() {
    // Both arrays run parallel to colliders_, so the indices the broad phase returns are also
    // indices of shapes.
    bounds_.resize(colliders_.size());
    groups_.resize(colliders_.size());
    for (size_t i = 0; i < colliders_.size(); ++i) groups_[i] = Gather(colliders_[i], bounds_[i]);
    // carriersStale_ is cleared only after the loop above, as Gather reads it for each shape.
    if (carriersStale_) FindNested();
    carriersStale_ = false;
    // Done after all shapes are gathered, since WakeBeside goes by their current carriers and
    // boxes.
    for (const Bounds& gone : vanished_) WakeBeside(gone);
    vanished_.clear();
}

BroadPhase::Group PhysicsWorld::Gather(Shape& s, Bounds& bounds) {
    Collider* c = s.collider.Get();
    if (!c || !c->isActiveAndEnabled()) return BroadPhase::kOut;
    if (!s.carrierKnown || carriersStale_) FindCarrier(s);
    // Covers a carrier found only on the line above, which WakeChangedBodies could not have known.
    if (s.moved && s.body >= 0) Wake(bodies_[static_cast<size_t>(s.body)]);
    const RigidBody* rb = s.body >= 0 ? bodies_[static_cast<size_t>(s.body)].body.Get() : nullptr;
    // The old role and bounds are taken before they are overwritten below. A floor moved from x =
    // 0 to x = 5 must wake what lay on it at 0 as well as what it meets at 5.
    const bool wasSolid = s.hasBox && !s.trigger && !s.dynamic;
    const Bounds before = s.box.bounds;
    const bool dynamic = rb && rb->isActiveAndEnabled() && !rb->isKinematic;
    // A change of role without a move leaves the box fresh, so Refresh would not set this;
    // TriggerContacts would then reuse the last step's answer.
    if (s.trigger != c->isTrigger || s.dynamic != dynamic) s.changedForTriggers = true;
    s.trigger = c->isTrigger;
    s.dynamic = dynamic;
    if (!s.fresh) Refresh(s);
    // A solid that moved wakes the sleeping bodies where it was and where it is.
    if (s.moved && wasSolid) WakeBeside(before);
    if (s.moved && s.hasBox && !s.trigger && !s.dynamic) WakeBeside(s.box.bounds);
    s.moved = false;
    if (!s.hasBox) return BroadPhase::kOut;
    bounds = s.box.bounds;
    return s.trigger ? BroadPhase::kTrigger : (s.dynamic ? BroadPhase::kBody : BroadPhase::kSolid);
}

void PhysicsWorld::WakeBeside(const Bounds& solid) {
    if (sleeping_ == 0) return;
    // A body at rest was pushed just clear of what it lies on: the bounds are widened to meet it.
    constexpr float kMargin = 0.01f;
    Bounds near = solid;
    // With a floor top at y = 1 and a body's underside at 1.004, the plain bounds miss each other;
    // widened to 1.01 they overlap and the body wakes.
    near.min -= Vector3{kMargin, kMargin, kMargin};
    near.max += Vector3{kMargin, kMargin, kMargin};
    for (const Shape& s : colliders_)
        if (s.dynamic && s.body >= 0 && bodies_[static_cast<size_t>(s.body)].asleep &&
            BoundsOverlap(s.box.bounds, near))
            Wake(bodies_[static_cast<size_t>(s.body)]);
}

void PhysicsWorld::FindPairs() {
    broad_.Find(bounds_, groups_, found_);
    candidates_.clear();
    for (const auto& [i, j] : found_) {
        const Shape& a = colliders_[i];
        const Shape& b = colliders_[j];
        if (a.object == b.object) continue;             // own colliders never touch
        // The test for >= 0 matters: two colliders without a body both hold -1 and would otherwise
        // pass for parts of one body.
        if (a.body >= 0 && a.body == b.body) continue;  // nor those of one body
        candidates_.push_back({i, j, a.trigger || b.trigger});
    }
}

void PhysicsWorld::Sleep(float dt) {
    for (Body& entry : bodies_) {
        RigidBody* b = entry.body.Get();
        if (!b || entry.asleep || entry.nested || !b->isActiveAndEnabled() || b->isKinematic) continue;
        const float limit = Physics::kSleepSpeed * Physics::kSleepSpeed;
        // Measured after RestingContacts has removed the velocity into the solid, so the speed
        // gravity adds each step does not keep a resting body awake. Squares are compared to save
        // the roots.
        const bool slow = b->velocity.sqrMagnitude() <= limit && b->angularVelocity.sqrMagnitude() <= limit;
        // Only an unbroken run of slow steps counts; one faster step starts it again from zero.
        entry.slowSeconds = slow && sleepAllowed ? entry.slowSeconds + dt : 0;
        if (entry.slowSeconds < Physics::kSleepSeconds) continue;
        entry.asleep = true;
        entry.sleptWithGravity = b->useGravity;
        b->velocity = Vector3::zero();
        b->angularVelocity = Vector3::zero();
        ++sleeping_;
    }
    // The step's own moves woke nothing: only what moves them from now on does.
    for (Shape& s : colliders_) s.moved = false;
}

// ---- public face ---------------------------------------------------------------------------

Transform* RaycastHit::transform() const {
    Collider* c = collider.Get();
    return c ? &c->transform() : nullptr;
}

SceneObject* RaycastHit::gameObject() const {
    Collider* c = collider.Get();
    return c ? &c->gameObject() : nullptr;
}

namespace Physics {
Vector3 gravity() {
    return PhysicsWorld::Get().gravity();
}
void SetGravity(Vector3 g) {
    PhysicsWorld::Get().SetGravity(g);
}

std::optional<RaycastHit> CastRay(Vector3 origin, Vector3 direction, float maxDistance) {
    return PhysicsWorld::Get().CastRay(origin, direction, maxDistance);
}
std::optional<RaycastHit> CastRay(const Ray& ray, float maxDistance) {
    return PhysicsWorld::Get().CastRay(ray.origin, ray.direction, maxDistance);
}
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance) {
    auto h = PhysicsWorld::Get().CastRay(origin, direction, maxDistance);
    if (!h) return false;
    // On a miss `hit` keeps what the caller had in it.
    hit = *h;
    return true;
}

bool BoxesOverlap(const OrientedBox& a, const OrientedBox& b) {
    // The pw:: is needed: a plain call would find this function itself and recurse without end.
    return pw::BoxesOverlap(a, b);
}

size_t LiveColliderCount() {
    return PhysicsWorld::Get().LiveColliders();
}
size_t LiveBodyCount() {
    return PhysicsWorld::Get().LiveBodies();
}
size_t ContactCount() {
    return PhysicsWorld::Get().Contacts();
}
size_t RaysCast() {
    return PhysicsWorld::Get().RaysCast();
}
void SetSleeping(bool on) {
    // Turning it off wakes the sleepers at the start of the next step, not at once.
    PhysicsWorld::Get().sleepAllowed = on;
}
size_t SleepingBodyCount() {
    return PhysicsWorld::Get().SleepingBodies();
}
}  // namespace Physics

void InstallPhysicsInputCamera() {
    auto& rt = Runtime::Get();
    rt.AddSystem(Phase::Physics, &PhysicsWorld::Get());
    // Moves of transforms reach ColliderMoved through this hook; without it the world would go on
    // using the boxes it last found.
    Transform::SetCollidersMovedHook([](SceneObject& o) { PhysicsWorld::Get().CollidersMoved(o); });
    rt.AddSystem(Phase::Late, &detail::TouchInputSystem());
    rt.AddSystem(Phase::Late, &detail::CameraListSystem());
}

void RegisterPhysicsInputCameraComponents() {
    ComponentRegistry::Register<BoxCollider>();
    ComponentRegistry::Register<RigidBody>();
    ComponentRegistry::Register<Camera>();
}

}  // namespace pw
