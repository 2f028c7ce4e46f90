#include "monetisation/ADS_Manager.h"

#include "monetisation/Mediation_ADS_Manager.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace {
constexpr float kShowDelaySeconds = 0.2f;
constexpr int32_t kFirstInterstitialSeconds = 100;
constexpr int32_t kInterstitialEverySeconds = 45;
}  // namespace

void ADS_Manager::OnCreate() {
    pw::KeepAcrossScenes(&gameObject());
    if (instance && instance.Get() != this) {
        pw::Destroy(&gameObject());
        return;
    }
    instance = this;
}

void ADS_Manager::OnStart() {
    // A copy from a later scene may reach its start hook before its destroy is carried out; it
    // must not start a second schedule.
    if (instance.Get() != this) return;
    StartRoutine(Wait_Show_Banner());
    ADS_Timer = kFirstInterstitialSeconds;
    StartRoutine(Auto_ShoW_Int_ADS_Timer());
}

void ADS_Manager::Show_Banner_ADS() {
    StartRoutine(Wait_Show_Banner());
}

void ADS_Manager::HideBanner_ADS() {
    if (Mediation_ADS_Manager::instance) Mediation_ADS_Manager::instance->Mediation_Hide_BannerADS();
    pw::Log::Info("Hide Banner");
}

void ADS_Manager::ShowInterstitial() {
    if (Mediation_ADS_Manager::instance) Mediation_ADS_Manager::instance->Mediation_ShowInterstitial();
    pw::Log::Info("Show Int");
}

void ADS_Manager::ShowRewardedVideo() {
    StartRoutine(Wait_Show_RWD());
}

pw::Routine ADS_Manager::Wait_Show_Banner() {
    co_await pw::WaitSeconds{kShowDelaySeconds};
    if (Mediation_ADS_Manager::instance) Mediation_ADS_Manager::instance->Mediation_Show_BannerADS();
    pw::Log::Info("Show Banner");
}

pw::Routine ADS_Manager::Wait_Show_RWD() {
    co_await pw::WaitSeconds{kShowDelaySeconds};
    if (Mediation_ADS_Manager::instance) Mediation_ADS_Manager::instance->Mediation_ShowRewardedAd();
    pw::Log::Info("Show Reward Video");
}

// One tick per second of game time; each tick starts its successor, so exactly one countdown
// is alive at a time.
pw::Routine ADS_Manager::Auto_ShoW_Int_ADS_Timer() {
    co_await pw::WaitSeconds{1.0f};
    ADS_Timer = ADS_Timer - 1;
    if (ADS_Timer <= 0) {
        ADS_Timer = kInterstitialEverySeconds;
        ShowInterstitial();
    }
    StartRoutine(Auto_ShoW_Int_ADS_Timer());
}
