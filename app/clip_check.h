// Part of `pumpworks scene check`: every sound clip a scene file names needs a sound recipe.
#pragma once

#include <optional>
#include <set>
#include <string>

namespace app {

// The names of every audio clip the scene file's objects and templates hold (sources' clips,
// clip fields and lists of behaviours). The file must already pass the scene check.
std::optional<std::set<std::string>> SceneClipNames(const std::string& sceneFile, std::string& error);

// Nothing when every clip of the scene file has a recipe in the game's recipes file; otherwise
// one message naming the file and the clips without one (or why the recipes can't be read).
std::optional<std::string> CheckSceneClips(const std::string& sceneFile);

}  // namespace app
