// When the scheduler asks for ads: the banner after 0.2 s, interstitials on the game-time
// countdown.
#include <string>
#include <vector>

#include "monetisation/ADS_Manager.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/sdk/ads_sdk.h"
#include "support/ads_fixture.h"

namespace {

namespace Ads = pw::AdsSdk;

// Steps of a quarter second are exact in binary, so times add up without rounding and a request
// can be pinned to one frame.
class AdScheduleTest : public pwtest::AdsTest {};

// Quarter-second frames: the start hook runs at 0.25 s, tick k of the countdown at 0.25 + k.
TEST_F(AdScheduleTest, WithoutAWrapperShowIntComesOnTheHundredthTickThenEvery45) {
    // No wrapper is made, so requests reach the log and go no further; the SDK's call list stays
    // empty.
    MakeScheduler();
    std::vector<int> requestFrames;
    for (int frame = 1; frame <= 4 * 240; ++frame) {
        // Comparing the count before and after each single frame ties a request to the frame that
        // made it.
        const int before = Logged("Show Int");
        Frame(kQuarter);
        if (Logged("Show Int") > before) requestFrames.push_back(frame);
    }
    // 100.25 s, 145.25 s, 190.25 s and 235.25 s.
    EXPECT_EQ(requestFrames, (std::vector<int>{401, 581, 761, 941}));
    EXPECT_EQ(Logged("Show Banner"), 1);
    // Four interstitial requests and one banner request.
    EXPECT_EQ(pw::Log::Captured().size(), 5u);  // nothing but the requests
    EXPECT_TRUE(Ads::Calls().empty());
}

TEST_F(AdScheduleTest, TimeScaleZeroHoldsTheCountdown) {
    MakeScheduler();
    Quarters(200);  // 50 s: 49 ticks done
    pw::Time::SetScale(0);
    // 500 s of frames pass, far more than the countdown needs, but no game time.
    Quarters(2000);
    EXPECT_EQ(Logged("Show Int"), 0);
    pw::Time::SetScale(1);
    Quarters(200);
    EXPECT_EQ(Logged("Show Int"), 0);
    // The two running stretches make 100 s of game time, and tick 100 falls at 100.25 s, one frame
    // later.
    Quarters(1);
    EXPECT_EQ(Logged("Show Int"), 1);
}

TEST_F(AdScheduleTest, AManagerInALaterSceneRemovesItselfAndStartsNoSecondCountdown) {
    auto makeScene = [](std::string&) {
        pw::SceneObject::Create("ADS")->AddComponent<ADS_Manager>();
        return true;
    };
    pw::Runtime::Get().RegisterScene("First", makeScene);
    pw::Runtime::Get().RegisterScene("Second", makeScene);
    ASSERT_TRUE(pw::Runtime::Get().LoadScene("First"));
    ADS_Manager* first = ADS_Manager::instance.Get();
    ASSERT_NE(first, nullptr);
    Seconds(10);
    ASSERT_TRUE(pw::Runtime::Get().LoadScene("Second"));
    // Gives the second manager a frame in which to remove itself.
    Quarters(1);
    EXPECT_EQ(ADS_Manager::instance.Get(), first);
    // The first manager's object outlives the scene change, and the second scene's object is gone.
    ASSERT_EQ(pw::Runtime::Get().Roots().size(), 1u);
    EXPECT_EQ(pw::Runtime::Get().Roots()[0]->GetComponent<ADS_Manager>(), first);

    // The first countdown is now at about 135 s: its request at 100.25 s has come and the next, at
    // 145.25 s, has not. A countdown begun with the second scene would have added another at about
    // 110 s.
    Seconds(125);  // past 100 s after the first manager's start, and past 100 s after the second's
    EXPECT_EQ(Logged("Show Int"), 1);
    EXPECT_EQ(Logged("Show Banner"), 1);
}

TEST_F(AdScheduleTest, TwoQuickBannerRequestsCallTheSdkShowOnce) {
    MakeWrapper();
    ADS_Manager* scheduler = MakeScheduler();
    Seconds(2);
    ASSERT_EQ(Logged("Show Banner"), 1);
    ASSERT_EQ(Ads::CallCount("ShowBanner"), 1);
    ASSERT_TRUE(Ads::BannerVisible(kBannerUnit));

    scheduler->HideBanner_ADS();
    EXPECT_EQ(Logged("Hide Banner"), 1);
    EXPECT_FALSE(Ads::BannerVisible(kBannerUnit));
    scheduler->Show_Banner_ADS();
    scheduler->Show_Banner_ADS();
    // One quarter outlasts the 0.2 s wait of both requests. Each is logged, 1 + 2 = 3, but the
    // wrapper passes on only the first, so the SDK count goes from 1 to 2.
    Quarters(1);
    EXPECT_EQ(Logged("Show Banner"), 3);
    EXPECT_EQ(Ads::CallCount("ShowBanner"), 2);
    EXPECT_TRUE(Ads::BannerVisible(kBannerUnit));
}

TEST_F(AdScheduleTest, RequestsGoThroughTheWrapperWhenItIsThere) {
    MakeWrapper();
    ADS_Manager* scheduler = MakeScheduler();
    Seconds(2);
    ASSERT_TRUE(Ads::IsInterstitialReady(kInterstitialUnit));
    // An interstitial is passed on at once, while a banner or rewarded request waits 0.2 s first.
    scheduler->ShowInterstitial();
    EXPECT_EQ(Logged("Show Int"), 1);
    EXPECT_EQ(Ads::CallCount("ShowInterstitial"), 1);

    scheduler->ShowRewardedVideo();
    EXPECT_EQ(Ads::CallCount("LoadRewardedAd"), 0);  // only after the 0.2 s wait
    Quarters(1);
    EXPECT_EQ(Logged("Show Reward Video"), 1);
    // No rewarded ad was loaded before, so the first request loads one instead of showing it.
    EXPECT_EQ(Ads::CallCount("LoadRewardedAd"), 1);
}

}  // namespace
