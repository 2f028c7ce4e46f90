/*
 * Splits one blade pass into two events: entry gives the sound and the pulse, exit gives the coin
 * object, the cut animation and the money. GetCoin obtains the object through PoolManager, while
 * popup and income go through MyUiManager, so each half is skipped when its manager is absent.
 */
#include "press/CoinController.h"

#include "audio/AudioManager.h"
#include "audio/haptic_gate.h"
#include "press/MyUiManager.h"
#include "press/PoolManager.h"

namespace Tarnwick {
namespace {
constexpr const char* kBladeTag = "Knife";
constexpr int32_t kCoinPool = 0;
}  // namespace

void CoinController::Fields(pw::FieldVisitor& v) {
    v("animator", animator);
    v("coinBasePoint", coinBasePoint);
    v("invertory", invertory);
}

void CoinController::OnTriggerEnter(pw::Collider& other) {
    if (other.gameObject().tag != kBladeTag) return;
    if (AudioManager::Instance) AudioManager::Instance->CutClip();
    Vibrate_Call();
}

// The coin object leaves as the blade leaves: the cut is complete.
void CoinController::OnTriggerExit(pw::Collider& other) {
    if (other.gameObject().tag != kBladeTag) return;
    GetCoin();
    if (animator) animator->SetTrigger("Kesildi");
    animationspeed();
    if (coinBasePoint && MyUiManager::instance)
        MyUiManager::instance->InstateEarnCanva(coinBasePoint->position());
    // Income is paid per blade exit and does not depend on GetCoin having obtained an object.
    if (MyUiManager::instance) MyUiManager::instance->Earn(MyUiManager::instance->incomeCoin);
}

void CoinController::GetCoin() {
    if (!PoolManager::Instance) return;
    _coin = PoolManager::Instance->GetPoolObject(kCoinPool);
    if (!_coin) return;
    // Coin::OnEnable may already have started the drop, so the position has to be set here, in the
    // same frame, to make the drop begin at the cut point.
    if (coinBasePoint) _coin->transform().SetPosition(coinBasePoint->position());
    if (invertory) _coin->transform().SetParent(invertory.Get(), true);
}

// Counts between the three set points keep the animator's own speed.
void CoinController::animationspeed() {
    if (!animator || !MyUiManager::instance) return;
    // Plate counts only matter at these exact values: going from 4 to 5 slows the animator to 0.7,
    // and it stays there through 13 until 14 sets 0.4.
    switch (MyUiManager::instance->platesCount) {
        case 1:
            animator->speed = 1.0f;
            break;
        case 5:
            animator->speed = 0.7f;
            break;
        case 14:
            animator->speed = 0.4f;
            break;
        default:
            break;
    }
}

void CoinController::Vibrate_Call() {
    haptics::GatedPulse(haptics::PulseKind::LightImpact);
}

}  // namespace Tarnwick
