// Scene files and buttons can reach the monetisation components.
#include "monetisation/ADS_Manager.h"
#include "monetisation/register_components.h"
#include "platform/core/component_registry.h"
#include "platform/core/scene_object.h"
#include "platform/services/ui.h"
#include "support/ads_fixture.h"

namespace {

// Registers the monetisation components, then creates each by the name that scene files use and
// looks up the button methods by theirs. Registration has to come first, since both lookups go by
// string. A binding is finally run against a live scheduler to show that the name leads to the
// real method.
class MonetisationRegistrationTest : public pwtest::AdsTest {};

TEST_F(MonetisationRegistrationTest, TypesAreKnownByTheirSceneNamesAndTheAdButtonsBind) {
    RegisterMonetisationComponents();
    for (const char* name : {"ADS_Manager", "Mediation_ADS_Manager", "Analytics_Init", "Social_init_SDK",
                             "Analytics_LVL_Data_sent_Manager"}) {
        SCOPED_TRACE(name);
        auto made = pw::ComponentRegistry::Create(name);
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->TypeName(), name);
    }
    for (const char* method : {"Show_Banner_ADS", "HideBanner_ADS", "ShowInterstitial", "ShowRewardedVideo",
                               "ToggleBannerVisibility"})
        EXPECT_TRUE(pw::ButtonMethods::Known(method)) << method;

    // No wrapper exists here, so the log line alone proves that the button reached the scheduler.
    ADS_Manager* scheduler = MakeScheduler();
    pw::UiBinding binding;
    binding.target = &scheduler->gameObject();
    binding.method = "HideBanner_ADS";
    EXPECT_TRUE(pw::ButtonMethods::Run(binding, "test button"));
    EXPECT_EQ(Logged("Hide Banner"), 1);
}

}  // namespace
