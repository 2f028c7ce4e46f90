/*
 * Hands a coin over from animation to physics, where it has the parts: gravity goes on and its
 * animator goes off.
 */
#include "workshop/CoinCollider.h"

#include "platform/animation.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"

void CoinCollider::OnTriggerEnter(pw::Collider& other) {
    pw::SceneObject& coin = other.gameObject();
    if (coin.tag != "Coin") return;
    if (auto* body = coin.GetComponent<pw::RigidBody>()) body->useGravity = true;
    if (auto* ride = coin.GetComponent<pw::Animator>()) ride->SetEnabled(false);
}
