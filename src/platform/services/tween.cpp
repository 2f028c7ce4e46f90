/*
 * Runs tweens from a pool of slots, which handles name by index and generation. A factory function
 * claims a slot and fills in its end values, and the chained setters reach it through the same
 * lookup. On each step the system walks the handles in the order begun: a live tween adds the game
 * time since its last advance, works off its delay, captures its start value, eases its progress
 * and writes the result. Finishing frees the slot first and runs the completion callback after. A
 * destroyed target is noticed at lookup, which frees the slot without a callback.
 */
#include "platform/services/tween.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>
#include <vector>

#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace pw {

namespace {
constexpr float kPi = 3.14159265f;
// Tolerance for comparing times, so that a sum of frame times a hair short of a delay or a
// duration counts as having reached it.
constexpr double kTimeSlack = Time::kSlackSeconds;
// The most loops one step of a tween counts: far more than any frame can show, and within an int.
constexpr double kMostLoopsAStep = 1e9;

// Four pieces of one parabola, joined at t = 1, 2 and 2.5 over 2.75, where the value touches 1.
// Between the joins it dips to 0.75, 0.9375 and 0.984375, so each rebound is a quarter as deep as
// the one before.
float OutBounce(float t) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}
}  // namespace

// The first test is written as !(t > 0) so that a NaN also gives 0.
float EaseValue(Ease ease, float t) {
    // The ends are exact for every curve, so a finished tween lands exactly on its values.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    // c1 sets how far the back curves overshoot, and c3 is one more so that InBack reaches c3 - c1
    // = 1 at t = 1. c4 and c5 set the elastic waves: one swing takes 0.3 of the duration with c4
    // and 0.225 with c5.
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    constexpr float c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // Two halves that meet at 0.5: the in curve squeezed into half the time and height,
            // then its mirror image. At t = 0.75 this gives 1 - 0.25 / 2 = 0.875.
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            return 1 - std::pow(1 - t, 5.0f);
        case Ease::InOutQuint:
            return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
        case Ease::InExpo:
            // Near t = 0 this formula tends to 2^-10, about 0.001, and not to 0; the early return
            // for t <= 0 supplies the exact start.
            return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic:
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        case Ease::OutElastic:
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        case Ease::InOutElastic:
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
        case Ease::InBounce:
            // The out bounce with both time and value turned round, so the small bounces come
            // first.
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    return 1 - (1 - t) * (1 - t);  // a value read from a damaged scene: the default curve
}

namespace {

// Selects which fields of a slot are used and what is written. Capture, NextLoops and Apply each
// switch on it, so a new kind needs a look at all three.
enum class Kind : uint8_t {
    Move,
    LocalMove,
    MoveY,
    Rotate,
    LocalRotate,
    PunchScale,
    Jump,
    Alpha,
    Shake,
    Spin
};

// The state of one tween, reused by later ones. Only the generation carries over: it goes up
// whenever the slot is freed, so handles to the earlier tween stop matching.
struct Slot {
    uint32_t generation = 1;
    bool live = false;
    bool paused = false;
    // Set once the start value has been captured; a delay can no longer be changed after that.
    bool started = false;
    Kind kind = Kind::Move;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    int32_t loops = 1;
    int32_t loopsDone = 0;
    float duration = 0;
    double delayLeft = 0;
    double elapsed = 0;  // within the current loop
    double last = 0;     // game time of the latest advance (or of the beginning)
    Ref<Component> target;
    Transform* tr = nullptr;  // the target, for transform kinds; used only while the target is present

    // For a spin, `to` holds the turn of one loop in Euler degrees, not an end point.
    Vector3 from, to, amount;  // amount: punch or shake strength
    Quaternion qfrom, qto;
    float ffrom = 0, fto = 0;
    float height = 0, elasticity = 1, randomness = 90;
    int32_t count = 1;  // jumps or vibrato
    bool fadeOut = true;

    // Shake: the segment under way, from one offset to the next.
    int32_t segments = 1, segment = 0;
    Vector3 segFrom, segTo, direction;

