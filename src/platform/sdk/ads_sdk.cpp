/*
 * Simulates an ad service in memory: a request updates one shared state, and its outcome arrives
 * later as an event from a scheduled delivery. Initialisation has to finish before loads are
 * accepted, and a fullscreen ad has to finish loading before it can be shown. Queued scripts
 * decide whether a load or show fails; once they run out, it succeeds. Interstitial and rewarded
 * ads share one load and show path, while banners keep their own state and earn revenue once they
 * are both loaded and visible. Reset drops pending deliveries and returns state and events to
 * their defaults.
 */
#include "platform/sdk/ads_sdk.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>

#include "platform/core/log.h"

namespace pw::AdsSdk {
namespace {

// The Ads tag is what Reset later uses to drop the deliveries still pending.
void After(int64_t milliseconds, std::function<void()> run) {
    detail::ScheduleSdkDelivery(detail::SdkSource::Ads, milliseconds, std::move(run));
}

constexpr int64_t kDefaultInitDelayMs = 100;
constexpr int64_t kDefaultLoadDelayMs = 500;
constexpr int64_t kDefaultWatchMs = 1000;
constexpr double kRevenuePerAd = 0.001;

// The two flags are never both true: a load sets loading, its success swaps that for ready, and an
// accepted show clears ready. With both false the unit can be loaded again.
struct FullscreenUnit {
    bool loading = false;
    bool ready = false;
};
struct BannerState {
    bool created = false;
    bool loaded = false;
    bool visible = false;
    BannerPosition position = BannerPosition::BottomCenter;
    Color background = Color::clear();
};

struct State {
    std::string key;
    bool initialised = false;
    bool initialising = false;
    int64_t initDelayMs = kDefaultInitDelayMs;
    int64_t loadDelayMs = kDefaultLoadDelayMs;
    int64_t watchMs = kDefaultWatchMs;
    // The transparent comparator std::less<> lets find take a string_view without building a
    // std::string first.
    std::map<std::string, FullscreenUnit, std::less<>> interstitials;
    std::map<std::string, FullscreenUnit, std::less<>> rewarded;
    std::map<std::string, BannerState, std::less<>> banners;
    // Indexed by the numeric value of Format, so the order of that enum matters. showScript has
    // just two slots because Banner, value 2, never reaches it.
    std::array<std::deque<ErrorCode>, 3> loadScript;
    std::array<std::deque<ShowScript>, 2> showScript;
    // Shared by interstitial and rewarded ads, so one format on screen blocks the other as well.
    int fullscreenShowing = 0;
    std::vector<std::string> calls;
    std::map<std::string, int, std::less<>> callCounts;
};
State& S() {
    static State s;
    return s;
}
struct Events {
    SdkEvent<SdkConfiguration> initialised;
    InterstitialEvents interstitial;
    RewardedEvents rewarded;
    BannerEvents banner;
};
Events& E() {
    static Events e;
    return e;
}

// Public entry points call this before any check, so refused requests are counted and listed too.
// LoadInterstitial("a") raises the count for "LoadInterstitial" by one and appends
// "LoadInterstitial(a)".
void Called(std::string_view name, std::string_view argument) {
    ++S().callCounts[std::string(name)];
    S().calls.push_back(std::string(name) + "(" + std::string(argument) + ")");
}

AdInfo InfoFor(std::string_view adUnit, std::string_view placement = {}) {
    AdInfo info;
    info.adUnitIdentifier = std::string(adUnit);
    info.placement = std::string(placement);
    info.revenue = kRevenuePerAd;
    return info;
}

ErrorInfo Error(ErrorCode code) {
    return ErrorInfo{code, std::string("stand-in: ") + ErrorCodeName(code)};
}

// Takes the oldest scripted result. With NoFill and None queued, the first load fails, the second
// succeeds, and later ones succeed because the queue is empty.
ErrorCode NextLoadResult(Format f) {
    auto& q = S().loadScript[static_cast<size_t>(f)];
    if (q.empty()) return ErrorCode::None;
    const ErrorCode c = q.front();
    q.pop_front();
    return c;
}

ShowScript NextShow(Format f) {
    auto& q = S().showScript[static_cast<size_t>(f)];
    if (q.empty()) return ShowScript{};
    ShowScript s = q.front();
    q.pop_front();
    return s;
}

// Anything but Interstitial selects the rewarded map, so Banner must not be passed here.
std::map<std::string, FullscreenUnit, std::less<>>& Units(Format f) {
    return f == Format::Interstitial ? S().interstitials : S().rewarded;
}

void RaiseLoadFailed(Format f, const std::string& unit, ErrorCode code) {
    const ErrorInfo info = Error(code);
    if (f == Format::Interstitial) {
        E().interstitial.OnAdLoadFailedEvent.Raise("OnInterstitialAdLoadFailedEvent", unit, info);
    } else if (f == Format::Rewarded) {
        E().rewarded.OnAdLoadFailedEvent.Raise("OnRewardedAdLoadFailedEvent", unit, info);
    } else {
        E().banner.OnAdLoadFailedEvent.Raise("OnBannerAdLoadFailedEvent", unit, info);
    }
}

// For the two fullscreen formats only. The ad info carries no placement, even if the show call
// named one.
void RaiseDisplayFailed(Format f, const std::string& unit, ErrorCode code) {
    const ErrorInfo info = Error(code);
    const AdInfo ad = InfoFor(unit);
    if (f == Format::Interstitial) {
        E().interstitial.OnAdDisplayFailedEvent.Raise("OnInterstitialAdDisplayFailedEvent", unit, info, ad);
    } else {
        E().rewarded.OnAdDisplayFailedEvent.Raise("OnRewardedAdDisplayFailedEvent", unit, info, ad);
    }
}

// Each outcome is delivered through After, even an immediate refusal, so no handler is raised from
// inside the caller's own load call. Refused and ignored loads return before NextLoadResult and
// leave the script untouched.
void LoadFullscreen(Format f, std::string_view adUnit) {
    const std::string unit(adUnit);
    if (unit.empty()) {
        After(0, [f, unit] { RaiseLoadFailed(f, unit, ErrorCode::InvalidAdUnitId); });
        return;
    }
    // An early load is not remembered: it fails, and the caller has to ask again once
    // initialisation is done.
    if (!S().initialised) {
        After(0, [f, unit] { RaiseLoadFailed(f, unit, ErrorCode::SdkNotInitialized); });
        return;
    }
    FullscreenUnit& u = Units(f)[unit];
    // A repeated request raises no event of its own; the caller hears only the outcome of the
    // first one.
    if (u.loading || u.ready) return;  // one ad per unit at a time, as the real SDK does
    u.loading = true;
    // The result is taken when the load is requested, not when it is delivered, so scripted
    // results follow the order of requests even if the delay changes in between.
    const ErrorCode result = NextLoadResult(f);
    After(S().loadDelayMs, [f, unit, result] {
        auto it = Units(f).find(unit);
        if (it == Units(f).end()) return;
        // Cleared before any event is raised, so a failure handler can ask for the same unit again
        // at once.
        it->second.loading = false;
        if (result != ErrorCode::None) {
            RaiseLoadFailed(f, unit, result);
            return;
        }
        // Set before the loaded event, so that its handler can show the ad straight away.
        it->second.ready = true;
        if (f == Format::Interstitial) {
            E().interstitial.OnAdLoadedEvent.Raise("OnInterstitialAdLoadedEvent", unit, InfoFor(unit));
        } else {
            E().rewarded.OnAdLoadedEvent.Raise("OnRewardedAdLoadedEvent", unit, InfoFor(unit));
        }
    });
}

// Uses find rather than operator[], so asking about an unknown unit does not create an entry.
// Asking does not use the ad up.
bool Ready(Format f, std::string_view adUnit) {
    if (!S().initialised) return false;
    auto it = Units(f).find(adUnit);
    return it != Units(f).end() && it->second.ready;
}

// Goes through its checks in order: ad ready, screen free, then script. The first two refusals
// keep both the loaded ad and the script entry for a later show.
void ShowFullscreen(Format f, std::string_view adUnit, std::string_view placement) {
    const std::string unit(adUnit);
    auto it = Units(f).find(adUnit);
    if (!S().initialised || it == Units(f).end() || !it->second.ready) {
        After(0, [f, unit] { RaiseDisplayFailed(f, unit, ErrorCode::FullscreenAdNotReady); });
        return;
    }
    if (S().fullscreenShowing > 0) {
        After(0, [f, unit] { RaiseDisplayFailed(f, unit, ErrorCode::FullscreenAdAlreadyShowing); });
        return;
    }
    // Happens before the script is read, so a scripted display error spends the ad as well and a
    // new load is needed.
    it->second.ready = false;  // a shown ad is used up
    const ShowScript script = NextShow(f);
    if (script.displayError != ErrorCode::None) {
        After(0, [f, unit, code = script.displayError] { RaiseDisplayFailed(f, unit, code); });
        return;
    }
    // Raised right here rather than in the delivery, so a second show made before the first event
    // arrives is already refused.
    ++S().fullscreenShowing;
    const AdInfo info = InfoFor(unit, placement);
    After(0, [f, unit, info] {
        if (f == Format::Rewarded) {
            E().rewarded.OnAdDisplayedEvent.Raise("OnRewardedAdDisplayedEvent", unit, info);
            E().rewarded.OnAdRevenuePaidEvent.Raise("OnRewardedAdRevenuePaidEvent", unit, info);
        } else {
            E().interstitial.OnAdRevenuePaidEvent.Raise("OnInterstitialAdRevenuePaidEvent", unit, info);
        }
    });
    // The watch time runs from the show call, not from the displayed event. The captured copy of
    // info gives the closing events the same placement as the opening ones.
    After(S().watchMs, [f, unit, info, script] {
        // Lowered before the events, so a hidden handler can start another loaded ad at once.
        S().fullscreenShowing = std::max(0, S().fullscreenShowing - 1);
        // A rewarded ad reports click, then reward, then hidden, so the reward is known by the
        // time the ad closes. Interstitials ignore the clicked and rewarded fields of the script.
        if (f == Format::Rewarded) {
            if (script.clicked) E().rewarded.OnAdClickedEvent.Raise("OnRewardedAdClickedEvent", unit, info);
            if (script.rewarded) {
                E().rewarded.OnAdReceivedRewardEvent.Raise("OnRewardedAdReceivedRewardEvent", unit, Reward{},
                                                           info);
            }
            E().rewarded.OnAdHiddenEvent.Raise("OnRewardedAdHiddenEvent", unit, info);
        } else {
            E().interstitial.OnAdHiddenEvent.Raise("OnInterstitialAdHiddenEvent", unit, info);
        }
    });
}

void BannerRevenue(const std::string& unit) {
    E().banner.OnAdRevenuePaidEvent.Raise("OnBannerAdRevenuePaidEvent", unit, InfoFor(unit));
}

}  // namespace

const char* ErrorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::None:
            return "None";
        case ErrorCode::Unspecified:
            return "Unspecified";
        case ErrorCode::NoFill:
            return "NoFill";
        case ErrorCode::AdLoadFailed:
            return "AdLoadFailed";
        case ErrorCode::AdDisplayFailed:
            return "AdDisplayFailed";
        case ErrorCode::NetworkError:
            return "NetworkError";
        case ErrorCode::NetworkTimeout:
            return "NetworkTimeout";
        case ErrorCode::NoNetwork:
            return "NoNetwork";
        case ErrorCode::FullscreenAdAlreadyShowing:
            return "FullscreenAdAlreadyShowing";
        case ErrorCode::FullscreenAdNotReady:
            return "FullscreenAdNotReady";
        case ErrorCode::InvalidAdUnitId:
            return "InvalidAdUnitId";
        case ErrorCode::SdkNotInitialized:
            return "SdkNotInitialized";
    }
    // Reached only by a value outside the enumerators. Having no default case lets compilers warn
    // when a new code is left out of the switch.
    return "Unspecified";
}

