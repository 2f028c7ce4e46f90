/*
 * Returns a value-initialised SceneReport, without consulting the runtime or a scene.
 */
#include "app/workshop_report.h"

namespace app {
SceneReport WorkshopReport() { return {}; }
}  // namespace app
