/*
 * Turns gravity on for an entering object tagged "Coin" and switches its animator off.
 */
#include "workshop/CoinCollider.h"

#include "platform/core/scene_object.h"
#include "platform/services/animation.h"
#include "platform/services/rigid_body.h"

void CoinCollider::OnTriggerEnter(pw::Collider& other) {
    pw::SceneObject& coin = other.gameObject();
    if (coin.tag != "Coin") return;
    if (auto* body = coin.GetComponent<pw::RigidBody>()) body->useGravity = true;
    // An animator left running could keep setting the coin's position and hold it against gravity.
    if (auto* ride = coin.GetComponent<pw::Animator>()) ride->SetEnabled(false);
}
