// The physics step: bodies, resting contacts, trigger contacts; and ray casts.
//
// Broad phase: sort-and-sweep of the colliders' world bounds along x, pairing only the kinds of
// collider that can meet (see BroadPhase). Ray casts reuse the boxes of the step (see CastRay).
// Every buffer is kept from step to step.
#include "platform/services/physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/component_registry.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/services/camera.h"
#include "platform/services/physics_world.h"

namespace pw {

namespace detail {
System& TouchInputSystem();  // input.cpp
System& CameraListSystem();  // camera.cpp
}  // namespace detail

namespace {

[[gnu::always_inline]] inline float AbsDot(Vector3 a, Vector3 b) {
    return std::fabs(Vector3::Dot(a, b));
}

// The plain form; with SSE the lanes form below is used instead.
[[maybe_unused, gnu::always_inline]] inline float Radius(const OrientedBox& box, Vector3 axis) {
    return box.half[0] * AbsDot(box.axis[0], axis) + box.half[1] * AbsDot(box.axis[1], axis) +
           box.half[2] * AbsDot(box.axis[2], axis);
}

#if defined(__SSE2__)
// A box's three axes and half extents laid out across the lanes of SSE registers, so that the
// three dot products of Radius are taken at once: each lane does the scalar products and sums in
// the scalar order, and the lanes are added up in that order too, so the result is bit for bit
// Radius's (no fused multiply-add in either).
struct BoxLanes {
    __m128 x, y, z, half;
    explicit BoxLanes(const OrientedBox& b)
        : x(_mm_setr_ps(b.axis[0].x, b.axis[1].x, b.axis[2].x, 0)),
          y(_mm_setr_ps(b.axis[0].y, b.axis[1].y, b.axis[2].y, 0)),
          z(_mm_setr_ps(b.axis[0].z, b.axis[1].z, b.axis[2].z, 0)),
          half(_mm_setr_ps(b.half[0], b.half[1], b.half[2], 0)) {}
};

[[gnu::always_inline]] inline float Radius(const BoxLanes& box, Vector3 axis) {
    const __m128 dots =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(box.x, _mm_set1_ps(axis.x)), _mm_mul_ps(box.y, _mm_set1_ps(axis.y))),
                   _mm_mul_ps(box.z, _mm_set1_ps(axis.z)));
    const __m128 terms = _mm_mul_ps(box.half, _mm_andnot_ps(_mm_set1_ps(-0.0f), dots));
    const __m128 first2 = _mm_add_ss(terms, _mm_shuffle_ps(terms, terms, _MM_SHUFFLE(1, 1, 1, 1)));
    return _mm_cvtss_f32(_mm_add_ss(first2, _mm_movehl_ps(terms, terms)));
}
#else
// Without SSE (wasm, ARM) the lanes are the box itself, by reference.
struct BoxLanes {
    const OrientedBox& box;
    explicit BoxLanes(const OrientedBox& b) : box(b) {}
};

[[gnu::always_inline]] inline float Radius(const BoxLanes& lanes, Vector3 axis) {
    return Radius(lanes.box, axis);
}
#endif

// The overlap of the two boxes' shadows on `axis` (unit length); negative when they are apart.
[[gnu::always_inline]] inline float OverlapOn(const OrientedBox& a, const OrientedBox& b, const BoxLanes& la,
                                              const BoxLanes& lb, Vector3 axis, float& centreGap) {
    centreGap = Vector3::Dot(b.center - a.center, axis);
    return Radius(la, axis) + Radius(lb, axis) - std::fabs(centreGap);
}

// Boxes whose axes all line up (a coin turned a quarter on a belt, a box on the floor) are
// separated, if at all, along a face axis of the first: the other twelve axes repeat those three.
bool Aligned(const OrientedBox& a, const OrientedBox& b) {
    constexpr float kParallel = 1.0f - 1e-6f;
    for (int j = 0; j < 3; ++j) {
        bool found = false;
        for (int i = 0; i < 3 && !found; ++i) found = AbsDot(a.axis[i], b.axis[j]) >= kParallel;
        if (!found) return false;
    }
    return true;
}

// Walks the separating axes, calling `f(axis, isEdgeAxis)` until it returns false.
template <class F>
bool ForEachAxis(const OrientedBox& a, const OrientedBox& b, F&& f) {
    for (int i = 0; i < 3; ++i)
        if (!f(a.axis[i], false)) return false;
    if (Aligned(a, b)) return true;
    for (int i = 0; i < 3; ++i)
        if (!f(b.axis[i], false)) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Vector3 c = Vector3::Cross(a.axis[i], b.axis[j]);
            float len = c.magnitude();
            if (len < 1e-5f) continue;  // parallel edges: a face axis already covers them
            if (!f(c / len, true)) return false;
        }
    return true;
}

// Least push that separates `b` from `a`: `normal` points from a towards b. Face axes are
// preferred over edge axes unless an edge axis is clearly shallower, so that a box resting on
// another settles flat instead of sliding off a corner.
bool Penetration(const OrientedBox& a, const OrientedBox& b, Vector3& normal, float& depth) {
    float best = std::numeric_limits<float>::infinity();
    const BoxLanes la(a), lb(b);
    bool overlap = ForEachAxis(a, b, [&](Vector3 axis, bool edge) {
        float gap = 0;
        float o = OverlapOn(a, b, la, lb, axis, gap);
        if (o < 0) return false;
        if (edge ? o < best * 0.95f : o < best) {
            best = o;
            normal = gap >= 0 ? axis : -axis;
        }
        return true;
    });
    depth = best;
    return overlap;
}

void Bounds(const OrientedBox& box, Vector3& min, Vector3& max) {
    Vector3 e;
    e.x = box.half[0] * std::fabs(box.axis[0].x) + box.half[1] * std::fabs(box.axis[1].x) +
          box.half[2] * std::fabs(box.axis[2].x);
    e.y = box.half[0] * std::fabs(box.axis[0].y) + box.half[1] * std::fabs(box.axis[1].y) +
          box.half[2] * std::fabs(box.axis[2].y);
    e.z = box.half[0] * std::fabs(box.axis[0].z) + box.half[1] * std::fabs(box.axis[1].z) +
          box.half[2] * std::fabs(box.axis[2].z);
    min = box.center - e;
    max = box.center + e;
}

