// Stand-ins for the outside SDKs the game starts: ad mediation, analytics and social.
//
// They accept the calls the game makes and raise the events it listens to, with a deterministic
// behaviour that tests script (delays, load results, show results, answers). Every event and
// callback is delivered on the main thread in a frame step (the Late phase), never inside the
// call that caused it; delays are real milliseconds counted by the runtime's real time. Handlers
// are run through the runtime's guarded invoke in the name of the component that subscribed, and
// are skipped once that component is destroyed.
//
// The ad SDK key is a deployment setting handed in by the game; it is never written to the log
// (at most its masked form, MaskedKey).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"

namespace pw {

// An event list of an SDK: handlers subscribed with the component they belong to.
template <class... Args>
class SdkEvent {
public:
    using Handler = std::function<void(const Args&...)>;
    // `owner` may be null for handlers that belong to no component (tests).
    void Subscribe(Component* owner, Handler handler) {
        entries_.push_back({Ref<Component>(owner), owner != nullptr, std::move(handler)});
    }
    size_t Subscribers() const { return entries_.size(); }
    void Clear() { entries_.clear(); }
    // Runs the handlers as the list was when the raise began.
    void Raise(const char* eventName, const Args&... args) const;

private:
    struct Entry {
        Ref<Component> owner;
        bool hadOwner;
        Handler handler;
    };
    std::vector<Entry> entries_;
};

namespace detail {
void RunSdkHandler(Component* owner, bool hadOwner, const char* eventName, const std::function<void()>& f);
}

template <class... Args>
void SdkEvent<Args...>::Raise(const char* eventName, const Args&... args) const {
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) {
        detail::RunSdkHandler(e.owner.Get(), e.hadOwner, eventName, [&] { e.handler(args...); });
    }
}

// ---------------------------------------------------------------------------------------------
// Ad mediation SDK
namespace AdsSdk {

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
}  // namespace AdsSdk

// ---------------------------------------------------------------------------------------------
// Analytics SDK
namespace AnalyticsSdk {

// The answers to the app-tracking question (iOS). The SDK calls exactly one of them.
class TrackingAuthorizationListener {
public:
    virtual ~TrackingAuthorizationListener() = default;
    virtual void TrackingListenerNotDetermined() = 0;
    virtual void TrackingListenerRestricted() = 0;
    virtual void TrackingListenerDenied() = 0;
    virtual void TrackingListenerAuthorized() = 0;
};
enum class TrackingAnswer { NotDetermined, Restricted, Denied, Authorized };

// Asks the player; the answer arrives later on `listener`. A listener that is a component is
// skipped if it is destroyed before the answer.
void RequestTrackingAuthorization(TrackingAuthorizationListener& listener);
void Initialize();
bool IsInitialized();

// Script. Defaults: the answer is Authorized, 300 ms after the request.
void SetTrackingAnswer(TrackingAnswer answer);
void SetAnswerDelay(int64_t milliseconds);

int TrackingRequestCount();
int InitializeCount();
void Reset();
}  // namespace AnalyticsSdk

// ---------------------------------------------------------------------------------------------
// Social SDK (app events)
namespace SocialSdk {

// Starts the SDK; `onInitComplete` runs when the initialisation has finished (succeeded or not),
// in the name of `owner` (skipped once `owner` is destroyed; null: no owner).
void Init(Component* owner, std::function<void()> onInitComplete);
bool IsInitialized();
void ActivateApp();

// Script. Defaults: initialisation finishes 300 ms after Init and succeeds.
void SetInitDelay(int64_t milliseconds);
void SetInitSucceeds(bool succeeds);

int InitCount();
int ActivateAppCount();
void Reset();
}  // namespace SocialSdk

// Engine side: delivers whatever is due (run in the Late phase of each frame step).
namespace detail {
void StepSdks();
}

}  // namespace pw
