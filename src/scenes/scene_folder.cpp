// Where the game's scene files live, and the named scenes that load them.
#include <cstdlib>
#include <filesystem>

#include "platform/core/runtime.h"
#include "scenes/scene_file.h"
#include "scenes/scene_json.h"

namespace scenes {

std::string ScenesFolder() {
    if (const char* env = std::getenv("PUMPWORKS_SCENES"); env && *env) return env;
    // An installed game: <prefix>/bin/pumpworks beside <prefix>/share/pumpworks/scenes.
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path installed =
            (exe.parent_path() / ".." / "share" / "pumpworks" / "scenes").lexically_normal();
        if (std::filesystem::is_directory(installed, ec)) return installed.string();
    }
    return PUMPWORKS_SCENES_SOURCE_DIR;
}

std::string ScenePath(std::string_view path) {
    std::filesystem::path p{std::string(path)};
    if (p.is_absolute()) return p.string();
    constexpr std::string_view kLeading = "scenes/";
    if (path.substr(0, kLeading.size()) == kLeading) path.remove_prefix(kLeading.size());
    return (std::filesystem::path(ScenesFolder()) / std::string(path)).string();
}

void RegisterSceneFile(std::string name, std::string path) {
    pw::Runtime::Get().RegisterScene(std::move(name), [path = std::move(path)](std::string& error) {
        // Messages name the file by its whole path: a player or modder sees which file it was.
        const std::string file = ScenePath(path);
        std::string text;
        if (!detail::ReadTextFile(file, file, text, error)) return false;
        return LoadSceneText(text, file, error);
    });
}

}  // namespace scenes