bool BodyLive(const std::vector<Ref<RigidBody>>& bodies, const RigidBody* b, size_t slot) {
    return b && slot < bodies.size() && bodies[slot].Get() == b && b->isActiveAndEnabled();
}

// Bit for bit, word by word (no call out, and -0 differs from 0).
template <class T>
bool SameWords(const T& a, const T& b) {
    static_assert(sizeof(T) % 4 == 0);
    uint32_t wa[sizeof(T) / 4], wb[sizeof(T) / 4];
    std::memcpy(wa, &a, sizeof a);
    std::memcpy(wb, &b, sizeof b);
    uint32_t diff = 0;
    for (size_t i = 0; i < sizeof(T) / 4; ++i) diff |= wa[i] ^ wb[i];
    return diff == 0;
}

bool SameBits(const OrientedBox& a, const OrientedBox& b) {
    static_assert(sizeof(OrientedBox) == 15 * sizeof(float));
    return SameWords(a, b);
}

RigidBody* BodyComponent(const Component& c) {
    constexpr std::string_view kBody = RigidBody::kTypeName;
    return std::string_view(c.TypeName()) == kBody ? dynamic_cast<RigidBody*>(const_cast<Component*>(&c))
                                                   : nullptr;
}

}  // namespace

// ---- registration --------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Get() {
    static PhysicsWorld world;
    return world;
}

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->slot_ < colliders_.size() && colliders_[c->slot_].Get() == c) return;
    c->slot_ = colliders_.size();
    colliders_.emplace_back(c);
    c->transform().carriesColliders_ = true;
    ColliderMoved(c);
}

void PhysicsWorld::ColliderMoved(Collider* c) {
    ++c->moves_;
    if (c->movedSinceGather_) {
        // Listed already: the sphere found for it no longer holds.
        if (c->movedIndex_ < moved_.size() && moved_[c->movedIndex_].collider.Get() == c)
            moved_[c->movedIndex_].known = false;
        return;
    }
    if (c->slot_ >= colliders_.size() || colliders_[c->slot_].Get() != c) return;
    ListMoved(c);
}

void PhysicsWorld::ListMoved(Collider* c) const {
    c->movedSinceGather_ = true;
    c->movedIndex_ = static_cast<uint32_t>(moved_.size());
    Moved& m = moved_.emplace_back();
    m.collider = Ref<Collider>(c);
    if (c->sphereKept_ && c->keptSphereMoves_ == c->moves_) {
        m.centre = c->keptCentre_;
        m.radius = c->keptRadius_;
        m.hasSphere = c->keptHasSphere_;
        m.known = true;
    }
}

void PhysicsWorld::CollidersMoved(const SceneObject& o) {
    for (const auto& comp : o.components())
        if (Collider* c = comp->AsCollider()) ColliderMoved(c);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    size_t slot = c->slot_;
    if (slot >= colliders_.size() || colliders_[slot].Get() != c) return;
    colliders_[slot] = colliders_.back();
    if (Collider* moved = colliders_[slot].Get()) moved->slot_ = slot;
    colliders_.pop_back();
    c->slot_ = SIZE_MAX;
}

void PhysicsWorld::AddBody(RigidBody* b) {
    if (b->slot_ < bodies_.size() && bodies_[b->slot_].Get() == b) return;
    b->slot_ = bodies_.size();
    bodies_.emplace_back(b);
    ++b->transform().liveBodies_;
}

void PhysicsWorld::RemoveBody(RigidBody* b) {
    size_t slot = b->slot_;
    if (slot >= bodies_.size() || bodies_[slot].Get() != b) return;
    bodies_[slot] = bodies_.back();
    if (RigidBody* moved = bodies_[slot].Get()) moved->slot_ = slot;
    bodies_.pop_back();
    b->slot_ = SIZE_MAX;
    --b->transform().liveBodies_;
}

size_t PhysicsWorld::LiveColliders() const {
    return static_cast<size_t>(
        std::count_if(colliders_.begin(), colliders_.end(), [](auto& r) { return bool(r); }));
}

size_t PhysicsWorld::LiveBodies() const {
    return static_cast<size_t>(
        std::count_if(bodies_.begin(), bodies_.end(), [](auto& r) { return bool(r); }));
}

void PhysicsWorld::Reset() {
    colliders_.clear();
    bodies_.clear();
    shapes_.clear();
    order_.clear();
    for (auto& g : groupRanks_) g.clear();
    partners_.clear();
    candidates_.clear();
    shifts_.clear();
    previous_.clear();
    current_.clear();
    exits_.clear();
    enters_.clear();
    memo_.clear();
    memoNext_.clear();
    lastShapes_.clear();
    moved_.clear();
    rayGridStale_ = true;
    resting_.clear();
    bodyShape_.clear();
    restingCount_ = bodiesAtRest_ = 0;
    skipBodiesAtRest = true;
    gravity = {0, Physics::kDefaultGravityY, 0};
}

// ---- the step ------------------------------------------------------------------------------

void PhysicsWorld::Step() {
    Integrate(Time::kFixedStepSeconds);
    GatherShapes();
    BroadPhase();
    RestingContacts();
    TriggerContacts();
}

// ---- bodies at rest ------------------------------------------------------------------------
//
// Coins lying in a box end every step exactly where they began it: gravity pulls them in, the
// floor pushes them back out by the same bits. A body whose last step ended bit for bit in the
// state it began in, and which starts this step in that state again, with the same boxes to push
// it, would do exactly the same again: it is left as it is. What the step gives the others from
// it (its gathered box, its shift, whether it was pushed) is taken from the record of that step,
// so the broad phase, the trigger contacts and the ray casts see what they always saw.
//
// What a body's step depends on, and how each is known unchanged:
//   - its own state (velocities, forces, gravity, drag, local pose): compared bit for bit;
//   - the poses above it and its collider's shape: its collider's move count, which grows at
//     every move of its transform or one above it while its pose is kept (it is, from the record
//     on) and at every change of its shape or re-enable;
//   - the boxes its resting contacts met, in their order: compared after the broad phase;
//   - nothing else moves with it: no live body above or below it (checked every step), and no
//     other collider carried by it (checked while gathering).
// A body that fails a check after its integration was skipped is given that integration then
// (the same values, as nothing it reads has changed), before anything has used its pose.

