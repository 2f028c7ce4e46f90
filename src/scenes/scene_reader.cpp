// Reading a scene file happens in two steps so that nothing is built from a damaged file:
//
//   Plan   parse the JSON, make every component through the registry (not yet on any object),
//          take every field value after the component's field list and find the target of every
//          reference in the plan itself (so references may point forward); the first fault stops
//          it with one message;
//   Build  make the objects inside one build scope, attach the planned components and fill their
//          fields; it meets no fault, so no hook of a half scene can ever run.
//
// Components are made before their objects exist, so a component's Fields must only list its
// members, never reach for its object.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "platform/component_registry.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "scenes/scene_file.h"
#include "scenes/scene_json.h"

namespace scenes {
namespace {

using detail::DescribeJson;
using detail::Json;

// Deeper than this is a mistake in the file (and would only cost stack).
constexpr int kMaxDepth = 100;
constexpr int kMaxJsonDepth = 512;

// The first fault of a file, with its whole message. Thrown and caught inside this file only,
// never through a component's code.
struct Fault {
    std::string text;
};

std::string Quoted(const std::string& s) {
    return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A reference as a message quotes it: compact JSON, with anything nested left as [...] or
// {...} (a file may nest deeper than is worth printing, or than the stack would like).
std::string Shallow(const Json& ref) {
    auto plain = [](const Json& v) {
        if (v.is_array()) return std::string("[...]");
        if (v.is_object()) return std::string("{...}");
        return v.dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    if (!ref.is_object()) return plain(ref);
    std::string out = "{";
    for (auto it = ref.begin(); it != ref.end(); ++it)
        out += (out.size() > 1 ? "," : "") + Quoted(it.key()) + ":" + plain(*it);
    return out + "}";
}

std::string KeyList(std::initializer_list<const char*> keys) {
    std::string out;
    for (const char* k : keys) out += (out.empty() ? "" : ", ") + Quoted(k);
    return out;
}

// Edit distance, for "did you mean" on a misspelt component type.
size_t Distance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

struct PlannedComponent {
    std::string type;
    std::string label;  // "component TextLabel", or "component TextLabel (index 1)" beside others of its type
    std::unique_ptr<pw::Component> instance;
    pw::Component* raw = nullptr;
    bool enabled = true;
    const Json* fields = nullptr;
    pw::FieldValue values;
};

struct PlannedObject {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    std::string path;   // as a reference writes it: "Stand/Slot_1", "#templates/Zombie/Head"
    std::string where;  // `object "Stand/Slot_1"`
    pw::FieldValue transform;
    std::vector<PlannedComponent> components;
    std::vector<PlannedObject> children;
    pw::SceneObject* built = nullptr;
};

// What a reference names: an object, the transform of one, or one of its components.
struct Target {
    const PlannedObject* object = nullptr;
    const PlannedComponent* component = nullptr;
    bool transform = false;
};

class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    void Plan(std::string_view text) {
        root_ = Parse(text);
        PlanTop();
        for (auto& o : objects_) PlanFields(o);
        for (auto& o : templates_) PlanFields(o);
    }

    void Build() {
        pw::Runtime::BuildScope scope;
        for (auto& o : objects_) BuildObject(o, nullptr);
        if (!templates_.empty()) {
            pw::SceneObject* holder = pw::SceneObject::Create(kTemplatesRoot, nullptr, false);
            for (auto& o : templates_) BuildObject(o, holder);
        }
        // Every object exists now: references can be filled, forward ones too.
        for (auto& o : objects_) Fill(o);
        for (auto& o : templates_) Fill(o);
    }

private:
    // ---- messages ------------------------------------------------------------------------

    [[noreturn]] void Stop(const std::string& where, const std::string& text) const {
        throw Fault{file_ + ": " + (where.empty() ? "" : where + ": ") + text};
    }

    void CheckKeys(const Json& j, std::initializer_list<const char*> allowed,
                   const std::string& where) const {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool ok =
                std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; });
            if (!ok)
                Stop(where,
                     "unknown key " + Quoted(it.key()) + " (the keys here are " + KeyList(allowed) + ")");
        }
    }

