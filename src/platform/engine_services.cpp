// Where the engine's services join the runtime: each one adds its frame-step systems here and
// registers its component types for scene files.
#include "platform/component_registry.h"
#include "platform/physics.h"
#include "platform/runtime.h"

namespace pw {

// Called once, by the runtime's first use.
void InstallEngineServices() {
    InstallPhysicsInputCamera();
}

namespace ComponentRegistry {
void RegisterEngineComponents() {
    RegisterPhysicsInputCameraComponents();
}
}  // namespace ComponentRegistry

}  // namespace pw
