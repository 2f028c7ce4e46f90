/*
 * Filters what enters the trigger down to objects tagged Coin that carry a Coin component, then
 * calls the conversion chosen by IS_MAchine_1; anything else passes unchanged.
 */
#include "press/Change_Coin_Fix_Manager.h"

#include "platform/core/scene_object.h"
#include "press/Coin.h"

namespace Tarnwick {

void Change_Coin_Fix_Manager::Fields(pw::FieldVisitor& v) {
    v("IS_MAchine_1", IS_MAchine_1);
}

void Change_Coin_Fix_Manager::OnTriggerEnter(pw::Collider& other) {
    if (other.gameObject().tag != "Coin") return;
    Coin* coin = other.gameObject().GetComponent<Coin>();
    if (coin == nullptr) return;
    if (IS_MAchine_1)
        coin->Convert_coin_Press_1();
    else
        coin->Convert_coin_Press_2();
}

}  // namespace Tarnwick
