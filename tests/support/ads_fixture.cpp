/*
 * Clears the ad deployment variables around each case and builds the ad components, each on a
 * scene object of its own, for the case to drive.
 */
#include "support/ads_fixture.h"

#include <cstdlib>

#include "platform/core/scene_object.h"

namespace pwtest {

void AdsTest::ClearDeploymentVariables() {
    for (const char* name : {"PUMPWORKS_ADS_SDK_KEY", "PUMPWORKS_ADS_INTERSTITIAL_UNIT",
                             "PUMPWORKS_ADS_REWARDED_UNIT", "PUMPWORKS_ADS_BANNER_UNIT"})
        unsetenv(name);
}

void AdsTest::SetUp() {
    RuntimeTest::SetUp();
    ClearDeploymentVariables();
}

void AdsTest::TearDown() {
    // Clears again so that a variable set by the case itself does not reach the next one.
    ClearDeploymentVariables();
    RuntimeTest::TearDown();
}

ADS_Manager* AdsTest::MakeScheduler() {
    return pw::SceneObject::Create("ADS")->AddComponent<ADS_Manager>();
}

Mediation_ADS_Manager* AdsTest::MakeWrapper(bool configured) {
    auto* w = pw::SceneObject::Create("Mediation")->AddComponent<Mediation_ADS_Manager>();
    // The ids are assigned after AddComponent has returned, so they are not yet there while the
    // component is being added.
    if (configured) {
        w->MediationSdkKey = kSdkKey;
        w->InterstitialAdUnitId = kInterstitialUnit;
        w->RewardedAdUnitId = kRewardedUnit;
        w->BannerAdUnitId = kBannerUnit;
    }
    return w;
}

int AdsTest::LoggedContaining(const std::string& text) {
    int n = 0;
    // Adds one per matching line, however often the text occurs in it.
    for (const auto& line : pw::Log::Captured()) n += line.find(text) != std::string::npos;
    return n;
}

}  // namespace pwtest
