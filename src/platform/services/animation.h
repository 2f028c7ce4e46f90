// Keyframed clips from scene data, played by a named-clip `Animation` or a trigger-driven `Animator`.
//
// A clip moves one transform (the animated object, or a child named by `path`) through keys of local
// position, rotation (Euler degrees, blended per component so a clip can turn more than once around)
// and scale, at times in seconds of clip time. Clip time runs at game time × the clip's speed (× the
// animator's speed). Events fire when clip time passes their time:
//   "deactivate"         the animated object becomes inactive
//   "deactivateParent"   its parent becomes inactive
//   "destroy"            the animated object is destroyed at the end of the frame step
//   any other name       the method registered under that name with AnimationEvents::Register, on
//                        every behaviour of the animated object that has it
// A clip lasts until its last key or event, whichever is later.
//
// Both components play in the animation phase of the frame step. Disabling one freezes its pose where
// it is; enabling it again goes on from there. Deactivating the object rewinds it: on the next
// activation an `Animation` plays its default clip afresh (when `playAutomatically`) and an `Animator`
// starts over in its default state with no trigger pending.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace pw {

class System;
class Transform;

struct Keyframe {
    float time = 0;  // seconds of clip time
    Vector3 position;
    Vector3 rotation;  // local Euler angles, degrees
    Vector3 scale = Vector3::one();
    void Fields(FieldVisitor& v);
};

struct AnimationEvent {
    float time = 0;  // seconds of clip time
    std::string function;
    void Fields(FieldVisitor& v);
};

enum class WrapMode : int32_t {
    Once,          // plays to the end, sets the last pose and stops
    Loop,          // starts again from the beginning (events fire every time round)
    PingPong,      // back and forth
    ClampForever,  // holds the last pose and counts as playing until stopped
};

struct AnimationClip {
    std::string name;
    float speed = 1;  // clip seconds per game second; 0 holds it
    WrapMode wrapMode = WrapMode::Once;
    std::string path;  // child below the animated object ("Wheel/Rim"); empty: the object itself
    bool animatePosition = true;
    bool animateRotation = false;
    bool animateScale = false;
    PlacedVector<Keyframe> keys;  // in ascending time
    PlacedVector<AnimationEvent> events;

    void Fields(FieldVisitor& v);
    float length() const;  // seconds of clip time
};

// Named-clip animation (the legacy kind): Play("pump"), a speed per clip.
class Animation final : public Behaviour {
    PW_COMPONENT(Animation)
public:
    PlacedVector<AnimationClip> clips;
    std::string defaultClip;        // empty: the first clip
    bool playAutomatically = true;  // play the default clip when the object becomes active

    void Fields(FieldVisitor& v) override;

    void OnEnable() override;
    void OnDisable() override;

    // Plays the clip from its beginning and stops the others; a clip that is already playing goes on
    // undisturbed. An unknown name writes one line to the log and changes nothing (false).
    bool Play(std::string_view clipName);
    bool Play();  // the default clip
    void Stop();  // stops and rewinds; the pose stays where it is
    bool isPlaying() const;
    bool IsPlaying(std::string_view clipName) const;
    // The clip of that name, or null.
    AnimationClip* clip(std::string_view clipName);
    // Sets the speed of the named clip; an unknown name writes one line to the log.
    void SetSpeed(std::string_view clipName, float speed);
    // The playing clip's time in seconds (0 when none plays).
    float time() const { return time_; }
    // The clip that plays; null when none does.
    const AnimationClip* currentClip() const;

    // Advances to the game time `gameNow` (seconds); the system calls it.
    void Advance(double gameNow);

private:
    int FindClip(std::string_view clipName) const;
    int current_ = -1;
    float time_ = 0;
    bool playing_ = false;
    bool fresh_ = false;   // the clip has not advanced since it started
    bool warned_ = false;  // a clip's `path` named no child (logged once)
    double last_ = 0;      // game time of the last advance
};

// A state of an animator: a clip, and the state that follows when a non-looping clip ends.
struct AnimatorState {
    std::string name;
    AnimationClip clip;
    std::string next;  // empty: stay on the last pose
    void Fields(FieldVisitor& v);
};

// A trigger name and the state it starts (from any state, always from the state's beginning).
struct AnimatorTrigger {
    std::string trigger;
    std::string state;
    void Fields(FieldVisitor& v);
};

class Animator final : public Behaviour {
    PW_COMPONENT(Animator)
public:
    float speed = 1;           // playback speed of every state; 0 holds it where it is
    std::string defaultState;  // empty: the first state; may name a state without keys (idle)
    PlacedVector<AnimatorState> states;
    PlacedVector<AnimatorTrigger> triggers;

    void Fields(FieldVisitor& v) override;

    void OnEnable() override;
    void OnDisable() override;

    // Sets a trigger; its state starts at the next animation phase in which the animator is enabled
    // and active. An unknown trigger writes one line to the log and does nothing.
    void SetTrigger(std::string_view name);
    void ResetTrigger();
    // Starts a state by name at once (from its beginning); unknown: one log line.
    void Play(std::string_view stateName);
    const std::string& currentState() const;  // empty when there are no states
    bool isPlaying() const;                   // the current state's clip has not reached its end
    float stateTime() const { return time_; }

    // Advances to the game time `gameNow` (seconds); the system calls it.
    void Advance(double gameNow);

private:
    int FindState(std::string_view stateName) const;
    void Enter(int state);
    void EnterDefault();
    int current_ = -1;
    float time_ = 0;
    bool finished_ = false;
    bool fresh_ = false;
    bool warned_ = false;
    int pending_ = -1;      // state of the trigger set last, not yet taken
    double pendingAt_ = 0;  // game time at which it was set
    double last_ = 0;
};

// Named methods that clip events can call on the animated object's behaviours.
//   pw::AnimationEvents::Register<AudioManager>("UIClip", &AudioManager::UIClip);
// Registrations are kept across runtime resets.
namespace AnimationEvents {
// `call` runs the method when the behaviour is of the right kind and returns whether it was. A
// registration with the same method name and `kind` replaces the earlier one.
void Register(std::string method, std::function<bool(Behaviour&)> call, std::string kind = {});
template <class T>
void Register(std::string method, void (T::*fn)()) {
    Register(
        std::move(method),
        [fn](Behaviour& b) {
            auto* t = dynamic_cast<T*>(&b);
            if (!t) return false;
            (t->*fn)();
            return true;
        },
        typeid(T).name());
}
// Fires an event on `object` (the built-in names or a registered method); what the clips call.
void Fire(SceneObject& object, std::string_view function);
}  // namespace AnimationEvents

// Sets `target` to the pose of `clip` at clip time `t` (clamped to the clip).
void SampleClip(const AnimationClip& clip, float t, Transform& target);

namespace detail {
System& AnimationSystem();  // Phase::Animations
}

}  // namespace pw
