// Where the engine's services join the runtime: each one adds its frame-step systems here and
// registers its component types for scene files.
#include "platform/core/component_registry.h"
#include "platform/core/runtime.h"
#include "platform/host/application.h"
#include "platform/host/settings.h"
#include "platform/sdk/ads_sdk.h"
#include "platform/sdk/analytics_sdk.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/social_sdk.h"
#include "platform/services/animation_services.h"
#include "platform/services/physics.h"
#include "platform/services/ui_services.h"

namespace pw {
namespace {

// The store's once-a-second autosave, and a fresh empty store for every new run.
class SettingsSystem final : public System {
public:
    void Step() override { Settings::AutosaveCheck(); }
    void Reset() override { Settings::ResetForTests(); }
};

// SDK deliveries are due in real time and reach the game at the end of a frame step, after the
// game's own work of that step; the application and SDK stand-ins start afresh in every new run.
class SdkSystem final : public System {
public:
    void Step() override { detail::StepSdks(); }
    void Reset() override {
        Application::Reset();
        AdsSdk::Reset();
        AnalyticsSdk::Reset();
        SocialSdk::Reset();
    }
};

}  // namespace

// Called once, by the runtime's first use.
void InstallEngineServices() {
    static SettingsSystem settings;
    Runtime::Get().AddSystem(Phase::Late, &settings);
    InstallPresentationServices();
    static SdkSystem sdks;
    Runtime::Get().AddSystem(Phase::Late, &sdks);
    InstallMotionSystems();
    InstallPhysicsInputCamera();
}

namespace ComponentRegistry {
void RegisterEngineComponents() {
    RegisterPresentationComponents();
    RegisterMotionComponents();
    RegisterPhysicsInputCameraComponents();
}
}  // namespace ComponentRegistry

}  // namespace pw
