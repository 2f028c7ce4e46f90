/*
 * Checks that the pictures named in a scene's JSON exist as SVG files in a folder.
 * CheckScenePictures parses the text and hands the entries of "objects" and "templates" to one
 * Checker, which walks down through the children, matches component types against a table of
 * picture fields and tests the names it finds there. Complaints pile up in a single string, one
 * line each, so one pass reports them all; if that string stays empty the result is nullopt.
 */
#include "app/picture_check.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

namespace app {
namespace {

using nlohmann::json;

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

class Checker {
public:
    Checker(const std::string& fileName, const std::string& folder) : fileName_(fileName), folder_(folder) {}

    // Goes depth first and builds the path used in messages: a child "HUD" under a root "UI" is
    // reported as "UI/HUD", and a template "Coin" as "#templates/Coin".
    void Object(const json& o, const std::string& parentPath) {
        if (!o.is_object()) return;
        std::string path = o.value("name", std::string());
        if (!parentPath.empty()) path = parentPath + "/" + path;
        if (auto it = o.find("components"); it != o.end() && it->is_array()) {
            for (const json& c : *it) Component(c, path);
        }
        if (auto it = o.find("children"); it != o.end() && it->is_array()) {
            for (const json& child : *it) Object(child, path);
        }
    }

    const std::string& Problems() const { return problems_; }

private:
    void Component(const json& c, const std::string& path) {
        if (!c.is_object()) return;
        const std::string type = c.value("type", std::string());
        auto fields = c.find("fields");
        if (fields == c.end() || !fields->is_object()) return;
        for (const PictureField& pf : kPictureFields) {
            if (type != pf.component) continue;
            auto value = fields->find(pf.field);
            if (value == fields->end()) continue;
            // The quote after "field" stays open so that each branch can add its index before
            // closing it, giving 'All_Skin_Img[2]' or 'marketItemDataes[0].sprite'.
            const std::string where = "object '" + path + "', component " + type + ", field '" + pf.field;
            if (pf.inRecord != nullptr) {
                if (!value->is_array()) continue;
                for (size_t i = 0; i < value->size(); ++i) {
                    const json& record = (*value)[i];
                    if (auto p = record.find(pf.inRecord); record.is_object() && p != record.end())
                        Name(*p, where + "[" + std::to_string(i) + "]." + pf.inRecord + "'");
                }
            } else if (value->is_array()) {
                for (size_t i = 0; i < value->size(); ++i)
                    Name((*value)[i], where + "[" + std::to_string(i) + "]'");
            } else {
                Name(*value, where + "'");
            }
        }
    }

    void Name(const json& value, const std::string& where) {
        // A null or other non-string value counts as naming no picture and is passed over, not
        // reported.
        if (!value.is_string()) return;
        const std::string name = value.get<std::string>();
        if (name.empty()) return;
        std::error_code ec;
        const auto file = std::filesystem::path(folder_) / (name + ".svg");
        // A name is a plain file name: nothing that climbs out of the folder or into another.
        const bool plain = name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                           name != "." && name != "..";
        // The error_code overload does not throw, so a file that cannot be examined is reported
        // like a missing one. A name that is not plain is reported without a look at the disk.
        if (plain && std::filesystem::is_regular_file(file, ec)) return;
        problems_ +=
            fileName_ + ": " + where + ": no picture '" + name + "' (expected " + file.string() + ")\n";
    }

    // References, not copies: both strings must outlive the Checker.
    const std::string& fileName_;
    const std::string& folder_;
    std::string problems_;
};

}  // namespace

std::string PictureSourcesFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("PUMPWORKS_PICTURE_SOURCES"); env && *env) return env;
    return PUMPWORKS_PICTURE_SOURCES_DIR;
}

std::optional<std::string> CheckScenePictures(std::string_view text, const std::string& fileName,
                                              const std::string& folder) {
    // With exceptions off, broken JSON gives a discarded value, which is not an object and so gets
    // the same answer as a top-level array.
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return fileName + ": not a scene file";
    Checker checker(fileName, folder);
    if (auto it = doc.find("objects"); it != doc.end() && it->is_array()) {
        for (const json& o : *it) checker.Object(o, "");
    }
    if (auto it = doc.find("templates"); it != doc.end() && it->is_array()) {
        for (const json& o : *it) checker.Object(o, "#templates");
    }
    std::string problems = checker.Problems();
    if (problems.empty()) return std::nullopt;
    problems.pop_back();  // the last line's newline
    return problems;
}

std::optional<std::string> CheckScenePictureFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": cannot be read";
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return CheckScenePictures(text, path, PictureSourcesFolder());
}

}  // namespace app
