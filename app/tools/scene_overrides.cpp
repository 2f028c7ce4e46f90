/*
 * Lists what can be tuned in a scene's JSON and rewrites that JSON from PATH=VALUE arguments.
 * ParseOverride, ParseVariant and ParseSweep only split text into records; whether a path exists
 * is settled in ApplyOverrides, which checks it against the output of ListFields, edits a parsed
 * copy, has the result checked and then replaces the caller's text. Listing and editing are
 * separate walks over the same tree, so the path spelling that ListObject and Lister produce must
 * stay the one that Apply, MatchComponent and SetField take apart. Nothing is kept between calls.
 */
#include "app/tools/scene_overrides.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/core/component_registry.h"
#include "platform/core/fields.h"
#include "scenes/scene_file.h"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// Parsing runs without exceptions: bad syntax gives a discarded value, which is tested here
// together with a root that is not an object. Comments in the file are accepted but do not enter
// the tree, so text dumped from doc later has none.
bool ParseScene(const std::string& text, const std::string& fileName, Json& doc, std::string& error) {
    doc = Json::parse(text, nullptr, false, true);
    if (doc.is_discarded() || !doc.is_object()) {
        error = fileName + ": not a scene file (run `pumpworks scene check` on it)";
        return false;
    }
    return true;
}

// Empty parts are kept: "A//B" gives "A", "" and "B". On the last part slash is npos, and substr
// cuts the oversized count down to what is left.
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (true) {
        const size_t slash = path.find('/', at);
        parts.emplace_back(path.substr(at, slash - at));
        if (slash == std::string_view::npos) break;
        at = slash + 1;
    }
    return parts;
}

// The object at a path of names ("UI/Buttons/Speed", "#templates/Zombie/Head"); null when absent.
Json* FindObject(Json& doc, std::string_view path) {
    const char* list = "objects";
    if (path.starts_with(scenes::kTemplatesPrefix)) {
        path.remove_prefix(std::string_view(scenes::kTemplatesPrefix).size());
        list = "templates";
    }
    Json* level = doc.contains(list) ? &doc[list] : nullptr;
    Json* found = nullptr;
    for (const std::string& name : SplitPath(path)) {
        if (level == nullptr || !level->is_array()) return nullptr;
        found = nullptr;
        // Among siblings with the same name the first wins, so a path does not reach a later one.
        for (Json& o : *level)
            if (o.is_object() && o.value("name", std::string()) == name) {
                found = &o;
                break;
            }
        if (found == nullptr) return nullptr;
        // A missing "children" only ends the search if another name follows; after the last name,
        // found is returned whatever level is.
        level = found->contains("children") ? &(*found)["children"] : nullptr;
    }
    return found;
}

