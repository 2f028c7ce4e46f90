/*
 * Casts a ray up from the press head each frame and starts a stroke when it meets a tagged object
 * other than the last one pressed. Payment comes as the stroke starts; popup, steam and sound wait
 * until the head lands, and the coin's model changes on its own timer. Durations divide by the
 * shared animation speed, which must be above zero. Callbacks test their references again, since
 * the machine or coin may be gone by then.
 */
#include "press/PressMachine.h"

#include "audio/AudioManager.h"
#include "platform/core/scene_object.h"
#include "platform/services/physics.h"
#include "platform/services/tween.h"
#include "press/MyUiManager.h"

namespace Tarnwick {
namespace {

void SetChildActive(pw::Transform& t, int index, bool active) {
    if (pw::Transform* child = t.GetChild(index)) child->gameObject().SetActive(active);
}

}  // namespace

void PressMachine::Fields(pw::FieldVisitor& v) {
    v("stateWhichMhacine", stateWhichMhacine);
    v("press", press);
    v("earnCanvaPoint", earnCanvaPoint);
    v("pressSteam", pressSteam);
    v("conveyorAnimator", conveyorAnimator);
    v("_tag", _tag);
}

void PressMachine::OnStart() {
    _animationController = AnimationController::Instance;
    if (press) {
        // Both ends of the stroke are world positions taken once here, so a machine moved later
        // would still stroke at its old place. A head at y 2.0 goes down to 1.9.
        _basePosition = press->position();
        _target = _basePosition;
        _target.y = _basePosition.y + -0.1f;
    }
    if (conveyorAnimator) conveyorAnimator->speed = 1.0f;
}

void PressMachine::OnUpdate() {
    if (!press) return;
    auto hit = pw::Physics::CastRay(press->position(), pw::Vector3::up(), kRayLength);
    if (!hit) return;
    pw::SceneObject* object = hit->gameObject();
    if (object == nullptr || object->tag != _tag) return;
    const auto identity = static_cast<int32_t>(object->InstanceId());
    // A coin can stay in the ray for many frames; without this test each of them would pay and
    // start another stroke.
    if (identity == ID) return;

    if (_animationController) {
        const float speed = _animationController->animationSpeed;
        pw::Ref<PressMachine> self(this);
        pw::Ref<pw::Transform> coin(hit->transform());
        // A punch of zero strength leaves the scale alone and serves as a timer. At speed 1 the
        // head lands after 0.25 s, the model changes at 0.3 s and the head starts up at 0.35 s, so
        // the swap happens while it is down.
        pw::Tweens::PunchScale(transform(), pw::Vector3::zero(), 0.3f / speed, 10, 1.0f)
            .OnComplete([self, coin] {
                if (self && coin) self->WhichPress(self->stateWhichMhacine, *coin.Get());
            });
        PressAnimation(press, 1.0f / (speed * 4.0f), 0.1f / speed, pressSteam);
    }
    ID = identity;
}

void PressMachine::PressAnimation(pw::Ref<pw::Transform> press, float time, float delay,
                                  pw::Ref<pw::ParticleEffect> pressSteam) {
    if (MyUiManager::instance) MyUiManager::instance->Earn(MyUiManager::instance->incomeCoin);
    if (!press) return;
    pw::Ref<PressMachine> self(this);
    pw::Tweens::Move(*press, _target, time).OnComplete([self, press, time, delay, pressSteam] {
        if (!self || !press) return;
        if (self->earnCanvaPoint && MyUiManager::instance)
            MyUiManager::instance->InstateEarnCanva(self->earnCanvaPoint->position());
        if (pressSteam) pressSteam->Play();
        self->StrokeSound();
        pw::Tweens::Move(*press, self->_basePosition, time).SetDelay(delay);
    });
}

// The stroke is heard as it lands, through the line's effects player (a first press the heavier of
// the two). The effects player is scene-bound otherwise; the presses used to strike in silence.
void PressMachine::StrokeSound() {
    if (!AudioManager::Instance) return;
    if (stateWhichMhacine == StateWhichMhacine::Crude)
        AudioManager::Instance->FirstPressClip();
    else
        AudioManager::Instance->SecondPressClip();
}

void PressMachine::WhichPress(StateWhichMhacine state, pw::Transform& t) {
    switch (state) {
        case StateWhichMhacine::Crude:
            SetChildActive(t, 0, false);
            SetChildActive(t, 1, true);
            break;
        case StateWhichMhacine::Coin:
            // Child 0 is turned off here too, so a coin that missed the first press does not show
            // two models.
            SetChildActive(t, 0, false);
            SetChildActive(t, 1, false);
            SetChildActive(t, 2, true);
            break;
    }
}

pw::Routine PressMachine::AutoMatic_Press_Machine() {
    if (press && _animationController) {
        const float speed = _animationController->animationSpeed;
        const float halfTime = 1.0f / (speed * 4.0f);
        const float bottomPause = 1.0f / speed;
        pw::Ref<PressMachine> self(this);
        pw::Ref<pw::Transform> head = press;
        pw::Tweens::Move(*press, _target, halfTime).OnComplete([self, head, halfTime, bottomPause] {
            if (self && head) pw::Tweens::Move(*head, self->_basePosition, halfTime).SetDelay(bottomPause);
        });
    }
    co_await pw::WaitSeconds{0.5f};
    // Each run starts its successor and ends, so the speed is read afresh every round.
    StartRoutine(AutoMatic_Press_Machine());
}

}  // namespace Tarnwick
