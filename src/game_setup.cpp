/*
 * Prepares the process for its first scene: component types and scene files are registered once,
 * and the settings store is opened or a message says why not.
 */
#include "game_setup.h"

#include "platform/host/settings.h"
#include "register_game_components.h"
#include "scenes/scene_file.h"

namespace app {

void RegisterAllComponents() {
    static bool done = false;
    if (done) return;
    // Set before the work, so a nested call returns at once.
    done = true;
    RegisterGameComponents();
    // The game's two scenes, read afresh from their files at every load.
    for (const std::string& name : SceneNames()) scenes::RegisterSceneFile(name, name + ".json");
}

bool OpenStore(const std::string& dir, std::string& message) {
    std::string folder = pw::Settings::DefaultDirectory(dir);
    if (!pw::Settings::Open(folder)) {
        // Both failures return false; a nonzero holder separates a save in use, where the caller
        // stops, from a store that cannot open, where play goes on unsaved.
        if (const long holder = pw::Settings::OpenElsewhereBy(); holder != 0) {
            message = OpenElsewhereLine(holder);
            return false;
        }
        message = "could not open the saved game in " + folder + "; playing without saving";
        return false;
    }
    return true;
}

std::string OpenElsewhereLine(long holder) {
    // Holder 4120 adds ", process 4120"; a negative one still means in use, but with no number to
    // show.
    return "this saved game is open in another pumpworks" +
           (holder > 0 ? ", process " + std::to_string(holder) : std::string());
}

std::string SaveOpenElsewhere(const std::string& dir) {
    const long holder = pw::Settings::OpenElsewhereIn(pw::Settings::DefaultDirectory(dir));
    return holder == 0 ? std::string() : OpenElsewhereLine(holder);
}

const std::vector<std::string>& SceneNames() {
    static const std::vector<std::string> names{"press", "workshop"};
    return names;
}

std::string ScenesFolder() {
    return scenes::ScenesFolder();
}

}  // namespace app