    std::function<Color()> getColor;
    std::function<void(Color)> setColor;
    TweenCallback onComplete;
};

class TweenSystemImpl final : public System {
public:
    Tween Begin(Kind kind, Component& target, Transform* tr, float seconds) {
        uint32_t idx;
        if (free_.empty()) {
            idx = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
        } else {
            idx = free_.back();
            free_.pop_back();
        }
        Slot& s = slots_[idx];
        uint32_t gen = s.generation;
        // Wipes everything the previous tween left, which is why the generation is saved before
        // and put back after. Without that, old handles to this slot could match again.
        s = Slot{};
        s.generation = gen;
        s.live = true;
        s.kind = kind;
        s.target = &target;
        s.tr = tr;
        s.duration = seconds;
        s.last = Runtime::Get().GameSeconds();
        order_.emplace_back(idx, gen);
        ++live_;
        return Tween(idx, gen);
    }

    // Resolves a handle, giving null when its tween has ended or the slot now serves another. It
    // also frees a tween whose target is gone, so even a query such as IsActive can release a
    // slot.
    Slot* Find(const Tween& t) {
        if (t.generation() == 0 || t.slot() >= slots_.size()) return nullptr;
        Slot& s = slots_[t.slot()];
        if (!s.live || s.generation != t.generation()) return nullptr;
        if (!s.target) {  // target destroyed since the last step
            Free(t.slot());
            return nullptr;
        }
        return &s;
    }

    void Step() override {
        double now = Runtime::Get().GameSeconds();
        // Callbacks may begin tweens: they join the end of the list and take their start values in
        // this same pass (their time since beginning is 0).
        for (size_t i = 0; i < order_.size(); ++i) {
            // Reached by index and copied, because a callback that begins a tween may grow the
            // list and move its storage.
            Tween h = order_[i];
            if (Find(h)) Advance(h.slot(), now);
        }
        // Drops the entries of ended tweens and keeps the rest in order. Checking `live` alone
        // would not do: the slot may already hold a newer tween, which has an entry of its own.
        size_t kept = 0;
        for (auto& h : order_)
            if (h.slot() < slots_.size() && slots_[h.slot()].live &&
                slots_[h.slot()].generation == h.generation())
                order_[kept++] = h;
        order_.resize(kept);
    }

    // Ends every tween without its callback. The slots stay with their raised generations, so
    // handles kept from before do not match the tweens begun next.
    void Reset() override {
        for (uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].live) Free(i);
        order_.clear();
    }

    // Works during a delay or a pause too: a start value not yet taken is captured first, since
    // punches, shakes and some yoyos end on it. A yoyo of 2 loops has (2 - 1) % 2 = 1 and so ends
    // at progress 0, its start; an endless yoyo goes to its end value.
    void Complete(uint32_t idx) {
        Slot& s = slots_[idx];
        if (!s.started) Capture(s);
        s.started = true;
        bool reverse = s.loopType == LoopType::Yoyo && s.loops > 0 && (s.loops - 1) % 2 == 1;
        Apply(s, reverse ? 0.0f : 1.0f, true);
        Finish(idx);
    }

    // Ends a tween without running its callback. The `live` check matters: a slot freed twice
    // would be listed twice, and two tweens would then share it. The entry in order_ stays until
    // the next Step drops it.
    void Free(uint32_t idx) {
        Slot& s = slots_[idx];
        if (!s.live) return;
        s.live = false;
        // On wrapping round, 0 is skipped because it never names a tween.
        if (++s.generation == 0) s.generation = 1;
        s.target = nullptr;
        s.tr = nullptr;
        s.getColor = nullptr;
        s.setColor = nullptr;
        s.onComplete = nullptr;
        free_.push_back(idx);
        --live_;
    }

    // Frees slots but leaves order_ as it is, so a callback can call this while Step is walking
    // that list.
    int KillAllOf(const Component& target) {
        int n = 0;
        for (auto& h : order_) {
            Slot* s = Find(h);
            if (s && s->target.Get() == &target) {
                Free(h.slot());
                ++n;
            }
        }
        return n;
    }

