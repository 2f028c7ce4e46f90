/*
 * Plays keyframed clips on transforms and fires their timed events. Once a frame the system's Step
 * calls Advance on each enabled Animation and then each Animator; both turn elapsed game time into
 * clip time and hand it to RunClip, which poses the target through SampleClip and fires events
 * through FireBetween and AnimationEvents::Fire. An event may call back into the player that fired
 * it, so players set their own state before running a clip and check afterwards that it is still
 * the one playing. Components join and leave the system's lists in OnEnable and OnDisable.
 */
#include "platform/services/animation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

namespace pw {

void Keyframe::Fields(FieldVisitor& v) {
    v("time", time);
    v("position", position);
    v("rotation", rotation);
    v("scale", scale);
}

void AnimationEvent::Fields(FieldVisitor& v) {
    v("time", time);
    v("function", function);
}

void AnimationClip::Fields(FieldVisitor& v) {
    v("name", name);
    v("speed", speed);
    v("wrapMode", wrapMode);
    v("path", path);
    v("animatePosition", animatePosition);
    v("animateRotation", animateRotation);
    v("animateScale", animateScale);
    // Both are walked every frame the clip plays.
    v("keys", keys, MaxItems(10000));
    v("events", events, MaxItems(10000));
}

// Scans every key and event, as an event may lie beyond the last key. A clip with neither has
// length 0, which RunClip handles apart.
float AnimationClip::length() const {
    float len = 0;
    for (const auto& k : keys) len = std::max(len, k.time);
    for (const auto& e : events) len = std::max(len, e.time);
    return len;
}

void SampleClip(const AnimationClip& clip, float t, Transform& target) {
    const auto& keys = clip.keys;
    if (keys.empty()) return;
    // Finds the last key at or before `t`, which relies on ascending key times. With keys at 0, 1
    // and 2 and t = 1.5, `i` stops at 1 and the blend `u` between keys 1 and 2 is 0.5.
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
    const Keyframe& a = keys[i];
    // Past the last key `b` is the same key as `a`, so `u` stays 0 and the last pose holds.
    const Keyframe& b = keys[std::min(i + 1, keys.size() - 1)];
    float u = 0;
    if (&a != &b && b.time > a.time) u = math::Clamp01((t - a.time) / (b.time - a.time));
    if (t <= keys.front().time) u = 0;
    // The ends return the key values themselves, so a pose on a key carries no rounding from the
    // blend.
    auto mix = [u](Vector3 p, Vector3 q) {
        return u <= 0 ? p : u >= 1 ? q : Vector3::LerpUnclamped(p, q, u);
    };
    if (clip.animatePosition) target.SetLocalPosition(mix(a.position, b.position));
    if (clip.animateRotation) target.SetLocalRotation(Quaternion::Euler(mix(a.rotation, b.rotation)));
    if (clip.animateScale) target.SetLocalScale(mix(a.scale, b.scale));
}

// --- events -------------------------------------------------------------------------------------

namespace AnimationEvents {
namespace {
struct Method {
    std::string name;
    std::string kind;
    std::function<bool(Behaviour&)> call;
};
std::vector<Method>& Methods() {
    static std::vector<Method> methods;
    return methods;
}
}  // namespace

// Only a non-empty `kind` can replace an entry; without one, each call adds another. Two classes
// may register the same method name, as their kinds differ, and both entries are then tried.
void Register(std::string method, std::function<bool(Behaviour&)> call, std::string kind) {
    for (auto& m : Methods())
        if (!kind.empty() && m.name == method && m.kind == kind) {
            m.call = std::move(call);
            return;
        }
    Methods().push_back({std::move(method), std::move(kind), std::move(call)});
}

// The three built-in names are tested first, so a method registered under one of them is not
// reached from here.
void Fire(SceneObject& object, std::string_view function) {
    if (function == "deactivate") {
        object.SetActive(false);
        return;
    }
    if (function == "deactivateParent") {
        if (SceneObject* p = object.parent())
            p->SetActive(false);
        else
            Log::Warning("Animation event 'deactivateParent' on '" + object.Path() +
                         "': the object has no parent");
        return;
    }
    if (function == "destroy") {
        Destroy(&object);
        return;
    }
    // Receivers are taken before any is called: a receiver may add or remove components.
    std::vector<Ref<Behaviour>> receivers;
    for (const auto& c : object.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) receivers.emplace_back(b);
    bool handled = false;
    for (auto& r : receivers) {
        // Walks by index and asks for the list again each time, because a method that registers
        // another can reallocate it. The receiver is tested again too, since an earlier call may
        // have removed it.
        for (size_t i = 0; i < Methods().size(); ++i) {
            if (Methods()[i].name != function || !r) continue;
            Behaviour& b = *r.Get();
            auto call = Methods()[i].call;  // a receiver may register more methods
            // The call stands left of `||` so that it still runs once an earlier receiver has
            // handled the event.
            Runtime::Get().Invoke(&b, "animation event", [&] { handled = call(b) || handled; });
        }
    }
    if (!handled)
        Log::Warning("Animation event '" + std::string(function) + "' on '" + object.Path() +
                     "' has no receiver");
}
}  // namespace AnimationEvents

// --- playing a clip -----------------------------------------------------------------------------

namespace {

// Clip time is summed in floats from frame times; an end due at this very frame is reached in it.
constexpr float kClipSlack = 1e-5f;

// Looked up on each advance, so a child that appears later is picked up. With a null result the
// clip still runs its time and events, only without a pose.
Transform* ClipTarget(Behaviour& owner, const AnimationClip& clip, bool& warned) {
    if (clip.path.empty()) return &owner.transform();
    if (SceneObject* child = owner.gameObject().FindChild(clip.path)) return &child->transform();
    if (!warned) {
        warned = true;
        Log::Warning(owner.Describe() + ": clip '" + clip.name + "' animates '" + clip.path +
                     "', which is not below the object");
    }
    return nullptr;
}

// Fires the events of `clip` with a time in (from, to], or [from, to] when `withFrom`. Returns false
// as soon as an event stopped this clip (`stillOn` says whether the player still plays it).
template <class StillOn>
bool FireBetween(Behaviour& owner, const AnimationClip& clip, float from, float to, bool withFrom,
                 StillOn stillOn) {
    // Events fire in list order, not sorted by time. The index loop reads the size afresh, as a
    // handler may change the list.
    for (size_t i = 0; i < clip.events.size(); ++i) {
        float et = clip.events[i].time;
        // The open start keeps an event from firing twice: one at 0.5 fires in the step (0.4, 0.5]
        // and not in (0.5, 0.6]. `withFrom` closes the start for a fresh clip or a new round, or
        // an event at 0 would never fire.
        if (!((et > from || (withFrom && et >= from)) && et <= to)) continue;
        std::string function = clip.events[i].function;  // the clip may change under the event
        SceneObject& object = owner.gameObject();
        Runtime::Get().Invoke(&owner, "animation event", [&] { AnimationEvents::Fire(object, function); });
        if (!stillOn()) return false;
    }
    return true;
}

// Advances `time` by `step` clip seconds, sets the pose, then fires the events passed on the way.
// Returns true when a clip that does not repeat has reached its end.
template <class StillOn>
bool RunClip(Behaviour& owner, const AnimationClip& clip, float& time, float step, bool fresh, bool& warned,
             StillOn stillOn) {
    const float len = clip.length();
    const float from = time;
    Transform* target = ClipTarget(owner, clip, warned);
    // Clip time does not run backwards: a negative speed holds the clip as 0 does.
    if (step < 0) step = 0;

    // A clip of length 0 comes here whatever its wrap mode, since the repeating path below would
    // divide by a zero period. Unless it is ClampForever, it ends on its first advance.
    if (clip.wrapMode == WrapMode::Once || clip.wrapMode == WrapMode::ClampForever || len <= 0) {
        float to = from + step;
        if (to >= len - kClipSlack) to = len;
        // Time and pose are written before the events fire, because a handler may start another
        // clip and reset this same `time`; writing it afterwards would undo that.
        time = to;
        if (target) SampleClip(clip, to, *target);
        FireBetween(owner, clip, from, to, fresh, stillOn);
        return to >= len && clip.wrapMode != WrapMode::ClampForever;
    }

    // Repeating clips: Loop has a period of one length, PingPong of two (forwards, then back);
    // events fire on the forward way only. A huge step is cut to a few rounds.
    const float period = clip.wrapMode == WrapMode::PingPong ? 2 * len : len;
    // Each pass covers the way to the end of a period and carries the rest over. A Loop of length
    // 1 at 0.9 with a step of 0.3 fires (0.9, 1], then [0, 0.2], and ends at 0.2.
    float t0 = from, rest = step;
    bool withFrom = fresh;
    for (int round = 0;; ++round) {
        float t1 = t0 + rest;
        if (std::fabs(t1 - period) < kClipSlack) t1 = period;
        // At most nine passes run; the last one drops the whole periods left over with fmod, and
        // their events do not fire.
        bool last = t1 < period || round >= 8;
        float end = last ? std::min(t1, period) : period;
        if (last) time = t1 < period ? t1 : std::fmod(t1, period);
        if (last && target) {
            // On the way back PingPong mirrors the time: with length 1 and period 2, time 1.5
            // shows the pose at 0.5.
            float pose = time <= len ? time : period - time;
            SampleClip(clip, pose, *target);
        }
        if (t0 < len && !FireBetween(owner, clip, t0, std::min(end, len), withFrom, stillOn)) return false;
        if (last) return false;
        rest = t1 - period;
        t0 = 0;
        withFrom = true;
    }
}

class AnimationSystemImpl final : public System {
public:
    template <class T>
    static void Remove(std::vector<Ref<T>>& list, T* x) {
        // Entries are nulled, not erased, because a handler may disable a component while Step
        // walks the list by index. Step erases the empty ones after both walks.
        for (auto& r : list)
            if (r.Get() == x) r = nullptr;
    }
    void Step() override {
        double now = Runtime::Get().GameSeconds();
        // The size is read each time round, so a component enabled by an event during the walk is
        // reached in this same step.
        for (size_t i = 0; i < animations.size(); ++i)
            if (Animation* a = animations[i].Get()) a->Advance(now);
        for (size_t i = 0; i < animators.size(); ++i)
            if (Animator* a = animators[i].Get()) a->Advance(now);
        std::erase_if(animations, [](const Ref<Animation>& r) { return !r; });
        std::erase_if(animators, [](const Ref<Animator>& r) { return !r; });
    }
    void Reset() override {
        animations.clear();
        animators.clear();
    }

