/*
 * Declares the one function that supplies the press scene's report lines.
 */
#pragma once
#include "app/tools/sim_report.h"
namespace app {
SceneReport PressReport();
}
