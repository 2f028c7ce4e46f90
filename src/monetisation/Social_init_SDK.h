// Starts the social SDK's app-events layer and reports an app activation once it is ready and
// again every time the game comes back from the background.
#pragma once

#include "platform/core/component.h"

class Social_init_SDK : public pw::Behaviour {
    PW_COMPONENT(Social_init_SDK)
public:
    void OnCreate() override;
    void SocialInitCallback();
    void OnApplicationPause(bool paused) override;
};