// Nine significant digits are enough for a float to read back as the same float; 0.1f shows as
// 0.100000001.
std::string Shown(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// Walks a component's field list beside the JSON the file holds for it, one line a field.
class Lister final : public pw::FieldVisitor {
public:
    // The visited component supplies the field names and default values, while fields supplies
    // what the file overrides. fields may be null, and then the defaults are listed. Rows are
    // appended to out, which nested Listers share, so a parent's rows come before those of its
    // items.
    Lister(std::string prefix, const Json* fields, std::vector<TunableField>& out)
        : out_(out), prefix_(std::move(prefix)), json_(fields) {}

    void Int(const char* name, int32_t& v) override { Leaf(name, "int", std::to_string(v), {}, true); }
    void Float(const char* name, float& v) override { Leaf(name, "float", Shown(v), {}, true); }
    void BoundedInt(const char* name, int32_t& v, const pw::FieldBounds& b) override {
        Leaf(name, "int", std::to_string(v), b.Text(), true);
    }
    void BoundedFloat(const char* name, float& v, const pw::FieldBounds& b) override {
        Leaf(name, "float", Shown(v), b.Text(), true);
    }
    void Bool(const char* name, bool& v) override { Leaf(name, "bool", v ? "true" : "false", {}, false); }
    void String(const char* name, std::string& v) override { Leaf(name, "text", Json(v).dump(), {}, false); }
    void Vec2(const char* name, pw::Vector2& v) override {
        Leaf(name, "vector2", "[" + Shown(v.x) + ", " + Shown(v.y) + "]", {}, false);
    }
    void Vec3(const char* name, pw::Vector3& v) override {
        Leaf(name, "vector3", "[" + Shown(v.x) + ", " + Shown(v.y) + ", " + Shown(v.z) + "]", {}, false);
    }
    void Quat(const char* name, pw::Quaternion& v) override {
        Leaf(name, "quaternion",
             "[" + Shown(v.x) + ", " + Shown(v.y) + ", " + Shown(v.z) + ", " + Shown(v.w) + "]", {}, false);
    }
    void Colour(const char* name, pw::Color& v) override {
        Leaf(name, "colour",
             "[" + Shown(v.r) + ", " + Shown(v.g) + ", " + Shown(v.b) + ", " + Shown(v.a) + "]", {}, false);
    }
    // References get no row, and since ApplyOverrides accepts only listed paths, an override of
    // one is refused.
    void Reference(const char*, pw::RefBase&, const pw::RefType&) override {}
    void Array(const char* name, pw::ArrayAccess& a) override { List(name, a, {}); }
    void BoundedArray(const char* name, pw::ArrayAccess& a, const pw::FieldBounds& b) override {
        List(name, a, b.Text());
    }
    void Struct(const char* name, const std::function<void(pw::FieldVisitor&)>& fields) override {
        // If the file lacks this struct, Child gives null and the inner Lister still lists its
        // fields, with their defaults.
        Lister inner(PathOf(name), Child(name), out_);
        fields(inner);
    }

private:
    // Joins a name to the prefix: "Waves" and "[2]" give "Waves[2]", then "Count" gives
    // "Waves[2].Count". FieldSteps splits this same form again.
    std::string PathOf(const char* name) const {
        if (prefix_.empty()) return name;
        return name[0] == '[' ? prefix_ + name : prefix_ + "." + name;
    }
    // What the file holds under `name` at this level: a key of an object, or "[i]" of a list.
    const Json* Child(const char* name) const {
        if (json_ == nullptr) return nullptr;
        if (name[0] == '[') {
            // strtoul stops at the "]", so "[2]" reads as 2.
            const size_t i = std::strtoul(name + 1, nullptr, 10);
            return json_->is_array() && i < json_->size() ? &(*json_)[i] : nullptr;
        }
        if (!json_->is_object()) return nullptr;
        auto it = json_->find(name);
        return it == json_->end() ? nullptr : &*it;
    }
    void Leaf(const char* name, const char* type, std::string value, std::string bounds, bool number) {
        // A value in the file replaces the default and is shown as its raw JSON text, whatever its
        // type and whether or not it lies within the bounds.
        if (const Json* j = Child(name)) value = j->dump();
        out_.push_back({PathOf(name), type, std::move(value),
                        bounds.empty() ? "any value" : std::move(bounds), number, true});
    }
    void List(const char* name, pw::ArrayAccess& a, std::string bounds) {
        const Json* list = Child(name);
        // The array takes the file's length before its size is printed and its items visited;
        // otherwise items the file adds beyond the default length would get no rows. When the file
        // holds no list here, the default items are shown.
        if (list != nullptr && list->is_array()) a.Resize(list->size());
        out_.push_back({PathOf(name), "list", std::to_string(a.Size()) + " items",
                        bounds.empty() ? "any length" : std::move(bounds), false, true});
        Lister inner(PathOf(name), list, out_);
        for (size_t i = 0; i < a.Size(); ++i) a.VisitElement(i, inner);
    }

    std::vector<TunableField>& out_;
    std::string prefix_;
    const Json* json_;
};

// Adds the object's own rows first and then its children's, depth first. An object without an
// "active" key is listed as active.
void ListObject(const Json& o, const std::string& parent, std::vector<TunableField>& out) {
    if (!o.is_object()) return;
    const std::string path =
        parent.empty() ? o.value("name", std::string()) : parent + "/" + o.value("name", std::string());
    out.push_back({path + ".active", "bool", o.contains("active") ? o["active"].dump() : "true", "any value",
                   false, true});
    if (o.contains("components") && o["components"].is_array()) {
        std::vector<std::string> seen;
        for (const Json& c : o["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
            const std::string type = c["type"];
            const auto index = std::count(seen.begin(), seen.end(), type);
            // The type is counted before the registry is asked, so one it cannot create still
            // takes up an index. MatchComponent counts the same way, which keeps names equal on
            // both sides: the second component of a type T is "T[1]", the first plain "T".
            seen.push_back(type);
            std::unique_ptr<pw::Component> fresh = pw::ComponentRegistry::Create(type);
            // A type the registry cannot create lists no fields, so overrides of its fields are
            // refused as unknown paths.
            if (!fresh) continue;
            const std::string name = index == 0 ? type : type + "[" + std::to_string(index) + "]";
            const Json* fields = c.contains("fields") ? &c["fields"] : nullptr;
            Lister lister(path + "/" + name, fields, out);
            fresh->Fields(lister);
        }
    }
    if (o.contains("children") && o["children"].is_array())
        for (const Json& child : o["children"]) ListObject(child, path, out);
}

// Edit distance: the fewest single-character insertions, deletions and replacements that turn a
// into b, so "Sped" and "Speed" are 1 apart. One row is enough, because a cell needs only its
// left, upper and upper-left neighbours.
size_t Distance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // row[j] still holds the previous row's value; it is saved before being overwritten
            // because it is the upper-left neighbour of the next column.
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// The path's last part after the object and component: "Waves[2].Count" -> Waves, [2], Count.
std::vector<std::string> FieldSteps(std::string_view field) {
    std::vector<std::string> steps;
    std::string current;
    for (char c : field) {
        if (c == '.' || c == '[') {
            if (!current.empty()) steps.push_back(current);
            // The "[" stays at the front of the step, and SetField tells an index from a key by
            // it. After a "]" current is empty, so the "." that follows adds no empty step.
            current = c == '[' ? "[" : "";
        } else if (c == ']') {
            steps.push_back(current + "]");
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) steps.push_back(current);
    return steps;
}

// The component a path names after an object's path: "Tarnwick.GameManager.state" on an object
// with a Tarnwick.GameManager is that component and the field "state" (type names may hold dots).
Json* MatchComponent(Json& object, std::string_view rest, std::string& field) {
    if (!object.contains("components") || !object["components"].is_array()) return nullptr;
    std::vector<std::string> seen;
    Json* best = nullptr;
    size_t bestLength = 0;
    for (Json& c : object["components"]) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
        const std::string type = c["type"];
        const auto index = std::count(seen.begin(), seen.end(), type);
        seen.push_back(type);
        const std::string name = index == 0 ? type : type + "[" + std::to_string(index) + "]";
        // The size test demands at least one character of field name after the dot and keeps
        // rest[name.size()] in range. The longest name wins: with components "A" and "A.B", the
        // text "A.B.x" means field "x" of "A.B", not "B.x" of "A".
        if (rest.size() > name.size() + 1 && rest.starts_with(name) && rest[name.size()] == '.' &&
            name.size() > bestLength) {
            best = &c;
            bestLength = name.size();
        }
    }
    if (best != nullptr) field = std::string(rest.substr(bestLength + 1));
    return best;
}

bool SetField(Json& component, const SceneOverride& o, const std::string& field, const Json& value,
              std::string& error) {
    // Indexing adds "fields" as null if the component has none, and it then becomes an object.
    // Missing keys further down are created the same way, so a field the file leaves at its
    // default can be set.
    Json* at = &component["fields"];
    if (at->is_null()) *at = Json::object();
    for (const std::string& step : FieldSteps(field)) {
        if (step.front() == '[') {
            const size_t n = std::strtoul(step.c_str() + 1, nullptr, 10);
            // List items are not created. A default item can be listed although the file has no
            // such list, so a known path such as "Waves[2].Count" can still end here.
            if (!at->is_array() || n >= at->size()) {
                error = "--set " + o.text + ": the file does not list that item; set the whole list instead";
                return false;
            }
            at = &(*at)[n];
        } else {
            if (at->is_null()) *at = Json::object();
            // Leaves error empty, so ApplyOverrides words the message itself.
            if (!at->is_object()) return false;
            // An ordered object stores its keys in a vector, so adding one can move its siblings.
            // The pointer is taken after the insertion and no older one is used again.
            at = &(*at)[step];
        }
    }
    *at = value;
    return true;
}

// Works from the last "/" back to the first: "A/B/C.x" is tried as component "C" on object "A/B",
// then as "B/C.x" on "A". The slash > 0 test also stops slash - 1 from wrapping round to npos,
// which would restart the search from the end.
bool Apply(Json& doc, const SceneOverride& o, const Json& value, std::string& error) {
    // Object names may hold dots and type names too: try each "/" as the end of the object's path.
    for (size_t slash = o.path.rfind('/'); slash != std::string::npos && slash > 0;
         slash = o.path.rfind('/', slash - 1)) {
        Json* object = FindObject(doc, std::string_view(o.path).substr(0, slash));
        std::string field;
        if (object == nullptr) continue;
        if (Json* component = MatchComponent(*object, std::string_view(o.path).substr(slash + 1), field))
            return SetField(*component, o, field, value, error);
    }
    // "A/B.active": the object's own flag.
    constexpr std::string_view kActive = ".active";
    // Reached only when no component matched, so a component's own field "active" takes precedence
    // over the object's flag. A root object's path, such as "GameManagers.active", has no "/" and
    // comes straight here.
    if (std::string_view(o.path).ends_with(kActive))
        if (Json* object =
                FindObject(doc, std::string_view(o.path).substr(0, o.path.size() - kActive.size()))) {
            (*object)["active"] = value;
            return true;
        }
    return false;
}

}  // namespace

// Splits at the first "=", so a value may contain "=" but a path may not. The value may be empty.
bool ParseOverride(std::string_view text, SceneOverride& out, std::string& error) {
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        error = "--set " + std::string(text) +
                ": expected PATH=VALUE, e.g. GameManagers/Upgrades/Upgrade_Manage.Increase_Val=75";
        return false;
    }
    out.text = std::string(text);
    out.path = std::string(text.substr(0, eq));
    out.value = std::string(text.substr(eq + 1));
    return true;
}