    std::vector<Ref<Animation>> animations;
    std::vector<Ref<Animator>> animators;
};

AnimationSystemImpl& Sys() {
    static AnimationSystemImpl sys;
    return sys;
}

void LogUnknown(const Component& who, const char* what, std::string_view name) {
    Log::Warning(who.Describe() + ": no " + what + " named '" + std::string(name) + "'");
}

}  // namespace

namespace detail {
System& AnimationSystem() {
    return Sys();
}
}  // namespace detail

// --- Animation ----------------------------------------------------------------------------------

void Animation::Fields(FieldVisitor& v) {
    v("clips", clips);
    v("defaultClip", defaultClip);
    v("playAutomatically", playAutomatically);
}

void Animation::OnEnable() {
    Sys().animations.emplace_back(this);
    // Time spent disabled must not count, so the clock restarts here. A clip frozen by disabling
    // still has `playing_` set and goes on from its old `time_`.
    last_ = Runtime::Get().GameSeconds();
    if (!playing_ && playAutomatically && !clips.empty()) Play();
}

void Animation::OnDisable() {
    Sys().Remove(Sys().animations, this);
    // Still enabled: the object itself went inactive, which rewinds; a disabled component only freezes.
    if (enabled()) {
        playing_ = false;
        current_ = -1;
        time_ = 0;
    }
}

int Animation::FindClip(std::string_view clipName) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == clipName) return static_cast<int>(i);
    return -1;
}

