/*
 * Moves enabled agents in a straight line over the x/z plane, one step per frame. Enabling an
 * agent registers it with a shared static system; SetDestination only stores a target, and the
 * system's Step later calls Walk, which moves the transform. Arriving does not clear the path, so
 * hasPath stays true until ResetPath or a disable.
 */
#include "platform/services/navigation.h"

#include <cmath>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace pw {

namespace {

float GroundDistance(Vector3 a, Vector3 b) {
    float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Walks every enabled agent of an active object once per frame step, in the order they were enabled.
class NavSystemImpl final : public System {
public:
    void Add(NavAgent* a) { agents_.emplace_back(a); }
    void Remove(NavAgent* a) {
        // Empties the entry instead of erasing it, so indices hold still if this runs while Step
        // is looping; Step drops empty entries afterwards.
        for (auto& r : agents_)
            if (r.Get() == a) r = nullptr;
    }
    void Step() override {
        float dt = Time::FrameSeconds();
        for (size_t i = 0; i < agents_.size(); ++i)
            if (NavAgent* a = agents_[i].Get()) a->Walk(dt);
        std::erase_if(agents_, [](const Ref<NavAgent>& r) { return !r; });
    }
    void Reset() override { agents_.clear(); }

private:
    std::vector<Ref<NavAgent>> agents_;
};

NavSystemImpl& Sys() {
    static NavSystemImpl sys;
    return sys;
}

}  // namespace

namespace detail {
System& NavigationSystem() {
    return Sys();
}
}  // namespace detail

void NavAgent::Fields(FieldVisitor& v) {
    v("speed", speed);
    v("stoppingDistance", stoppingDistance);
    v("updateRotation", updateRotation);
}

void NavAgent::OnEnable() {
    Sys().Add(this);
}

// A disabled agent forgets its path, as it leaves the ground it was walking on.
void NavAgent::OnDisable() {
    Sys().Remove(this);
    hasPath_ = false;
}

bool NavAgent::SetDestination(Vector3 worldPosition) {
    if (!isActiveAndEnabled()) return false;
    destination_ = worldPosition;
    hasPath_ = true;
    return true;
}

void NavAgent::ResetPath() {
    hasPath_ = false;
}

float NavAgent::remainingDistance() const {
    return hasPath_ ? GroundDistance(transform().position(), destination_) : 0.0f;
}

void NavAgent::Walk(float gameSeconds) {
    if (!hasPath_ || !isActiveAndEnabled()) return;
    Transform& tr = transform();
    Vector3 here = tr.position();
    float remaining = GroundDistance(here, destination_);
    float room = remaining - stoppingDistance;
    // With stoppingDistance at 0 or more, room above 0 also means remaining is above 0, so the
    // divisions below are defined.
    if (room <= 0 || gameSeconds <= 0 || speed <= 0) return;
    float dx = (destination_.x - here.x) / remaining, dz = (destination_.z - here.z) / remaining;
    float step = speed * gameSeconds;
    if (step >= room && stoppingDistance <= 0) {
        tr.SetPosition({destination_.x, here.y, destination_.z});  // land exactly on it
    } else {
        // Trims the last step to end at the stopping distance: with remaining 1.05,
        // stoppingDistance 1 and a step of 0.07, room is 0.05, so it moves 0.05.
        if (step > room) step = room;
        tr.SetPosition({here.x + dx * step, here.y, here.z + dz * step});
    }
    if (updateRotation) tr.SetRotation(Quaternion::LookRotation({dx, 0, dz}));
}

}  // namespace pw