namespace {
detail::BodyStepStart StepStart(RigidBody& b, Vector3 gravity) {
    detail::BodyStepStart s;
    s.velocity = b.velocity;
    s.angularVelocity = b.angularVelocity;
    s.localPosition = b.transform().localPosition();
    s.localRotation = b.transform().localRotation();
    s.localScale = b.transform().localScale();
    s.gravity = gravity;
    s.drag = b.drag;
    s.angularDrag = b.angularDrag;
    s.useGravity = b.useGravity ? 1 : 0;
    return s;
}

bool SameBits(const detail::BodyStepStart& a, const detail::BodyStepStart& b) {
    static_assert(sizeof(detail::BodyStepStart) == 28 * 4);
    return SameWords(a, b);
}
}  // namespace

void PhysicsWorld::MarkNestedBodies() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        RigidBody* b = bodies_[i].Get();
        if (!b || !b->isActiveAndEnabled()) continue;
        if (b->transform().liveBodies_ > 1) b->nestedStep_ = step_;
        for (SceneObject* o = b->gameObject().parent(); o; o = o->parent()) {
            if (o->transform().liveBodies_ == 0) continue;
            b->nestedStep_ = step_;
            for (const auto& comp : o->components())
                if (RigidBody* above = BodyComponent(*comp)) above->nestedStep_ = step_;
        }
    }
}

bool PhysicsWorld::StillAtRest(const RigidBody& b) const {
    const detail::BodyAtRest& r = b.rest_;
    if (!r.valid || b.nestedStep_ == step_) return false;
    if (!detail::IsAlive(r.colliderId) || r.collider->moves_ != r.colliderMoves ||
        r.collider->isTrigger != r.isTrigger)
        return false;
    // Its local pose and the poses above it are covered by the move count: its pose has been kept
    // since the record, so any change of them since reached the collider (Transform::Moved). The
    // rest is compared field by field, in place.
    const detail::BodyStepStart& was = r.start;
    const float drag = b.drag, angularDrag = b.angularDrag;
    const uint32_t useGravity = b.useGravity ? 1 : 0;
    return SameWords(b.velocity, was.velocity) && SameWords(b.angularVelocity, was.angularVelocity) &&
           SameWords(b.pendingAcceleration_, was.pendingAcceleration) &&
           SameWords(b.pendingVelocityChange_, was.pendingVelocityChange) &&
           SameWords(gravity, was.gravity) && SameWords(drag, was.drag) &&
           SameWords(angularDrag, was.angularDrag) && useGravity == was.useGravity;
}

void PhysicsWorld::Wake(size_t i, bool afterGather) {
    RigidBody* b = bodies_[i].Get();
    resting_[i] = 0;
    --restingCount_;
    detail::BodyAtRest& r = b->rest_;
    r.valid = false;
    b->stepStart_ = r.start;
    b->velocity = r.velocity;
    b->pendingAcceleration_ = Vector3::zero();
    b->pendingVelocityChange_ = Vector3::zero();
    b->integratedVelocity_ = r.velocity;
    b->integratedLocalPosition_ = r.localPosition;
    b->integrationMoved_ = r.integrationMoved;
    if (!r.integrationMoved) return;
    Collider* c = detail::IsAlive(r.colliderId) ? r.collider : nullptr;
    const bool listed = c && c->movedSinceGather_;
    b->transform().SetLocalPosition(r.localPosition);
    if (!afterGather || !c) return;  // the gather starts again and sees the move
    // As the gather would have left it: its box kept at this pose, and not listed as moved.
    OrientedBox box;
    Vector3 lo, hi;
    KeptBox(c, box, lo, hi);
    if (!listed && c->movedSinceGather_) {
        c->movedSinceGather_ = false;
        for (size_t k = moved_.size(); k-- > 0;)
            if (moved_[k].collider.Get() == c) {
                moved_[k].collider = nullptr;  // left in place: the others keep their indices
                break;
            }
    }
}

void PhysicsWorld::Integrate(float dt) {
    ++step_;
    resting_.assign(bodies_.size(), 0);
    restingCount_ = 0;
    if (skipBodiesAtRest) {
        bool any = false;
        for (const auto& ref : bodies_)
            if (RigidBody* b = ref.Get(); b && b->rest_.valid) {
                any = true;
                break;
            }
        if (any) MarkNestedBodies();
    }
    for (size_t i = 0; i < bodies_.size(); ++i) {
        RigidBody* b = bodies_[i].Get();
        if (!b || !b->isActiveAndEnabled()) continue;
        if (b->isKinematic) {
            b->rest_.valid = false;
            b->pendingAcceleration_ = Vector3::zero();
            b->pendingVelocityChange_ = Vector3::zero();
            continue;
        }
        if (skipBodiesAtRest && StillAtRest(*b)) {
            resting_[i] = 1;
            ++restingCount_;
            b->rest_.collider->restingStep_ = step_;
            b->rest_.collider->restingSlot_ = static_cast<uint32_t>(i);
            continue;
        }
        b->rest_.valid = false;
        b->stepStart_ = StepStart(*b, gravity);
        b->stepStart_.pendingAcceleration = b->pendingAcceleration_;
        b->stepStart_.pendingVelocityChange = b->pendingVelocityChange_;

        Vector3 v = b->velocity;
        v += b->pendingAcceleration_ * dt;
        if (b->useGravity) v += gravity * dt;
        v += b->pendingVelocityChange_;
        b->pendingAcceleration_ = Vector3::zero();
        b->pendingVelocityChange_ = Vector3::zero();
        if (b->drag > 0) v *= 1.0f / (1.0f + b->drag * dt);
        b->velocity = v;

        Vector3 w = b->angularVelocity;
        if (b->angularDrag > 0) w *= 1.0f / (1.0f + b->angularDrag * dt);
        b->angularVelocity = w;

        Transform& t = b->transform();
        b->integrationMoved_ = !(v == Vector3::zero());
        if (b->integrationMoved_) t.SetPosition(t.position() + v * dt);
        float speed = w.magnitude();
        if (speed > 0) {
            Quaternion turn = Quaternion::AngleAxis(speed * dt * math::kRad2Deg, w / speed);
            t.SetRotation((turn * t.rotation()).normalized());
        }
        b->integratedVelocity_ = v;
        b->integratedLocalPosition_ = t.localPosition();
    }
}

void PhysicsWorld::GatherShapes() {
    // The last step's shapes are kept: its trigger answers point at their boxes.
    lastShapes_.swap(shapes_);
    while (!GatherOnce()) {
    }
}

