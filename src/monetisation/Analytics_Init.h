// Starts the analytics SDK. On iOS the player is asked for app-tracking authorisation first and
// the SDK starts once an answer arrives, whatever it is; elsewhere it starts at once.
#pragma once

#include "platform/core/component.h"
#include "platform/sdk/analytics_sdk.h"

class Analytics_Init : public pw::Behaviour, public pw::AnalyticsSdk::TrackingAuthorizationListener {
    PW_COMPONENT(Analytics_Init)
public:
    void OnStart() override;

    void TrackingListenerNotDetermined() override;
    void TrackingListenerRestricted() override;
    void TrackingListenerDenied() override;
    void TrackingListenerAuthorized() override;
};
