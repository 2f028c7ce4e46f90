#include "monetisation/Social_init_SDK.h"

#include "platform/host/application.h"
#include "platform/sdk/social_sdk.h"

namespace {
constexpr int kIosFrameRate = 60;
}

void Social_init_SDK::OnCreate() {
    if (pw::Application::CurrentPlatform() == pw::Application::Platform::IPhone) {
        pw::Application::SetTargetFrameRate(kIosFrameRate);
    }
    pw::SocialSdk::Init(this, [this] { SocialInitCallback(); });
}

void Social_init_SDK::SocialInitCallback() {
    if (pw::SocialSdk::IsInitialized()) pw::SocialSdk::ActivateApp();
}

// Going to the background sends nothing; coming back sends an activation once the SDK is up.
void Social_init_SDK::OnApplicationPause(bool paused) {
    if (!paused && pw::SocialSdk::IsInitialized()) pw::SocialSdk::ActivateApp();
}
