// The feed stock at the cutter: every blade passing through it makes one coin object from the pool,
// plays the cut, shows an earn popup and pays the income into the stored balance.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/services/animation.h"
#include "platform/services/collider.h"

namespace Tarnwick {

class CoinController : public pw::Behaviour {
    PW_COMPONENT_NAMED(CoinController, "Tarnwick.CoinController")
public:
    // editor-set
    pw::Ref<pw::Animator> animator;        // trigger "Kesildi" plays one cut
    pw::Ref<pw::Transform> coinBasePoint;  // the cut point
    pw::Ref<pw::Transform> invertory;      // parent of every new coin object

private:
    // working
    pw::Ref<pw::SceneObject> _coin;  // the latest cut's coin object

public:
    void Fields(pw::FieldVisitor& v) override;

    void OnTriggerEnter(pw::Collider& other) override;
    void OnTriggerExit(pw::Collider& other) override;

private:
    void GetCoin();
    void animationspeed();
    void Vibrate_Call();
};

}  // namespace Tarnwick
