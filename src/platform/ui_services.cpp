#include "platform/ui_services.h"

#include "platform/ads_sdk.h"
#include "platform/analytics_sdk.h"
#include "platform/application.h"
#include "platform/audio.h"
#include "platform/component_registry.h"
#include "platform/grid_layout.h"
#include "platform/haptics.h"
#include "platform/runtime.h"
#include "platform/sdk.h"
#include "platform/social_sdk.h"
#include "platform/ui.h"

// The input layer asks the widgets whether a touch lands on a control.
#if __has_include("platform/input.h")
#include "platform/input.h"
#define PW_HAS_INPUT 1
#endif

namespace pw {

namespace {
// SDK deliveries are due in real time and reach the game at the end of a frame step, after the
// game's own work of that step.
class PresentationSystem final : public System {
public:
    void Step() override { detail::StepSdks(); }
    void Reset() override {
        Ui::Reset();
        Audio::Reset();
        Application::Reset();
        Haptics::Reset();
        AdsSdk::Reset();
        AnalyticsSdk::Reset();
        SocialSdk::Reset();
    }
};
}  // namespace

void InstallPresentationServices() {
    static PresentationSystem system;
    Runtime::Get().AddSystem(Phase::Late, &system);
#ifdef PW_HAS_INPUT
    Input::SetPointerOverControlTest(
        [](int /*fingerId*/, Vector2 screen) { return Ui::IsPointerOverControl(screen); });
#endif
}

void RegisterPresentationComponents() {
    ComponentRegistry::Register<RectPlacement>();
    ComponentRegistry::Register<Canvas>();
    ComponentRegistry::Register<TextLabel>();
    ComponentRegistry::Register<Image>();
    ComponentRegistry::Register<RawImage>();
    ComponentRegistry::Register<Button>();
    ComponentRegistry::Register<Dropdown>();
    ComponentRegistry::Register<GridLayout>();
    ComponentRegistry::Register<AudioSource>();
    ComponentRegistry::Register<AudioListener>();
    ComponentRegistry::Register<HapticController>();
}

}  // namespace pw
