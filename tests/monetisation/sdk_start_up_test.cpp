// Analytics and social SDK start-up.
#include <climits>

#include "monetisation/Analytics_Init.h"
#include "monetisation/Social_init_SDK.h"
#include "monetisation/analytics_lvl_data_sent_manager.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/host/application.h"
#include "platform/host/settings.h"
#include "platform/sdk/analytics_sdk.h"
#include "platform/sdk/social_sdk.h"
#include "support/runtime_fixture.h"

namespace {

namespace Analytics = pw::AnalyticsSdk;
namespace Social = pw::SocialSdk;
using Platform = pw::Application::Platform;

class StartUpTest : public pwtest::RuntimeTest {
protected:
    // The creation hook has run by the time this returns, while the start hook waits for the next
    // frame.
    template <class T>
    static T* Make(const char* name) {
        return pw::SceneObject::Create(name)->AddComponent<T>();
    }
};

class AnalyticsOffIosTest : public StartUpTest, public ::testing::WithParamInterface<Platform> {};

TEST_P(AnalyticsOffIosTest, StartsInTheStartHookWithoutATrackingRequest) {
    pw::Application::SetPlatformForTests(GetParam());
    Make<Analytics_Init>("Analytics");
    EXPECT_EQ(Analytics::InitializeCount(), 0);
    Frame();
    EXPECT_EQ(Analytics::InitializeCount(), 1);
    // A further sixty frames would reveal a start repeated by a per-frame hook or a late callback.
    Frames(60);
    EXPECT_EQ(Analytics::InitializeCount(), 1);
    EXPECT_EQ(Analytics::TrackingRequestCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Platforms, AnalyticsOffIosTest,
                         ::testing::Values(Platform::Desktop, Platform::Android));

class AnalyticsIosTest : public StartUpTest,
                         public ::testing::WithParamInterface<Analytics::TrackingAnswer> {};

// On iOS the start hook only asks the tracking question, and analytics starts when the answer
// arrives. Even a denial must lead to the start, so all four answers share the same expectations.
TEST_P(AnalyticsIosTest, StartsOnceAfterTheAnswerWhateverItIs) {
    pw::Application::SetPlatformForTests(Platform::IPhone);
    Analytics::SetTrackingAnswer(GetParam());
    Make<Analytics_Init>("Analytics");
    Frame();
    EXPECT_EQ(Analytics::TrackingRequestCount(), 1);
    EXPECT_EQ(Analytics::InitializeCount(), 0);
    Frames(30);  // the answer comes 300 ms after the question
    EXPECT_EQ(Analytics::InitializeCount(), 1);
    Frames(120);
    EXPECT_EQ(Analytics::InitializeCount(), 1);
    EXPECT_EQ(Analytics::TrackingRequestCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnalyticsIosTest,
                         ::testing::Values(Analytics::TrackingAnswer::NotDetermined,
                                           Analytics::TrackingAnswer::Restricted,
                                           Analytics::TrackingAnswer::Denied,
                                           Analytics::TrackingAnswer::Authorized));

TEST_F(StartUpTest, ReturningFromTheBackgroundActivatesOnlyOnceTheSocialSdkIsReady) {
    Make<Social_init_SDK>("Social");
    EXPECT_EQ(Social::InitCount(), 1);  // in the creation hook
    // This pause and return happen before any frame has run, so the SDK is still starting. The
    // return must not activate it, because the init callback will do so itself.
    pw::Runtime::Get().SendApplicationPause(true);
    pw::Runtime::Get().SendApplicationPause(false);
    EXPECT_EQ(Social::ActivateAppCount(), 0);

    Frames(30);  // initialised after 300 ms: the callback activates
    EXPECT_EQ(Social::ActivateAppCount(), 1);
    pw::Runtime::Get().SendApplicationPause(true);
    // Going to the background adds nothing; the count rises only on the return.
    EXPECT_EQ(Social::ActivateAppCount(), 1);
    pw::Runtime::Get().SendApplicationPause(false);
    EXPECT_EQ(Social::ActivateAppCount(), 2);
    EXPECT_EQ(Social::InitCount(), 1);
}

TEST_F(StartUpTest, AFailedSocialStartSendsNoActivation) {
    Social::SetInitSucceeds(false);
    Make<Social_init_SDK>("Social");
    Frames(30);
    // The frames above let the failed init finish, so this return finds an SDK that will never be
    // ready. Neither the callback nor the return may activate it.
    pw::Runtime::Get().SendApplicationPause(false);
    EXPECT_EQ(Social::ActivateAppCount(), 0);
}

TEST_F(StartUpTest, OnlyIosGetsTheSixtyFrameTarget) {
    // The default is read, not written as a number, so the test holds whatever the platform layer
    // starts with.
    const int platformDefault = pw::Application::TargetFrameRate();
    Make<Social_init_SDK>("Social");
    EXPECT_EQ(pw::Application::TargetFrameRate(), platformDefault);
    pw::Application::SetPlatformForTests(Platform::IPhone);
    Make<Social_init_SDK>("Social on iOS");
    EXPECT_EQ(pw::Application::TargetFrameRate(), 60);
}

TEST_F(StartUpTest, LevelStartReportsChangeNoGameStateWhateverTheLevel) {
    Make<Analytics_LVL_Data_sent_Manager>("Analytics");
    auto* latest = Make<Analytics_LVL_Data_sent_Manager>("Analytics (later scene)");
    // The newest instance takes over, unlike ADS_Manager, where the first one stays and later ones
    // remove themselves.
    EXPECT_EQ(Analytics_LVL_Data_sent_Manager::Instance.Get(), latest);
    Frame();
    // The extremes of int are included because the level is passed on unchecked here: no value may
    // store a setting, alter the time scale or log anything.
    for (int level : {INT_MIN, -1, 0, 1, 7, 1000, INT_MAX})
        Analytics_LVL_Data_sent_Manager::Instance->Corvel_LVL_Start_Data_Sent(level);
    Frame();
    EXPECT_FALSE(pw::Settings::HasUnsavedChanges());
    EXPECT_EQ(pw::Time::Scale(), 1.0f);
    EXPECT_EQ(Analytics_LVL_Data_sent_Manager::Instance.Get(), latest);
    EXPECT_EQ(Analytics::InitializeCount(), 0);
    EXPECT_EQ(Social::ActivateAppCount(), 0);
    EXPECT_TRUE(pw::Log::Captured().empty());
}

}  // namespace