bool Animation::Play(std::string_view clipName) {
    int idx = FindClip(clipName);
    if (idx < 0) {
        LogUnknown(*this, "clip", clipName);
        return false;
    }
    // Returns before the rewind, so calling this every frame does not hold the clip at its start.
    if (playing_ && current_ == idx) return true;
    current_ = idx;
    time_ = 0;
    playing_ = true;
    // Makes the first advance include events at time 0.
    fresh_ = true;
    // Only time after this call counts: with the last advance at 5.00, a call at 5.02 and the next
    // advance at 5.05, the clip moves by 0.03 s times its speed.
    last_ = Runtime::Get().GameSeconds();
    return true;
}

bool Animation::Play() {
    // A default name that matches no clip fails with a log line; it does not fall back to the
    // first clip.
    if (!defaultClip.empty()) return Play(defaultClip);
    if (clips.empty()) {
        Log::Warning(Describe() + ": no clip to play");
        return false;
    }
    return Play(clips.front().name);
}

void Animation::Stop() {
    playing_ = false;
    current_ = -1;
    time_ = 0;
}

const AnimationClip* Animation::currentClip() const {
    return current_ >= 0 && static_cast<size_t>(current_) < clips.size()
               ? &clips[static_cast<size_t>(current_)]
               : nullptr;
}