bool PhysicsWorld::GatherOnce() {
    for (auto& m : moved_)
        if (Collider* c = m.collider.Get()) c->movedSinceGather_ = false;
    moved_.clear();
    rayGridStale_ = true;
    shapes_.clear();
    bodyShape_.assign(bodies_.size(), -1);
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i].Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        // The collider of a body left at rest is carried by that body: it was when the body's rest
        // was recorded (the first body on the collider's own object), and a body joining the object
        // comes after it.
        const bool resting = c->restingStep_ == step_ && resting_[c->restingSlot_];
        RigidBody* rb = resting ? bodies_[c->restingSlot_].Get() : c->attachedRigidbody();
        const int body = (rb && BodyLive(bodies_, rb, rb->slot_)) ? static_cast<int>(rb->slot_) : -1;
        if (restingCount_ > 0 && !resting) {
            // A collider that moves with a body left at rest: that body moves after all.
            if (body >= 0 && resting_[static_cast<size_t>(body)]) {
                Wake(static_cast<size_t>(body), false);
                return false;
            }
            if (rb && body < 0)
                for (SceneObject* o = rb->gameObject().parent(); o; o = o->parent()) {
                    if (o->transform().liveBodies_ == 0) continue;
                    for (const auto& comp : o->components())
                        if (RigidBody* above = BodyComponent(*comp);
                            above && above->slot_ < resting_.size() && bodies_[above->slot_].Get() == above &&
                            resting_[above->slot_]) {
                            Wake(above->slot_, false);
                            return false;
                        }
                }
        }
        Shape s;
        if (resting) {
            s.box = rb->rest_.box;
            s.min = rb->rest_.min;
            s.max = rb->rest_.max;
            s.boxStamp = 0;  // a body's shape is never a solid
        } else if (!KeptBox(c, s.box, s.min, s.max)) {
            continue;
        }
        if (!resting) s.boxStamp = c->keptMoves_;
        s.collider = c;
        s.colliderId = c->InstanceId();
        s.objectId = c->gameObject().InstanceId();
        s.body = body;
        s.trigger = c->isTrigger;
        s.dynamic = s.body >= 0 && !rb->isKinematic;
        s.rayFresh = false;
        if (body >= 0) {
            int32_t& own = bodyShape_[static_cast<size_t>(body)];
            own = own == -1 ? static_cast<int32_t>(shapes_.size()) : -2;
        }
        shapes_.push_back(s);
    }
    return true;
}

bool PhysicsWorld::KeptBox(Collider* c, OrientedBox& box, Vector3& min, Vector3& max) {
    // Every change of the box counts in moves_: its own shape, and a move of its transform or of
    // one above it (Transform::Moved), and joining the world again.
    if (!c->boxKept_ || c->keptMoves_ != c->moves_) {
        c->keptHasBox_ = c->WorldBox(c->keptBox_);
        if (c->keptHasBox_) Bounds(c->keptBox_, c->keptMin_, c->keptMax_);
        c->keptMoves_ = c->moves_;
        c->boxKept_ = true;
    }
    if (!c->keptHasBox_) return false;
    box = c->keptBox_;
    min = c->keptMin_;
    max = c->keptMax_;
    return true;
}

void PhysicsWorld::BroadPhase() {
    // Sort and sweep along x, in three groups: triggers meet everything, simulated bodies meet
    // triggers and solids (bodies never push each other), solids meet triggers and bodies. A shape is paired
    // only with the groups it can meet, so coins heaped in one box cost what they touch, not what they crowd.
    // Candidates come out in sweep order, as a single list swept pair by pair would give them: resting
    // contacts add up in that order.
    // The order is total (ties go by index), so any sort gives the same one: the last step's
    // order is nearly sorted already when the shapes are the same ones, and an insertion sort
    // finishes it in a pass; one that has to move too much hands over to a full sort.
    sweepKeys_.resize(shapes_.size());
    for (size_t i = 0; i < shapes_.size(); ++i) sweepKeys_[i] = shapes_[i].min.x;
    auto before = [this](uint32_t a, uint32_t b) {
        if (sweepKeys_[a] != sweepKeys_[b]) return sweepKeys_[a] < sweepKeys_[b];
        return a < b;
    };
    bool sorted = false;
    if (order_.size() == shapes_.size() && !order_.empty()) {
        size_t budget = 8 * order_.size();
        sorted = true;
        for (size_t i = 1; i < order_.size() && sorted; ++i) {
            const uint32_t v = order_[i];
            size_t j = i;
            for (; j > 0 && before(v, order_[j - 1]); --j) {
                order_[j] = order_[j - 1];
                if (--budget == 0) break;
            }
            order_[j] = v;
            sorted = budget > 0;
        }
    }
    if (!sorted) {
        order_.resize(shapes_.size());
        for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<uint32_t>(i);
        std::sort(order_.begin(), order_.end(), before);
    }
    enum { kTrigger, kBody, kSolid };
    auto groupOf = [](const Shape& s) { return s.trigger ? kTrigger : (s.dynamic ? kBody : kSolid); };
    // Each group's bounds in sweep order, side by side, for the sweep to run along.
    for (auto& g : groupRanks_) g.clear();
    for (size_t r = 0; r < order_.size(); ++r) {
        const Shape& sh = shapes_[order_[r]];
        groupRanks_[groupOf(sh)].push_back(
            {sh.min.x, sh.max.x, sh.min.y, sh.max.y, sh.min.z, sh.max.z, static_cast<uint32_t>(r)});
    }
    size_t next[3] = {0, 0, 0};  // per group: the first rank not yet behind the sweep
    candidates_.clear();
    for (size_t ii = 0; ii < order_.size(); ++ii) {
        const Shape& a = shapes_[order_[ii]];
        const int ga = groupOf(a);
        ++next[ga];  // a itself
        partners_.clear();
        for (int g = 0; g < 3; ++g) {
            if (ga == g && ga != kTrigger) continue;  // body with body, solid with solid: never
            const auto& ranks = groupRanks_[g];
            for (size_t k = next[g]; k < ranks.size(); ++k) {
                const SweepBox& b = ranks[k];
                if (b.minX > a.max.x) break;
                if (b.minY > a.max.y || a.min.y > b.maxY || b.minZ > a.max.z || a.min.z > b.maxZ) continue;
                partners_.push_back(b.rank);
            }
        }
        // Up to three runs, each in rank order already.
        if (partners_.size() < 64) {
            for (size_t i = 1; i < partners_.size(); ++i) {
                const uint32_t v = partners_[i];
                size_t j = i;
                for (; j > 0 && v < partners_[j - 1]; --j) partners_[j] = partners_[j - 1];
                partners_[j] = v;
            }
        } else {
            std::sort(partners_.begin(), partners_.end());
        }
        for (uint32_t jj : partners_) {
            const Shape& b = shapes_[order_[jj]];
            if (a.objectId == b.objectId) continue;
            if (a.body >= 0 && a.body == b.body) continue;
            bool trigger = a.trigger || b.trigger;
            bool resting = !trigger && a.dynamic != b.dynamic;
            if (trigger || resting) candidates_.push_back({order_[ii], order_[jj], trigger});
        }
    }
}

