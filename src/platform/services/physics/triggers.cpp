// Trigger contacts: which trigger pairs overlap after the step, compared with those of the last
// step; exits are told before enters, both sides each (see physics.h for the rules).
#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/services/physics/world.h"

namespace pw {

namespace {

// A lambda, so that the sort and the search inline it.
constexpr auto ByIds = [](const PhysicsWorld::Pair& x, const PhysicsWorld::Pair& y) {
    return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
};

bool PairLive(const PhysicsWorld::Pair& p) {
    const Collider* a = p.a.Get();
    const Collider* b = p.b.Get();
    return a && b && a->isActiveAndEnabled() && b->isActiveAndEnabled() && a->contactSerial() == p.serialA &&
           b->contactSerial() == p.serialB;
}

PhysicsWorld::Pair MakePair(Collider* x, Collider* y) {
    if (y->InstanceId() < x->InstanceId()) std::swap(x, y);
    return {x->InstanceId(),  y->InstanceId(),    Ref<Collider>(x),
            Ref<Collider>(y), x->contactSerial(), y->contactSerial()};
}

enum class Message { Enter, Exit };

// Every enabled behaviour on `self`'s object, in component order, gets `other`.
void TellSide(Collider* self, Collider* other, const PhysicsWorld::Pair& p, Message m) {
    Ref<SceneObject> object(&self->gameObject());
    auto& rt = Runtime::Get();
    for (size_t k = 0;; ++k) {
        SceneObject* o = object.Get();
        if (!o || !PairLive(p) || k >= o->components().size()) return;
        auto* b = dynamic_cast<Behaviour*>(o->components()[k].get());
        if (!b || !b->isActiveAndEnabled()) continue;
        if (m == Message::Enter)
            rt.Invoke(b, "OnTriggerEnter", [b, other] { b->OnTriggerEnter(*other); });
        else
            rt.Invoke(b, "OnTriggerExit", [b, other] { b->OnTriggerExit(*other); });
    }
}

void Tell(const PhysicsWorld::Pair& p, Message m) {
    if (!PairLive(p)) return;
    TellSide(p.a.Get(), p.b.Get(), p, m);
    if (!PairLive(p)) return;
    TellSide(p.b.Get(), p.a.Get(), p, m);
}

}  // namespace

bool PhysicsWorld::Touched(const Shape& a, const Shape& b) const {
    const Pair key = MakePair(a.c, b.c);
    const auto it = std::lower_bound(previous_.begin(), previous_.end(), key, ByIds);
    return it != previous_.end() && it->idA == key.idA && it->idB == key.idB;
}

void PhysicsWorld::TriggerContacts() {
    current_.clear();
    for (const Candidate& c : candidates_) {
        if (!c.trigger) continue;
        const Shape& a = colliders_[c.a];
        const Shape& b = colliders_[c.b];
        // Two boxes as they were at the last step overlap as they did then.
        const bool same = !a.changedForTriggers && !b.changedForTriggers;
        if (same ? Touched(a, b) : BoxesOverlap(a.box.box, b.box.box)) current_.push_back(MakePair(a.c, b.c));
    }
    for (Shape& s : colliders_) s.changedForTriggers = false;
    std::sort(current_.begin(), current_.end(), ByIds);
    FindEntersAndExits();
    previous_.swap(current_);
    TellAll();
}

void PhysicsWorld::FindEntersAndExits() {
    // Both lists are sorted by ids: one walk finds what started and what stopped. A pair gone
    // because a side left play is forgotten without a message; one whose side was switched off
    // and on again since is a new contact.
    exits_.clear();
    enters_.clear();
    size_t i = 0, j = 0;
    while (i < previous_.size() || j < current_.size()) {
        const bool old = j == current_.size() || (i < previous_.size() && ByIds(previous_[i], current_[j]));
        const bool fresh = i == previous_.size() || (j < current_.size() && ByIds(current_[j], previous_[i]));
        if (old && PairLive(previous_[i])) exits_.push_back(previous_[i]);
        if (fresh) enters_.push_back(current_[j]);
        if (!old && !fresh &&
            (previous_[i].serialA != current_[j].serialA || previous_[i].serialB != current_[j].serialB))
            enters_.push_back(current_[j]);
        i += fresh ? 0 : 1;
        j += old ? 0 : 1;
    }
}

void PhysicsWorld::TellAll() {
    // Handlers may switch colliders off, move objects or cast rays: they only ever see lists that
    // are no longer walked, and every message checks that both sides are still in play.
    for (const Pair& p : exits_) Tell(p, Message::Exit);
    for (const Pair& p : enters_) Tell(p, Message::Enter);
    exits_.clear();
    enters_.clear();
}

}  // namespace pw
