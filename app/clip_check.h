// Part of `pumpworks scene check`: every sound clip a scene file names needs a sound recipe.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "scenes/scene_file.h"

namespace app {

// Adds the names of the audio clips one checked component holds (a source's clip, clip fields,
// lists of them) to `names`.
void AddClipNames(const scenes::CheckedComponent& c, std::set<std::string>& names);
// Nothing when every one of `names` has a recipe in the game's recipes file; otherwise one message
// naming `sceneFile` and the clips without one (or why the recipes can't be read).
std::optional<std::string> MissingClipRecipes(const std::string& sceneFile,
                                              const std::set<std::string>& names);

// The names of every audio clip the scene file's objects and templates hold, from one bounded
// read of the file and without building it; nothing (with the reason) when the file fails the check.
std::optional<std::set<std::string>> SceneClipNames(const std::string& sceneFile, std::string& error);

// Nothing when every clip of the scene file has a recipe in the game's recipes file; otherwise
// one message naming the file and the clips without one (or why the recipes can't be read).
std::optional<std::string> CheckSceneClips(const std::string& sceneFile);

}  // namespace app
