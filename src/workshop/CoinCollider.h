// A trigger at the end of a conveyor: a coin that enters it stops following its ride animation
// and falls freely.
#pragma once

#include "platform/core/component.h"
#include "platform/services/collider.h"

class CoinCollider final : public pw::Behaviour {
    PW_COMPONENT(CoinCollider)
public:
    void OnTriggerEnter(pw::Collider& other) override;
};
