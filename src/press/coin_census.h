// Where every coin object of the press line is right now: the one count that the sim's report and
// the scene tests agree on. A coin object is never destroyed, so `made` is also how far the pool has
// grown, and made = waiting + onLine + inBoxes while nothing has gone astray.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/scene_object.h"

namespace Tarnwick {

struct CoinCensus {
    int made = 0;     // coin objects in the scene, template left out
    int waiting = 0;  // queued in the pool (pool 0), ready for the next cut
    int onLine = 0;   // active, not in a box: dropping, riding, falling
    int inBoxes = 0;  // active, the child of a collection box
    int strokes = 0;  // paying press strokes so far (each plays its press's steam once)
};

// The coin objects behind the counts, for checks that look at each one.
struct CoinObjects {
    std::vector<pw::SceneObject*> onLine, inBoxes, inactive;
};

// Walks the whole scene except the top-level object named `templatesRoot` (the scene's template
// holder, whose coin template is no coin of the line). `objects`, when given, is filled too.
// Without a pool manager `waiting` is 0.
CoinCensus TakeCoinCensus(std::string_view templatesRoot, CoinObjects* objects = nullptr);

}  // namespace Tarnwick
