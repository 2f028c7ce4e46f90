#include "app/picture_check.h"

#include <cstdlib>
#include <filesystem>
#include <variant>

#include "platform/core/fields.h"

namespace app {
namespace {

// The fields that hold picture names, by component type. A list field names one picture per
// entry; the market's data keeps one picture per item record.
struct PictureField {
    const char* component;
    const char* field;
    const char* inRecord = nullptr;  // set: `field` is a list of records, each with this picture field
};
// A component type may have several rows, so Component goes through the whole table instead of
// stopping at the first match. A new component that holds pictures needs a row here, or its names
// pass unchecked.
constexpr PictureField kPictureFields[] = {
    {"Image", "sprite"},
    {"RawImage", "texture"},
    {"Sound_Music_Vibrate_Manager", "S_ON_Img"},
    {"Sound_Music_Vibrate_Manager", "S_Off_Img"},
    {"Sound_Music_Vibrate_Manager", "V_ON_Img"},
    {"Sound_Music_Vibrate_Manager", "V_Off_Img"},
    {"Purchase_Script", "All_Skin_Img"},
    {"GIF_Animation", "All_Img"},
    {"Tarnwick.MarketData", "marketItemDataes", "sprite"},
};

// A missing picture: one line naming the file, the object, the component and the field.
void Name(const pw::FieldValue& value, const std::string& where, const std::string& fileName,
          const std::string& folder, std::string& problems) {
    const auto* text = std::get_if<std::string>(&value.value);
    if (!text || text->empty()) return;
    const std::string& name = *text;
    std::error_code ec;
    const auto file = std::filesystem::path(folder) / (name + ".svg");
    // A name is a plain file name: nothing that climbs out of the folder or into another.
    const bool plain = name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                       name != "." && name != "..";
    if (plain && std::filesystem::is_regular_file(file, ec)) return;
    problems += fileName + ": " + where + ": no picture '" + name + "' (expected " + file.string() + ")\n";
}

}  // namespace

std::string PictureSourcesFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("PUMPWORKS_PICTURE_SOURCES"); env && *env) return env;
    return PUMPWORKS_PICTURE_SOURCES_DIR;
}

void CheckComponentPictures(const scenes::CheckedComponent& c, const std::string& fileName,
                            const std::string& folder, std::string& problems) {
    for (const PictureField& pf : kPictureFields) {
        if (c.type != pf.component) continue;
        const pw::FieldValue* value = c.values.Find(pf.field);
        if (!value) continue;
        const std::string where =
            "object '" + c.objectPath + "', component " + c.type + ", field '" + pf.field;
        const auto* list = std::get_if<pw::FieldValue::List>(&value->value);
        if (pf.inRecord != nullptr) {
            if (!list) continue;
            for (size_t i = 0; i < list->size(); ++i)
                if (const pw::FieldValue* p = (*list)[i].Find(pf.inRecord))
                    Name(*p, where + "[" + std::to_string(i) + "]." + pf.inRecord + "'", fileName, folder,
                         problems);
        } else if (list) {
            for (size_t i = 0; i < list->size(); ++i)
                Name((*list)[i], where + "[" + std::to_string(i) + "]'", fileName, folder, problems);
        } else {
            Name(*value, where + "'", fileName, folder, problems);
        }
    }
}

namespace {
std::optional<std::string> Lines(std::string problems) {
    if (problems.empty()) return std::nullopt;
    problems.pop_back();  // the last line's newline
    return problems;
}
}  // namespace

std::optional<std::string> CheckScenePictures(std::string_view text, const std::string& fileName,
                                              const std::string& folder) {
    std::string problems;
    if (auto problem = scenes::CheckSceneText(text, fileName, [&](const scenes::CheckedComponent& c) {
            CheckComponentPictures(c, fileName, folder, problems);
        }))
        return problem;
    return Lines(std::move(problems));
}

std::optional<std::string> CheckScenePictureFile(const std::string& path) {
    std::string problems;
    const std::string folder = PictureSourcesFolder();
    if (auto problem = scenes::CheckSceneFile(path, [&](const scenes::CheckedComponent& c) {
            CheckComponentPictures(c, path, folder, problems);
        }))
        return problem;
    return Lines(std::move(problems));
}

}  // namespace app
