// The wrapper over the ad mediation SDK stand-in: start-up, back-off, banner flag, rewarded ads
// and the deployment settings.
#include <cstdlib>
#include <string>
#include <vector>

#include "monetisation/Mediation_ADS_Manager.h"
#include "monetisation/ads_notice.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "platform/sdk/ads_sdk.h"
#include "support/ads_fixture.h"

namespace {

namespace Ads = pw::AdsSdk;
using Strings = std::vector<std::string>;

class MediationWrapperTest : public pwtest::AdsTest {
protected:
    // Game times of the interstitial load failures, as the SDK reports them.
    void WatchInterstitialFailures() {
        // The handler writes to this fixture through the captured pointer, so the event must not
        // fire once the test object is gone.
        Ads::Interstitial().OnAdLoadFailedEvent.Subscribe(
            nullptr,
            [this](const std::string&, const Ads::ErrorInfo&) { failures.push_back(pw::Time::NowExact()); });
    }
    std::vector<double> Gaps() const {
        std::vector<double> gaps;
        // Starting at 1 gives one gap fewer than there are failures, and none for zero or one
        // failure. Failures at 1, 3 and 7 s give 2 and 4.
        for (size_t i = 1; i < failures.size(); ++i) gaps.push_back(failures[i] - failures[i - 1]);
        return gaps;
    }
    std::vector<double> failures;
};

TEST_F(MediationWrapperTest, StartUpLoadsOneInterstitialAndCreatesTheHiddenBanner) {
    Mediation_ADS_Manager* wrapper = MakeWrapper();
    Seconds(1);
    // The order matters: the key is set before the SDK is initialised, and loading and banner
    // creation follow that. No rewarded ad is loaded.
    EXPECT_EQ(Ads::Calls(),
              (Strings{"SetSdkKey(" + Ads::MaskedKey() + ")", "InitializeSdk()", "LoadInterstitial(int-unit)",
                       "CreateBanner(banner-unit)", "SetBannerBackgroundColor(banner-unit)"}));
    // The call list holds only the masked key, so the real value is compared here.
    EXPECT_EQ(Ads::SdkKey(), kSdkKey);
    EXPECT_EQ(Ads::BannerPlacement(kBannerUnit), Ads::BannerPosition::BottomCenter);
    EXPECT_EQ(Ads::BannerBackground(kBannerUnit), (pw::Color{0, 0, 0, 1}));
    EXPECT_FALSE(Ads::BannerVisible(kBannerUnit));
    EXPECT_FALSE(wrapper->IsBannerShowing());
    EXPECT_EQ(Logged("Ad mediation SDK initialised"), 1);
    EXPECT_EQ(Logged("Interstitial loaded"), 1);
    EXPECT_EQ(Logged("Banner ad loaded"), 1);
    // The key must not appear in the log in full.
    EXPECT_EQ(LoggedContaining(kSdkKey), 0);
    EXPECT_EQ(LoggedContaining("not configured"), 0);
}

TEST_F(MediationWrapperTest, ConsecutiveLoadFailuresBackOffUpTo64Seconds) {
    // With no load delay, the time between two failures is just the wrapper's wait.
    Ads::SetLoadDelay(0);
    // Eight failures are queued; the load after them succeeds because the queue is empty.
    Ads::QueueLoadResults(Ads::Format::Interstitial, std::vector<Ads::ErrorCode>(8, Ads::ErrorCode::NoFill));
    WatchInterstitialFailures();
    Mediation_ADS_Manager* wrapper = MakeWrapper();
    Seconds(200);
    // The wait doubles from 2 s and stops at 64 s. The seven gaps add up to 190 s, so all eight
    // failures fit into the 200 s above. Exact comparison works because every wait is a whole
    // number of quarter-second frames.
    EXPECT_EQ(Gaps(), (std::vector<double>{2, 4, 8, 16, 32, 64, 64}));
    EXPECT_EQ(Logged("Interstitial failed to load with error code: NoFill"), 8);
    // The counter goes on past the sixth failure, where the wait stops growing; only a successful
    // load sets it back to 0.
    EXPECT_EQ(wrapper->InterstitialRetryAttempt(), 8);
    Seconds(64);  // the ninth try succeeds
    EXPECT_EQ(Logged("Interstitial loaded"), 1);
    EXPECT_EQ(wrapper->InterstitialRetryAttempt(), 0);
}

TEST_F(MediationWrapperTest, ASuccessfulLoadRestartsTheBackOffAtTwoSeconds) {
    Ads::SetLoadDelay(0);
    // The ad closes as soon as it is shown, so the reload follows without a delay of its own.
    Ads::SetWatchTime(0);
    using E = Ads::ErrorCode;
    // Results in load order: two failures and a success for the start, then two failures for the
    // reload after closing.
    Ads::QueueLoadResults(Ads::Format::Interstitial,
                          {E::NoFill, E::NetworkTimeout, E::None, E::NoFill, E::NoFill});
    WatchInterstitialFailures();
    Mediation_ADS_Manager* wrapper = MakeWrapper();
    // The waits of 2 s and 4 s before the third load fit into this time.
    Seconds(10);
    ASSERT_EQ(failures.size(), 2u);
    ASSERT_EQ(Logged("Interstitial loaded"), 1);
    EXPECT_EQ(Logged("Interstitial failed to load with error code: NetworkTimeout"), 1);
    EXPECT_EQ(wrapper->InterstitialRetryAttempt(), 0);

    wrapper->Mediation_ShowInterstitial();  // shown and closed; the reload after it fails twice
    Seconds(10);
    EXPECT_EQ(Logged("Interstitial dismissed"), 1);
    ASSERT_EQ(failures.size(), 4u);
    // The gap between the third and fourth failure. Had the counter not gone back to 0, these
    // would be the third and fourth in a row and the wait would be 16 s.
    EXPECT_EQ(Gaps()[2], 2.0);
    EXPECT_EQ(Logged("Interstitial loaded"), 2);
}

TEST_F(MediationWrapperTest, DisplayFailureAndDismissalReloadAtOnceWithoutTouchingTheCounter) {
    Ads::SetLoadDelay(0);
    Ads::SetWatchTime(0);
    // The ad loads normally and then fails when it is shown, so the reload comes from the display
    // handler and not from a failed load.
    Ads::QueueShowResults(Ads::Format::Interstitial, {Ads::ShowScript{Ads::ErrorCode::AdDisplayFailed}});
    Ads::QueueLoadResults(Ads::Format::Interstitial, {Ads::ErrorCode::None, Ads::ErrorCode::NoFill});
    Mediation_ADS_Manager* wrapper = MakeWrapper();
    Seconds(1);
    ASSERT_EQ(Ads::CallCount("LoadInterstitial"), 1);
    wrapper->Mediation_ShowInterstitial();
    Quarters(1);
    EXPECT_EQ(Logged("Interstitial failed to display with error code: AdDisplayFailed"), 1);
    EXPECT_EQ(Ads::CallCount("LoadInterstitial"), 2);  // in the same frame, no back-off
    // The counter belongs to failed loads only; a display failure does not lengthen the next wait.
    EXPECT_EQ(wrapper->InterstitialRetryAttempt(), 0);
}

TEST_F(MediationWrapperTest, AShowRequestWithNothingReadyLoadsInstead) {
    // The delay is in milliseconds, so after one second the first load is still pending.
    Ads::SetLoadDelay(10000);
    Mediation_ADS_Manager* wrapper = MakeWrapper();
    Seconds(1);
    wrapper->Mediation_ShowInterstitial();
    EXPECT_EQ(Ads::CallCount("ShowInterstitial"), 0);
    // One load from the start and one from the show request.
    EXPECT_EQ(Ads::CallCount("LoadInterstitial"), 2);
}

TEST_F(MediationWrapperTest, TheBannerFlagKeepsRepeatedRequestsFromTheSdk) {
    Mediation_ADS_Manager* wrapper = MakeWrapper();
    Seconds(1);
    // The flag starts as not showing, so hiding does nothing and the SDK is not called.
    wrapper->Mediation_Hide_BannerADS();
    EXPECT_EQ(Ads::CallCount("HideBanner"), 0);
    EXPECT_FALSE(wrapper->IsBannerShowing());

    wrapper->Mediation_Show_BannerADS();
    wrapper->Mediation_Show_BannerADS();
    EXPECT_EQ(Ads::CallCount("ShowBanner"), 1);
    EXPECT_TRUE(wrapper->IsBannerShowing());
    EXPECT_TRUE(Ads::BannerVisible(kBannerUnit));

    // The toggle follows the flag: the banner is showing, so it hides it, and flag and SDK agree
    // again.
    wrapper->ToggleBannerVisibility();
    EXPECT_EQ(Ads::CallCount("HideBanner"), 1);
    EXPECT_FALSE(wrapper->IsBannerShowing());
    EXPECT_FALSE(Ads::BannerVisible(kBannerUnit));
}

TEST_F(MediationWrapperTest, ABannerAskedForBeforeTheSdkIsReadyShowsOnceItIsCreated) {
    // The SDK is ready after 2 s, so the request at 1 s comes before the banner exists. It has to
    // be remembered, not passed on or dropped.
    Ads::SetInitDelay(2000);
    Mediation_ADS_Manager* wrapper = MakeWrapper();
    Seconds(1);
    wrapper->Mediation_Show_BannerADS();
    EXPECT_EQ(Ads::CallCount("ShowBanner"), 0);
    Seconds(2);
    EXPECT_EQ(Ads::CallCount("ShowBanner"), 1);
    EXPECT_TRUE(Ads::BannerVisible(kBannerUnit));
    // The SDK was not asked to show a banner it did not have.
    EXPECT_EQ(LoggedContaining("not created"), 0);
}

TEST_F(MediationWrapperTest, ARewardedAdIsLoadedOnlyWhenOneIsAskedFor) {
    Mediation_ADS_Manager* wrapper = MakeWrapper();
    Seconds(5);
    EXPECT_EQ(Ads::CallCount("LoadRewardedAd"), 0);
    wrapper->Mediation_ShowRewardedAd();
    // The first request finds nothing ready and only loads. The player sees an ad on the next
    // request, once the load is done.
    EXPECT_EQ(Ads::CallCount("LoadRewardedAd"), 1);
    EXPECT_EQ(Ads::CallCount("ShowRewardedAd"), 0);
    Seconds(1);
    wrapper->Mediation_ShowRewardedAd();
    EXPECT_EQ(Ads::CallCount("ShowRewardedAd"), 1);
}

TEST_F(MediationWrapperTest, TheRewardEventChangesNoGameState) {
    Mediation_ADS_Manager* wrapper = MakeWrapper();
    Seconds(1);
    // This also loads an ad, so the request below can show one straight away.
    wrapper->InitializeRewardedAds();  // so that the reward handler listens
    Seconds(1);
    ASSERT_EQ(Logged("Rewarded ad loaded"), 1);
    wrapper->Mediation_ShowRewardedAd();
    Seconds(2);
    EXPECT_EQ(Logged("Rewarded ad displayed"), 1);
    EXPECT_EQ(Logged("Rewarded ad received reward"), 1);
    EXPECT_EQ(Logged("Rewarded ad dismissed"), 1);
    EXPECT_EQ(Logged("Rewarded ad loaded"), 2);  // reloaded after closing
    // The reward is only logged: no setting was written, and the game is not left paused.
    EXPECT_FALSE(pw::Settings::HasUnsavedChanges());
    EXPECT_EQ(pw::Time::Scale(), 1.0f);
}

// Which deployment variables are set, and what the wrapper then does.
struct DeploymentCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    bool keyFromEnvironment;
    bool unitsFromEnvironment;
    // The key alone decides whether the SDK starts. Requesting ads takes the key and the unit ids
    // together.
    bool sdkStarted;
    bool adsRequested;
};

// AdsTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class DeploymentTest : public pwtest::AdsTest, public ::testing::WithParamInterface<DeploymentCase> {};

TEST_P(DeploymentTest, PlaceholdersAreReportedOnceAndNeverReachTheSdk) {
    const DeploymentCase& c = GetParam();
    const std::string key = "env-mediation-key-77d1c3b0e2";
    // Set before the wrapper is made, so that it finds the values at its start. The environment
    // belongs to the whole process, and the cases that leave a variable out depend on it being
    // unset.
    if (c.keyFromEnvironment) setenv("PUMPWORKS_ADS_SDK_KEY", key.c_str(), 1);
    if (c.unitsFromEnvironment) {
        setenv("PUMPWORKS_ADS_INTERSTITIAL_UNIT", "env-int", 1);
        setenv("PUMPWORKS_ADS_REWARDED_UNIT", "env-rwd", 1);
        setenv("PUMPWORKS_ADS_BANNER_UNIT", "env-banner", 1);
    }
    Mediation_ADS_Manager* wrapper = MakeWrapper(/*configured=*/false);
    MakeScheduler();
    // Passes the first interstitial request at 100.25 s. With the two direct calls below, each
    // kind of ad is asked for at least once.
    Seconds(110);  // the banner request and the first interstitial request
    wrapper->Mediation_ShowRewardedAd();
    wrapper->ToggleBannerVisibility();
    Seconds(1);

    const bool complete = c.keyFromEnvironment && c.unitsFromEnvironment;
    // Several requests are made without a full configuration, but it is reported a single time.
    EXPECT_EQ(LoggedContaining("Ads are not configured"), complete ? 0 : 1);
    EXPECT_EQ(Ads::CallCount("InitializeSdk"), c.sdkStarted ? 1 : 0);
    EXPECT_EQ(Ads::CallCount("LoadInterstitial") > 0, c.adsRequested);
    EXPECT_EQ(Ads::CallCount("LoadRewardedAd") > 0, c.adsRequested);
    EXPECT_EQ(Ads::CallCount("CreateBanner") > 0, c.adsRequested);
    EXPECT_EQ(Ads::CallCount("ShowBanner") > 0, c.adsRequested);
    if (!c.sdkStarted) {
        // Without a key even the SDK's set-up calls are left out, also when the unit ids are
        // present.
        EXPECT_TRUE(Ads::Calls().empty());
    }
    if (c.adsRequested) {
        EXPECT_TRUE(Ads::BannerCreated("env-banner"));
    }
    EXPECT_EQ(LoggedContaining(key), 0);
    // The scheduler makes its request whatever the configuration; it is the wrapper that holds it
    // back.
    EXPECT_EQ(Logged("Show Int"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeploymentTest,
                         ::testing::Values(DeploymentCase{"Placeholders", false, false, false, false},
                                           DeploymentCase{"KeyOnly", true, false, true, false},
                                           DeploymentCase{"UnitsOnly", false, true, false, false},
                                           DeploymentCase{"Everything", true, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The note that ads are off is a warning at most once in a process, however often the ad manager
// starts again (a line switch starts it anew), and never once muted; the log keeps every saying.
TEST(AdsNotice, AWarningAtMostOncePerProcessAndNeverOnceMuted) {
    int warnings = 0, said = 0;
    pw::Log::SetSink([&](pw::LogLevel level, std::string_view line) {
        // Other log lines also reach the sink and must not be counted.
        if (line != "Ads are off") return;
        ++said;
        warnings += level == pw::LogLevel::Warning ? 1 : 0;
    });
    for (int i = 0; i < 3; ++i) ads_notice::Say("Ads are off");
    // At most one, not exactly one: an earlier test in the same process may already have used up
    // the warning.
    EXPECT_LE(warnings, 1);
    ads_notice::Mute();
    const int before = warnings;
    ads_notice::Say("Ads are off");
    // The sink refers to local counters, so it is taken out before they go out of scope.
    pw::Log::SetSink({});
    EXPECT_EQ(warnings, before);
    // Three before muting and one after: muting takes away the warning level, not the line.
    EXPECT_EQ(said, 4);
}

}  // namespace