// The threshold keeps most of a key hidden: a 15-character key gives just "****", while a
// 16-character key shows 4 of its characters.
std::string MaskedKey() {
    const std::string& k = S().key;
    if (k.empty()) return "(none)";
    // Short keys show nothing of themselves; long ones their last four characters.
    return k.size() >= 16 ? "****" + k.substr(k.size() - 4) : "****";
}

void SetSdkKey(std::string_view key) {
    S().key = std::string(key);
    // Runs after the assignment so that the recorded mask belongs to the new key; the key itself
    // never enters the call list.
    Called("SetSdkKey", MaskedKey());
}

// Repeated calls are recorded but start nothing, whether initialisation is pending or done. A
// missing key only causes a warning.
void InitializeSdk() {
    Called("InitializeSdk", "");
    if (S().initialised || S().initialising) return;
    if (S().key.empty()) Log::Warning("Ad SDK: initialising without an SDK key");
    S().initialising = true;
    After(S().initDelayMs, [] {
        S().initialising = false;
        // Set before the event, so its handler can begin loading ads immediately.
        S().initialised = true;
        Log::Info("Ad SDK stand-in ready (key " + MaskedKey() + ")");
        E().initialised.Raise("OnSdkInitializedEvent", SdkConfiguration{});
    });
}