bool Animation::isPlaying() const {
    return playing_;
}
bool Animation::IsPlaying(std::string_view clipName) const {
    return playing_ && current_ >= 0 && clips[static_cast<size_t>(current_)].name == clipName;
}

// The pointer goes into `clips`, so do not keep it across changes to that list.
AnimationClip* Animation::clip(std::string_view clipName) {
    int idx = FindClip(clipName);
    return idx < 0 ? nullptr : &clips[static_cast<size_t>(idx)];
}

void Animation::SetSpeed(std::string_view clipName, float speed) {
    if (AnimationClip* c = clip(clipName))
        c->speed = speed;
    else
        LogUnknown(*this, "clip", clipName);
}

void Animation::Advance(double gameNow) {
    double dt = gameNow - last_;
    // Updated before the early returns, so idle time does not pile up into one big step later.
    last_ = gameNow;
    if (!playing_ || !isActiveAndEnabled()) return;
    if (current_ < 0 || static_cast<size_t>(current_) >= clips.size()) {  // clips changed under it
        Stop();
        return;
    }
    const int idx = current_;
    AnimationClip& c = clips[static_cast<size_t>(idx)];
    bool wasFresh = fresh_;
    // Cleared before the clip runs, so that a clip started by an event can set it again.
    fresh_ = false;
    auto stillOn = [this, idx] { return playing_ && current_ == idx && isActiveAndEnabled(); };
    bool ended = RunClip(*this, c, time_, static_cast<float>(dt) * c.speed, wasFresh, warned_, stillOn);
    // An event at the very end may have started another clip, and rewinding then would stop the
    // new one.
    if (ended && stillOn()) {
        playing_ = false;
        current_ = -1;
        time_ = 0;
    }
}

// --- Animator -----------------------------------------------------------------------------------

void AnimatorState::Fields(FieldVisitor& v) {
    v("name", name);
    v("clip", clip);
    v("next", next);
}

void AnimatorTrigger::Fields(FieldVisitor& v) {
    v("trigger", trigger);
    v("state", state);
}

void Animator::Fields(FieldVisitor& v) {
    v("speed", speed);
    v("defaultState", defaultState);
    v("states", states);
    v("triggers", triggers);
}

void Animator::OnEnable() {
    Sys().animators.emplace_back(this);
    last_ = Runtime::Get().GameSeconds();
    // A state kept through a disable has `current_` at 0 or above and is not restarted.
    if (current_ < 0 && !states.empty()) EnterDefault();
}

