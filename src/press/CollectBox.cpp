/*
 * Counts coins in and, once full, runs an exit in which this box and the other one move at the
 * same time. Entering coins become children of the box, so they travel with it. GoBox starts the
 * conveyor, the other box, the cover and its own move; the completion of that move does the
 * emptying and parking.
 */
#include "press/CollectBox.h"

#include "platform/core/scene_object.h"
#include "platform/services/tween.h"
#include "press/AnimationController.h"
#include "press/PoolManager.h"

namespace Tarnwick {
namespace {
constexpr int32_t kCoinPool = 0;
}  // namespace

void CollectBox::Fields(pw::FieldVisitor& v) {
    v("conveyor_Animator", conveyor_Animator);
    v("other_Box", other_Box);
    v("box_cover", box_cover);
}

void CollectBox::OnStart() {
    if (conveyor_Animator) conveyor_Animator->speed = 0.0f;
}

void CollectBox::OnTriggerEnter(pw::Collider& other) {
    if (other.gameObject().tag != "Coin") return;
    const auto identity = static_cast<int32_t>(other.InstanceId());
    // The same collider entering twice in a row is counted once; just the latest identity is
    // remembered.
    if (identity == ID) return;
    ID = identity;
    InBox(other.transform());
    // A 66th coin object arriving while the box leaves starts the sequence again.
    if (transforms_Coins.size() == kFullBox || transforms_Coins.size() == kFullBox + 1) GoBox();
}

void CollectBox::InBox(pw::Transform& coin) {
    coin.SetParent(&transform(), true);
    transforms_Coins.emplace_back(&coin);
}

void CollectBox::GoBox() {
    if (conveyor_Animator && AnimationController::Instance)
        conveyor_Animator->speed = AnimationController::Instance->animationSpeed;
    // The other box needs 0.3 + 0.6 = 0.9 seconds for its two legs, so it is in place before this
    // box's 1.5 second exit ends.
    GetBox();
    if (box_cover)
        pw::Tweens::LocalRotate(*box_cover, pw::Quaternion::identity(), 0.6f).SetEase(pw::Ease::Linear);
    pw::Ref<CollectBox> self(this);
    // The target is relative to where the box stands: from the collection area at z -7.767 it
    // rides to -8.767.
    pw::Tweens::Move(transform(), transform().position() + pw::Vector3{0.0f, 0.0f, -1.0f}, 1.5f)
        .SetEase(pw::Ease::Linear)
        .OnComplete([self] {
            if (!self) return;
            if (self->conveyor_Animator) self->conveyor_Animator->speed = 0.0f;
            // SetPoolObject walks transforms_Coins, so the list may be cleared only after it;
            // clearing also lets the next count start from zero.
            self->SetPoolObject();
            self->ClearLists();
            self->transform().SetPosition(kWaitingSpot);
        });
}

void CollectBox::GetBox() {
    if (!other_Box) return;
    // The completion holds its own reference to the incoming box and so does not depend on this
    // object still existing.
    pw::Ref<pw::Transform> box = other_Box;
    pw::Tweens::Move(*other_Box, kSwapPoint, 0.3f).OnComplete([box] {
        if (!box) return;
        // The lid opens at the swap point, between the two legs, so the box enters the collection
        // area already open.
        if (pw::Transform* lid = box->GetChild(1)) lid->SetLocalRotation(kOpenRotation);
        pw::Tweens::Move(*box, _collectionArea, 0.6f).SetEase(pw::Ease::Linear);
    });
}

void CollectBox::SetPoolObject() {
    if (!PoolManager::Instance) return;
    for (auto& coin : transforms_Coins)
        if (coin) PoolManager::Instance->SetPoolObject(&coin->gameObject(), kCoinPool);
}

void CollectBox::ClearLists() {
    transforms_Coins.clear();
}

}  // namespace Tarnwick
