#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/sdk/ads_sdk.h"
#include "platform/sdk/analytics_sdk.h"
#include "platform/sdk/social_sdk.h"
#include "support/runtime_fixture.h"

namespace {

namespace Ads = pw::AdsSdk;

// Shared by all ad handlers, so it records the order across formats and components, not just which
// events came. SetUp empties it for each test.
std::vector<std::string> heard;

// Subscribes to every event the game listens to and writes down what arrives.
class AdListener : public pw::Behaviour {
    PW_COMPONENT(AdListener)
public:
    // Left unset on purpose: the fault test reaches through it to make a handler fail halfway.
    pw::Ref<pw::SceneObject> missing;

    // Has to be called by hand. The extra AdListeners in the fault test never call it, so they
    // hear only the one event subscribed for them there. Passing `this` ties each handler to the
    // life of this component.
    void Subscribe() {
        Ads::OnSdkInitializedEvent().Subscribe(
            this, [](const Ads::SdkConfiguration&) { heard.push_back("ready"); });
        auto& i = Ads::Interstitial();
        i.OnAdLoadedEvent.Subscribe(
            this, [](const std::string& u, const Ads::AdInfo&) { heard.push_back("i loaded " + u); });
        i.OnAdLoadFailedEvent.Subscribe(this, [](const std::string&, const Ads::ErrorInfo& e) {
            heard.push_back(std::string("i failed ") + Ads::ErrorCodeName(e.code));
        });
        i.OnAdDisplayFailedEvent.Subscribe(
            this, [](const std::string&, const Ads::ErrorInfo& e, const Ads::AdInfo&) {
                heard.push_back(std::string("i display failed ") + Ads::ErrorCodeName(e.code));
            });
        i.OnAdHiddenEvent.Subscribe(
            this, [](const std::string&, const Ads::AdInfo&) { heard.push_back("i hidden"); });
        i.OnAdRevenuePaidEvent.Subscribe(
            this, [](const std::string&, const Ads::AdInfo&) { heard.push_back("i paid"); });
        auto& r = Ads::Rewarded();
        r.OnAdLoadedEvent.Subscribe(
            this, [](const std::string&, const Ads::AdInfo&) { heard.push_back("r loaded"); });
        r.OnAdDisplayedEvent.Subscribe(
            this, [](const std::string&, const Ads::AdInfo&) { heard.push_back("r displayed"); });
        r.OnAdRevenuePaidEvent.Subscribe(
            this, [](const std::string&, const Ads::AdInfo&) { heard.push_back("r paid"); });
        r.OnAdClickedEvent.Subscribe(
            this, [](const std::string&, const Ads::AdInfo&) { heard.push_back("r clicked"); });
        r.OnAdReceivedRewardEvent.Subscribe(this, [](const std::string&, const Ads::Reward&,
                                                     const Ads::AdInfo&) { heard.push_back("r reward"); });
        r.OnAdHiddenEvent.Subscribe(
            this, [](const std::string&, const Ads::AdInfo&) { heard.push_back("r hidden"); });
        auto& b = Ads::Banner();
        b.OnAdLoadedEvent.Subscribe(
            this, [](const std::string&, const Ads::AdInfo&) { heard.push_back("b loaded"); });
        b.OnAdLoadFailedEvent.Subscribe(this, [](const std::string&, const Ads::ErrorInfo& e) {
            heard.push_back(std::string("b failed ") + Ads::ErrorCodeName(e.code));
        });
        b.OnAdClickedEvent.Subscribe(
            this, [](const std::string&, const Ads::AdInfo&) { heard.push_back("b clicked"); });
    }
};

class SdkTest : public pwtest::RuntimeTest {
protected:
    void SetUp() override {
        pwtest::RuntimeTest::SetUp();
        heard.clear();
        // This listener subscribes before anything a test adds, which is why its "ready" comes
        // first in the fault test.
        listener = pw::SceneObject::Create("Ads")->AddComponent<AdListener>();
        listener->Subscribe();
    }
    // Steps frames of 1/60 s for that many real milliseconds.
    static void Wait(int milliseconds) { Frames(milliseconds * 60 / 1000 + 1); }
    // Brings the ad SDK to its ready state for tests that are not about starting it.
    void StartAds() {
        Ads::SetSdkKey("abcdefghijklmnopqrstuvwxyz0123456789SECRET");
        Ads::InitializeSdk();
        // Gives 100 * 60 / 1000 + 1 = 7 frames, about 117 ms; the extra frame makes up for the
        // integer division.
        Wait(100);
        ASSERT_TRUE(Ads::IsInitialized());
        // Drops the "ready" entry, so that tests can compare the whole list with their own events
        // only.
        heard.clear();
    }
    AdListener* listener = nullptr;
};

TEST_F(SdkTest, TheAdSdkIsReadyAfterItsDelayInAFrameStepAndNeverLogsTheKey) {
    const std::string key = "abcdefghijklmnopqrstuvwxyz0123456789SECRET";
    Ads::SetSdkKey(key);
    Ads::SetInitDelay(250);
    Ads::InitializeSdk();
    EXPECT_TRUE(heard.empty());  // never inside the call
    // One frame is about 17 ms, far short of the 250 ms delay.
    Frame();
    EXPECT_FALSE(Ads::IsInitialized());
    Wait(250);
    EXPECT_TRUE(Ads::IsInitialized());
    EXPECT_EQ(heard, std::vector<std::string>{"ready"});

    EXPECT_EQ(Ads::SdkKey(), key);
    // Only the last four characters survive the masking, so the masked form does not contain the
    // word searched for below.
    EXPECT_EQ(Ads::MaskedKey(), "****CRET");
    // Looks for the tail of the key rather than the whole of it, so a line holding only that part
    // would fail too.
    for (const auto& line : pw::Log::Captured()) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    for (const auto& call : Ads::Calls()) EXPECT_EQ(call.find("SECRET"), std::string::npos) << call;
}

TEST_F(SdkTest, ScriptedLoadFailuresArriveWithTheirCodesThenALoadSucceeds) {
    StartAds();
    // Results are used up in order, one per load; None stands for a load that succeeds.
    Ads::QueueLoadResults(Ads::Format::Interstitial,
                          {Ads::ErrorCode::NoFill, Ads::ErrorCode::NetworkTimeout, Ads::ErrorCode::None});
    for (int attempt = 0; attempt < 3; ++attempt) {
        Ads::LoadInterstitial("int-unit");
        // 31 frames, so each load is answered before the next one is asked for.
        Wait(500);
    }
    EXPECT_EQ(heard,
              (std::vector<std::string>{"i failed NoFill", "i failed NetworkTimeout", "i loaded int-unit"}));
    EXPECT_TRUE(Ads::IsInterstitialReady("int-unit"));
    // Readiness belongs to one ad unit, not to the whole format.
    EXPECT_FALSE(Ads::IsInterstitialReady("other-unit"));
    EXPECT_EQ(Ads::CallCount("LoadInterstitial"), 3);
}

TEST_F(SdkTest, LoadsBeforeTheSdkIsReadyFail) {
    Ads::LoadInterstitial("int-unit");
    Ads::CreateBanner("banner-unit", Ads::BannerPosition::BottomCenter);
    // A single frame is enough here: the refusal does not wait for the time a real load takes.
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"i failed SdkNotInitialized", "b failed SdkNotInitialized"}));
    EXPECT_FALSE(Ads::IsInterstitialReady("int-unit"));
}

