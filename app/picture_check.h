// The pictures a scene file names: every image sprite, raw-image texture and picture list of
// the behaviours that swap pictures must be one of the game's pictures, kept as SVG sources
// (assets/pictures/NAME.svg) and rasterised by the build. `pumpworks scene check` runs this
// after the scene itself reads clean.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scenes/scene_file.h"

namespace app {

// The folder of the picture sources: $PUMPWORKS_PICTURE_SOURCES when set, else the source
// tree's assets/pictures.
std::string PictureSourcesFolder();

// Adds a line (ending in a newline) to `problems` for each picture `c` names that has no NAME.svg
// in `folder`, naming `fileName`, the object, the component and the field.
void CheckComponentPictures(const scenes::CheckedComponent& c, const std::string& fileName,
                            const std::string& folder, std::string& problems);

// nullopt when every picture the scene text names has NAME.svg in `folder`; otherwise one line
// per missing picture, naming the file, the object, the component and the field. An empty
// name means "no picture" (a plain coloured widget) and is fine. A text that fails the scene check
// gets the check's message.
std::optional<std::string> CheckScenePictures(std::string_view text, const std::string& fileName,
                                              const std::string& folder);
// The same for a scene file, against PictureSourcesFolder().
std::optional<std::string> CheckScenePictureFile(const std::string& path);

}  // namespace app
