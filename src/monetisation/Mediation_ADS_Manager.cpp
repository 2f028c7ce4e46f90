/*
 * Stands between the game's ad requests and the mediation SDK. OnStart settles the keys, reports
 * the missing ones and starts the SDK; its initialised event then subscribes the interstitial and
 * banner handlers, requests the first interstitial and creates the banner. From there
 * interstitials keep themselves supplied: a dismissed or undisplayable ad leads to a new load, and
 * a failed load to another try after a growing wait. Banner calls may come at any time, because
 * the wish to show it is kept apart from whether it exists. An ad kind whose unit id is missing is
 * never requested.
 */
#include "monetisation/Mediation_ADS_Manager.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "monetisation/ads_notice.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace Ads = pw::AdsSdk;

namespace {

constexpr int32_t kLongestBackOffPower = 6;  // 2^6 = 64 s between tries at most

// A setting still holding its placeholder counts as missing, just like an empty one. The
// comparison is by text, since value is a std::string.
bool IsSet(const std::string& value, const char* placeholder) {
    return !value.empty() && value != placeholder;
}

void OverrideFrom(const char* variable, std::string& value) {
    const char* given = std::getenv(variable);
    // A variable that is absent or empty leaves the scene's value in place, so the environment can
    // replace a setting but not clear it.
    if (given != nullptr && *given != '\0') value = given;
}

std::string WithCode(const char* line, const Ads::ErrorInfo& error) {
    return std::string(line) + Ads::ErrorCodeName(error.code);
}

}  // namespace

void Mediation_ADS_Manager::Fields(pw::FieldVisitor& v) {
    v("MediationSdkKey", MediationSdkKey);
    v("InterstitialAdUnitId", InterstitialAdUnitId);
    v("RewardedAdUnitId", RewardedAdUnitId);
    v("BannerAdUnitId", BannerAdUnitId);
}

// ---- operations offered to the ad scheduler -------------------------------------------------

void Mediation_ADS_Manager::Mediation_ShowInterstitial() {
    // Stops here when the SDK key or the unit id is missing, so the SDK is not asked about a unit
    // that was never set up.
    if (!InterstitialConfigured()) return;
    if (Ads::IsInterstitialReady(InterstitialAdUnitId)) {
        Ads::ShowInterstitial(InterstitialAdUnitId);
    } else {
        // Nothing is shown by this call, and the ad is not shown by itself once loaded: the
        // handler for a finished load only resets the retry counter. A later call finds it ready
        // and shows it.
        LoadInterstitial();
    }
}

void Mediation_ADS_Manager::Mediation_ShowRewardedAd() {
    if (!RewardedConfigured()) return;
    if (Ads::IsRewardedAdReady(RewardedAdUnitId)) {
        Ads::ShowRewardedAd(RewardedAdUnitId);
    } else {
        // As with interstitials, a call that finds no ad ready only asks for one.
        LoadRewardedAd();
    }
}

// Before the banner exists (the SDK is not ready yet) only the wish is recorded: the banner
// shows as soon as it is created.
void Mediation_ADS_Manager::Mediation_Show_BannerADS() {
    // The SDK is called only when the wish changes, so a second show request in a row does
    // nothing. The test has to read the flag before the next line overwrites it.
    if (!isBannerShowing && isBannerCreated) Ads::ShowBanner(BannerAdUnitId);
    isBannerShowing = true;
}

void Mediation_ADS_Manager::Mediation_Hide_BannerADS() {
    // Hiding before the banner exists withdraws an earlier show request: InitializeBannerAds then
    // creates the banner without showing it.
    if (isBannerShowing && isBannerCreated) Ads::HideBanner(BannerAdUnitId);
    isBannerShowing = false;
}

void Mediation_ADS_Manager::ToggleBannerVisibility() {
    if (isBannerCreated) {
        if (isBannerShowing) {
            Ads::HideBanner(BannerAdUnitId);
        } else {
            Ads::ShowBanner(BannerAdUnitId);
        }
    }
    // The wish flips even while there is no banner, so two toggles before its creation cancel each
    // other out.
    isBannerShowing = !isBannerShowing;
}

