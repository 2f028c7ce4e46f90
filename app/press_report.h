/*
 * Declares the function that hands out the press scene's report.
 */
#pragma once
#include "app/sim_report.h"
namespace app {
SceneReport PressReport();
}