TEST_F(SdkTest, AShownRewardedAdDisplaysPaysRewardsAndClosesInThatOrder) {
    StartAds();
    Ads::LoadRewardedAd("rwd");
    Wait(500);
    ASSERT_TRUE(Ads::IsRewardedAdReady("rwd"));
    heard.clear();

    // No error and both flags set: this run brings both a click and a reward, seen in the list
    // below.
    Ads::QueueShowResults(Ads::Format::Rewarded, {Ads::ShowScript{Ads::ErrorCode::None, true, true}});
    Ads::ShowRewardedAd("rwd");
    // The ad is spent by the show call itself, before any frame has run.
    EXPECT_FALSE(Ads::IsRewardedAdReady("rwd"));  // used up
    Frame();
    EXPECT_TRUE(Ads::FullscreenShowing());
    // 61 frames, long enough for the ad to run through its events and close by itself.
    Wait(1000);
    EXPECT_FALSE(Ads::FullscreenShowing());
    EXPECT_EQ(heard,
              (std::vector<std::string>{"r displayed", "r paid", "r clicked", "r reward", "r hidden"}));
}

TEST_F(SdkTest, ShowingWhatIsNotReadyOrCannotDisplayRaisesADisplayFailure) {
    StartAds();
    // Nothing was loaded, so the refusal comes as a display failure event one frame later.
    Ads::ShowInterstitial("int-unit");
    Frame();
    EXPECT_EQ(heard, std::vector<std::string>{"i display failed FullscreenAdNotReady"});

    heard.clear();
    Ads::LoadInterstitial("int-unit");
    Wait(500);
    // The load itself succeeds, so the failure can only come from this script. No payment or
    // hidden event may follow it.
    Ads::QueueShowResults(Ads::Format::Interstitial, {Ads::ShowScript{Ads::ErrorCode::AdDisplayFailed}});
    Ads::ShowInterstitial("int-unit");
    Wait(1000);
    EXPECT_EQ(heard, (std::vector<std::string>{"i loaded int-unit", "i display failed AdDisplayFailed"}));

    heard.clear();  // the next load and show go the ordinary way
    Ads::LoadInterstitial("int-unit");
    Wait(500);
    Ads::ShowInterstitial("int-unit");
    Wait(1000);
    // The listener does not subscribe to interstitial display or click events, so a full show
    // leaves just these entries.
    EXPECT_EQ(heard, (std::vector<std::string>{"i loaded int-unit", "i paid", "i hidden"}));
}