bool IsInitialized() {
    return S().initialised;
}

void LoadInterstitial(std::string_view adUnit) {
    Called("LoadInterstitial", adUnit);
    LoadFullscreen(Format::Interstitial, adUnit);
}
bool IsInterstitialReady(std::string_view adUnit) {
    Called("IsInterstitialReady", adUnit);
    return Ready(Format::Interstitial, adUnit);
}
void ShowInterstitial(std::string_view adUnit, std::string_view placement, std::string_view /*customData*/) {
    Called("ShowInterstitial", adUnit);
    ShowFullscreen(Format::Interstitial, adUnit, placement);
}

void LoadRewardedAd(std::string_view adUnit) {
    Called("LoadRewardedAd", adUnit);
    LoadFullscreen(Format::Rewarded, adUnit);
}
bool IsRewardedAdReady(std::string_view adUnit) {
    Called("IsRewardedAdReady", adUnit);
    return Ready(Format::Rewarded, adUnit);
}
void ShowRewardedAd(std::string_view adUnit, std::string_view placement, std::string_view /*customData*/) {
    Called("ShowRewardedAd", adUnit);
    ShowFullscreen(Format::Rewarded, adUnit, placement);
}

// Creating a unit again starts it over as hidden, unloaded and with a clear background. A refused
// call stores no banner, so a later ShowBanner for that unit only logs a warning.
void CreateBanner(std::string_view adUnit, BannerPosition position) {
    Called("CreateBanner", adUnit);
    const std::string unit(adUnit);
    if (unit.empty() || !S().initialised) {
        const ErrorCode code = unit.empty() ? ErrorCode::InvalidAdUnitId : ErrorCode::SdkNotInitialized;
        After(0, [unit, code] { RaiseLoadFailed(Format::Banner, unit, code); });
        return;
    }
    BannerState& b = S().banners[unit];
    b = BannerState{};
    b.created = true;
    b.position = position;
    const ErrorCode result = NextLoadResult(Format::Banner);
    After(S().loadDelayMs, [unit, result] {
        auto it = S().banners.find(unit);
        if (it == S().banners.end() || !it->second.created) return;
        if (result != ErrorCode::None) {
            RaiseLoadFailed(Format::Banner, unit, result);
            return;
        }
        it->second.loaded = true;
        // Read before the event on purpose. If a handler calls ShowBanner, that call schedules the
        // revenue itself because loaded is already true; reading the flag afterwards would pay
        // twice.
        const bool visible = it->second.visible;
        E().banner.OnAdLoadedEvent.Raise("OnBannerAdLoadedEvent", unit, InfoFor(unit));
        if (visible) BannerRevenue(unit);
    });
}

