/*
 * Takes a workpiece from activation to the start of its ride as a chain of tweens. OnEnable resets
 * the look, picks a side and starts the drop; the drop's completion calls Landing, and the
 * completion of Landing's hop starts the animator. The Convert methods stand outside this chain
 * and are called by the press triggers.
 */
#include "press/Coin.h"

#include "audio/haptic_gate.h"
#include "platform/core/scene_object.h"
#include "platform/services/collider.h"
#include "platform/services/tween.h"
#include "press/MyUiManager.h"
#include "state/saturating.h"

namespace Tarnwick {

void Coin::Fields(pw::FieldVisitor& v) {
    v("leftPoint", leftPoint);
    v("rightPoint", rightPoint);
    v("animator", animator);
    v("trailRenderer", trailRenderer);
    v("rgdbody", rgdbody);
}

void Coin::OnEnable() {
    haptics::SelectionPulse();
    defaultMesh();
    // Off until the hop in Landing completes, so the ride cannot begin while the coin is still
    // dropping.
    if (animator) animator->SetEnabled(false);
    _fallingPoint = WhichFallingPoint();

    // The drop takes its start when it first advances, so the feed stock can still place the
    // coin at the cut point in this frame.
    pw::Ref<Coin> self(this);
    pw::Tweens::Move(transform(), _fallingPoint, 0.5f).SetEase(pw::Ease::Linear).OnComplete([self] {
        if (self) self->Landing();
    });
    pw::Tweens::Rotate(transform(), pw::Vector3{0.0f, 0.0f, 270.0f}, 0.5f);
    transform().SetLocalScale(pw::Vector3::one());
}

void Coin::OnUpdate() {
    if (!trailRenderer || !rgdbody) return;
    const pw::Vector3 v = rgdbody->velocity;
    // Comparing squares avoids a square root; the limit of 1 squared is still 1, so the trail
    // shows above speed 1.
    const float squaredSpeed = v.x * v.x + v.y * v.y + v.z * v.z;
    trailRenderer->gameObject().SetActive(squaredSpeed > 1.0f);
}

pw::Vector3 Coin::WhichFallingPoint() {
    pw::Vector3 point = transform().position();
    // Below knifeIndex 1 the choice is right whatever the count; from then on count 4 goes left
    // and count 5 right. A missing point leaves the coin's current position as the target.
    if (whichpoint % 2 != 0 || MyUiManager::knifeIndex < 1) {
        state_WichDirection = State_WichDirection::Right;
        if (rightPoint) point = rightPoint->position();
    } else {
        state_WichDirection = State_WichDirection::Left;
        if (leftPoint) point = leftPoint->position();
    }
    // Right-only choices are counted too, so the parity reached by then decides which side the
    // first coin takes once the left opens.
    whichpoint = saturating::Add(whichpoint, 1);
    return point;
}

// Child 1 is left alone: a coin that only passed its first press keeps it on next to the blank.
void Coin::defaultMesh() {
    SetModel(0, true);
    SetModel(2, false);
    SetColliderSize(kBlankColliderSize);
}

void Coin::Convert_coin_Press_1() {
    SetModel(0, false);
    SetModel(1, true);
    SetModel(2, false);
}

void Coin::Convert_coin_Press_2() {
    SetModel(0, false);
    SetModel(1, false);
    SetModel(2, true);
    // The box shrinks from 0.45 to 0.08 in y and z with the finished model; defaultMesh restores
    // it when the coin is activated again.
    SetColliderSize(kCoinColliderSize);
}

void Coin::Landing() {
    pw::Tweens::Rotate(transform(), pw::Vector3{0.0f, 0.0f, 90.0f}, 0.3f);
    pw::Vector3 landing = _fallingPoint;
    landing.y = _fallingPoint.y + 0.05f;
    pw::Ref<Coin> self(this);
    pw::Tweens::Jump(transform(), landing, 0.1f, 1, 0.3f).SetEase(pw::Ease::Linear).OnComplete([self] {
        // The coin may be gone by the time the hop ends, so the reference is tested before the
        // animator is touched.
        if (!self || !self->animator) return;
        self->animator->SetEnabled(true);
        self->animator->SetTrigger(self->state_WichDirection == State_WichDirection::Left ? "Left" : "Right");
    });
}

void Coin::SetModel(int index, bool active) {
    if (pw::Transform* child = transform().GetChild(index)) child->gameObject().SetActive(active);
}

void Coin::SetColliderSize(pw::Vector3 size) {
    if (auto* box = gameObject().GetComponent<pw::BoxCollider>()) box->SetSize(size);
}

}  // namespace Tarnwick