// Watching an ad grants nothing in this game.
void Mediation_ADS_Manager::Rewardcomplet_Earn_Bonus() {}

// ---- start-up -------------------------------------------------------------------------------

void Mediation_ADS_Manager::OnCreate() {
    pw::KeepAcrossScenes(&gameObject());
    // The first manager stays for the whole run. A later one destroys its whole object and returns
    // before the assignment below; otherwise instance would point at an object about to go.
    if (instance && instance.Get() != this) {
        pw::Destroy(&gameObject());
        return;
    }
    instance = this;
}

void Mediation_ADS_Manager::OnStart() {
    // A copy from a later scene may reach its start hook before its destroy is carried out.
    if (instance.Get() != this) return;
    // Runs before the report and the key check so that both judge the values that will really be
    // used.
    ApplyDeploymentOverrides();
    ReportMissingSettings();
    // Without a key no handler is subscribed and the SDK stays off. The load methods repeat the
    // check, so a show request in this state ends quietly.
    if (!SdkConfigured()) return;
    // Subscribed before InitializeSdk, so the event cannot be missed however soon it comes; the
    // key is also set before the SDK starts.
    Ads::OnSdkInitializedEvent().Subscribe(this,
                                           [this](const Ads::SdkConfiguration& c) { OnSdkInitialized(c); });
    Ads::SetSdkKey(MediationSdkKey);
    Ads::InitializeSdk();
}

void Mediation_ADS_Manager::OnSdkInitialized(const Ads::SdkConfiguration& /*config*/) {
    pw::Log::Info("Ad mediation SDK initialised");
    InitializeInterstitialAds();
    InitializeBannerAds();
}

void Mediation_ADS_Manager::InitializeInterstitialAds() {
    auto& events = Ads::Interstitial();
    events.OnAdLoadedEvent.Subscribe(
        this, [this](const std::string& u, const Ads::AdInfo& i) { OnInterstitialLoadedEvent(u, i); });
    events.OnAdLoadFailedEvent.Subscribe(
        this, [this](const std::string& u, const Ads::ErrorInfo& e) { OnInterstitialFailedEvent(u, e); });
    events.OnAdDisplayFailedEvent.Subscribe(
        this, [this](const std::string& u, const Ads::ErrorInfo& e, const Ads::AdInfo& i) {
            InterstitialFailedToDisplayEvent(u, e, i);
        });
    events.OnAdHiddenEvent.Subscribe(
        this, [this](const std::string& u, const Ads::AdInfo& i) { OnInterstitialDismissedEvent(u, i); });
    events.OnAdRevenuePaidEvent.Subscribe(
        this, [this](const std::string& u, const Ads::AdInfo& i) { OnInterstitialRevenuePaidEvent(u, i); });
    // Comes after the subscriptions, so the outcome of the very first load already reaches the
    // handlers, and a failure there starts the retries.
    LoadInterstitial();
}

void Mediation_ADS_Manager::LoadInterstitial() {
    // Checked here as well because loads are also started by event handlers and by the retry
    // routine, not only by a show request.
    if (!InterstitialConfigured()) return;
    Ads::LoadInterstitial(InterstitialAdUnitId);
}

void Mediation_ADS_Manager::InitializeRewardedAds() {
    auto& events = Ads::Rewarded();
    events.OnAdLoadedEvent.Subscribe(
        this, [this](const std::string& u, const Ads::AdInfo& i) { OnRewardedAdLoadedEvent(u, i); });
    events.OnAdLoadFailedEvent.Subscribe(
        this, [this](const std::string& u, const Ads::ErrorInfo& e) { OnRewardedAdFailedEvent(u, e); });
    events.OnAdDisplayFailedEvent.Subscribe(
        this, [this](const std::string& u, const Ads::ErrorInfo& e, const Ads::AdInfo& i) {
            OnRewardedAdFailedToDisplayEvent(u, e, i);
        });
    events.OnAdDisplayedEvent.Subscribe(
        this, [this](const std::string& u, const Ads::AdInfo& i) { OnRewardedAdDisplayedEvent(u, i); });
    events.OnAdClickedEvent.Subscribe(
        this, [this](const std::string& u, const Ads::AdInfo& i) { OnRewardedAdClickedEvent(u, i); });
    events.OnAdHiddenEvent.Subscribe(
        this, [this](const std::string& u, const Ads::AdInfo& i) { OnRewardedAdDismissedEvent(u, i); });
    events.OnAdReceivedRewardEvent.Subscribe(
        this, [this](const std::string& u, const Ads::Reward& r, const Ads::AdInfo& i) {
            OnRewardedAdReceivedRewardEvent(u, r, i);
        });
    events.OnAdRevenuePaidEvent.Subscribe(
        this, [this](const std::string& u, const Ads::AdInfo& i) { OnRewardedAdRevenuePaidEvent(u, i); });
    LoadRewardedAd();
}