TEST_F(SdkTest, BannersAreCreatedColouredShownAndHidden) {
    StartAds();
    Ads::ShowBanner("banner");  // not created yet: nothing to show
    EXPECT_FALSE(Ads::BannerVisible("banner"));

    Ads::CreateBanner("banner", Ads::BannerPosition::BottomCenter);
    Ads::SetBannerBackgroundColor("banner", pw::Color::black());
    EXPECT_TRUE(Ads::BannerCreated("banner"));
    EXPECT_FALSE(Ads::BannerVisible("banner"));  // created hidden
    EXPECT_EQ(Ads::BannerPlacement("banner"), Ads::BannerPosition::BottomCenter);
    EXPECT_EQ(Ads::BannerBackground("banner"), pw::Color::black());
    Wait(500);
    EXPECT_EQ(heard, std::vector<std::string>{"b loaded"});

    Ads::ShowBanner("banner");
    EXPECT_TRUE(Ads::BannerVisible("banner"));
    Ads::ClickBanner("banner");
    // The click is delivered in a frame step, so it needs one before it can be heard.
    Frame();
    Ads::HideBanner("banner");
    EXPECT_FALSE(Ads::BannerVisible("banner"));
    Ads::ClickBanner("banner");  // hidden banners cannot be tapped
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"b loaded", "b clicked"}));
    // The call made before the banner existed is counted too: calls are recorded even when they
    // have no effect.
    EXPECT_EQ(Ads::CallCount("ShowBanner"), 2);
    EXPECT_EQ(Ads::CallCount("HideBanner"), 1);

    // The first banner's load is already answered, so this result goes to banner2.
    Ads::QueueLoadResults(Ads::Format::Banner, {Ads::ErrorCode::NoNetwork});
    Ads::CreateBanner("banner2", Ads::BannerPosition::TopCenter);
    Wait(500);
    // Only the last entry is compared, because the list still holds the first banner's events.
    EXPECT_EQ(heard.back(), "b failed NoNetwork");
}

TEST_F(SdkTest, HandlersOfADestroyedComponentAreSkippedAndAFaultEndsOnlyItsHandler) {
    auto* broken = pw::SceneObject::Create("Broken")->AddComponent<AdListener>();
    Ads::OnSdkInitializedEvent().Subscribe(broken, [broken](const Ads::SdkConfiguration&) {
        heard.push_back("broken before");
        // `missing` was never set, so this line faults and "broken after" is never written.
        broken->missing->SetActive(false);
        heard.push_back("broken after");
    });
    auto* gone = pw::SceneObject::Create("Gone")->AddComponent<AdListener>();
    Ads::OnSdkInitializedEvent().Subscribe(gone,
                                           [](const Ads::SdkConfiguration&) { heard.push_back("gone"); });
    Ads::OnSdkInitializedEvent().Subscribe(listener,
                                           [](const Ads::SdkConfiguration&) { heard.push_back("last"); });
    // Destroyed after subscribing and before the event, so its handler is still registered when
    // the event is raised and must be skipped.
    pw::Runtime::Get().DestroyImmediate(&gone->gameObject());

    Ads::InitializeSdk();
    Wait(100);
    // Handlers run in the order they subscribed. "last" shows that neither the destroyed owner nor
    // the fault stops those behind them.
    EXPECT_EQ(heard, (std::vector<std::string>{"ready", "broken before", "last"}));
}

// --- Analytics ------------------------------------------------------------------------------

std::vector<std::string> answers;

