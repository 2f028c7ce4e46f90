/*
 * Gives the commands their common ground: registered components, an open saved game and the folder
 * of scenes.
 */
#include "app/game_setup.h"

#include <cstdlib>
#include <filesystem>

#include "platform/component_registry.h"
#include "platform/settings.h"

namespace app {

void RegisterAllComponents() {
    static bool done = false;
    // Repeated calls do nothing, so each command may register without asking whether another did.
    if (done) return;
    done = true;
    pw::ComponentRegistry::RegisterEngineComponents();
}

bool OpenStore(const std::string& dir, std::string& message) {
    std::string folder = pw::Settings::DefaultDirectory(dir);
    if (!pw::Settings::Open(folder)) {
        message = "could not open the saved game in " + folder + "; playing without saving";
        return false;
    }
    return true;
}

std::string ScenesFolder() {
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("PUMPWORKS_SCENES"); env && *env) return env;
    return PUMPWORKS_SOURCE_SCENES;
}

}  // namespace app
