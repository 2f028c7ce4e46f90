/*
 * Collects the sound clip names a scene file uses and reports those without a sound recipe.
 * CheckSceneFile hands over one component at a time; AddClipNames walks its fields with a
 * ClipFinder, which goes down through arrays and structs and adds to a set owned by the caller.
 * MissingClipRecipes then compares that set with the loaded recipes. Both steps can be called
 * separately, so that a caller with other checks to make on the same components can share one
 * reading of the file.
 */
#include "app/clip_check.h"

#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "sound/sound_recipe.h"

namespace app {

namespace {

// Finds audio clips among a component's fields. A clip is the struct of exactly a text "name"
// and a number "length"; every other field kind is passed over.
class ClipFinder final : public pw::FieldVisitor {
public:
    // Keeps a reference to the set, which must outlive the finder.
    explicit ClipFinder(std::set<std::string>& names) : names_(names) {}

    void Int(const char*, int32_t&) override {}
    void Float(const char*, float&) override {}
    void Bool(const char*, bool&) override {}
    void String(const char*, std::string&) override {}
    void Vec2(const char*, pw::Vector2&) override {}
    void Vec3(const char*, pw::Vector3&) override {}
    void Quat(const char*, pw::Quaternion&) override {}
    void Colour(const char*, pw::Color&) override {}
    void Reference(const char*, pw::RefBase&, const pw::RefType&) override {}
    void Array(const char*, pw::ArrayAccess& a) override {
        for (size_t i = 0; i < a.Size(); ++i) a.VisitElement(i, *this);
    }
    void Struct(const char*, const std::function<void(pw::FieldVisitor&)>& fields) override {
        // The fields are run against a probe first, since a struct can only be told for a clip
        // once its whole list of fields is known. A clip with an empty name asks for no recipe and
        // is left out.
        ShapeProbe probe;
        fields(probe);
        if (probe.IsClip()) {
            if (!probe.name.empty()) names_.insert(probe.name);
            return;
        }
        fields(*this);  // a struct of other things may hold clips further down
    }

private:
    struct ShapeProbe final : pw::FieldVisitor {
        std::vector<std::string> seen;
        std::string name;
        // The match is exact, order included: a third field, or "length" before "name", makes the
        // struct something other than a clip.
        bool IsClip() const { return seen == std::vector<std::string>{"string name", "float length"}; }
        void Int(const char* n, int32_t&) override { seen.push_back(std::string("int ") + n); }
        void Float(const char* n, float&) override { seen.push_back(std::string("float ") + n); }
        void Bool(const char* n, bool&) override { seen.push_back(std::string("bool ") + n); }
        void String(const char* n, std::string& v) override {
            seen.push_back(std::string("string ") + n);
            name = v;
        }
        void Vec2(const char* n, pw::Vector2&) override { seen.push_back(n); }
        void Vec3(const char* n, pw::Vector3&) override { seen.push_back(n); }
        void Quat(const char* n, pw::Quaternion&) override { seen.push_back(n); }
        void Colour(const char* n, pw::Color&) override { seen.push_back(n); }
        void Reference(const char* n, pw::RefBase&, const pw::RefType&) override { seen.push_back(n); }
        void Array(const char* n, pw::ArrayAccess&) override { seen.push_back(n); }
        // Only the field's name is noted and nothing inside it is visited; one extra entry is
        // enough to fail the match.
        void Struct(const char* n, const std::function<void(pw::FieldVisitor&)>&) override {
            seen.push_back(n);
        }
    };
    std::set<std::string>& names_;
};

}  // namespace

void AddClipNames(const scenes::CheckedComponent& c, std::set<std::string>& names) {
    ClipFinder finder(names);
    c.component.Fields(finder);
}

std::optional<std::set<std::string>> SceneClipNames(const std::string& sceneFile, std::string& error) {
    std::set<std::string> names;
    if (auto problem = scenes::CheckSceneFile(
            sceneFile, [&names](const scenes::CheckedComponent& c) { AddClipNames(c, names); })) {
        // Names gathered before the problem was met are dropped with the local set, so no partial
        // result gets out.
        error = *problem;
        return std::nullopt;
    }
    return names;
}

std::optional<std::string> MissingClipRecipes(const std::string& sceneFile,
                                              const std::set<std::string>& names) {
    std::string error;
    auto recipes = sound::LoadRecipes(sound::RecipesPath(), error);
    if (!recipes) return error;
    std::string missing;
    // The set is sorted, so the message lists clips in a steady order: "bell" and "thud" both
    // missing give "bell", "thud".
    for (const std::string& name : names)
        if (!recipes->contains(name)) missing += (missing.empty() ? "\"" : ", \"") + name + "\"";
    if (missing.empty()) return std::nullopt;
    return sceneFile + ": no sound recipe in " + sound::RecipesPath() + " for the clip(s) " + missing;
}

std::optional<std::string> CheckSceneClips(const std::string& sceneFile) {
    std::string error;
    auto names = SceneClipNames(sceneFile, error);
    if (!names) return error;
    return MissingClipRecipes(sceneFile, *names);
}

}  // namespace app