// Is both a component and the receiver of the tracking answer, so destroying its object also takes
// away the receiver. Whichever callback arrives is written to `answers` under its own name.
class TrackingAsker : public pw::Behaviour, public pw::AnalyticsSdk::TrackingAuthorizationListener {
    PW_COMPONENT(TrackingAsker)
public:
    void TrackingListenerNotDetermined() override { Answer("not determined"); }
    void TrackingListenerRestricted() override { Answer("restricted"); }
    void TrackingListenerDenied() override { Answer("denied"); }
    void TrackingListenerAuthorized() override { Answer("authorized"); }

private:
    static void Answer(const char* a) {
        answers.push_back(a);
        // Runs for every answer, denied ones included, so the initialize count also tells how many
        // answers came.
        pw::AnalyticsSdk::Initialize();
    }
};

TEST_F(SdkTest, TheTrackingQuestionGetsExactlyOneScriptedAnswerLater) {
    const struct {
        pw::AnalyticsSdk::TrackingAnswer answer;
        const char* heardAs;
    } cases[] = {
        {pw::AnalyticsSdk::TrackingAnswer::NotDetermined, "not determined"},
        {pw::AnalyticsSdk::TrackingAnswer::Restricted, "restricted"},
        {pw::AnalyticsSdk::TrackingAnswer::Denied, "denied"},
        {pw::AnalyticsSdk::TrackingAnswer::Authorized, "authorized"},
    };
    for (const auto& c : cases) {
        // Starts each case with fresh SDK counts and no objects. It destroys the fixture's
        // listener as well, so `listener` must not be used after this.
        pw::Runtime::Get().Reset();
        answers.clear();
        auto* asker = pw::SceneObject::Create("Analytics")->AddComponent<TrackingAsker>();
        pw::AnalyticsSdk::SetTrackingAnswer(c.answer);
        pw::AnalyticsSdk::RequestTrackingAuthorization(*asker);
        // Only Answer initializes analytics, so this shows that no answer came inside the request.
        EXPECT_FALSE(pw::AnalyticsSdk::IsInitialized());
        Wait(300);
        EXPECT_EQ(answers, std::vector<std::string>{c.heardAs});
        EXPECT_EQ(pw::AnalyticsSdk::InitializeCount(), 1);
        // Another 61 frames would bring out a second answer if there were one.
        Wait(1000);
        EXPECT_EQ(answers.size(), 1u);
    }
}

TEST_F(SdkTest, AnAnswerForADestroyedAskerIsDropped) {
    // SetUp clears only `heard`, so entries from an earlier test have to be removed here.
    answers.clear();
    auto* asker = pw::SceneObject::Create("Analytics")->AddComponent<TrackingAsker>();
    pw::AnalyticsSdk::RequestTrackingAuthorization(*asker);
    // Falls between the request and its answer, which then has no receiver left.
    pw::Runtime::Get().DestroyImmediate(&asker->gameObject());
    Wait(300);
    EXPECT_TRUE(answers.empty());
    // The request was made and counted; only its answer was dropped.
    EXPECT_EQ(pw::AnalyticsSdk::TrackingRequestCount(), 1);
}

// --- Social ---------------------------------------------------------------------------------

TEST_F(SdkTest, SocialInitCallsBackWhenFinishedAndActivationNeedsItDone) {
    int callbacks = 0;
    // The callback also runs after a failed start, hence its check before activating. It captures
    // a local by reference, so it has to run before the test ends.
    pw::SocialSdk::Init(listener, [&] {
        ++callbacks;
        if (pw::SocialSdk::IsInitialized()) pw::SocialSdk::ActivateApp();
    });
    pw::SocialSdk::ActivateApp();  // too early: not sent
    EXPECT_EQ(pw::SocialSdk::ActivateAppCount(), 0);
    Wait(300);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(pw::SocialSdk::IsInitialized());
    // One and not two: only the activation made from the callback counts.
    EXPECT_EQ(pw::SocialSdk::ActivateAppCount(), 1);
}

TEST_F(SdkTest, AFailedSocialInitStillCallsBackButReportsNotInitialised) {
    // Has to be set before Init, whose outcome it decides.
    pw::SocialSdk::SetInitSucceeds(false);
    bool called = false;
    pw::SocialSdk::Init(listener, [&] { called = true; });
    Wait(300);
    EXPECT_TRUE(called);
    EXPECT_FALSE(pw::SocialSdk::IsInitialized());
    // An attempt that fails still counts as an Init.
    EXPECT_EQ(pw::SocialSdk::InitCount(), 1);
}

}  // namespace
