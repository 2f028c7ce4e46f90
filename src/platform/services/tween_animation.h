// A tween placed on a scene object in the scene file: a shake of its local position, a looping move
// or a looping spin of a prop. Game code only plays, pauses and restarts it, and may change its
// duration and strength before a restart:
//
//   auto* shake = CAM_1->GetComponent<pw::TweenAnimation>();
//   shake->duration = 0.3f;
//   shake->strength = {0.2f, 0, 0.2f};
//   shake->Restart();
//
//   for (auto& prop : all_chakar_Obj) if (auto* t = prop->GetComponent<pw::TweenAnimation>()) t->Play();
//
// All times are seconds of game time. Like every tween it keeps running while its object is inactive.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/services/tween.h"

namespace pw {

enum class TweenAnimationType : int32_t {
    ShakePosition,  // shakes the local position around where it was when first played
    Move,           // moves the local position to `endValue` (or by it, when `isRelative`)
    Rotate,         // turns the local rotation by the Euler angles `endValue` (degrees) per loop
};

class TweenAnimation final : public Behaviour {
    PW_COMPONENT(TweenAnimation)
public:
    TweenAnimationType animationType = TweenAnimationType::ShakePosition;
    float duration = 1;  // game seconds of one loop; read at every play from the start
    float delay = 0;     // game seconds before the first loop
    Ease ease = kDefaultEase;
    int32_t loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    Vector3 endValue;              // Move: local end position (or offset); Rotate: degrees turned per loop
    bool isRelative = false;       // Move: `endValue` is an offset from the start
    Vector3 strength = {1, 1, 1};  // ShakePosition: largest offset per axis, world units
    int32_t vibrato = 10;          // ShakePosition: direction changes per second
    float randomness =
        90;  // ShakePosition: degrees (0..180) a new direction may stray from the opposite of the last
    bool fadeOut = true;   // ShakePosition: the offsets shrink towards the end
    bool autoPlay = true;  // plays when the object is first created, unless paused or played before

    void Fields(FieldVisitor& v) override;

    void OnCreate() override;
    void OnDestroy() override;

    // Starts it the first time (from the object's current pose), resumes it when paused; a tween that
    // has finished stays finished (use Restart).
    void Play();
    void Pause();
    // Puts the object back to the pose it had when first played and plays from the beginning, with
    // the current field values.
    void Restart();
    bool isPlaying() const;
    // The running tween, for game code that wants a completion callback.
    Tween tween() const { return tween_; }

private:
    void Begin();

    Tween tween_;
    bool haveBase_ = false;
    bool touched_ = false;  // played or paused by code: autoPlay no longer applies
    Vector3 basePosition_;
    Quaternion baseRotation_;
};

}  // namespace pw
