// What `pumpworks sim` prints for a scene: one line per game minute and a summary at the end.
#pragma once

#include <functional>
#include <string>

namespace app {

struct SceneReport {
    std::function<std::string()> minuteLine;  // state as of now, without the time
    std::function<std::string()> summary;
};

// The report of a scene by name; an empty report for a scene without one.
SceneReport ReportFor(const std::string& scene);

}  // namespace app