void Mediation_ADS_Manager::LoadRewardedAd() {
    if (!RewardedConfigured()) return;
    Ads::LoadRewardedAd(RewardedAdUnitId);
}

void Mediation_ADS_Manager::InitializeBannerAds() {
    auto& events = Ads::Banner();
    events.OnAdLoadedEvent.Subscribe(
        this, [this](const std::string& u, const Ads::AdInfo& i) { OnBannerAdLoadedEvent(u, i); });
    events.OnAdLoadFailedEvent.Subscribe(
        this, [this](const std::string& u, const Ads::ErrorInfo& e) { OnBannerAdFailedEvent(u, e); });
    events.OnAdClickedEvent.Subscribe(
        this, [this](const std::string& u, const Ads::AdInfo& i) { OnBannerAdClickedEvent(u, i); });
    events.OnAdRevenuePaidEvent.Subscribe(
        this, [this](const std::string& u, const Ads::AdInfo& i) { OnBannerAdRevenuePaidEvent(u, i); });
    // Without a unit id isBannerCreated stays false, and the show, hide and toggle operations then
    // only change the wish and never reach the SDK.
    if (!BannerConfigured()) return;
    Ads::CreateBanner(BannerAdUnitId, Ads::BannerPosition::BottomCenter);
    Ads::SetBannerBackgroundColor(BannerAdUnitId, pw::Color{0, 0, 0, 1});
    // Set only after the banner has been created, as the other banner operations take this flag as
    // leave to call the SDK for it.
    isBannerCreated = true;
    // A show request that came while the SDK was starting is carried out now.
    if (isBannerShowing) Ads::ShowBanner(BannerAdUnitId);
}

// ---- interstitial events --------------------------------------------------------------------

void Mediation_ADS_Manager::OnInterstitialLoadedEvent(const std::string&, const Ads::AdInfo&) {
    pw::Log::Info("Interstitial loaded");
    // Ends the current run of failures: the next failed load waits 2 s again instead of going on
    // from the longer delay.
    interstitialRetryAttempt = 0;
}

void Mediation_ADS_Manager::OnInterstitialFailedEvent(const std::string&, const Ads::ErrorInfo& errorInfo) {
    // The call also counts this failure in interstitialRetryAttempt, so it must be made exactly
    // once per failed load.
    const float delay = RetryDelaySeconds(interstitialRetryAttempt);
    pw::Log::Info(WithCode("Interstitial failed to load with error code: ", errorInfo));
    // The wait happens in a routine, so this handler returns at once. If the new load fails too,
    // the handler is entered again with a longer delay, with no limit on the number of tries.
    StartRoutine(Wait_For_LoadInterstitial(delay));
}

void Mediation_ADS_Manager::InterstitialFailedToDisplayEvent(const std::string&,
                                                             const Ads::ErrorInfo& errorInfo,
                                                             const Ads::AdInfo&) {
    pw::Log::Info(WithCode("Interstitial failed to display with error code: ", errorInfo));
    // Asks for a replacement without waiting, since it was the display that failed and not the
    // load; should the new load fail, the growing delay takes over.
    LoadInterstitial();
}

void Mediation_ADS_Manager::OnInterstitialDismissedEvent(const std::string&, const Ads::AdInfo&) {
    pw::Log::Info("Interstitial dismissed");
    // Fetches the next ad as soon as this one is closed, to have it ready before the scheduler
    // asks again.
    LoadInterstitial();
}

