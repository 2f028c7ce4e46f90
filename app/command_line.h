// The pumpworks command line.
#pragma once

#include <functional>
#include <ostream>

#include "app/window/window_front_end.h"

namespace app {

// How `play` opens its window: false in `opened` when none could be made (no display), and play
// runs headless instead. Empty: this build has no window.
using WindowRunner =
    std::function<int(const PlayOptions& options, std::ostream& out, std::ostream& err, bool& opened)>;

int Main(int argc, char** argv, std::ostream& out, std::ostream& err, const WindowRunner& window = {});

}  // namespace app
