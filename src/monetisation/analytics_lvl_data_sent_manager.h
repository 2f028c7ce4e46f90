// The level-start reporting hook. Gameplay hands it the level number whenever a level begins
// (the workshop at every level set-up, the press line at its start and after each count
// upgrade). The report itself is deliberately empty for now: no level data leaves the device.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Analytics_LVL_Data_sent_Manager final : public pw::Behaviour {
    PW_COMPONENT(Analytics_LVL_Data_sent_Manager)
public:
    // The latest manager created; a second one simply takes over.
    static inline pw::Ref<Analytics_LVL_Data_sent_Manager> Instance;

    void OnCreate() override;

    void Corvel_LVL_Start_Data_Sent(int32_t LVL);
};
