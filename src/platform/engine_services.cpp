// Where the engine's services join the runtime: each one adds its frame-step systems here and
// registers its component types for scene files.
#include "platform/animation_services.h"
#include "platform/component_registry.h"
#include "platform/physics.h"
#include "platform/runtime.h"
#include "platform/settings.h"
#include "platform/ui_services.h"

namespace pw {
namespace {

// The store's once-a-second autosave, and a fresh empty store for every new run.
class SettingsSystem final : public System {
public:
    void Step() override { Settings::AutosaveCheck(); }
    void Reset() override { Settings::ResetForTests(); }
};

}  // namespace

// Called once, by the runtime's first use.
void InstallEngineServices() {
    static SettingsSystem settings;
    Runtime::Get().AddSystem(Phase::Late, &settings);
    InstallPresentationServices();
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