// Needs at least one state, which both callers check: an unknown default name is logged and falls
// back to index 0.
void Animator::EnterDefault() {
    int idx = defaultState.empty() ? 0 : FindState(defaultState);
    if (idx < 0) {
        LogUnknown(*this, "state", defaultState);
        idx = 0;
    }
    Enter(idx);
}

void Animator::OnDisable() {
    Sys().Remove(Sys().animators, this);
    if (enabled()) {  // the object went inactive: start over next time
        current_ = -1;
        pending_ = -1;
        time_ = 0;
        finished_ = false;
    }
}

int Animator::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

void Animator::Enter(int state) {
    current_ = state;
    time_ = 0;
    finished_ = false;
    fresh_ = true;
}

// The first entry with this name decides. Only one trigger can be pending, so a later one replaces
// an earlier one, while a name that leads to no state leaves the earlier one waiting.
void Animator::SetTrigger(std::string_view name) {
    for (const auto& t : triggers) {
        if (t.trigger != name) continue;
        int idx = FindState(t.state);
        if (idx < 0) {
            LogUnknown(*this, "state", t.state);
            return;
        }
        pending_ = idx;
        pendingAt_ = Runtime::Get().GameSeconds();
        return;
    }
    LogUnknown(*this, "trigger", name);
}

void Animator::ResetTrigger() {
    pending_ = -1;
}

void Animator::Play(std::string_view stateName) {
    int idx = FindState(stateName);
    if (idx < 0) {
        LogUnknown(*this, "state", stateName);
        return;
    }
    // A trigger still pending would replace this state at the next advance.
    pending_ = -1;
    Enter(idx);
}

const std::string& Animator::currentState() const {
    static const std::string none;
    return current_ >= 0 && static_cast<size_t>(current_) < states.size()
               ? states[static_cast<size_t>(current_)].name
               : none;
}

// A repeating or ClampForever state with a length above 0 stays true here, as RunClip does not
// report an end for it.
bool Animator::isPlaying() const {
    return current_ >= 0 && !finished_;
}

void Animator::Advance(double gameNow) {
    double dt = gameNow - last_;
    last_ = gameNow;
    if (!isActiveAndEnabled()) return;
    if (current_ < 0 && !states.empty()) EnterDefault();  // states filled in after the enable hook
    if (pending_ >= 0) {
        // The state starts at its beginning; its time counts from the moment the trigger was set, or
        // from the enable when it was set while the animator was off.
        Enter(pending_);
        pending_ = -1;
        // `gameNow - dt` is the previous advance or the enable. With that at 10.00, the trigger at
        // 10.02 and now at 10.05, the state starts 0.03 s in, not 0.05.
        dt = std::max(0.0, gameNow - std::max(pendingAt_, gameNow - dt));
    }
    // The index is checked here because `states` may have shrunk since the state or trigger was
    // chosen.
    if (current_ < 0 || static_cast<size_t>(current_) >= states.size() || finished_) return;
    const int idx = current_;
    AnimatorState& st = states[static_cast<size_t>(idx)];
    bool wasFresh = fresh_;
    fresh_ = false;
    // Enter sets `fresh_`, so this also notices an event that restarted the same state, where the
    // index alone would look unchanged.
    auto stillOn = [this, idx] { return current_ == idx && !fresh_ && isActiveAndEnabled(); };
    float step = static_cast<float>(dt) * speed * st.clip.speed;
    bool ended = RunClip(*this, st.clip, time_, step, wasFresh, warned_, stillOn);
    if (!ended || !stillOn()) return;
    // Set before looking for the next state: Enter clears it again, and if there is none the last
    // pose stays and an unknown name is logged once, not every frame. Time beyond the clip's end
    // is not carried into the next state, which starts at 0.
    finished_ = true;
    if (!st.next.empty()) {
        int next = FindState(st.next);
        if (next >= 0)
            Enter(next);
        else
            LogUnknown(*this, "state", st.next);
    }
}

}  // namespace pw
