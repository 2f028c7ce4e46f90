// A blast piece: every time it is switched on, its rigid body gets a strong push along the up
// axis of the piece's top-level object.
#pragma once

#include "platform/core/component.h"

class ForceDestroy final : public pw::Behaviour {
    PW_COMPONENT(ForceDestroy)
public:
    void OnEnable() override;

    void Blast_Car();
};