    // Goes through Find, so tweens whose target is gone are freed here and not counted.
    int ActiveCount() {
        int n = 0;
        for (auto& h : order_)
            if (Find(h)) ++n;
        return n;
    }

private:
    void Advance(uint32_t idx, double now) {
        Slot& s = slots_[idx];
        double dt = now - s.last;
        // Moved on before the pause check, so that time spent paused is not made up in one jump on
        // resuming.
        s.last = now;
        if (dt < 0) dt = 0;
        if (s.paused) return;
        if (s.delayLeft > 0) {
            s.delayLeft -= dt;
            if (s.delayLeft > kTimeSlack) return;
            // Time past the end of the delay counts for the tween: with 0.01 s of delay left and a
            // step of 0.03 s, it starts 0.02 s in.
            dt = std::max(0.0, -s.delayLeft);
            s.delayLeft = 0;
        }
        // Has to come before the loops are counted, since NextLoops shifts the captured values.
        if (!s.started) {
            Capture(s);
            s.started = true;
        }
        s.elapsed += dt;
        bool finished = false;
        // Finishes at once whatever the loop count, which also keeps a zero duration out of the
        // divisions below.
        if (s.duration <= 0) {
            finished = true;
        } else if (s.elapsed + kTimeSlack >= s.duration) {
            bool more = s.loops < 0 || s.loopsDone + 1 < s.loops;
            if (more) {
                // One step may pass several loops: with a duration of 0.25 and 0.6 elapsed, n is 2
                // and 0.1 is left over. With a finite count the last loop is not counted here, so
                // 3 loops with none done allow n to be 2 at most.
                double n = std::floor((s.elapsed + kTimeSlack) / s.duration);
                if (s.loops >= 0) n = std::min(n, static_cast<double>(s.loops - 1 - s.loopsDone));
                // A loop far shorter than a frame: bounded before it becomes an int.
                n = std::min(n, kMostLoopsAStep);
                NextLoops(s, static_cast<int32_t>(n));
                // The slack can count a loop that is still a hair short of its end; the clamp
                // keeps the remainder from falling below 0.
                s.elapsed = std::max(0.0, s.elapsed - n * s.duration);
                if (s.elapsed + kTimeSlack >= s.duration) s.elapsed = std::fmod(s.elapsed, s.duration);
            }
            finished = s.loops >= 0 && s.loopsDone + 1 >= s.loops && s.elapsed + kTimeSlack >= s.duration;
        }
        float t = finished ? 1.0f : static_cast<float>(s.elapsed / s.duration);
        // Odd loops of a yoyo run backwards. The fraction is turned round before easing, so the
        // way back retraces the values of the way out.
        bool reverse = s.loopType == LoopType::Yoyo && s.loopsDone % 2 == 1;
        Apply(s, reverse ? 1 - t : t, finished);
        if (finished) Finish(idx);
    }

    void Finish(uint32_t idx) {
        Slot& s = slots_[idx];
        // The callback and the target are taken out first because Free clears both.
        TweenCallback cb = std::move(s.onComplete);
        Component* who = s.target.Get();
        Free(idx);  // before the callback, which may begin tweens in this very slot
        if (cb) Runtime::Get().Invoke(who, "tween completion", [&cb] { cb(); });
    }

    // Reads the present value of whatever the kind will write. An alpha fade has no transform and
    // asks its getter instead.
    static void Capture(Slot& s) {
        Transform* tr = s.tr;
        switch (s.kind) {
            case Kind::Move:
            case Kind::Jump:
                s.from = tr->position();
                break;
            case Kind::LocalMove:
                s.from = tr->localPosition();
                break;
            case Kind::MoveY:
                s.ffrom = tr->position().y;
                break;
            case Kind::Rotate:
                s.qfrom = tr->rotation();
                break;
            case Kind::LocalRotate:
            case Kind::Spin:
                s.qfrom = tr->localRotation();
                break;
            case Kind::PunchScale:
                s.from = tr->localScale();
                break;
            case Kind::Alpha:
                s.ffrom = s.getColor().a;
                break;
            case Kind::Shake:
                s.from = tr->localPosition();
                StartShake(s);
                break;
        }
    }

    // Books n passed loops at once. With a finite count the caller limits n to the loops left, so
    // the parity shortcut below is reached only by endless tweens.
    static void NextLoops(Slot& s, int32_t n) {
        if (n <= 0) return;
        // An endless loop only needs the count's parity (a yoyo's direction): it never overflows.
        if (s.loopsDone > std::numeric_limits<int32_t>::max() - n) s.loopsDone %= 2;
        s.loopsDone += n;
        // Picks new directions for the coming loop; when several loops passed in one step, a
        // single restart is enough.
        if (s.kind == Kind::Shake) StartShake(s);
        if (s.loopType != LoopType::Incremental) return;
        // Both ends move by n times the change of one loop: 0 to 2 with n = 3 becomes 6 to 8.
        float k = static_cast<float>(n);
        switch (s.kind) {
            case Kind::Move:
            case Kind::LocalMove:
            case Kind::Jump: {
                Vector3 d = (s.to - s.from) * k;
                s.from += d;
                s.to += d;
                break;
            }
            case Kind::MoveY:
            case Kind::Alpha: {
                float d = (s.fto - s.ffrom) * k;
                s.ffrom += d;
                s.fto += d;
                break;
            }
            case Kind::Spin:
                // Normalized because rounding errors would otherwise build up over many loops.
                s.qfrom = (s.qfrom * Quaternion::Euler(s.to * k)).normalized();
                break;
            default:
                break;  // rotations to a fixed end, punches and shakes have nothing to add up
        }
    }

