// Tweens: a transform's position, rotation or scale, or a colour's alpha, carried to an end value
// over seconds of game time (the global time scale speeds them up, slows them down or stops them).
//
//   pw::Tweens::Move(press, _target, time)               // world position, default ease (out-quad)
//       .OnComplete([this] { ... });                      // runs on the main thread, once
//   pw::Tweens::Rotate(transform(), {0, 0, 270}, 0.5f);   // world rotation, the shortest way
//   pw::Tweens::Jump(transform(), end, 0.1f, 1, 0.3f).SetEase(pw::Ease::Linear);
//   pw::Tweens::FadeAlpha(*text, 1, 0.7f);                // any component with a `Color color` field
//
// Rules every tween follows:
// - It takes its start value when it first advances past its delay: in the tween phase of the frame
//   step in which it was begun (after every frame update of that step), or of the next step when it
//   was begun between steps. So an object moved after its tween was begun, in the same frame, starts
//   from the new place. Time counts from the moment it was begun, not from the start of that frame.
// - At the end it sets the end value exactly, then runs its completion callback once. A completion
//   callback that uses an absent handle is logged and ends only that callback.
// - It keeps running while its target is inactive, and dies quietly (no callback) when its target is
//   destroyed. Several tweens on one value all write it; the one begun last wins each frame.
// - Durations and delays are seconds of game time; 0 (or less) finishes at the first advance.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/core/math.h"

namespace pw {

class Component;
class Transform;

// The usual easing curves. Each maps 0 to 0 and 1 to 1; back and elastic overshoot in between.
enum class Ease : int32_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};
// The tween library's default easing, used wherever a caller names none.
constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased fraction for a linear fraction `t` (clamped to 0..1).
float EaseValue(Ease ease, float t);

// How a tween with several loops starts its next loop: from the start again, back and forth, or
// from where the previous loop ended (each loop adds the same change again).
enum class LoopType : int32_t { Restart, Yoyo, Incremental };

// A handle to a running tween. It reads inactive once the tween has finished, was killed or lost its
// target; every call on an inactive handle does nothing. Copies name the same tween.
// A completion callback with room for its captures in place (a few handles and numbers), so that
// starting a tween allocates nothing; a larger one is kept on the heap.
class TweenCallback {
public:
    TweenCallback() = default;
    TweenCallback(std::nullptr_t) {}  // NOLINT
    template <class F>
    requires(!std::same_as<std::decay_t<F>, TweenCallback> && std::invocable<std::decay_t<F>&>)
        TweenCallback(F&& f) {  // NOLINT: made from lambdas everywhere
        using Fn = std::decay_t<F>;
        if constexpr (sizeof(Fn) <= kRoom && alignof(Fn) <= alignof(std::max_align_t) &&
                      std::is_nothrow_move_constructible_v<Fn>) {
            new (room_) Fn(std::forward<F>(f));
            ops_ = &kInline<Fn>;
        } else {
            *reinterpret_cast<Fn**>(room_) = new Fn(std::forward<F>(f));
            ops_ = &kHeap<Fn>;
        }
    }
    TweenCallback(TweenCallback&& o) noexcept { Take(o); }
    TweenCallback& operator=(TweenCallback&& o) noexcept {
        if (this != &o) {
            Reset();
            Take(o);
        }
        return *this;
    }
    TweenCallback& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    TweenCallback(const TweenCallback&) = delete;
    TweenCallback& operator=(const TweenCallback&) = delete;
    ~TweenCallback() { Reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    void operator()() { ops_->call(room_); }

private:
    static constexpr size_t kRoom = 96;
    struct Ops {
        void (*call)(void*);
        void (*move)(void* from, void* to);  // leaves `from` destroyed
        void (*destroy)(void*);
    };
    template <class Fn>
    static constexpr Ops kInline = {[](void* p) { (*static_cast<Fn*>(p))(); },
                                    [](void* from, void* to) {
                                        new (to) Fn(std::move(*static_cast<Fn*>(from)));
                                        static_cast<Fn*>(from)->~Fn();
                                    },
                                    [](void* p) { static_cast<Fn*>(p)->~Fn(); }};
    template <class Fn>
    static constexpr Ops kHeap = {
        [](void* p) { (**static_cast<Fn**>(p))(); },
        [](void* from, void* to) { *static_cast<Fn**>(to) = *static_cast<Fn**>(from); },
        [](void* p) { delete *static_cast<Fn**>(p); }};
    void Take(TweenCallback& o) {
        if (!o.ops_) return;
        o.ops_->move(o.room_, room_);
        ops_ = o.ops_;
        o.ops_ = nullptr;
    }
    void Reset() {
        if (ops_) ops_->destroy(room_);
        ops_ = nullptr;
    }
    alignas(std::max_align_t) unsigned char room_[kRoom];
    const Ops* ops_ = nullptr;
};

class Tween {
public:
    Tween() = default;

