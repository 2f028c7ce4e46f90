// A trigger volume at a press that switches the models of the coin objects passing through it.
#pragma once

#include "platform/core/component.h"
#include "platform/services/collider.h"

namespace Tarnwick {

class Change_Coin_Fix_Manager : public pw::Behaviour {
    PW_COMPONENT_NAMED(Change_Coin_Fix_Manager, "Tarnwick.Change_Coin_Fix_Manager")
public:
    // editor-set
    bool IS_MAchine_1 = true;  // true at a first press, false at a second press

    void Fields(pw::FieldVisitor& v) override;

    void OnTriggerEnter(pw::Collider& other) override;
};

}  // namespace Tarnwick