    // Shake offsets: 0 at both ends, random in between, found one segment ahead as the shake goes.
    static void StartShake(Slot& s) {
        // The count is per second: 10 over 0.5 s makes 5 segments. A shake too short for two
        // segments gets one, whose ends are both 0, so it does not move at all.
        s.segments = std::max(1, static_cast<int32_t>(static_cast<float>(s.count) * s.duration));
        s.segment = 0;
        s.segFrom = Vector3::zero();
        s.direction = Quaternion::Euler(Random::FloatInRange(-90, 90), Random::FloatInRange(0, 360), 0) *
                      Vector3::forward();
        s.segTo = ShakeOffset(s, 1);
    }
    // The offset reached at the end of segment i. With 5 segments and fading, i = 2 gives 0.6 of
    // the strength; the last segment ends at 0, which brings the shake back to its start.
    static Vector3 ShakeOffset(const Slot& s, int32_t i) {
        if (i >= s.segments) return Vector3::zero();
        float fade = s.fadeOut ? 1 - static_cast<float>(i) / static_cast<float>(s.segments) : 1.0f;
        return Vector3::Scale(s.direction, s.amount) * fade;
    }
    // The old end becomes the new start, so the path has no jump. The new direction strays from
    // the opposite of the last one, which makes the shake swing across its centre; a randomness of
    // 0 flips it exactly.
    static void NextShakeSegment(Slot& s) {
        ++s.segment;
        s.segFrom = s.segTo;
        float r = s.randomness;
        s.direction =
            Quaternion::Euler(Random::FloatInRange(-r, r), Random::FloatInRange(-r, r), 0) * -s.direction;
        s.segTo = ShakeOffset(s, s.segment + 1);
    }