void Mediation_ADS_Manager::OnInterstitialRevenuePaidEvent(const std::string&, const Ads::AdInfo&) {
    pw::Log::Info("Interstitial revenue paid");
}

// ---- rewarded events ------------------------------------------------------------------------

void Mediation_ADS_Manager::OnRewardedAdLoadedEvent(const std::string&, const Ads::AdInfo&) {
    pw::Log::Info("Rewarded ad loaded");
    rewardedRetryAttempt = 0;
}

void Mediation_ADS_Manager::OnRewardedAdFailedEvent(const std::string&, const Ads::ErrorInfo& errorInfo) {
    const float delay = RetryDelaySeconds(rewardedRetryAttempt);
    pw::Log::Info(WithCode("Rewarded ad failed to load with error code: ", errorInfo));
    StartRoutine(Wait_For_LoadRewardedAd(delay));
}

void Mediation_ADS_Manager::OnRewardedAdFailedToDisplayEvent(const std::string&,
                                                             const Ads::ErrorInfo& errorInfo,
                                                             const Ads::AdInfo&) {
    pw::Log::Info(WithCode("Rewarded ad failed to display with error code: ", errorInfo));
    LoadRewardedAd();
}

void Mediation_ADS_Manager::OnRewardedAdDisplayedEvent(const std::string&, const Ads::AdInfo&) {
    pw::Log::Info("Rewarded ad displayed");
}

void Mediation_ADS_Manager::OnRewardedAdClickedEvent(const std::string&, const Ads::AdInfo&) {
    pw::Log::Info("Rewarded ad clicked");
}

void Mediation_ADS_Manager::OnRewardedAdDismissedEvent(const std::string&, const Ads::AdInfo&) {
    pw::Log::Info("Rewarded ad dismissed");
    LoadRewardedAd();
}

// Nothing is granted for watching.
void Mediation_ADS_Manager::OnRewardedAdReceivedRewardEvent(const std::string&, const Ads::Reward&,
                                                            const Ads::AdInfo&) {
    pw::Log::Info("Rewarded ad received reward");
}

void Mediation_ADS_Manager::OnRewardedAdRevenuePaidEvent(const std::string&, const Ads::AdInfo&) {
    pw::Log::Info("Rewarded ad revenue paid");
}

// ---- banner events --------------------------------------------------------------------------

void Mediation_ADS_Manager::OnBannerAdLoadedEvent(const std::string&, const Ads::AdInfo&) {
    pw::Log::Info("Banner ad loaded");
}

void Mediation_ADS_Manager::OnBannerAdFailedEvent(const std::string&, const Ads::ErrorInfo& errorInfo) {
    // Only logged: unlike a failed interstitial, a failed banner starts no retry from this class.
    pw::Log::Info(WithCode("Banner ad failed to load with error code: ", errorInfo));
}

void Mediation_ADS_Manager::OnBannerAdClickedEvent(const std::string&, const Ads::AdInfo&) {
    pw::Log::Info("Banner ad clicked");
}

void Mediation_ADS_Manager::OnBannerAdRevenuePaidEvent(const std::string&, const Ads::AdInfo&) {
    pw::Log::Info("Banner ad revenue paid");
}

// ---- retries --------------------------------------------------------------------------------

float Mediation_ADS_Manager::RetryDelaySeconds(int32_t& retryAttempt) {
    // Failures are retried forever; the counter must not wrap around into a negative power.
    if (retryAttempt < std::numeric_limits<int32_t>::max()) retryAttempt = retryAttempt + 1;
    // The counter was raised just before, so a run of failures waits 2, 4, 8, 16, 32 and then 64
    // s, and stays at 64 from the sixth on. The limit is applied before the shift, because
    // shifting by the raw count would soon exceed what an int can hold.
    const int32_t power = std::min(kLongestBackOffPower, retryAttempt);
    return static_cast<float>(1 << power);
}

pw::Routine Mediation_ADS_Manager::Wait_For_LoadInterstitial(float seconds) {
    // The delay is taken by value and so lives in the coroutine's own frame; a reference to the
    // caller's local would be dangling by the time the wait ends.
    co_await pw::WaitSeconds{seconds};
    LoadInterstitial();
}