    // ---- parsing -------------------------------------------------------------------------

    Json Parse(std::string_view text) const {
        // nlohmann keeps the last of two equal keys silently; a scene file that says a thing twice
        // is a mistake worth a message.
        std::vector<std::unordered_set<std::string>> open;
        std::string twice;
        bool tooDeep = false;
        auto watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
            // Copies and messages of JSON values recurse; what is nested past any sensible scene
            // is dropped at once and refused below, before it can cost the stack.
            if (depth > kMaxJsonDepth) {
                tooDeep = true;
                return false;
            }
            switch (event) {
                case Json::parse_event_t::object_start:
                    open.emplace_back();
                    break;
                case Json::parse_event_t::object_end:
                    if (!open.empty()) open.pop_back();
                    break;
                case Json::parse_event_t::key:
                    if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second &&
                        twice.empty())
                        twice = parsed.get<std::string>();
                    break;
                default:
                    break;
            }
            return true;
        };
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
            Stop("", "the file is empty (a scene file is a JSON object {\"objects\": [...]})");
        Json j;
        try {
            j = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/true,
                            /*ignore_comments=*/true);
        } catch (const Json::parse_error& e) {
            // "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error ..."
            std::string what = e.what();
            size_t at = what.find("at line ");
            size_t colon = at == std::string::npos ? at : what.find(": ", at);
            if (colon == std::string::npos) Stop("", "not valid JSON: " + what);
            Stop(what.substr(at + 3, colon - at - 3), "not valid JSON: " + what.substr(colon + 2));
        }
        if (tooDeep)
            Stop("", "not a valid scene: the JSON is nested more than " + std::to_string(kMaxJsonDepth) +
                         " levels deep");
        if (!twice.empty())
            Stop("", "not a valid scene: the key " + Quoted(twice) +
                         " appears twice in one JSON object (the second would silently replace the first)");
        return j;
    }

    // ---- plan: structure -----------------------------------------------------------------

    void PlanTop() {
        if (!root_.is_object())
            Stop("",
                 "expected a JSON object {\"scene\": name, \"objects\": [...], \"templates\": [...]} at the "
                 "top, "
                 "found " +
                     DescribeJson(root_));
        CheckKeys(root_, {"scene", "objects", "templates"}, "the top level");
        if (auto it = root_.find("scene"); it != root_.end() && !it->is_string())
            Stop("the top level", "\"scene\": expected text (the scene's name), found " + DescribeJson(*it));
        PlanList("objects", false, objects_);
        PlanList("templates", true, templates_);
    }

    void PlanList(const char* key, bool templates, std::vector<PlannedObject>& out) {
        auto it = root_.find(key);
        if (it == root_.end()) return;
        if (!it->is_array())
            Stop("the top level",
                 Quoted(key) + ": expected a list of objects [...], found " + DescribeJson(*it));
        for (size_t i = 0; i < it->size(); ++i)
            out.push_back(
                PlanObject((*it)[i], "", std::string(key) + "[" + std::to_string(i) + "]", templates, 0));
    }

    PlannedObject PlanObject(const Json& j, const std::string& parentPath, const std::string& slot,
                             bool inTemplates, int depth) {
        if (depth > kMaxDepth)
            Stop(slot, "objects are nested more than " + std::to_string(kMaxDepth) + " deep");
        if (!j.is_object()) Stop(slot, "expected an object {\"name\": ...}, found " + DescribeJson(j));
        PlannedObject o;
        auto name = j.find("name");
        if (name == j.end()) Stop(slot, "\"name\" is missing (every object needs one)");
        if (!name->is_string()) Stop(slot, "\"name\": expected text, found " + DescribeJson(*name));
        o.name = name->get<std::string>();
        if (o.name.empty()) Stop(slot, "\"name\" is empty (a path could not name this object)");
        if (o.name.find('/') != std::string::npos)
            Stop(slot,
                 "\"name\": " + Quoted(o.name) + " contains \"/\", which separates the names of a path");
        if (parentPath.empty() && !inTemplates && o.name == kTemplatesRoot)
            Stop(slot, "the name " + Quoted(o.name) + " is kept for the holder of the templates");
        if (parentPath.empty()) {
            o.path = inTemplates ? kTemplatesPrefix + o.name : o.name;
        } else {
            o.path = parentPath + "/" + o.name;
        }
        o.where = "object " + Quoted(o.path);
        CheckKeys(j, {"name", "tag", "active", "transform", "components", "children"}, o.where);

        if (auto t = j.find("tag"); t != j.end()) {
            if (!t->is_string()) Stop(o.where, "\"tag\": expected text, found " + DescribeJson(*t));
            o.tag = t->get<std::string>();
        }
        if (auto a = j.find("active"); a != j.end()) {
            if (!a->is_boolean())
                Stop(o.where, "\"active\": expected true or false, found " + DescribeJson(*a));
            o.active = a->get<bool>();
        }
        o.transform.value = pw::FieldValue::Map{};
        if (auto t = j.find("transform"); t != j.end()) {
            pw::Transform probe;
            std::string field, text;
            auto noRefs = [](const Json&, const pw::RefType&, pw::FieldValue::RefValue&, std::string& p) {
                p = "a transform holds no references";
                return false;
            };
            if (!detail::ShapeFields(
                    *t, [&probe](pw::FieldVisitor& v) { probe.Fields(v); }, noRefs, o.transform, field, text))
                Stop(o.where + ", transform" + (field.empty() ? "" : ", field " + field), text);
        }
        if (auto cs = j.find("components"); cs != j.end()) {
            if (!cs->is_array())
                Stop(o.where,
                     "\"components\": expected a list of components [...], found " + DescribeJson(*cs));
            for (size_t i = 0; i < cs->size(); ++i)
                o.components.push_back(PlanComponent((*cs)[i], o.where, i));
            NameComponents(o);
        }
        if (auto ch = j.find("children"); ch != j.end()) {
            if (!ch->is_array())
                Stop(o.where, "\"children\": expected a list of objects [...], found " + DescribeJson(*ch));
            for (size_t i = 0; i < ch->size(); ++i)
                o.children.push_back(PlanObject((*ch)[i], o.path,
                                                o.where + ", children[" + std::to_string(i) + "]",
                                                inTemplates, depth + 1));
        }
        return o;
    }

    PlannedComponent PlanComponent(const Json& j, const std::string& where, size_t index) const {
        std::string slot = where + ", components[" + std::to_string(index) + "]";
        if (!j.is_object())
            Stop(slot, "expected a component {\"type\": ..., \"fields\": {...}}, found " + DescribeJson(j));
        auto type = j.find("type");
        if (type == j.end()) Stop(slot, "\"type\" is missing (the name of the component type)");
        if (!type->is_string()) Stop(slot, "\"type\": expected text, found " + DescribeJson(*type));
        PlannedComponent c;
        c.type = type->get<std::string>();
        std::string at = where + ", component " + c.type;
        CheckKeys(j, {"type", "enabled", "fields"}, at);
        if (c.type == pw::Transform::kTypeName)
            Stop(at, "the transform is written under \"transform\" of the object, not as a component");
        c.instance = pw::ComponentRegistry::Create(c.type);
        if (!c.instance) {
            std::string text =
                "unknown component type " + Quoted(c.type) + " (no type of that name is registered";
            std::string best;
            size_t bestDistance = 3;
            for (auto& known : pw::ComponentRegistry::Names()) {
                size_t d = Distance(c.type, known);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = known;
                }
            }
            Stop(at, text + (best.empty() ? ")" : "; did you mean " + Quoted(best) + "?)"));
        }
        c.raw = c.instance.get();
        if (auto e = j.find("enabled"); e != j.end()) {
            if (!e->is_boolean()) Stop(at, "\"enabled\": expected true or false, found " + DescribeJson(*e));
            c.enabled = e->get<bool>();
            if (!c.enabled && !dynamic_cast<pw::Behaviour*>(c.raw))
                Stop(at,
                     "\"enabled\": false, but this component is not a behaviour and cannot be switched off");
        }
        if (auto f = j.find("fields"); f != j.end()) c.fields = &*f;
        c.values.value = pw::FieldValue::Map{};
        return c;
    }

    static void NameComponents(PlannedObject& o) {
        for (auto& c : o.components) {
            size_t same = 0, mine = 0;
            for (auto& other : o.components) {
                if (other.type != c.type) continue;
                if (&other == &c) mine = same;
                ++same;
            }
            c.label = "component " + c.type + (same > 1 ? " (index " + std::to_string(mine) + ")" : "");
        }
    }

    // ---- plan: fields and references -----------------------------------------------------

    void PlanFields(PlannedObject& o) {
        detail::ResolveJsonRef resolve = [this](const Json& ref, const pw::RefType& type,
                                                pw::FieldValue::RefValue& out, std::string& problem) {
            return ResolveInPlan(ref, type, out, problem);
        };
        for (auto& c : o.components) {
            if (!c.fields) continue;
            std::string at = o.where + ", " + c.label;
            std::string field, text;
            pw::Component* raw = c.raw;
            if (!detail::ShapeFields(
                    *c.fields, [raw](pw::FieldVisitor& v) { raw->Fields(v); }, resolve, c.values, field,
                    text))
                Stop(at + (field.empty() ? "" : ", field " + field), text);
            // Reading the values into the unattached component now proves they will be taken
            // when the scene is built (objects are not there yet, so their handles stay empty).
            pw::FieldReadError err;
            auto dry = [this](const pw::FieldValue::RefValue& rv, pw::Object*& out, std::string&) {
                const Target& t = TargetOf(rv);
                out = t.component ? t.component->raw : nullptr;
                return true;
            };
            if (!pw::ReadFields(
                    c.values, [raw](pw::FieldVisitor& v) { raw->Fields(v); }, dry, err))
                Stop(at + (err.fieldPath.empty() ? "" : ", field " + err.fieldPath), err.message);
        }
        for (auto& ch : o.children) PlanFields(ch);
    }

    const Target& TargetOf(const pw::FieldValue::RefValue& rv) const {
        return targets_.at(std::stoul(rv.path.substr(1)));  // "@<index>", made by ResolveInPlan
    }

    bool ResolveInPlan(const Json& ref, const pw::RefType& type, pw::FieldValue::RefValue& out,
                       std::string& problem) {
        const std::string shown = Shallow(ref);
        std::string path;
        const Json* component = nullptr;
        int64_t index = 0;
        if (ref.is_string()) {
            path = ref.get<std::string>();
        } else if (ref.is_object()) {
            for (auto it = ref.begin(); it != ref.end(); ++it) {
                if (it.key() != "object" && it.key() != "component" && it.key() != "index") {
                    problem = "the reference " + shown + " has the unknown key " + Quoted(it.key()) +
                              " (the keys of a reference are \"object\", \"component\", \"index\")";
                    return false;
                }
            }
            auto o = ref.find("object");
            if (o == ref.end() || !o->is_string()) {
                problem = "the reference " + shown + " needs \"object\": the path of an object";
                return false;
            }
            path = o->get<std::string>();
            if (auto c = ref.find("component"); c != ref.end()) {
                if (!c->is_string()) {
                    problem = "the reference " + shown +
                              ": \"component\": expected text (a component type), found " + DescribeJson(*c);
                    return false;
                }
                component = &*c;
            }
            if (auto i = ref.find("index"); i != ref.end()) {
                if (!component) {
                    problem = "the reference " + shown + " has an \"index\" but no \"component\"";
                    return false;
                }
                if (!i->is_number_integer() || (!i->is_number_unsigned() && i->get<int64_t>() < 0) ||
                    i->get<uint64_t>() > 2147483647u) {
                    problem = "the reference " + shown +
                              ": \"index\": expected a whole number from 0 to 2147483647, found " +
                              DescribeJson(*i);
                    return false;
                }
                index = i->get<int64_t>();
            }
        } else {
            problem = std::string("expected a reference to ") + type.name +
                      " (a path such as \"Canvas/Money\", {\"object\": path, \"component\": type} or null), "
                      "found " +
                      DescribeJson(ref);
            return false;
        }

        const PlannedObject* object = FindPath(path, shown, problem);
        if (!object) return false;
        Target t;
        t.object = object;
        const bool wantsObject = std::strcmp(type.name, pw::SceneObject::kTypeName) == 0;
        if (!component) {
            if (!wantsObject) {
                // A plain path in a component field: the first component there of the field's type.
                if (type.accepts(&probeTransform_)) {
                    t.transform = true;
                } else {
                    for (auto& c : object->components)
                        if (type.accepts(c.raw)) {
                            t.component = &c;
                            break;
                        }
                    if (!t.component) {
                        problem = "the reference " + shown + " names " + object->where + ", which has no " +
                                  type.name;
                        return false;
                    }
                }
            }
        } else {
            const std::string name = component->get<std::string>();
            pw::Object* candidate = nullptr;
            if (name == pw::Transform::kTypeName) {
                if (index != 0) {
                    problem = "the reference " + shown + " asks for transform index " +
                              std::to_string(index) + ", but an object has one transform";
                    return false;
                }
                t.transform = true;
                candidate = &probeTransform_;
            } else {
                int64_t seen = 0;
                for (auto& c : object->components) {
                    if (c.type != name) continue;
                    if (seen++ == index) {
                        t.component = &c;
                        candidate = c.raw;
                    }
                }
                if (!t.component) {
                    problem = "the reference " + shown + " names nothing: " + object->where +
                              (seen == 0 ? " has no component " + name
                                         : " has " + std::to_string(seen) + " component" +
                                               (seen == 1 ? " " : "s ") + name + ", so there is no index " +
                                               std::to_string(index));
                    return false;
                }
            }
            if (!type.accepts(candidate)) {
                problem = std::string("expected a reference to ") + type.name + ", found the component " +
                          name + " on " + object->where;
                return false;
            }
        }
        targets_.push_back(t);
        out.path = "@" + std::to_string(targets_.size() - 1);
        return true;
    }

    // The object a path names in this file, or null and `problem`.
    const PlannedObject* FindPath(const std::string& path, const std::string& shown,
                                  std::string& problem) const {
        if (path.empty()) {
            problem =
                "the reference " + shown + " is empty (a path such as \"Canvas/Money\" names an object)";
            return nullptr;
        }
        const std::vector<PlannedObject>* level = &objects_;
        std::string_view rest = path;
        bool templates = false;
        if (rest.front() == '#') {
            std::string_view prefix = kTemplatesPrefix;
            if (rest.substr(0, prefix.size()) != prefix) {
                problem = "the reference " + shown + " starts with \"#\", but the only such start is \"" +
                          kTemplatesPrefix + "\"";
                return nullptr;
            }
            rest.remove_prefix(prefix.size());
            level = &templates_;
            templates = true;
        }
        const PlannedObject* at = nullptr;
        while (true) {
            size_t slash = rest.find('/');
            std::string part(rest.substr(0, slash));
            if (part.empty()) {
                problem = "the reference " + shown +
                          " has an empty name in its path (a leading, trailing or doubled \"/\")";
                return nullptr;
            }
            const PlannedObject* found = nullptr;
            size_t count = 0;
            for (auto& o : *level)
                if (o.name == part) {
                    if (!found) found = &o;
                    ++count;
                }
            // "object "Stand" has no child named ...", "the top level has 2 objects named ...",
            // "there is no template named ..."
            const std::string named = " named " + Quoted(part);
            if (count == 0) {
                std::string why = at          ? "object " + Quoted(at->path) + " has no child" + named
                                  : templates ? "there is no template" + named
                                              : "the top level has no object" + named;
                problem = "the reference " + shown + " names nothing: " + why;
                return nullptr;
            }
            if (count > 1) {
                const std::string n = std::to_string(count);
                std::string why = at ? "object " + Quoted(at->path) + " has " + n + " children" + named
                                  : templates ? "there are " + n + " templates" + named
                                              : "the top level has " + n + " objects" + named;
                problem = "the reference " + shown + " is ambiguous: " + why + " (give them different names)";
                return nullptr;
            }
            at = found;
            if (slash == std::string_view::npos) return at;
            rest.remove_prefix(slash + 1);
            level = &at->children;
        }
    }

    // ---- build ---------------------------------------------------------------------------

    void BuildObject(PlannedObject& o, pw::SceneObject* parent) {
        pw::SceneObject* so = pw::SceneObject::Create(o.name, parent, o.active);
        o.built = so;
        so->tag = o.tag;
        pw::FieldReadError err;
        auto none = [](const pw::FieldValue::RefValue&, pw::Object*& out, std::string&) {
            out = nullptr;
            return true;
        };
        pw::Transform& t = so->transform();
        if (!pw::ReadFields(
                o.transform, [&t](pw::FieldVisitor& v) { t.Fields(v); }, none, err))
            pw::Log::Error(file_ + ": " + o.where + ", transform: " + err.message);
        for (auto& c : o.components) {
            so->AttachComponent(std::move(c.instance));
            if (auto* b = dynamic_cast<pw::Behaviour*>(c.raw)) b->SetEnabled(c.enabled);
        }
        for (auto& ch : o.children) BuildObject(ch, so);
    }

    void Fill(PlannedObject& o) {
        auto resolve = [this](const pw::FieldValue::RefValue& rv, pw::Object*& out, std::string&) {
            const Target& t = TargetOf(rv);
            if (t.component) {
                out = t.component->raw;
            } else if (t.transform) {
                out = &t.object->built->transform();
            } else {
                out = t.object->built;
            }
            return true;
        };
        for (auto& c : o.components) {
            pw::Component* raw = c.raw;
            pw::FieldReadError err;
            // Checked in full while planning; a failure here would be a fault of the engine.
            if (!pw::ReadFields(
                    c.values, [raw](pw::FieldVisitor& v) { raw->Fields(v); }, resolve, err))
                pw::Log::Error(file_ + ": " + o.where + ", " + c.label + ", field " + err.fieldPath + ": " +
                               err.message);
        }
        for (auto& ch : o.children) Fill(ch);
    }

    std::string file_;
    Json root_;
    std::vector<PlannedObject> objects_, templates_;
    std::vector<Target> targets_;
    pw::Transform probeTransform_;  // what a transform field accepts is tested on this
};

