// What every front end does before the first frame: register the component types, find the
// scene files, open the stored settings.
#pragma once

#include <string>
#include <vector>

namespace app {

// Registers every engine and game component type (once per process).
void RegisterAllComponents();
// Opens the store in `dir` (empty: the player's own folder). Writes one line to `err` and runs
// in memory when no store can be opened at all.
bool OpenStore(const std::string& dir, std::string& message);
std::string ScenesFolder();
// The names of the game's scenes, in alphabetical order.
const std::vector<std::string>& SceneNames();

}  // namespace app
