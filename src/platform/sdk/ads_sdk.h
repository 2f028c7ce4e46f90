// Stand-in for the ad mediation SDK: interstitials, rewarded ads and a banner.
//
// The SDK key is a deployment setting handed in by the game; it is never written to the log (at
// most its masked form, MaskedKey).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/sdk/sdk.h"

namespace pw::AdsSdk {

// Error codes, written by name (ErrorCodeName) in the game's log lines.
enum class ErrorCode {
    None,
    Unspecified,
    NoFill,
    AdLoadFailed,
    AdDisplayFailed,
    NetworkError,
    NetworkTimeout,
    NoNetwork,
    FullscreenAdAlreadyShowing,
    FullscreenAdNotReady,
    InvalidAdUnitId,
    SdkNotInitialized,
};
const char* ErrorCodeName(ErrorCode code);  // "NoFill", "NetworkTimeout", ...

struct ErrorInfo {
    ErrorCode code = ErrorCode::None;
    std::string message;
};
struct AdInfo {
    std::string adUnitIdentifier;
    std::string networkName = "StandIn";
    std::string placement;
    double revenue = 0;  // in the deployment's currency; the stand-in pays a fixed 0.001
};
struct Reward {
    std::string label = "coins";
    int amount = 1;
};
struct SdkConfiguration {
    bool isSuccessfullyInitialized = true;
};
enum class BannerPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};

// Calls the game makes.
void SetSdkKey(std::string_view key);
void InitializeSdk();
bool IsInitialized();

void LoadInterstitial(std::string_view adUnit);
bool IsInterstitialReady(std::string_view adUnit);
void ShowInterstitial(std::string_view adUnit, std::string_view placement = {},
                      std::string_view customData = {});

void LoadRewardedAd(std::string_view adUnit);
bool IsRewardedAdReady(std::string_view adUnit);
void ShowRewardedAd(std::string_view adUnit, std::string_view placement = {},
                    std::string_view customData = {});

void CreateBanner(std::string_view adUnit, BannerPosition position);
void SetBannerBackgroundColor(std::string_view adUnit, Color color);
void ShowBanner(std::string_view adUnit);
void HideBanner(std::string_view adUnit);

// Events the game listens to.
struct InterstitialEvents {
    SdkEvent<std::string, AdInfo> OnAdLoadedEvent;
    SdkEvent<std::string, ErrorInfo> OnAdLoadFailedEvent;
    SdkEvent<std::string, ErrorInfo, AdInfo> OnAdDisplayFailedEvent;
    SdkEvent<std::string, AdInfo> OnAdHiddenEvent;
    SdkEvent<std::string, AdInfo> OnAdRevenuePaidEvent;
};
struct RewardedEvents {
    SdkEvent<std::string, AdInfo> OnAdLoadedEvent;
    SdkEvent<std::string, ErrorInfo> OnAdLoadFailedEvent;
    SdkEvent<std::string, ErrorInfo, AdInfo> OnAdDisplayFailedEvent;
    SdkEvent<std::string, AdInfo> OnAdDisplayedEvent;
    SdkEvent<std::string, AdInfo> OnAdClickedEvent;
    SdkEvent<std::string, AdInfo> OnAdHiddenEvent;
    SdkEvent<std::string, Reward, AdInfo> OnAdReceivedRewardEvent;
    SdkEvent<std::string, AdInfo> OnAdRevenuePaidEvent;
};
struct BannerEvents {
    SdkEvent<std::string, AdInfo> OnAdLoadedEvent;
    SdkEvent<std::string, ErrorInfo> OnAdLoadFailedEvent;
    SdkEvent<std::string, AdInfo> OnAdClickedEvent;
    SdkEvent<std::string, AdInfo> OnAdRevenuePaidEvent;
};
SdkEvent<SdkConfiguration>& OnSdkInitializedEvent();
InterstitialEvents& Interstitial();
RewardedEvents& Rewarded();
BannerEvents& Banner();

// Script (tests, the headless runner). Defaults: initialised 100 ms after InitializeSdk, every
// load succeeds 500 ms after it is asked for, a shown ad is watched for 1,000 ms, then closed.
enum class Format { Interstitial, Rewarded, Banner };
void SetInitDelay(int64_t milliseconds);
void SetLoadDelay(int64_t milliseconds);
void SetWatchTime(int64_t milliseconds);
// Results of the next loads of a format, in order (ErrorCode::None: success); once the queue is
// empty loads succeed.
void QueueLoadResults(Format format, std::vector<ErrorCode> results);
// How the next show of a format goes; once the queue is empty a show displays, pays, rewards
// (rewarded ads) and closes.
struct ShowScript {
    ErrorCode displayError = ErrorCode::None;  // not None: the display fails with it
    bool clicked = false;
    bool rewarded = true;  // rewarded ads only
};
void QueueShowResults(Format format, std::vector<ShowScript> results);
// The player taps the visible banner (raises the banner's clicked event).
void ClickBanner(std::string_view adUnit);

// What the game asked for, for tests and the window.
int CallCount(std::string_view call);     // by name: "LoadInterstitial", "ShowBanner", ...
const std::vector<std::string>& Calls();  // "LoadInterstitial(unit)", in order (key never shown)
const std::string& SdkKey();              // as handed in (for tests; never logged)
std::string MaskedKey();                  // "****" and at most the last 4 characters
bool BannerCreated(std::string_view adUnit);
bool BannerVisible(std::string_view adUnit);
BannerPosition BannerPlacement(std::string_view adUnit);
Color BannerBackground(std::string_view adUnit);
bool FullscreenShowing();  // an interstitial or rewarded ad is on screen

void Reset();

}  // namespace pw::AdsSdk
