// The one line that tells whoever plays a build without ad keys that ads are off: said at most
// once per process (a line switch starts the ad managers again), and not at all by the headless
// balancing runs, where it would only stand between the figures.
#pragma once

#include <string_view>

namespace ads_notice {

// Writes `line` as a warning the first time in this process (as an info line after that, or always
// once muted).
void Say(std::string_view line);
// From now on the line goes to the debug log's info lines only.
void Mute();

}  // namespace ads_notice