template <class F>
bool Guarded(const std::string& file, std::string& error, F&& f) {
    try {
        f();
        return true;
    } catch (const Fault& fault) {
        error = fault.text;
    } catch (const std::exception& e) {
        error = file + ": could not be read: " + e.what();
    } catch (...) {
        error = file + ": could not be read (an unexpected failure)";
    }
    return false;
}

}  // namespace

namespace detail {
bool ReadTextFile(const std::string& path, const std::string& shownAs, std::string& text,
                  std::string& error) {
    const std::string where = shownAs + ": " + (shownAs == path ? std::string() : path + ": ");
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = where + "is a folder, not a scene file";
        return false;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        int e = errno;
        error =
            where + "cannot open the file" + (e ? std::string(" (") + std::strerror(e) + ")" : std::string());
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) {
        error = where + "the file could not be read to its end";
        return false;
    }
    text = std::move(all).str();
    return true;
}
}  // namespace detail

bool LoadSceneText(std::string_view text, const std::string& fileName, std::string& error) {
    return Guarded(fileName, error, [&] {
        Reader reader(fileName);
        reader.Plan(text);
        reader.Build();
    });
}

bool LoadSceneFile(const std::string& path, std::string& error) {
    std::string text;
    if (!detail::ReadTextFile(path, path, text, error)) return false;
    return LoadSceneText(text, path, error);
}

std::optional<std::string> CheckSceneText(std::string_view text, const std::string& fileName) {
    std::string error;
    if (Guarded(fileName, error, [&] {
            Reader reader(fileName);
            reader.Plan(text);
        }))
        return std::nullopt;
    return error;
}

std::optional<std::string> CheckSceneFile(const std::string& path) {
    std::string text, error;
    if (!detail::ReadTextFile(path, path, text, error)) return error;
    return CheckSceneText(text, path);
}

}  // namespace scenes
