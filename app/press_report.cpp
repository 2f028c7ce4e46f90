#include "app/press_report.h"

namespace app {
SceneReport PressReport() { return {}; }
}  // namespace app