pw::Routine Mediation_ADS_Manager::Wait_For_LoadRewardedAd(float seconds) {
    co_await pw::WaitSeconds{seconds};
    LoadRewardedAd();
}

// ---- deployment settings --------------------------------------------------------------------

void Mediation_ADS_Manager::ApplyDeploymentOverrides() {
    // These names appear again in ReportMissingSettings, which tells the reader of the log which
    // ones to set; a renamed variable has to change in both places.
    OverrideFrom("PUMPWORKS_ADS_SDK_KEY", MediationSdkKey);
    OverrideFrom("PUMPWORKS_ADS_INTERSTITIAL_UNIT", InterstitialAdUnitId);
    OverrideFrom("PUMPWORKS_ADS_REWARDED_UNIT", RewardedAdUnitId);
    OverrideFrom("PUMPWORKS_ADS_BANNER_UNIT", BannerAdUnitId);
}

bool Mediation_ADS_Manager::SdkConfigured() const {
    // The key is the base condition: the three checks below include it, so a unit id without a key
    // does not count as configured.
    return IsSet(MediationSdkKey, kSdkKeyPlaceholder);
}
bool Mediation_ADS_Manager::InterstitialConfigured() const {
    return SdkConfigured() && IsSet(InterstitialAdUnitId, kInterstitialPlaceholder);
}
bool Mediation_ADS_Manager::RewardedConfigured() const {
    return SdkConfigured() && IsSet(RewardedAdUnitId, kRewardedPlaceholder);
}
bool Mediation_ADS_Manager::BannerConfigured() const {
    return SdkConfigured() && IsSet(BannerAdUnitId, kBannerPlaceholder);
}

// Names the missing settings, never their values.
void Mediation_ADS_Manager::ReportMissingSettings() const {
    struct Setting {
        // A reference, so no key is copied into the table; it refers to the manager's own members,
        // which outlast this call.
        const std::string& value;
        const char* placeholder;
        const char* field;
        const char* variable;
    };
    // A new setting needs a row here to be reported when it is missing; the loop below works from
    // this table alone.
    const Setting settings[] = {
        {MediationSdkKey, kSdkKeyPlaceholder, "MediationSdkKey", "PUMPWORKS_ADS_SDK_KEY"},
        {InterstitialAdUnitId, kInterstitialPlaceholder, "InterstitialAdUnitId",
         "PUMPWORKS_ADS_INTERSTITIAL_UNIT"},
        {RewardedAdUnitId, kRewardedPlaceholder, "RewardedAdUnitId", "PUMPWORKS_ADS_REWARDED_UNIT"},
        {BannerAdUnitId, kBannerPlaceholder, "BannerAdUnitId", "PUMPWORKS_ADS_BANNER_UNIT"},
    };
    std::string fields;
    std::string variables;
    for (const Setting& s : settings) {
        if (IsSet(s.value, s.placeholder)) continue;
        // The separator is added only once something is in the list, so two missing units read
        // "InterstitialAdUnitId, BannerAdUnitId". The explicit std::string is needed because two C
        // strings cannot be joined with +.
        fields += (fields.empty() ? "" : ", ") + std::string(s.field);
        variables += (variables.empty() ? "" : ", ") + std::string(s.variable);
    }
    // Both lists grow together, so testing one is enough; a fully configured build says nothing to
    // the player or the log.
    if (fields.empty()) return;
    // One short line for whoever plays this build; the details for whoever builds it, in the log.
    ads_notice::Say(SdkConfigured() ? "Some ads are off: this build lacks some of its ad keys"
                                    : "Ads are off: this build has no ad keys");
    // The ending depends on the key: without it the SDK does not start at all, while a missing
    // unit id turns off only its own kind of ad.
    pw::Log::Info("Ads are not configured: " + fields + " still unset (set them on " + Describe() +
                  " or with " + variables + "); " +
                  (SdkConfigured() ? "those ads will not be requested"
                                   : "the ad SDK is not started, no ads will be shown"));
}
