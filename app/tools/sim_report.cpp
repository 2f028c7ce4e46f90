/*
 * Matches the scene's name exactly; asking for the workshop also restarts its tally, so load the
 * scene first.
 */
#include "app/tools/sim_report.h"

#include "app/tools/press_report.h"
#include "app/tools/workshop_report.h"

namespace app {

SceneReport ReportFor(const std::string& scene) {
    if (scene == "workshop") return WorkshopReport();
    if (scene == "press") return PressReport();
    return {};
}

}  // namespace app
