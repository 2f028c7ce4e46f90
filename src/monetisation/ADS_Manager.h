// Decides when ads appear: the banner shortly after start, an interstitial request on a fixed
// game-time schedule, and the banner, hide and rewarded operations for on-screen buttons. Every
// request goes through the mediation wrapper while it is there; each one is logged either way.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

class ADS_Manager : public pw::Behaviour {
    PW_COMPONENT(ADS_Manager)
public:
    // The first manager of the run; it survives scene changes, later copies remove themselves.
    static inline pw::Ref<ADS_Manager> instance;

private:
    // working
    int32_t ADS_Timer = 100;  // seconds of game time left until the next interstitial request

public:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override {}

    void Show_Banner_ADS();
    void HideBanner_ADS();
    void ShowInterstitial();
    void ShowRewardedVideo();

private:
    pw::Routine Wait_Show_Banner();
    pw::Routine Wait_Show_RWD();
    pw::Routine Auto_ShoW_Int_ADS_Timer();
};
