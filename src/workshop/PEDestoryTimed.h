// Placed on scene objects that the scenes still carry; it has no fields and does nothing.
#pragma once

#include "platform/core/component.h"

class PEDestoryTimed final : public pw::Behaviour {
    PW_COMPONENT(PEDestoryTimed)
};
