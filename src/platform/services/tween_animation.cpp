#include "platform/services/tween_animation.h"

#include "platform/core/transform.h"

namespace pw {

void TweenAnimation::Fields(FieldVisitor& v) {
    v("animationType", animationType);
    v("duration", duration, pw::Range(0, 3600));
    v("delay", delay);
    v("ease", ease);
    v("loops", loops);
    v("loopType", loopType);
    v("endValue", endValue);
    v("isRelative", isRelative);
    v("strength", strength);
    v("vibrato", vibrato, pw::Range(0, 1000));  // a shake walks vibrato x duration segments
    v("randomness", randomness);
    v("fadeOut", fadeOut);
    v("autoPlay", autoPlay);
}

// Created before any start hook of the scene runs, so a manager's start hook can pause it.
void TweenAnimation::OnCreate() {
    if (autoPlay && !touched_) Begin();
}

void TweenAnimation::OnDestroy() {
    tween_.Kill();
}

void TweenAnimation::Play() {
    touched_ = true;
    if (tween_.IsActive()) {
        tween_.Play();
    } else if (!haveBase_) {
        Begin();
    }
}

void TweenAnimation::Pause() {
    touched_ = true;
    tween_.Pause();
}

void TweenAnimation::Restart() {
    touched_ = true;
    tween_.Kill();
    // Back to the first pose, so that shakes started one over another never drift the object away.
    if (haveBase_) {
        if (animationType == TweenAnimationType::Rotate)
            transform().SetLocalRotation(baseRotation_);
        else
            transform().SetLocalPosition(basePosition_);
    }
    Begin();
}

bool TweenAnimation::isPlaying() const {
    return tween_.IsPlaying();
}

void TweenAnimation::Begin() {
    Transform& tr = transform();
    if (!haveBase_) {
        basePosition_ = tr.localPosition();
        baseRotation_ = tr.localRotation();
        haveBase_ = true;
    }
    switch (animationType) {
        case TweenAnimationType::Move:
            tween_ = Tweens::LocalMove(tr, isRelative ? basePosition_ + endValue : endValue, duration);
            break;
        case TweenAnimationType::Rotate:
            tween_ = Tweens::LocalSpin(tr, endValue, duration);
            break;
        case TweenAnimationType::ShakePosition:
        default:
            tween_ = Tweens::ShakePosition(tr, duration, strength, vibrato, randomness, fadeOut);
            break;
    }
    tween_.SetEase(ease).SetDelay(delay).SetLoops(loops == 0 ? 1 : loops, loopType);
}

}  // namespace pw