void SetBannerBackgroundColor(std::string_view adUnit, Color color) {
    Called("SetBannerBackgroundColor", adUnit);
    auto it = S().banners.find(adUnit);
    if (it == S().banners.end()) {
        Log::Warning("Ad SDK: background colour for a banner that was not created");
        return;
    }
    it->second.background = color;
}

// Before the load finishes this only marks the banner, and the load delivery pays. Afterwards each
// change from hidden to visible pays once: show, show, hide, show gives two payments.
void ShowBanner(std::string_view adUnit) {
    Called("ShowBanner", adUnit);
    auto it = S().banners.find(adUnit);
    if (it == S().banners.end()) {
        Log::Warning("Ad SDK: show for a banner that was not created");
        return;
    }
    const bool wasVisible = it->second.visible;
    it->second.visible = true;
    if (!wasVisible && it->second.loaded) After(0, [unit = std::string(adUnit)] { BannerRevenue(unit); });
}

// Leaves loaded set, so showing the banner again needs no new load.
void HideBanner(std::string_view adUnit) {
    Called("HideBanner", adUnit);
    auto it = S().banners.find(adUnit);
    if (it == S().banners.end()) {
        Log::Warning("Ad SDK: hide for a banner that was not created");
        return;
    }
    it->second.visible = false;
}