void PhysicsWorld::RestingContacts() {
    shifts_.assign(bodies_.size(), Vector3::zero());
    pushed_.assign(bodies_.size(), 0);
    touched_.assign(bodies_.size(), 0);
    auto bodyOf = [this](const Candidate& c) {
        return static_cast<size_t>(shapes_[c.a].dynamic ? shapes_[c.a].body : shapes_[c.b].body);
    };
    auto solidOf = [this](const Candidate& c) -> const Shape& {
        return shapes_[c.a].dynamic ? shapes_[c.b] : shapes_[c.a];
    };
    if (restingCount_ > 0) {
        // A body left at rest must meet the same boxes in the same order as in its recorded step.
        cursor_.assign(bodies_.size(), 0);
        mismatch_.assign(bodies_.size(), 0);
        for (const Candidate& c : candidates_) {
            if (c.trigger) continue;
            const size_t i = bodyOf(c);
            if (!resting_[i]) continue;
            const detail::BodyAtRest& r = bodies_[i].Get()->rest_;
            const uint32_t k = cursor_[i]++;
            const Shape& solid = solidOf(c);
            if (k >= r.solidCount || r.solids[k].colliderId != solid.colliderId ||
                r.solids[k].boxStamp != solid.boxStamp)
                mismatch_[i] = 1;
        }
        for (size_t i = 0; i < bodies_.size(); ++i)
            if (resting_[i] && (mismatch_[i] || cursor_[i] != bodies_[i].Get()->rest_.solidCount))
                Wake(i, true);
    }
    bool moved = false;
    for (const Candidate& c : candidates_) {
        if (c.trigger) continue;
        const Shape& s1 = shapes_[c.a];
        const Shape& s2 = shapes_[c.b];
        const Shape& body = s1.dynamic ? s1 : s2;
        const Shape& solid = s1.dynamic ? s2 : s1;
        const size_t bi = static_cast<size_t>(body.body);
        if (resting_[bi]) continue;
        OrientedBox moving = body.box;
        moving.center += shifts_[bi];
        Vector3 normal;
        float depth = 0;
        touched_[bi] = 1;
        if (!Penetration(solid.box, moving, normal, depth)) continue;
        shifts_[bi] += normal * depth;
        if (depth > 0) pushed_[bi] = 1;
        moved = moved || depth > 0;
        RigidBody* rb = bodies_[bi].Get();
        float into = Vector3::Dot(rb->velocity, normal);
        if (into < 0) rb->velocity -= normal * into;
    }
    if (restingCount_ > 0)
        for (size_t i = 0; i < bodies_.size(); ++i)
            if (resting_[i]) {
                const detail::BodyAtRest& r = bodies_[i].Get()->rest_;
                shifts_[i] = r.shift;
                moved = moved || r.pushed;
            }
    if (moved) {
        for (size_t i = 0; i < shifts_.size(); ++i) {
            if (shifts_[i] == Vector3::zero()) continue;
            RigidBody* rb = bodies_[i].Get();
            if (!rb) continue;
            if (resting_[i]) {
                // Where it was pushed to is where it is: only the ray casts must look at its
                // box afresh, as they would after a move.
                Collider* c = rb->rest_.collider;
                if (c->movedSinceGather_) continue;
                if (bodyShape_[i] < 0) {
                    ListMoved(c);
                    continue;
                }
                // Its shape keeps the box the trigger contacts use; the ray casts get the bounds
                // of its box as it stands, and test that box.
                Shape& own = shapes_[static_cast<size_t>(bodyShape_[i])];
                OrientedBox box;
                if (!KeptBox(c, box, own.min, own.max)) {
                    ListMoved(c);
                    continue;
                }
                own.rayFresh = true;
                continue;
            }
            Transform& t = rb->transform();
            t.SetPosition(t.position() + shifts_[i]);
        }
    }
    // Bodies that ended this step bit for bit where they began it.
    bodiesAtRest_ = restingCount_;
    if (skipBodiesAtRest) {
        bool any = false;
        mismatch_.assign(bodies_.size(), 0);  // borrowed: the bodies that record this step
        for (size_t i = 0; i < bodies_.size(); ++i) {
            RigidBody* rb = bodies_[i].Get();
            if (resting_[i] || !rb || !rb->isActiveAndEnabled() || rb->isKinematic || bodyShape_[i] < 0 ||
                rb->nestedStep_ == step_)
                continue;
            // A body whose step did nothing (not moved, no resting contact) costs as little as it
            // would at rest; a body that failed the check lately is looked at less often.
            if (!rb->integrationMoved_ && !touched_[i]) continue;
            if (rb->restWait_ > 0) {
                --rb->restWait_;
                continue;
            }
            const Shape& own = shapes_[static_cast<size_t>(bodyShape_[i])];
            if (&own.collider->gameObject() != &rb->gameObject()) continue;
            if (!SameBits(StepStart(*rb, gravity), rb->stepStart_) ||
                !(rb->pendingAcceleration_ == Vector3::zero()) ||
                !(rb->pendingVelocityChange_ == Vector3::zero())) {
                rb->restBackoff_ = rb->restBackoff_ == 0 ? 1 : std::min<uint8_t>(rb->restBackoff_ * 2, 8);
                rb->restWait_ = rb->restBackoff_;
                continue;
            }
            rb->restBackoff_ = 0;
            mismatch_[i] = 1;
            any = true;
            RecordRest(i, own);
        }
        if (any) {
            for (const Candidate& c : candidates_) {
                if (c.trigger) continue;
                const size_t i = bodyOf(c);
                if (mismatch_[i]) {
                    const Shape& solid = solidOf(c);
                    detail::BodyAtRest& r = bodies_[i].Get()->rest_;
                    if (r.solidCount < detail::BodyAtRest::kMostSolids)
                        r.solids[r.solidCount] = {solid.colliderId, solid.boxStamp};
                    else
                        r.valid = false;  // touches too much to be left at rest
                    ++r.solidCount;
                }
            }
        }
    }
    if (!moved) return;
    for (Shape& s : shapes_)
        if (s.dynamic) s.box.center += shifts_[static_cast<size_t>(s.body)];
}