    // Writes the value for progress x, taken before easing. `exactEnd` marks the last write of a
    // tween: end values are then set directly, as interpolating could miss them by rounding, and
    // punches and shakes return to their start. A yoyo that ends at its start comes with x = 0, so
    // `atEnd` stays false for it.
    static void Apply(Slot& s, float x, bool exactEnd) {
        float e = EaseValue(s.ease, x);
        bool atEnd = exactEnd && x >= 1;
        bool atStart = x <= 0;
        Transform* tr = s.tr;
        switch (s.kind) {
            case Kind::Move:
                tr->SetPosition(atEnd ? s.to : Vector3::LerpUnclamped(s.from, s.to, e));
                break;
            case Kind::LocalMove:
                tr->SetLocalPosition(atEnd ? s.to : Vector3::LerpUnclamped(s.from, s.to, e));
                break;
            case Kind::MoveY: {
                Vector3 p = tr->position();
                p.y = atEnd ? s.fto : s.ffrom + (s.fto - s.ffrom) * e;
                tr->SetPosition(p);
                break;
            }
            case Kind::Rotate:
                tr->SetRotation(atEnd ? s.qto : Quaternion::SlerpUnclamped(s.qfrom, s.qto, e));
                break;
            case Kind::LocalRotate:
                tr->SetLocalRotation(atEnd ? s.qto : Quaternion::SlerpUnclamped(s.qfrom, s.qto, e));
                break;
            case Kind::Spin:
                // Scales the Euler angles and does not slerp, because a slerp between two
                // rotations would lose whole turns: 720 degrees at e = 0.5 is one full turn.
                tr->SetLocalRotation(atStart ? s.qfrom
                                             : (s.qfrom * Quaternion::Euler(s.to * e)).normalized());
                break;
            case Kind::PunchScale: {
                if (exactEnd || atStart) {
                    tr->SetLocalScale(s.from);
                    break;
                }
                // `count` half waves that shrink with 1 - e. With a count of 10 the sine is
                // negative for e between 0.1 and 0.2, and elasticity scales just such backward
                // swings, so 0 keeps the scale on the punch's side.
                float swing = std::sin(kPi * static_cast<float>(std::max(1, s.count)) * e);
                if (swing < 0) swing *= s.elasticity;
                tr->SetLocalScale(s.from + s.amount * (swing * (1 - e)));
                break;
            }
            case Kind::Jump: {
                if (atEnd) {
                    tr->SetPosition(s.to);
                    break;
                }
                Vector3 p = Vector3::LerpUnclamped(s.from, s.to, e);
                // q is the fraction of the hop under way, and 4q(1 - q) is an arc from 0 up to 1
                // and back. With 2 jumps, e = 0.25 gives q = 0.5 and the full height. The clamp is
                // for back and elastic eases, which leave 0..1.
                float hops = math::Clamp01(e) * static_cast<float>(std::max(1, s.count));
                float q = hops - std::floor(hops);
                p.y += s.height * 4 * q * (1 - q);
                tr->SetPosition(p);
                break;
            }
            case Kind::Alpha: {
                // Read again on each write, so that r, g and b changed elsewhere during the fade
                // are kept.
                Color c = s.getColor();
                c.a = atEnd ? s.fto : s.ffrom + (s.fto - s.ffrom) * e;
                s.setColor(c);
                break;
            }
            case Kind::Shake: {
                if (exactEnd || atStart) {
                    tr->SetLocalPosition(s.from);
                    break;
                }
                float pos = math::Clamp01(e) * static_cast<float>(s.segments);
                // With 5 segments, e = 0.5 gives a position of 2.5: halfway through segment 2. At
                // e = 1 the position equals the number of segments, so the index is held at the
                // last one.
                int32_t seg = std::min(static_cast<int32_t>(pos), s.segments - 1);
                while (s.segment < seg) NextShakeSegment(s);
                float f = pos - static_cast<float>(s.segment);
                // Segments are only stepped forwards. When the ease runs back into an earlier one,
                // f is negative and the clamp holds the offset at the current segment's start.
                tr->SetLocalPosition(s.from + Vector3::LerpUnclamped(s.segFrom, s.segTo, math::Clamp01(f)));
                break;
            }
        }
    }

    std::deque<Slot> slots_;  // a deque: a slot stays put while callbacks begin more tweens
    std::vector<uint32_t> free_;
    // May still name ended tweens until the next Step, so readers look each handle up before using
    // it.
    std::vector<Tween> order_;  // in the order begun
    int live_ = 0;
};

// Built on first use, so it is ready whatever order static objects are constructed in.
TweenSystemImpl& Sys() {
    static TweenSystemImpl sys;
    return sys;
}

// Passes the transform twice: as the component whose life Find checks, and as the plain pointer
// that the writes go through.
Tween BeginOn(Kind kind, Transform& target, float seconds) {
    return Sys().Begin(kind, target, &target, seconds);
}

}  // namespace

namespace detail {
System& TweenSystem() {
    return Sys();
}
}  // namespace detail

bool Tween::IsActive() const {
    return Sys().Find(*this) != nullptr;
}
bool Tween::IsPlaying() const {
    Slot* s = Sys().Find(*this);
    return s && !s->paused;
}
// The lookup comes first because the slot number alone may by now belong to a newer tween.
void Tween::Kill() {
    if (Sys().Find(*this)) Sys().Free(slot_);
}
void Tween::Complete() {
    if (Sys().Find(*this)) Sys().Complete(slot_);
}
void Tween::Pause() {
    if (Slot* s = Sys().Find(*this)) s->paused = true;
}
void Tween::Play() {
    if (Slot* s = Sys().Find(*this)) s->paused = false;
}
Tween Tween::SetEase(Ease ease) {
    if (Slot* s = Sys().Find(*this)) s->ease = ease;
    return *this;
}
Tween Tween::SetDelay(float seconds) {
    // Ignored once the tween has started. A negative or NaN delay becomes 0.
    if (Slot* s = Sys().Find(*this); s && !s->started) s->delayLeft = seconds > 0 ? seconds : 0;
    return *this;
}
Tween Tween::SetLoops(int32_t loops, LoopType type) {
    if (Slot* s = Sys().Find(*this)) {
        // Any negative count becomes -1, forever, and 0 is taken as one loop.
        s->loops = loops < 0 ? -1 : std::max(1, loops);
        s->loopType = type;
    }
    return *this;
}
Tween Tween::OnComplete(TweenCallback callback) {
    // Replaces a callback set earlier. On an inactive handle the new one is dropped without being
    // run.
    if (Slot* s = Sys().Find(*this)) s->onComplete = std::move(callback);
    return *this;
}