SdkEvent<SdkConfiguration>& OnSdkInitializedEvent() {
    return E().initialised;
}
InterstitialEvents& Interstitial() {
    return E().interstitial;
}
RewardedEvents& Rewarded() {
    return E().rewarded;
}
BannerEvents& Banner() {
    return E().banner;
}

// Delays are read when a request is made, so changing one does not move deliveries already
// scheduled.
void SetInitDelay(int64_t milliseconds) {
    S().initDelayMs = detail::NonNegativeMs(milliseconds);
}
void SetLoadDelay(int64_t milliseconds) {
    S().loadDelayMs = detail::NonNegativeMs(milliseconds);
}
void SetWatchTime(int64_t milliseconds) {
    S().watchMs = detail::NonNegativeMs(milliseconds);
}

// Appends to what is already queued instead of replacing it.
void QueueLoadResults(Format format, std::vector<ErrorCode> results) {
    auto& q = S().loadScript[static_cast<size_t>(format)];
    q.insert(q.end(), results.begin(), results.end());
}

void QueueShowResults(Format format, std::vector<ShowScript> results) {
    // This check keeps the index below inside the two-element array.
    if (format == Format::Banner) {
        Log::Warning("Ad SDK: banners are not shown full screen; show script ignored");
        return;
    }
    auto& q = S().showScript[static_cast<size_t>(format)];
    q.insert(q.end(), results.begin(), results.end());
}

// Does nothing unless the banner is both visible and loaded. That is checked at the call, so
// hiding the banner afterwards does not cancel the click event.
void ClickBanner(std::string_view adUnit) {
    auto it = S().banners.find(adUnit);
    if (it == S().banners.end() || !it->second.visible || !it->second.loaded) return;
    After(0, [unit = std::string(adUnit)] {
        E().banner.OnAdClickedEvent.Raise("OnBannerAdClickedEvent", unit, InfoFor(unit));
    });
}

int CallCount(std::string_view call) {
    auto it = S().callCounts.find(call);
    return it == S().callCounts.end() ? 0 : it->second;
}
// Refers to the live list, which grows with each recorded call and is emptied by Reset; copy it to
// keep a snapshot.
const std::vector<std::string>& Calls() {
    return S().calls;
}
const std::string& SdkKey() {
    return S().key;
}

bool BannerCreated(std::string_view adUnit) {
    auto it = S().banners.find(adUnit);
    return it != S().banners.end() && it->second.created;
}
// Reports what was requested: it is already true while a shown banner is still loading.
bool BannerVisible(std::string_view adUnit) {
    auto it = S().banners.find(adUnit);
    return it != S().banners.end() && it->second.visible;
}
// An unknown unit gives BottomCenter, which is also a valid position; BannerCreated tells the two
// apart.
BannerPosition BannerPlacement(std::string_view adUnit) {
    auto it = S().banners.find(adUnit);
    return it == S().banners.end() ? BannerPosition::BottomCenter : it->second.position;
}
Color BannerBackground(std::string_view adUnit) {
    auto it = S().banners.find(adUnit);
    return it == S().banners.end() ? Color::clear() : it->second.background;
}
// True from the accepted show call until the watch time ends, so it turns true before the
// displayed event.
bool FullscreenShowing() {
    return S().fullscreenShowing > 0;
}

// Deliveries go first, since one left over would act on the fresh state; a pending initialisation,
// for instance, would mark it initialised. Both objects are assigned in place, so references from
// the event accessors still point to the same objects.
void Reset() {
    detail::DropSdkDeliveries(detail::SdkSource::Ads);
    S() = State{};
    E() = Events{};
}

}  // namespace pw::AdsSdk
