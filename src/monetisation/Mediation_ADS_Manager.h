// The game's only contact with the ad mediation SDK: starts it with the deployment's key, keeps
// one interstitial loaded (reloading after every showing or failure, with a growing delay after
// load failures), creates the banner and serves the ad scheduler's four requests.
//
// The key and the ad unit identifiers are deployment settings: the scene sets them, and the
// environment variables PUMPWORKS_ADS_SDK_KEY, PUMPWORKS_ADS_INTERSTITIAL_UNIT,
// PUMPWORKS_ADS_REWARDED_UNIT and PUMPWORKS_ADS_BANNER_UNIT override them at start. None of
// them is ever written to the log. While one is still a placeholder (or empty), the wrapper says
// so once and makes no SDK call that needs it: without a key, none at all.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/sdk/ads_sdk.h"

class Mediation_ADS_Manager : public pw::Behaviour {
    PW_COMPONENT(Mediation_ADS_Manager)
public:
    static constexpr const char* kSdkKeyPlaceholder = "ENTER_MEDIATION_SDK_KEY_HERE";
    static constexpr const char* kInterstitialPlaceholder = "ENTER_INTERSTITIAL_AD_UNIT_ID_HERE";
    static constexpr const char* kRewardedPlaceholder = "ENTER_REWARD_AD_UNIT_ID_HERE";
    static constexpr const char* kBannerPlaceholder = "ENTER_BANNER_AD_UNIT_ID_HERE";

    static inline pw::Ref<Mediation_ADS_Manager> instance;

    // editor-set
    std::string MediationSdkKey = kSdkKeyPlaceholder;
    std::string InterstitialAdUnitId = kInterstitialPlaceholder;
    std::string RewardedAdUnitId = kRewardedPlaceholder;
    std::string BannerAdUnitId = kBannerPlaceholder;

private:
    // working
    bool isBannerShowing = false;
    int32_t interstitialRetryAttempt = 0;
    int32_t rewardedRetryAttempt = 0;
    [[maybe_unused]] int32_t rewardedInterstitialRetryAttempt =
        0;                         // kept for the format's later use; nothing reads it
    bool isBannerCreated = false;  // the SDK has been asked to create the banner

public:
    void Fields(pw::FieldVisitor& v) override;

    // Offered to the ad scheduler.
    void Mediation_ShowInterstitial();
    void Mediation_ShowRewardedAd();
    void Mediation_Show_BannerADS();
    void Mediation_Hide_BannerADS();
    void ToggleBannerVisibility();
    void Rewardcomplet_Earn_Bonus();

    // What was asked for, not what the SDK did with it.
    bool IsBannerShowing() const { return isBannerShowing; }
    int32_t InterstitialRetryAttempt() const { return interstitialRetryAttempt; }
    int32_t RewardedRetryAttempt() const { return rewardedRetryAttempt; }

    void OnCreate() override;
    void OnStart() override;

    void InitializeInterstitialAds();
    void LoadInterstitial();
    // Not run at start-up: rewarded ads are loaded only when one is asked for.
    void InitializeRewardedAds();
    void LoadRewardedAd();
    void InitializeBannerAds();

private:
    void OnSdkInitialized(const pw::AdsSdk::SdkConfiguration& config);

    void OnInterstitialLoadedEvent(const std::string& adUnitId, const pw::AdsSdk::AdInfo& adInfo);
    void OnInterstitialFailedEvent(const std::string& adUnitId, const pw::AdsSdk::ErrorInfo& errorInfo);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId, const pw::AdsSdk::ErrorInfo& errorInfo,
                                          const pw::AdsSdk::AdInfo& adInfo);
    void OnInterstitialDismissedEvent(const std::string& adUnitId, const pw::AdsSdk::AdInfo& adInfo);
    void OnInterstitialRevenuePaidEvent(const std::string& adUnitId, const pw::AdsSdk::AdInfo& adInfo);

    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const pw::AdsSdk::AdInfo& adInfo);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, const pw::AdsSdk::ErrorInfo& errorInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const pw::AdsSdk::ErrorInfo& errorInfo,
                                          const pw::AdsSdk::AdInfo& adInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const pw::AdsSdk::AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const pw::AdsSdk::AdInfo& adInfo);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId, const pw::AdsSdk::AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const pw::AdsSdk::Reward& reward,
                                         const pw::AdsSdk::AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const pw::AdsSdk::AdInfo& adInfo);

    void OnBannerAdLoadedEvent(const std::string& adUnitId, const pw::AdsSdk::AdInfo& adInfo);
    void OnBannerAdFailedEvent(const std::string& adUnitId, const pw::AdsSdk::ErrorInfo& errorInfo);
    void OnBannerAdClickedEvent(const std::string& adUnitId, const pw::AdsSdk::AdInfo& adInfo);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const pw::AdsSdk::AdInfo& adInfo);

    // The next try after a load failure: raises the counter and waits 2^min(6, counter) seconds
    // of game time.
    static float RetryDelaySeconds(int32_t& retryAttempt);
    pw::Routine Wait_For_LoadInterstitial(float seconds);
    pw::Routine Wait_For_LoadRewardedAd(float seconds);

    void ApplyDeploymentOverrides();
    bool SdkConfigured() const;
    bool InterstitialConfigured() const;
    bool RewardedConfigured() const;
    bool BannerConfigured() const;
    void ReportMissingSettings() const;
};
