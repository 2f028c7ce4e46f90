// What `pumpworks sim --scene workshop` prints: once a game minute the level, the progress towards
// its target, the money, the workers with their tiers, the tower's health and the time scale; and
// at the end a summary with what happened over the whole run.
#pragma once

#include <cstdint>

#include "app/tools/sim_report.h"

namespace app {

// The report of the workshop scene that is loaded now. From this call on, every frame step also
// counts what the summary tells (the counting ends with the next runtime reset).
SceneReport WorkshopReport();

// What the workshop report has counted since the scene was loaded, frame by frame.
struct WorkshopTally {
    int64_t frames = 0;
    int32_t tiresSent = 0;    // full tires sent off to the truck
    int32_t tiresFitted = 0;  // of them, taken by the truck
    int32_t zombiesCut = 0;
    int32_t levelUps = 0;
    int32_t towerBlasts = 0;
    int64_t progressUnits = 0;     // level progress counted by the gameplay manager
    int32_t lowestMoney = 0;       // the least "Total_Money" seen at the end of a frame
    int32_t mostZombiesAlive = 0;  // the most walkers alive at once
};
const WorkshopTally& LastWorkshopTally();

}  // namespace app
