// The ad scheduler, the mediation wrapper over the SDK stand-in, and frames of a quarter second
// so that every game time in a case is exact.
#pragma once

#include <string>
#include <vector>

#include "monetisation/ADS_Manager.h"
#include "monetisation/Mediation_ADS_Manager.h"
#include "support/runtime_fixture.h"

namespace pwtest {

class AdsTest : public RuntimeTest {
protected:
    static constexpr const char* kSdkKey = "test-mediation-key-5f2c9a7e41";
    static constexpr const char* kInterstitialUnit = "int-unit";
    static constexpr const char* kRewardedUnit = "rwd-unit";
    static constexpr const char* kBannerUnit = "banner-unit";
    static constexpr double kQuarter = 0.25;

    // The deployment variables of the machine running the tests must not leak into a case.
    void SetUp() override;
    void TearDown() override;

    ADS_Manager* MakeScheduler();
    // With `configured` false the wrapper keeps its placeholders.
    Mediation_ADS_Manager* MakeWrapper(bool configured = true);

    static void Quarters(int n) { Frames(n, kQuarter); }
    static void Seconds(int s) { Quarters(s * 4); }
    static int Logged(const std::string& line) { return pw::Log::CountCaptured(line); }
    // Captured lines containing `text`.
    static int LoggedContaining(const std::string& text);

    static void ClearDeploymentVariables();
};

}  // namespace pwtest