namespace Tweens {

Tween Move(Transform& target, Vector3 worldEnd, float seconds) {
    Tween t = BeginOn(Kind::Move, target, seconds);
    // Used without a null check here and in the functions below: the slot was claimed just now,
    // and the target passed in must be alive.
    Sys().Find(t)->to = worldEnd;
    return t;
}
Tween LocalMove(Transform& target, Vector3 localEnd, float seconds) {
    Tween t = BeginOn(Kind::LocalMove, target, seconds);
    Sys().Find(t)->to = localEnd;
    return t;
}
Tween MoveY(Transform& target, float worldY, float seconds) {
    Tween t = BeginOn(Kind::MoveY, target, seconds);
    Sys().Find(t)->fto = worldY;
    return t;
}
Tween Rotate(Transform& target, Vector3 worldEulerDeg, float seconds) {
    return RotateTo(target, Quaternion::Euler(worldEulerDeg), seconds);
}
Tween RotateTo(Transform& target, Quaternion worldEnd, float seconds) {
    Tween t = BeginOn(Kind::Rotate, target, seconds);
    Sys().Find(t)->qto = worldEnd;
    return t;
}
Tween LocalRotate(Transform& target, Quaternion localEnd, float seconds) {
    Tween t = BeginOn(Kind::LocalRotate, target, seconds);
    Sys().Find(t)->qto = localEnd;
    return t;
}
Tween PunchScale(Transform& target, Vector3 punch, float seconds, int32_t vibrato, float elasticity) {
    Tween t = BeginOn(Kind::PunchScale, target, seconds);
    Slot* s = Sys().Find(t);
    s->amount = punch;
    // Stored as given, like the jumps below; Apply raises counts under 1 to 1.
    s->count = vibrato;
    s->elasticity = math::Clamp01(elasticity);
    return t;
}
Tween Jump(Transform& target, Vector3 worldEnd, float height, int32_t jumps, float seconds) {
    Tween t = BeginOn(Kind::Jump, target, seconds);
    Slot* s = Sys().Find(t);
    s->to = worldEnd;
    s->height = height;
    s->count = jumps;
    return t;
}
Tween FadeAlpha(Component& owner, std::function<Color()> get, std::function<void(Color)> set, float endAlpha,
                float seconds) {
    // No transform is stored: the owner only decides how long the tween lives, so whatever `get`
    // and `set` refer to must last as long as the owner does.
    Tween t = Sys().Begin(Kind::Alpha, owner, nullptr, seconds);
    Slot* s = Sys().Find(t);
    s->getColor = std::move(get);
    s->setColor = std::move(set);
    s->fto = endAlpha;
    return t;
}
Tween ShakePosition(Transform& target, float seconds, Vector3 strength, int32_t vibrato, float randomness,
                    bool fadeOut) {
    Tween t = BeginOn(Kind::Shake, target, seconds);
    Slot* s = Sys().Find(t);
    s->amount = strength;
    // Raised to 1 here because StartShake multiplies by it directly.
    s->count = std::max(1, vibrato);
    s->randomness = math::Clamp(randomness, 0, 180);
    s->fadeOut = fadeOut;
    return t;
}
Tween LocalSpin(Transform& target, Vector3 eulerDeg, float seconds) {
    Tween t = BeginOn(Kind::Spin, target, seconds);
    Sys().Find(t)->to = eulerDeg;
    return t;
}
// The two tweens run independently, and the returned handle reaches the move alone: killing or
// delaying it leaves the turn as it is. With 2 seconds and a multiplier of 0.5 the move ends after
// 1 second, the turn after 2.
Tween GoTo(Transform& source, const Transform& target, float seconds, float positionSecondsMultiplier,
           Ease ease) {
    Tween move = Move(source, target.position(), seconds * positionSecondsMultiplier).SetEase(ease);
    RotateTo(source, target.rotation(), seconds).SetEase(ease);
    return move;
}
int KillAllOf(const Component& target) {
    return Sys().KillAllOf(target);
}
int ActiveCount() {
    return Sys().ActiveCount();
}

}  // namespace Tweens

}  // namespace pw