bool ParseVariant(std::string_view text, Variant& out, std::string& error) {
    const size_t colon = text.find(':');
    const std::string name(text.substr(0, colon));
    auto bad = [&](const std::string& why) {
        error = "--variant " + std::string(text) + ": " + why;
        return false;
    };
    if (colon == std::string_view::npos || name.empty())
        return bad(
            "expected NAME:PATH=VALUE,PATH=VALUE, e.g. no-speed:UI/Buttons/Upgrades/Speed.active=false");
    if (name.size() > 40 ||
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.=") !=
            std::string::npos)
        return bad(
            "a variant's name is at most 40 letters, digits and _-.= (it names files' rows and charts)");
    if (name == "base") return bad("\"base\" is the report's own variant; give this one another name");
    out.name = name;
    out.overrides.clear();
    std::string_view rest = text.substr(colon + 1);
    // Commas inside square brackets do not separate overrides: "X.Pos=[1,2],Y.n=3" gives
    // "X.Pos=[1,2]" and "Y.n=3".
    int depth = 0;
    size_t from = 0;
    // Runs one step past the end so that the last piece is parsed too. An empty piece, as after a
    // trailing comma, has no "=" and fails in ParseOverride.
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && rest[i] == '[') ++depth;
        if (i < rest.size() && rest[i] == ']') --depth;
        if (i < rest.size() && !(rest[i] == ',' && depth == 0)) continue;
        SceneOverride o;
        if (!ParseOverride(rest.substr(from, i - from), o, error)) {
            // Drops the six characters of "--set " that ParseOverride puts in front of its
            // message.
            error = "--variant " + std::string(text) + ": " + error.substr(6);
            return false;
        }
        out.overrides.push_back(std::move(o));
        from = i + 1;
    }
    return true;
}