void PhysicsWorld::RecordRest(size_t i, const Shape& own) {
    RigidBody* rb = bodies_[i].Get();
    detail::BodyAtRest& r = rb->rest_;
    Collider* c = own.collider;
    r.start = rb->stepStart_;
    r.collider = c;
    r.colliderId = own.colliderId;
    r.isTrigger = own.trigger;
    r.velocity = rb->integratedVelocity_;
    r.localPosition = rb->integratedLocalPosition_;
    r.integrationMoved = rb->integrationMoved_;
    r.box = own.box;  // not yet shifted
    r.min = own.min;
    r.max = own.max;
    r.shift = shifts_[i];
    r.pushed = pushed_[i] != 0;
    r.solidCount = 0;
    // Its pose kept from here on, so that any move of it or above it counts in its collider.
    OrientedBox box;
    Vector3 lo, hi;
    KeptBox(c, box, lo, hi);
    r.colliderMoves = c->moves_;
    r.valid = true;
}

bool PhysicsWorld::PairLive(const Pair& p) {
    Collider* a = p.a.Get();
    Collider* b = p.b.Get();
    return a && b && a->isActiveAndEnabled() && b->isActiveAndEnabled() && a->contactSerial_ == p.serialA &&
           b->contactSerial_ == p.serialB;
}

void PhysicsWorld::TriggerContacts() {
    current_.clear();
    // A pair whose two boxes are bit for bit those it had in the last step overlaps as it did then.
    // Candidates come in the same order from step to step while little moves, so the last step's
    // answers are looked up by walking along them.
    memoNext_.clear();
    size_t m = 0;
    for (const Candidate& c : candidates_) {
        if (!c.trigger) continue;
        const Shape& s1 = shapes_[c.a];
        const Shape& s2 = shapes_[c.b];
        int known = -1;
        for (size_t k = m; k < memo_.size() && k < m + 4; ++k)
            if (memo_[k].idA == s1.colliderId && memo_[k].idB == s2.colliderId) {
                if (SameBits(lastShapes_[memo_[k].a].box, s1.box) &&
                    SameBits(lastShapes_[memo_[k].b].box, s2.box))
                    known = memo_[k].overlap ? 1 : 0;
                m = k + 1;
                break;
            }
        const bool overlap = known >= 0 ? known == 1 : Physics::BoxesOverlap(s1.box, s2.box);
        memoNext_.push_back({s1.colliderId, s2.colliderId, c.a, c.b, overlap});
        if (!overlap) continue;
        const Shape& lo = s1.colliderId < s2.colliderId ? s1 : s2;
        const Shape& hi = &lo == &s1 ? s2 : s1;
        Pair& p = current_.emplace_back();
        p.idA = lo.colliderId;
        p.idB = hi.colliderId;
        p.a = lo.collider;
        p.b = hi.collider;
        p.serialA = lo.collider->contactSerial_;
        p.serialB = hi.collider->contactSerial_;
    }
    auto byIds = [](const Pair& x, const Pair& y) { return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB; };
    std::sort(current_.begin(), current_.end(), byIds);

    // Both lists are sorted by ids: one walk finds what started and what stopped.
    exits_.clear();
    enters_.clear();
    size_t i = 0, j = 0;
    while (i < previous_.size() || j < current_.size()) {
        bool takeOld = j == current_.size() || (i < previous_.size() && byIds(previous_[i], current_[j]));
        bool takeNew = i == previous_.size() || (j < current_.size() && byIds(current_[j], previous_[i]));
        if (takeOld) {
            if (PairLive(previous_[i])) exits_.push_back(previous_[i]);  // else forgotten silently
            ++i;
        } else if (takeNew) {
            enters_.push_back(current_[j]);
            ++j;
        } else {
            const Pair& o = previous_[i];
            const Pair& n = current_[j];
            // Switched off and on since the last step: the old contact is void, this is a new one.
            if (o.serialA != n.serialA || o.serialB != n.serialB) enters_.push_back(n);
            ++i;
            ++j;
        }
    }
    previous_.swap(current_);
    memo_.swap(memoNext_);

    // Handlers may switch colliders off, move objects or cast rays: they only ever see lists that
    // are no longer walked, and every message checks that both sides are still in play.
    for (const Pair& p : exits_) Tell(p, Message::Exit);
    for (const Pair& p : enters_) Tell(p, Message::Enter);
    exits_.clear();
    enters_.clear();
}

void PhysicsWorld::Tell(const Pair& p, Message m) {
    if (!PairLive(p)) return;
    TellSide(p.a.Get(), p.b.Get(), p, m);
    if (!PairLive(p)) return;
    TellSide(p.b.Get(), p.a.Get(), p, m);
}

void PhysicsWorld::TellSide(Collider* self, Collider* other, const Pair& p, Message m) {
    Ref<SceneObject> object(&self->gameObject());
    auto& rt = Runtime::Get();
    for (size_t k = 0;; ++k) {
        SceneObject* o = object.Get();
        if (!o || !PairLive(p)) return;
        const auto& comps = o->components();
        if (k >= comps.size()) return;
        auto* b = dynamic_cast<Behaviour*>(comps[k].get());
        if (!b || !b->isActiveAndEnabled()) continue;
        if (m == Message::Enter)
            rt.Invoke(b, "OnTriggerEnter", [b, other] { b->OnTriggerEnter(*other); });
        else
            rt.Invoke(b, "OnTriggerExit", [b, other] { b->OnTriggerExit(*other); });
    }
}

// ---- ray casts -----------------------------------------------------------------------------

