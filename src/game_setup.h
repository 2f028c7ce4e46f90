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
// When another process has that save open, the message is OpenElsewhereLine and nothing is open:
// the caller stops (status 1), since two games on one save would mix their progress.
bool OpenStore(const std::string& dir, std::string& message);
// "this saved game is open in another pumpworks, process N"
std::string OpenElsewhereLine(long holder);
// OpenElsewhereLine when another process has the save in `dir` (empty: the player's own) open,
// else empty. Takes nothing: for a front end to refuse before it opens a window.
std::string SaveOpenElsewhere(const std::string& dir);
std::string ScenesFolder();
// The names of the game's scenes, in alphabetical order.
const std::vector<std::string>& SceneNames();

}  // namespace app