// Turns one range into evenly spaced variants with both ends included: 50:100:6 gives 50, 60, 70,
// 80, 90 and 100. Each variant holds a single override.
bool ParseSweep(std::string_view text, std::vector<Variant>& out, std::string& error) {
    const size_t eq = text.find('=');
    auto bad = [&](const std::string& why) {
        error = "--sweep " + std::string(text) + ": " + why;
        return false;
    };
    if (eq == std::string_view::npos || eq == 0)
        return bad("expected PATH=FROM:TO:STEPS, e.g. ...Increase_Val=50:100:6");
    const std::string path(text.substr(0, eq));
    std::vector<std::string> parts;
    std::string_view r = text.substr(eq + 1);
    for (size_t at = 0;;) {
        const size_t c = r.find(':', at);
        parts.emplace_back(r.substr(at, c - at));
        if (c == std::string_view::npos) break;
        at = c + 1;
    }
    if (parts.size() != 3) return bad("expected FROM:TO:STEPS after the =");
    auto number = [](const std::string& t, double& v) {
        // The character set shuts out exponents, hex, "inf" and "nan", which strtod would take;
        // the end test then rejects leftovers such as "1-2". The length limit also keeps a value
        // printed with "%.0f" well inside the 40-byte buffer below.
        if (t.empty() || t.size() > 24 || t.find_first_not_of("0123456789.-") != std::string::npos)
            return false;
        char* end = nullptr;
        v = std::strtod(t.c_str(), &end);
        return end == t.c_str() + t.size();
    };
    double from = 0, to = 0, steps = 0;
    if (!number(parts[0], from) || !number(parts[1], to)) return bad("FROM and TO are decimal numbers");
    // At least two steps are needed, since the spacing divides by steps - 1.
    if (!number(parts[2], steps) || steps != std::floor(steps) || steps < 2 || steps > 50)
        return bad("STEPS is a whole number from 2 to 50");
    // If neither end has a decimal point, the values between are rounded to whole numbers, so an
    // int field is not given a fraction.
    const bool whole = parts[0].find('.') == std::string::npos && parts[1].find('.') == std::string::npos;
    // Without a "." or "/" find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole
    // path.
    const std::string field = path.substr(path.find_last_of("./") + 1);
    out.clear();
    for (int i = 0; i < static_cast<int>(steps); ++i) {
        double v = from + (to - from) * i / (steps - 1);
        if (whole) v = std::round(v);
        char value[40];
        std::snprintf(value, sizeof value, whole ? "%.0f" : "%g", v);
        Variant variant;
        variant.name = field + "=" + value;
        // Rounding can repeat a value, and a repeat is skipped to keep names unique: 1:2:4 gives
        // 1, 1, 2, 2 and so only two variants. The result may be shorter than STEPS.
        if (std::any_of(out.begin(), out.end(), [&](const Variant& x) { return x.name == variant.name; }))
            continue;
        variant.overrides.push_back({path + "=" + value, path, value});
        out.push_back(std::move(variant));
    }
    return true;
}