size_t PhysicsWorld::RayCell(float x, size_t cells) const {
    // Monotonic in x, which is all the grid needs: the casts use the same cells as the build.
    const float f = std::floor((x - rayCellMin_) * rayCellScale_);
    if (!(f > 0)) return 0;
    return f >= static_cast<float>(cells - 1) ? cells - 1 : static_cast<size_t>(f);
}

void PhysicsWorld::BuildRayGrid() const {
    rayGridStale_ = false;
    rayCellStart_.assign(2, 0);
    rayCellShapes_.clear();
    rayShapeMark_.assign(shapes_.size(), 0);
    rayCastSerial_ = 0;
    if (shapes_.empty()) return;
    // The axis the boxes' centres spread along most.
    Vector3 lo = shapes_[0].box.center, hi = lo;
    for (const Shape& s : shapes_) {
        lo = {std::min(lo.x, s.box.center.x), std::min(lo.y, s.box.center.y), std::min(lo.z, s.box.center.z)};
        hi = {std::max(hi.x, s.box.center.x), std::max(hi.y, s.box.center.y), std::max(hi.z, s.box.center.z)};
    }
    const Vector3 spread = hi - lo;
    rayAxis_ = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
    auto along = [this](Vector3 v) { return rayAxis_ == 0 ? v.x : (rayAxis_ == 1 ? v.y : v.z); };
    const float range = along(spread);
    const size_t cells = range > 0 ? std::min<size_t>(std::max<size_t>(shapes_.size(), 1), 4096) : 1;
    rayCellMin_ = along(lo);
    rayCellScale_ = range > 0 ? static_cast<float>(cells) / range : 1.0f;
    // Counting sort of (cell, shape) entries: every shape in every cell its bounds reach.
    rayShapeCells_.resize(shapes_.size());
    rayCellStart_.assign(cells + 1, 0);
    for (size_t i = 0; i < shapes_.size(); ++i) {
        const uint32_t c0 = static_cast<uint32_t>(RayCell(along(shapes_[i].min), cells));
        const uint32_t c1 = static_cast<uint32_t>(RayCell(along(shapes_[i].max), cells));
        rayShapeCells_[i] = {c0, c1};
        for (uint32_t c = c0; c <= c1; ++c) ++rayCellStart_[c + 1];
    }
    for (size_t c = 0; c < cells; ++c) rayCellStart_[c + 1] += rayCellStart_[c];
    rayCellShapes_.resize(rayCellStart_[cells]);
    std::vector<uint32_t>& fill = rayShapeMark_;  // borrowed as the fill cursors, cleared below
    fill.assign(rayCellStart_.begin(), rayCellStart_.end() - 1);
    for (size_t i = 0; i < shapes_.size(); ++i)
        for (uint32_t c = rayShapeCells_[i].first; c <= rayShapeCells_[i].second; ++c)
            rayCellShapes_[fill[c]++] = static_cast<uint32_t>(i);
    rayShapeMark_.assign(shapes_.size(), 0);
}

void PhysicsWorld::RayTest(Collider* c, const OrientedBox* gathered, Vector3 origin, Vector3 dir,
                           std::optional<RaycastHit>& best, float& bestDistance, size_t& bestSlot) const {
    Vector3 centre;
    float radius = 0;
    if (!c->WorldSphere(centre, radius)) return;
    const Vector3 m = centre - origin;
    const float along = Vector3::Dot(m, dir);
    if (along + radius < 0 || along - radius > bestDistance) return;
    if (m.sqrMagnitude() - along * along > radius * radius) return;
    OrientedBox fresh;
    Vector3 freshMin, freshMax;
    if (!gathered && !KeptBox(c, fresh, freshMin, freshMax)) return;
    const OrientedBox& box = gathered ? *gathered : fresh;
    // Slab test in the box's own axes.
    const Vector3 d = origin - box.center;
    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    Vector3 normal;
    bool miss = false;
    for (int k = 0; k < 3 && !miss; ++k) {
        float e = Vector3::Dot(box.axis[k], d);
        float f = Vector3::Dot(box.axis[k], dir);
        if (std::fabs(f) < 1e-9f) {
            miss = std::fabs(e) > box.half[k];
            continue;
        }
        float t1 = (-box.half[k] - e) / f;
        float t2 = (box.half[k] - e) / f;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tEnter) {
            tEnter = t1;
            normal = f > 0 ? -box.axis[k] : box.axis[k];
        }
        tExit = std::min(tExit, t2);
        miss = tEnter > tExit;
    }
    // A ray that starts inside the box (tEnter < 0) does not see it.
    if (miss || tEnter < 0 || tEnter > bestDistance) return;
    // Equal distance: the collider earlier in the list stays.
    if (best && tEnter == bestDistance && bestSlot < c->slot_) return;
    bestDistance = tEnter;
    bestSlot = c->slot_;
    best = RaycastHit{Ref<Collider>(c), origin + dir * tEnter, normal, tEnter};
}

namespace {
// Whether the segment from `o` along `d` for [0, reach] may touch the box from `lo` to `hi`,
// with a margin wide enough that every box the exact test hits passes.
bool SegmentNearBounds(Vector3 o, Vector3 d, float reach, Vector3 lo, Vector3 hi) {
    float tMin = 0, tMax = reach;
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
    const float los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z};
    for (int k = 0; k < 3; ++k) {
        const float margin = 1e-3f + 1e-4f * (std::fabs(los[k]) + std::fabs(his[k]));
        const float a = los[k] - margin, b = his[k] + margin;
        if (ds[k] == 0) {
            if (os[k] < a || os[k] > b) return false;
            continue;
        }
        float t1 = (a - os[k]) / ds[k], t2 = (b - os[k]) / ds[k];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    return true;
}
}  // namespace

