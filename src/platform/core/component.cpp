/*
 * Connects components to their owning object and to the runtime. Behaviour changes its own flags
 * here, while the runtime sends the hooks and runs the routines handed over to it.
 */
#include "platform/core/component.h"

#include "platform/core/routine.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace pw {

namespace detail {
namespace {
size_t RunVirtualUpdate(HookWalk& walk, size_t at, unsigned handOns) {
    return walk.RunFrom<Behaviour>(at, handOns, &RunVirtualUpdate, [](Behaviour& b) { b.OnUpdate(); });
}
size_t RunVirtualFixedUpdate(HookWalk& walk, size_t at, unsigned handOns) {
    return walk.RunFrom<Behaviour>(at, handOns, &RunVirtualFixedUpdate,
                                   [](Behaviour& b) { b.OnFixedUpdate(); });
}
}  // namespace

const WalkedHooks kVirtualHooks{kAllHooks, &RunVirtualUpdate, &RunVirtualFixedUpdate};
}  // namespace detail

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::tag() const {
    return owner_->tag;
}
const std::string& Component::name() const {
    return owner_->name;
}
// Works without an owner too, showing "?" for the path.
std::string Component::Describe() const {
    return std::string(TypeName()) + " on '" + (owner_ ? owner_->Path() : std::string("?")) + "'";
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject().activeInHierarchy();
}

void Behaviour::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    auto& rt = Runtime::Get();
    // Runs before the early return, so the walks learn of the new flag even for an inactive or not
    // yet created behaviour, which gets no hook from here.
    rt.RefreshWalks(this);
    if (destroyed_ || !gameObject().activeInHierarchy() || !created_) return;
    if (!on) {
        rt.SendDisable(this);
    } else if (!enableSent_) {
        rt.SendEnable(this);
    } else {
        // The enable hook has already been sent, so only the start is queued.
        rt.QueueStart(this);
    }
}

void Behaviour::StartRoutine(Routine routine) {
    // Release takes the handle out of `routine`, so from here it must be either destroyed or given
    // to the runtime.
    Routine::Handle h = routine.Release();
    if (!h) return;
    auto& p = h.promise();
    p.ownerObject = gameObject().InstanceId();
    p.starter = this;
    // A routine of an inactive object does not run at all.
    if (destroyed_ || !gameObject().activeInHierarchy()) {
        h.destroy();
        return;
    }
    Runtime::Get().AddRoutine(h);
}

void Behaviour::StopAllRoutines() {
    Runtime::Get().KillRoutinesStartedBy(this);
}

}  // namespace pw