bool ListFields(const std::string& sceneText, const std::string& fileName, std::vector<TunableField>& out,
                std::string& error) {
    Json doc;
    if (!ParseScene(sceneText, fileName, doc, error)) return false;
    out.clear();
    for (const char* list : {"objects", "templates"}) {
        if (!doc.contains(list) || !doc[list].is_array()) continue;
        // Gives template rows the "#templates/Name" form by which FindObject chooses the
        // "templates" list.
        const std::string parent = std::string(list) == "templates" ? "#templates" : "";
        for (const Json& o : doc[list]) ListObject(o, parent, out);
    }
    return true;
}

// All or nothing: the edits go into doc, and sceneText is replaced only after each override was
// applied and the result passed the check. With no overrides the text is left as it is, without
// being parsed.
bool ApplyOverrides(std::string& sceneText, const std::string& fileName,
                    const std::vector<SceneOverride>& overrides, std::string& error) {
    if (overrides.empty()) return true;
    Json doc;
    if (!ParseScene(sceneText, fileName, doc, error)) return false;
    // The paths there are, as --list-fields prints them: a path that is none of them is refused
    // with the closest, before the reader would see a field it does not know.
    std::vector<TunableField> fields;
    // The list is taken once, before any edit. An item that exists only because an earlier
    // override lengthened its list is therefore still an unknown path.
    if (!ListFields(sceneText, fileName, fields, error)) return false;
    for (const SceneOverride& o : overrides) {
        // 75 becomes a number, true a bool, [1, 2] a list, and a bare word becomes text. Text that
        // looks like JSON needs its own quotes: "75" in quotes stays text.
        Json value = Json::parse(o.value, nullptr, false);
        if (value.is_discarded()) value = o.value;  // not JSON: the text itself
        const bool known = std::any_of(fields.begin(), fields.end(),
                                       [&](const TunableField& f) { return f.path == o.path; });
        if (!known || !Apply(doc, o, value, error)) {
            // SetField may already have given a more exact reason. error must be empty when
            // ApplyOverrides is called, or an old message would stand in for the one built below.
            if (!error.empty()) return false;
            const TunableField* closest = nullptr;
            // The strict comparison keeps the first of equally close paths. If the scene lists no
            // fields, closest stays null and no suggestion is added.
            size_t best = SIZE_MAX;
            for (const TunableField& f : fields)
                if (const size_t d = Distance(o.path, f.path); d < best) {
                    best = d;
                    closest = &f;
                }
            error = "--set " + o.text + ": " + fileName + " has no field " + o.path +
                    (closest ? "; the closest is " + closest->path : std::string());
            return false;
        }
    }
    std::string changed = doc.dump(1);
    // The check sees all overrides together, so a fault cannot be tied to one of them and the
    // message names them all, followed by the first line of the fault.
    if (std::optional<std::string> fault = scenes::CheckSceneText(changed, fileName)) {
        std::string first = fault->substr(0, fault->find('\n'));
        std::string given;
        for (const SceneOverride& o : overrides) given += (given.empty() ? "" : ", ") + o.text;
        error = "--set " + given + ": " + first;
        return false;
    }
    sceneText = std::move(changed);
    return true;
}

// scene is the name without ".json". path is set even on failure, while text changes only on
// success.
bool ReadSceneOf(const std::string& scene, std::string& text, std::string& path, std::string& error) {
    path = scenes::ScenePath(scene + ".json");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // Tests the file stream, which is in a failed state if it did not open. An empty file sets the
    // fail bit on s alone, so it counts as read and gives empty text.
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    text = s.str();
    return true;
}

// Rows for display only: the values are typed in here and must be kept in step with the game's
// code by hand. The final false marks them as not tunable, unlike the rows ListFields makes, and
// as ListFields does not include them, ApplyOverrides does not accept their names as paths.
std::vector<TunableField> CodeConstantsOf(const std::string& scene) {
    const char* why = "not tunable: a constant of the game's code (src/press/MyUiManager.cpp)";
    if (scene == "press")
        return {{"(code) income price step", "int", "35", why, true, false},
                {"(code) count price step", "int", "25", why, true, false},
                {"(code) speed price step", "int", "30", why, true, false}};
    return {};
}

}  // namespace app