std::optional<RaycastHit> PhysicsWorld::CastRay(Vector3 origin, Vector3 direction, float maxDistance) const {
    if (!(maxDistance >= 0)) return std::nullopt;  // also refuses NaN
    float len = direction.magnitude();
    if (!(len > 0) || !std::isfinite(len)) return std::nullopt;
    const Vector3 dir = direction / len;

    // Candidates: the gathered boxes in the cells the ray passes (those that moved since are
    // looked at afresh instead), then every collider that moved or joined since the step. They
    // are tested in the order of the list of colliders, so a tie goes as it always went.
    rayCandidates_.clear();
    constexpr uint32_t kMoved = 0x80000000u;  // an index in moved_
    constexpr uint32_t kFresh = 0x40000000u;  // a shape whose box the cast finds afresh
    auto consider = [&](uint32_t i) {
        const Shape& s = shapes_[i];
        if (!detail::IsAlive(s.colliderId) || s.collider->movedSinceGather_) return;
        if (!SegmentNearBounds(origin, dir, maxDistance, s.min, s.max)) return;
        rayCandidates_.emplace_back(s.collider->slot_, s.rayFresh ? i | kFresh : i);
    };
    if (shapes_.size() <= kRayScanShapes) {
        // The segment's bounds against each shape's bounds widened by more than the margin
        // SegmentNearBounds allows: a shape apart from them cannot pass it.
        if (rayGridStale_) {
            rayGridStale_ = false;
            rayScan_.resize(shapes_.size());
            for (size_t i = 0; i < shapes_.size(); ++i) {
                const Shape& s = shapes_[i];
                const float smin[3] = {s.min.x, s.min.y, s.min.z}, smax[3] = {s.max.x, s.max.y, s.max.z};
                for (int k = 0; k < 3; ++k) {
                    const float margin = 2e-3f + 2e-4f * (std::fabs(smin[k]) + std::fabs(smax[k]));
                    rayScan_[i].lo[k] = smin[k] - margin;
                    rayScan_[i].hi[k] = smax[k] + margin;
                }
            }
        }
        const float os[3] = {origin.x, origin.y, origin.z}, ds[3] = {dir.x, dir.y, dir.z};
        float lo[3], hi[3];
        for (int k = 0; k < 3; ++k) {
            const float end = ds[k] != 0 ? os[k] + ds[k] * maxDistance : os[k];
            lo[k] = std::min(os[k], end);
            hi[k] = std::max(os[k], end);
        }
        for (uint32_t i = 0; i < rayScan_.size(); ++i) {
            const ScanBounds& b = rayScan_[i];
            if (b.hi[0] < lo[0] || b.lo[0] > hi[0] || b.hi[1] < lo[1] || b.lo[1] > hi[1] || b.hi[2] < lo[2] ||
                b.lo[2] > hi[2])
                continue;
            consider(i);
        }
    } else {
        if (rayGridStale_) BuildRayGrid();
        if (++rayCastSerial_ == 0) {
            std::fill(rayShapeMark_.begin(), rayShapeMark_.end(), 0);
            rayCastSerial_ = 1;
        }
        const float o = rayAxis_ == 0 ? origin.x : (rayAxis_ == 1 ? origin.y : origin.z);
        const float d = rayAxis_ == 0 ? dir.x : (rayAxis_ == 1 ? dir.y : dir.z);
        float lo = o, hi = o;
        if (d != 0) {
            const float end = o + d * maxDistance;
            lo = std::min(o, end);
            hi = std::max(o, end);
        }
        const size_t cells = rayCellStart_.size() - 1;
        for (size_t c = RayCell(lo, cells), e = RayCell(hi, cells); c <= e; ++c) {
            for (uint32_t k = rayCellStart_[c]; k < rayCellStart_[c + 1]; ++k) {
                const uint32_t i = rayCellShapes_[k];
                if (rayShapeMark_[i] == rayCastSerial_) continue;
                rayShapeMark_[i] = rayCastSerial_;
                consider(i);
            }
        }
    }
    // A moved collider's sphere is found again once per move, not once per ray; the exact test
    // starts with the same sphere against the nearest hit so far, so one that misses it here
    // (against the whole reach) would miss there too.
    for (size_t i = 0; i < moved_.size(); ++i) {
        Moved& m = moved_[i];
        Collider* c = m.collider.Get();
        if (!c) continue;
        if (!m.known) {
            if (!c->sphereKept_ || c->keptSphereMoves_ != c->moves_) {
                c->keptSphereMoves_ = c->moves_;
                c->sphereKept_ = true;
                c->keptHasSphere_ = c->WorldSphere(c->keptCentre_, c->keptRadius_);
            }
            m.centre = c->keptCentre_;
            m.radius = c->keptRadius_;
            m.hasSphere = c->keptHasSphere_;
            m.known = true;
        }
        if (!m.hasSphere) continue;
        const Vector3 toCentre = m.centre - origin;
        const float along = Vector3::Dot(toCentre, dir);
        const float radius = m.radius;
        if (along + radius < 0 || along - radius > maxDistance) continue;
        if (toCentre.sqrMagnitude() - along * along > radius * radius) continue;
        rayCandidates_.emplace_back(c->slot_, static_cast<uint32_t>(i) | kMoved);
    }
    std::sort(rayCandidates_.begin(), rayCandidates_.end());

    std::optional<RaycastHit> best;
    float bestDistance = maxDistance;
    size_t bestSlot = SIZE_MAX;
    for (const auto& [slot, ref] : rayCandidates_) {
        const bool moved = (ref & kMoved) != 0;
        const bool fresh = (ref & kFresh) != 0;
        Collider* c = moved ? moved_[ref & ~kMoved].collider.Get() : shapes_[ref & ~kFresh].collider;
        if (slot >= colliders_.size() || colliders_[slot].Get() != c || !c->isActiveAndEnabled()) continue;
        if (moved || fresh) {
            RayTest(c, nullptr, origin, dir, best, bestDistance, bestSlot);
        } else {
            // Not moved since the step: its pose now is the one the step saw.
            RayTest(c, &shapes_[ref].box, origin, dir, best, bestDistance, bestSlot);
        }
    }
    return best;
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
    return PhysicsWorld::Get().gravity;
}
void SetGravity(Vector3 g) {
    PhysicsWorld::Get().gravity = g;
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
    hit = *h;
    return true;
}

bool BoxesOverlap(const OrientedBox& a, const OrientedBox& b) {
    const BoxLanes la(a), lb(b);
    return ForEachAxis(a, b, [&](Vector3 axis, bool) {
        float gap = 0;
        return OverlapOn(a, b, la, lb, axis, gap) >= 0;
    });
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
void SetSkipBodiesAtRest(bool on) {
    PhysicsWorld::Get().skipBodiesAtRest = on;
}
size_t BodiesAtRestCount() {
    return PhysicsWorld::Get().BodiesAtRest();
}
}  // namespace Physics

void InstallPhysicsInputCamera() {
    auto& rt = Runtime::Get();
    rt.AddSystem(Phase::Physics, &PhysicsWorld::Get());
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
