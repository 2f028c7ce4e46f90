#include "platform/services/ui_services.h"

#include "platform/core/component_registry.h"
#include "platform/core/runtime.h"
#include "platform/services/audio.h"
#include "platform/services/grid_layout.h"
#include "platform/services/haptics.h"
#include "platform/services/ui.h"

// The input layer asks the widgets whether a touch lands on a control.
#if __has_include("platform/services/input.h")
#include "platform/services/input.h"
#define PW_HAS_INPUT 1
#endif

namespace pw {

namespace {
// The widgets, sound sources and haptics start empty in every new run.
class PresentationSystem final : public System {
public:
    void Step() override {}
    void Reset() override {
        Ui::Reset();
        Audio::Reset();
        Haptics::Reset();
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