    bool IsActive() const;   // still running (possibly paused or waiting out its delay)
    bool IsPlaying() const;  // running and not paused
    explicit operator bool() const { return IsActive(); }

    void Kill();      // stops where it stands; no completion callback
    void Complete();  // jumps to the end value at once and runs the completion callback
    void Pause();
    void Play();  // resumes a paused tween

    // Settings, to be chained right after the tween is begun (before its first advance).
    Tween SetEase(Ease ease);
    Tween SetDelay(float seconds);  // game seconds before it starts (and takes its start value)
    Tween SetLoops(int32_t loops, LoopType type = LoopType::Restart);  // -1: forever, never completes
    Tween OnComplete(TweenCallback callback);

    // Engine side.
    Tween(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;  // 0 never names a tween
};

namespace Tweens {

// Moves the world position to `worldEnd`.
Tween Move(Transform& target, Vector3 worldEnd, float seconds);
// Moves the local position (in the parent's space) to `localEnd`.
Tween LocalMove(Transform& target, Vector3 localEnd, float seconds);
// Moves only the world y to `worldY`; x and z stay free for others to change meanwhile.
Tween MoveY(Transform& target, float worldY, float seconds);
// Turns the world rotation to the Euler angles `worldEulerDeg` (degrees, Z then X then Y), the
// shortest way (350 to 10 degrees passes through 0, never back through 180).
Tween Rotate(Transform& target, Vector3 worldEulerDeg, float seconds);
// Turns the world rotation to `worldEnd`, the shortest way.
Tween RotateTo(Transform& target, Quaternion worldEnd, float seconds);
// Turns the local rotation to `localEnd`, the shortest way.
Tween LocalRotate(Transform& target, Quaternion localEnd, float seconds);
// Punches the local scale by `punch` and lets it swing back: `vibrato` swings over the duration,
// `elasticity` (0..1) how far each swing goes back past the start. Ends exactly at the start scale;
// a zero punch changes nothing and serves as a timer.
Tween PunchScale(Transform& target, Vector3 punch, float seconds, int32_t vibrato = 10, float elasticity = 1);
// Carries the world position to `worldEnd` in `jumps` hops of `height` world units up (world y),
// the ease applying to the whole trip. Ends exactly at `worldEnd`.
Tween Jump(Transform& target, Vector3 worldEnd, float height, int32_t jumps, float seconds);

// Fades the alpha of a colour held by `owner` (whose destruction ends the tween) to `endAlpha`,
// keeping r, g and b. `get` and `set` read and write that colour.
Tween FadeAlpha(Component& owner, std::function<Color()> get, std::function<void(Color)> set, float endAlpha,
                float seconds);
// The same for any component with a public `Color color` field (a text label, an image):
//   pw::Tweens::FadeAlpha(*text, 1, 0.7f);
template <class Label>
requires std::derived_from<Label, Component> && requires(Label& l) {
    { l.color } -> std::convertible_to<Color>;
}
Tween FadeAlpha(Label& label, float endAlpha, float seconds) {
    Label* p = &label;  // the tween never calls these once `label` is destroyed
    return FadeAlpha(
        label, [p] { return static_cast<Color>(p->color); }, [p](Color c) { p->color = c; }, endAlpha,
        seconds);
}

// Shakes the local position around where it starts: `vibrato` direction changes per second, each
// offset up to `strength` per axis, a new direction straying up to `randomness` degrees (0..180) from
// the opposite of the last; with `fadeOut` the offsets shrink towards the end. Ends exactly where it
// started.
Tween ShakePosition(Transform& target, float seconds, Vector3 strength, int32_t vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
// Turns the local rotation by `eulerDeg` (degrees, more than a full turn allowed) relative to where
// it starts: a prop's spin.
Tween LocalSpin(Transform& target, Vector3 eulerDeg, float seconds);

// Two tweens on `source`, both with `ease`: a move to `target`'s world position over
// seconds × positionSecondsMultiplier and a turn to its world rotation over `seconds`. Both end values
// are taken now. Returns the move tween. (What the utility class's GoToTransform starts.)
Tween GoTo(Transform& source, const Transform& target, float seconds, float positionSecondsMultiplier,
           Ease ease);

// Kills every tween whose target is `target` (no callbacks); returns how many.
int KillAllOf(const Component& target);
// Tweens running now, for tests and the window's overlay.
int ActiveCount();

}  // namespace Tweens

class System;
namespace detail {
System& TweenSystem();  // Phase::Tweens
}

}  // namespace pw
