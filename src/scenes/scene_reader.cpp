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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/component_registry.h"
#include "platform/core/field_copy.h"
#include "platform/core/log.h"
#include "platform/core/object_storage.h"
#include "platform/core/runtime.h"
#include "scenes/scene_file.h"
#include "scenes/scene_json.h"

namespace scenes {
namespace {

using detail::DescribeJson;
using detail::Excerpt;
using detail::kMaxComponents;
using detail::kMaxNameBytes;
using detail::kMaxObjects;
using detail::Node;

// Deeper than this is a mistake in the file (and would only cost stack).
constexpr int kMaxDepth = 100;

// The first fault of a file, with its whole message. Thrown and caught inside this file only,
// never through a component's code.
struct Fault {
    // Holds the finished message: Stop has already put the file name and the place in front, so
    // Guarded copies it out as it is.
    std::string text;
};

// A piece of the file as a message quotes it: in quotes, escaped, and cut to a short excerpt.
std::string Quoted(std::string_view s) {
    return detail::JsonQuoted(Excerpt(s));
}

// A reference as a message quotes it: compact JSON, with anything nested left as [...] or
// {...} (a file may nest deeper than is worth printing, or than the stack would like).
std::string Shallow(const Node& ref) {
    auto plain = [](const Node& v) {
        if (v.is_array()) return std::string("[...]");
        if (v.is_object()) return std::string("{...}");
        if (v.is_string()) return Quoted(v.text());
        return detail::PlainJson(v);
    };
    if (!ref.is_object()) return plain(ref);
    std::string out = "{";
    size_t shown = 0;
    for (auto it = ref.begin(); it != ref.end(); ++it) {
        if (++shown > 4) {
            out += ",...";
            break;
        }
        out += (out.size() > 1 ? "," : "") + Quoted(it->key()) + ":" + plain(*it);
    }
    return out + "}";
}

// Joins the quoted keys with ", ", so the keys type and fields read as "type", "fields".
std::string KeyList(std::initializer_list<const char*> keys) {
    std::string out;
    for (const char* k : keys) out += (out.empty() ? "" : ", ") + Quoted(k);
    return out;
}

// Edit distance, for "did you mean" on a misspelt component type (both names are short).
size_t Distance(const std::string& a, const std::string& b) {
    // One row of the usual edit-distance table is enough: after round i, row[j] is the distance
    // between the first i characters of a and the first j of b. It starts as the row for an empty
    // a, where reaching j characters takes j insertions.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Keeps the value up and to the left, which the next assignment overwrites; the inner loop
        // hands it on through `up` in the same way.
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            // Letters that differ only in case cost nothing. The casts are needed because
            // std::tolower is undefined for negative char values, which bytes above 127 can be.
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
            // The cheapest of dropping a character of a, adding one of b, or pairing the two. For
            // "ab" against "b" the row starts as 0 1, becomes 1 1 after "a" and 2 1 after "b", so
            // the distance is 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

struct PlannedComponent {
    std::string type;
    size_t sameType = 1, rank = 0;  // components of its type on the object, and its place among them
    std::unique_ptr<pw::Component> instance;
    pw::Component* raw = nullptr;
    bool enabled = true;
    const Node* fields = nullptr;
    pw::FieldValue values;

    // "component TextLabel", or "component TextLabel (index 1)" beside others of its type
    std::string Label() const {
        // The rank counts from 0, so the number shown is the one a reference would write as
        // "index". Before NameComponents has run, every component would be labelled as the only
        // one of its type.
        return "component " + type + (sameType > 1 ? " (index " + std::to_string(rank) + ")" : "");
    }
};

// Paths and places are made only for a message: a file of deep, long-named objects must not
// cost a path string per object.
struct PlannedObject {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    bool templateTop = false;  // a template itself (a child of the hidden holder)
    int templateIndex = -1;    // the template it belongs to, -1 outside the templates
    // Set twice: for the length of PlanObject it points to a parent that is still a local variable
    // there, then it is cleared, and Link sets the lasting value.
    const PlannedObject* parent = nullptr;
    pw::FieldValue transform;
    std::vector<PlannedComponent> components;
    // After Link, parent pointers, targets and the lookup indexes all hold addresses of elements
    // in these lists. Adding or removing a child from then on would leave them dangling.
    std::vector<PlannedObject> children;
    // Null until BuildObject makes the object; Fill reads it to answer references to the object or
    // its transform.
    pw::SceneObject* built = nullptr;

    // As a reference writes it: "Stand/Slot_1", "#templates/Zombie/Head"
    std::string Path() const {
        // Collects the chain from this object up to its root and then writes it backwards. For
        // Head under Zombie the chain is Head, Zombie, and the text becomes Zombie/Head. Whether
        // the templates prefix comes first is decided by the root.
        std::vector<const PlannedObject*> chain;
        for (const PlannedObject* o = this; o; o = o->parent) chain.push_back(o);
        std::string path = chain.back()->templateIndex >= 0 ? kTemplatesPrefix : "";
        for (size_t i = chain.size(); i-- > 0;) path += chain[i]->name + (i ? "/" : "");
        return path;
    }
    std::string Where() const { return "object " + Quoted(Path()); }
};

// What a reference names: an object, the transform of one, or one of its components.
struct Target {
    // Set for every resolved reference. With neither of the other two members set the target is
    // the object itself; at most one of those two is set.
    const PlannedObject* object = nullptr;
    const PlannedComponent* component = nullptr;
    bool transform = false;
};

class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    void Plan(std::string_view text) {
        Parse(text);
        PlanTop();
        for (auto& o : objects_) Link(o, nullptr);
        for (auto& o : templates_) Link(o, nullptr);
        for (auto& o : objects_) PlanFields(o);
        for (auto& o : templates_) PlanFields(o);
        CheckCopyCycles();
        CheckCopyBudget();
    }

    // Every planned component with its values, for the checks that follow the reading.
    void Visit(const ComponentCheck& each) const {
        for (const auto& o : objects_) VisitObject(o, each);
        for (const auto& o : templates_) VisitObject(o, each);
    }

    // Expects a Plan that returned without a fault. Objects are all made before the first Fill,
    // since a reference may lead to an object that stands later in the file.
    void Build() {
        // Declared first, so it is still open when the last Fill returns and ends only on leaving
        // the function.
        pw::Runtime::BuildScope scope;
        for (auto& o : objects_) BuildObject(o, nullptr);
        if (!templates_.empty()) {
            // Templates hang under an inactive holder, made only when the file has templates.
            // PlanObject refuses this name for a top-level object, so the two cannot be confused.
            pw::SceneObject* holder = pw::SceneObject::Create(kTemplatesRoot, nullptr, false);
            for (auto& o : templates_) BuildObject(o, holder);
        }
        // Every object exists now: references can be filled, forward ones too.
        for (auto& o : objects_) Fill(o);
        for (auto& o : templates_) Fill(o);
    }

private:
    static void VisitObject(const PlannedObject& o, const ComponentCheck& each) {
        if (!o.components.empty()) {
            const std::string path = o.Path();
            static const pw::FieldValue kNoValues{pw::FieldValue::Map{}};
            for (const auto& c : o.components)
                each(CheckedComponent{c.type, path, *c.raw, c.fields ? c.values : kNoValues});
        }
        for (const auto& ch : o.children) VisitObject(ch, each);
    }

    // ---- messages ------------------------------------------------------------------------

    [[noreturn]] void Stop(const std::string& where, const std::string& text) const {
        throw Fault{file_ + ": " + (where.empty() ? "" : where + ": ") + text};
    }

    void CheckKeys(const Node& j, std::initializer_list<const char*> allowed,
                   const std::function<std::string()>& where) const {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool ok =
                std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return it->key() == k; });
            if (!ok)
                Stop(where(),
                     "unknown key " + Quoted(it->key()) + " (the keys here are " + KeyList(allowed) + ")");
        }
    }

    // The limit is in bytes, not characters, and a name of exactly 256 bytes passes. An empty text
    // passes too; the object's name has its own test for that.
    void CheckName(const std::string& name, const char* what,
                   const std::function<std::string()>& where) const {
        if (name.size() > kMaxNameBytes)
            Stop(where(), std::string("\"") + what + "\": " + Quoted(name) + " is longer than " +
                              std::to_string(kMaxNameBytes) + " bytes");
    }

    // ---- parsing -------------------------------------------------------------------------

    void Parse(std::string_view text) {
        if (text.size() > detail::kMaxFileBytes)  // text handed over in memory; files stop earlier
            Stop("", "the text is " + std::to_string(text.size()) +
                         " bytes, more than a scene file may be (" +
                         std::to_string(detail::kMaxFileBytes >> 20) + " MiB)");
        if (text.empty()) Stop("", "the file is empty (a scene file is a JSON object {\"objects\": [...]})");
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
            Stop("",
                 "the file holds nothing but blank space (a scene file is a JSON object {\"objects\": "
                 "[...]})");
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            Stop("line 1, column 1",
                 "the file starts with a byte-order mark (U+FEFF); save it as UTF-8 without one");
        // The parser would take a NUL for the end of the text and never see what follows it.
        if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
            size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + nul, '\n'));
            size_t lineStart = text.rfind('\n', nul);
            size_t column = nul - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
            Stop("line " + std::to_string(line) + ", column " + std::to_string(column),
                 "a NUL byte; a scene file is text, and nothing may follow the document");
        }
        std::string place, problem;
        if (!detail::ParseJsonDocument(text, document_, place, problem)) Stop(place, problem);
    }

    // ---- plan: structure -----------------------------------------------------------------

    void PlanTop() {
        if (!root_.is_object())
            Stop("",
                 "expected a JSON object {\"scene\": name, \"objects\": [...], \"templates\": [...]} at the "
                 "top, "
                 "found " +
                     DescribeJson(root_));
        CheckKeys(root_, {"scene", "objects", "templates"}, [] { return std::string("the top level"); });
        // The scene's name is checked for being text and is then left alone; neither the plan nor
        // the build uses it.
        if (auto it = root_.find("scene"); it != root_.end() && !it->is_string())
            Stop("the top level", "\"scene\": expected text (the scene's name), found " + DescribeJson(*it));
        PlanList("objects", false, objects_);
        PlanList("templates", true, templates_);
    }

    void PlanList(const char* key, bool templates, std::vector<PlannedObject>& out) {
        auto it = root_.find(key);
        // A list left out counts as empty, so the text {} is a valid scene without objects.
        if (it == root_.end()) return;
        if (!it->is_array())
            Stop("the top level",
                 Quoted(key) + ": expected a list of objects [...], found " + DescribeJson(*it));
        out.reserve(it->size());
        for (size_t i = 0; i < it->size(); ++i) {
            // The place of an item as a message gives it, such as objects[2]. It serves until the
            // object's name is known; after that messages use its path.
            auto slot = [key, i] { return std::string(key) + "[" + std::to_string(i) + "]"; };
            // A template's index is its position in the list, and everything below the template
            // inherits it. CheckCopyCycles and ReportCycle use it to index templates_, so the two
            // must stay in step.
            out.push_back(PlanObject((*it)[i], nullptr, slot, templates ? static_cast<int>(i) : -1, 0));
        }
    }

    // `parent` is the planned parent (its children are still being planned, so only its name,
    // parent and template index may be read), `slot` the place of this object for messages.
    PlannedObject PlanObject(const Node& j, const PlannedObject* parent,
                             const std::function<std::string()>& slot, int templateIndex, int depth) {
        if (depth > kMaxDepth)
            Stop(slot(), "objects are nested more than " + std::to_string(kMaxDepth) + " deep");
        if (++objectCount_ > kMaxObjects)
            Stop(slot(), "the file has more than " + std::to_string(kMaxObjects) +
                             " objects, the most a scene may hold");
        if (!j.is_object()) Stop(slot(), "expected an object {\"name\": ...}, found " + DescribeJson(j));
        PlannedObject o;
        o.templateIndex = templateIndex;
        o.templateTop = templateIndex >= 0 && !parent;
        auto name = j.find("name");
        if (name == j.end()) Stop(slot(), "\"name\" is missing (every object needs one)");
        if (!name->is_string()) Stop(slot(), "\"name\": expected text, found " + DescribeJson(*name));
        o.name = name->str();
        if (o.name.empty()) Stop(slot(), "\"name\" is empty (a path could not name this object)");
        CheckName(o.name, "name", slot);
        if (o.name.find('/') != std::string::npos)
            Stop(slot(),
                 "\"name\": " + Quoted(o.name) + " contains \"/\", which separates the names of a path");
        if (!parent && templateIndex < 0 && o.name == kTemplatesRoot)
            Stop(slot(), "the name " + Quoted(o.name) + " is kept for the holder of the templates");
        // Until the tree is linked, this object's path goes through the parent given here.
        o.parent = parent;
        auto where = [&o] { return o.Where(); };
        CheckKeys(j, {"name", "tag", "active", "transform", "components", "children"}, where);

        if (auto t = j.find("tag"); t != j.end()) {
            if (!t->is_string()) Stop(where(), "\"tag\": expected text, found " + DescribeJson(*t));
            o.tag = t->str();
            CheckName(o.tag, "tag", where);
        }
        if (auto a = j.find("active"); a != j.end()) {
            if (!a->is_boolean())
                Stop(where(), "\"active\": expected true or false, found " + DescribeJson(*a));
            o.active = a->boolean();
        }
        o.transform.value = pw::FieldValue::Map{};
        if (auto t = j.find("transform"); t != j.end()) {
            pw::Transform probe;
            std::string field, text;
            auto noRefs = [](const Node&, const pw::RefType&, pw::FieldValue::RefValue&, std::string& p) {
                p = "a transform holds no references";
                return false;
            };
            if (!detail::ShapeFields(
                    *t, [&probe](pw::FieldVisitor& v) { probe.Fields(v); }, noRefs, o.transform, field, text))
                Stop(where() + ", transform" + (field.empty() ? "" : ", field " + field), text);
        }
        if (auto cs = j.find("components"); cs != j.end()) {
            if (!cs->is_array())
                Stop(where(),
                     "\"components\": expected a list of components [...], found " + DescribeJson(*cs));
            if (cs->size() > kMaxComponents)
                Stop(where(), "\"components\": a list of " + std::to_string(cs->size()) +
                                  " components; an object holds at most " + std::to_string(kMaxComponents));
            o.components.reserve(cs->size());
            for (size_t i = 0; i < cs->size(); ++i) o.components.push_back(PlanComponent((*cs)[i], o, i));
            NameComponents(o);
        }
        if (auto ch = j.find("children"); ch != j.end()) {
            if (!ch->is_array())
                Stop(where(), "\"children\": expected a list of objects [...], found " + DescribeJson(*ch));
            o.children.reserve(ch->size());
            for (size_t i = 0; i < ch->size(); ++i) {
                auto childSlot = [&o, i] { return o.Where() + ", children[" + std::to_string(i) + "]"; };
                o.children.push_back(PlanObject((*ch)[i], &o, childSlot, templateIndex, depth + 1));
            }
        }
        o.parent = nullptr;  // linked for good once the whole tree stands still
        return o;
    }

    // Runs once the top-level lists are complete. From then on no planned object moves, so the
    // addresses taken here hold until the reader ends.
    static void Link(PlannedObject& o, const PlannedObject* parent) {
        o.parent = parent;
        for (auto& ch : o.children) Link(ch, &o);
    }

    PlannedComponent PlanComponent(const Node& j, const PlannedObject& o, size_t index) const {
        auto slot = [&o, index] { return o.Where() + ", components[" + std::to_string(index) + "]"; };
        if (!j.is_object())
            Stop(slot(), "expected a component {\"type\": ..., \"fields\": {...}}, found " + DescribeJson(j));
        auto type = j.find("type");
        if (type == j.end()) Stop(slot(), "\"type\" is missing (the name of the component type)");
        if (!type->is_string()) Stop(slot(), "\"type\": expected text, found " + DescribeJson(*type));
        PlannedComponent c;
        c.type = type->str();
        CheckName(c.type, "type", slot);
        auto at = [&o, &c] { return o.Where() + ", component " + Excerpt(c.type); };
        CheckKeys(j, {"type", "enabled", "fields"}, at);
        if (c.type == pw::Transform::kTypeName)
            Stop(at(), "the transform is written under \"transform\" of the object, not as a component");
        c.instance = pw::ComponentRegistry::Create(c.type);
        if (!c.instance) {
            std::string text =
                "unknown component type " + Quoted(c.type) + " (no type of that name is registered";
            std::string best;
            size_t bestDistance = 3;
            for (auto& known : pw::ComponentRegistry::Names()) {
                size_t gap = known.size() > c.type.size() ? known.size() - c.type.size()
                                                          : c.type.size() - known.size();
                if (gap >= bestDistance) continue;  // the distance is at least the gap
                size_t d = Distance(c.type, known);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = known;
                }
            }
            Stop(at(), text + (best.empty() ? ")" : "; did you mean " + Quoted(best) + "?)"));
        }
        c.raw = c.instance.get();
        if (auto e = j.find("enabled"); e != j.end()) {
            if (!e->is_boolean())
                Stop(at(), "\"enabled\": expected true or false, found " + DescribeJson(*e));
            c.enabled = e->boolean();
            if (!c.enabled && !dynamic_cast<pw::Behaviour*>(c.raw))
                Stop(at(),
                     "\"enabled\": false, but this component is not a behaviour and cannot be switched off");
        }
        if (auto f = j.find("fields"); f != j.end()) c.fields = &*f;
        c.values.value = pw::FieldValue::Map{};
        return c;
    }

    // Counts per type in one pass, so an object of many components costs no more than their number.
    static void NameComponents(PlannedObject& o) {
        // The keys are views of the components' own type names, so the list must not change while
        // this map lives.
        std::unordered_map<std::string_view, size_t> seen;
        // The first pass hands out ranks and leaves the totals behind, the second copies the
        // totals. For types A, B, A the ranks are 0, 0, 1 and the totals 2, 1, 2.
        for (auto& c : o.components) c.rank = seen[c.type]++;
        for (auto& c : o.components) c.sameType = seen[c.type];
    }

    // ---- plan: fields and references -----------------------------------------------------

    void PlanFields(PlannedObject& o) {
        detail::ResolveJsonRef resolve = [this](const Node& ref, const pw::RefType& type,
                                                pw::FieldValue::RefValue& out, std::string& problem) {
            return ResolveInPlan(ref, type, out, problem);
        };
        for (auto& c : o.components) {
            if (!c.fields) continue;
            auto at = [&o, &c] { return o.Where() + ", " + c.Label(); };
            planning_ = {&o, &c};
            std::string field, text;
            pw::Component* raw = c.raw;
            auto copies = [this, &o, &c](int32_t count, const pw::FieldValue::RefValue& of,
                                         const std::string& f) {
                counted_.push_back({&o, &c, f, count, TargetOf(of).object});
            };
            if (!detail::ShapeFields(
                    *c.fields, [raw](pw::FieldVisitor& v) { raw->Fields(v); }, resolve, c.values, field, text,
                    copies))
                Stop(at() + (field.empty() ? "" : ", field " + field), text);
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
                Stop(at() + (err.fieldPath.empty() ? "" : ", field " + err.fieldPath), err.message);
        }
        for (auto& ch : o.children) PlanFields(ch);
    }

    const Target& TargetOf(const pw::FieldValue::RefValue& rv) const {
        // Drops the "@" and reads the rest as the index, so "@7" gives targets_[7]. The returned
        // reference holds only until targets_ grows, so callers use it at once.
        return targets_.at(std::stoul(rv.path.substr(1)));  // "@<index>", made by ResolveInPlan
    }

    bool ResolveInPlan(const Node& ref, const pw::RefType& type, pw::FieldValue::RefValue& out,
                       std::string& problem) {
        auto shown = [&ref] { return Shallow(ref); };  // only for a message
        std::string path;
        const Node* component = nullptr;
        int64_t index = 0;
        if (ref.is_string()) {
            path = ref.str();
        } else if (ref.is_object()) {
            for (auto it = ref.begin(); it != ref.end(); ++it) {
                if (it->key() != "object" && it->key() != "component" && it->key() != "index") {
                    problem = "the reference " + shown() + " has the unknown key " + Quoted(it->key()) +
                              " (the keys of a reference are \"object\", \"component\", \"index\")";
                    return false;
                }
            }
            auto o = ref.find("object");
            if (o == ref.end() || !o->is_string()) {
                problem = "the reference " + shown() + " needs \"object\": the path of an object";
                return false;
            }
            path = o->str();
            if (auto c = ref.find("component"); c != ref.end()) {
                if (!c->is_string()) {
                    problem = "the reference " + shown() +
                              ": \"component\": expected text (a component type), found " + DescribeJson(*c);
                    return false;
                }
                component = &*c;
            }
            if (auto i = ref.find("index"); i != ref.end()) {
                if (!component) {
                    problem = "the reference " + shown() + " has an \"index\" but no \"component\"";
                    return false;
                }
                if (!i->is_number_integer() || (!i->is_number_unsigned() && i->integer() < 0) ||
                    (i->is_number_unsigned() && i->unsignedValue() > 2147483647u)) {
                    problem = "the reference " + shown() +
                              ": \"index\": expected a whole number from 0 to 2147483647, found " +
                              DescribeJson(*i);
                    return false;
                }
                index = i->integer();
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
                    t.component = FirstOfType(*object, type);
                    if (!t.component) {
                        problem = "the reference " + shown() + " names " + object->Where() +
                                  ", which has no " + type.name;
                        return false;
                    }
                }
            }
        } else {
            const std::string name = component->str();
            pw::Object* candidate = nullptr;
            if (name == pw::Transform::kTypeName) {
                if (index != 0) {
                    problem = "the reference " + shown() + " asks for transform index " +
                              std::to_string(index) + ", but an object has one transform";
                    return false;
                }
                t.transform = true;
                candidate = &probeTransform_;
            } else {
                const std::vector<const PlannedComponent*>& same = OfTypeName(*object, name);
                const auto seen = static_cast<int64_t>(same.size());
                if (index < seen) {
                    t.component = same[static_cast<size_t>(index)];
                    candidate = t.component->raw;
                }
                if (!t.component) {
                    problem = "the reference " + shown() + " names nothing: " + object->Where() +
                              (seen == 0 ? " has no component " + Excerpt(name)
                                         : " has " + std::to_string(seen) + " component" +
                                               (seen == 1 ? " " : "s ") + Excerpt(name) +
                                               ", so there is no index " + std::to_string(index));
                    return false;
                }
            }
            if (!type.accepts(candidate)) {
                problem = std::string("expected a reference to ") + type.name + ", found the component " +
                          Excerpt(name) + " on " + object->Where();
                return false;
            }
        }
        // A template's reference to a template (itself included, but then only as an object: its
        // own components are its parts) is a way it can be copied from the copy.
        if (object->templateTop && planning_.object && planning_.object->templateIndex >= 0 &&
            (planning_.object->templateIndex != object->templateIndex || (wantsObject && !component)))
            copies_.push_back({planning_.object->templateIndex, object->templateIndex, planning_});
        targets_.push_back(t);
        out.path = "@" + std::to_string(targets_.size() - 1);
        return true;
    }

    // The object a path names in this file, or null and `problem`.
    const PlannedObject* FindPath(const std::string& path, const std::function<std::string()>& shown,
                                  std::string& problem) const {
        if (path.empty()) {
            problem =
                "the reference " + shown() + " is empty (a path such as \"Canvas/Money\" names an object)";
            return nullptr;
        }
        const std::vector<PlannedObject>* level = &objects_;
        std::string_view rest = path;
        bool templates = false;
        if (rest.front() == '#') {
            std::string_view prefix = kTemplatesPrefix;
            if (rest.substr(0, prefix.size()) != prefix) {
                problem = "the reference " + shown() + " starts with \"#\", but the only such start is \"" +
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
            std::string_view part = rest.substr(0, slash);
            if (part.empty()) {
                problem = "the reference " + shown() +
                          " has an empty name in its path (a leading, trailing or doubled \"/\")";
                return nullptr;
            }
            auto [found, count] = Lookup(*level, part);
            // "object "Stand" has no child named ...", "the top level has 2 objects named ...",
            // "there is no template named ..."
            auto named = [&part] { return " named " + Quoted(part); };
            if (count == 0) {
                std::string why = at          ? at->Where() + " has no child" + named()
                                  : templates ? "there is no template" + named()
                                              : "the top level has no object" + named();
                problem = "the reference " + shown() + " names nothing: " + why;
                return nullptr;
            }
            if (count > 1) {
                const std::string n = std::to_string(count);
                std::string why = at          ? at->Where() + " has " + n + " children" + named()
                                  : templates ? "there are " + n + " templates" + named()
                                              : "the top level has " + n + " objects" + named();
                problem =
                    "the reference " + shown() + " is ambiguous: " + why + " (give them different names)";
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
        // A parent is made before its children and siblings in list order, so each Create call has
        // the parent it needs.
        pw::SceneObject* so = pw::SceneObject::Create(o.name, parent, o.active);
        o.built = so;
        so->tag = o.tag;
        pw::FieldReadError err;
        // PlanObject refuses any reference inside a transform, so null is answer enough here.
        auto none = [](const pw::FieldValue::RefValue&, pw::Object*& out, std::string&) {
            out = nullptr;
            return true;
        };
        pw::Transform& t = so->transform();
        // A failure is logged rather than thrown, since leaving now would abandon the scene with
        // only some of its objects made.
        if (!pw::ReadFields(
                o.transform, [&t](pw::FieldVisitor& v) { t.Fields(v); }, none, err))
            pw::Log::Error(file_ + ": " + o.Where() + ", transform: " + err.message);
        for (auto& c : o.components) {
            // Passes ownership to the object and leaves `instance` empty; later steps go through
            // `raw`.
            so->AttachComponent(std::move(c.instance));
            if (auto* b = dynamic_cast<pw::Behaviour*>(c.raw)) b->SetEnabled(c.enabled);
        }
        for (auto& ch : o.children) BuildObject(ch, so);
    }

    // Reads the same values as the dry run in PlanFields, this time with targets that exist. It
    // depends on BuildObject having run for every object, or `built` would still be null for
    // forward references.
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
                pw::Log::Error(file_ + ": " + o.Where() + ", " + c.Label() + ", field " + err.fieldPath +
                               ": " + err.message);
        }
        for (auto& ch : o.children) Fill(ch);
    }

    // ---- lookups without a quadratic path -------------------------------------------------
    // Paths, component names and types are looked up once per reference; a list of many
    // siblings or components gets a hash index the first time it is searched.

    static constexpr size_t kScanAtMost = 16;

    // Gives the first sibling of that name and how many there are; the count is what lets FindPath
    // tell a missing name from an ambiguous one. The scan and the index must give the same answer,
    // or a file would read differently once a list passes 16 items.
    std::pair<const PlannedObject*, size_t> Lookup(const std::vector<PlannedObject>& level,
                                                   std::string_view name) const {
        if (level.size() <= kScanAtMost) {
            const PlannedObject* found = nullptr;
            size_t count = 0;
            for (auto& o : level)
                if (o.name == name) {
                    if (!found) found = &o;
                    ++count;
                }
            return {found, count};
        }
        // The index is kept by the address of the list and is not refreshed, so lookups must wait
        // until Link has run and the lists no longer change.
        auto [it, fresh] = names_.try_emplace(&level);
        if (fresh)
            for (auto& o : level) {
                // A new entry starts as null with count 0. Its key is a view of the object's own
                // name, which has to stay unchanged for as long as the index is used.
                auto& entry = it->second[o.name];
                if (!entry.first) entry.first = &o;
                ++entry.second;
            }
        auto hit = it->second.find(name);
        return hit == it->second.end() ? std::pair<const PlannedObject*, size_t>{nullptr, 0} : hit->second;
    }

    // Groups an object's components by type name on the first search. Each group keeps the list
    // order, so position i in it is the component of rank i.
    const std::vector<const PlannedComponent*>& OfTypeName(const PlannedObject& o,
                                                           const std::string& name) const {
        auto [it, fresh] = byTypeName_.try_emplace(&o);
        if (fresh)
            for (auto& c : o.components) it->second[c.type].push_back(&c);
        // A miss has to return a reference as well, so one shared empty list outlives the call.
        static const std::vector<const PlannedComponent*> none;
        auto hit = it->second.find(name);
        return hit == it->second.end() ? none : hit->second;
    }

    // The result is kept per object and type name, a null one too, so a search that found nothing
    // is not repeated. Two field types of the same name share an entry and are thus taken to
    // accept the same components.
    const PlannedComponent* FirstOfType(const PlannedObject& o, const pw::RefType& type) const {
        auto key = std::make_pair(&o, std::string_view(type.name));
        auto [it, fresh] = firstOfType_.try_emplace(key, nullptr);
        if (fresh)
            for (auto& c : o.components)
                if (type.accepts(c.raw)) {
                    it->second = &c;
                    break;
                }
        return it->second;
    }

    // ---- copies that copy themselves -----------------------------------------------------

    struct Planning {
        const PlannedObject* object = nullptr;
        const PlannedComponent* component = nullptr;
    };
    struct CopyEdge {
        // Positions in templates_: the template that holds the reference and the template it
        // names.
        int from, to;
        Planning at;
    };
    // A count of copies made at creation (a pool's size), from the field that states it.
    struct CountedCopies {
        const PlannedObject* from;
        const PlannedComponent* component;
        std::string field;
        int32_t count;
        const PlannedObject* of;
    };

    // The room a copy of `o`'s tree takes, as the runtime counts it against its byte cap.
    static double TreeBytes(const PlannedObject& o) {
        double bytes = static_cast<double>(pw::detail::PlacedBytes(sizeof(pw::SceneObject)));
        for (const auto& c : o.components)
            bytes += static_cast<double>(pw::detail::PlacedBytes(c.raw->SizeOfSame()) +
                                         pw::PlacedListBytes(*c.raw));
        for (const auto& ch : o.children) bytes += TreeBytes(ch);
        return bytes;
    }
    static bool Inside(const PlannedObject* o, const PlannedObject* tree) {
        for (; o; o = o->parent)
            if (o == tree) return true;
        return false;
    }

    // The most bytes copies of `of` can take: its tree, and the copies each of its own pools
    // makes when the copy is created (a fan-out through templates that copy others).
    double WorstBytes(const PlannedObject* of, std::vector<const PlannedObject*>& path) const {
        if (std::find(path.begin(), path.end(), of) != path.end()) return 0;  // a cycle: the runtime's cap
        path.push_back(of);
        double bytes = TreeBytes(*of);
        for (const auto& e : counted_)
            if (Inside(e.from, of)) bytes += e.count * WorstBytes(e.of, path);
        path.pop_back();
        return std::min(bytes, 1e30);
    }

    static std::string Size(double bytes) {
        char buf[32];
        if (bytes >= double(1 << 30)) {
            std::snprintf(buf, sizeof buf, "%.1f GiB", bytes / double(1 << 30));
        } else if (bytes >= double(1 << 20)) {
            std::snprintf(buf, sizeof buf, "%.1f MiB", bytes / double(1 << 20));
        } else {
            std::snprintf(buf, sizeof buf, "%.1f KiB", bytes / 1024);
        }
        return buf;
    }

    // The copies the scene's pools make at creation, added up through every template they copy,
    // must fit the runtime's cap on copies (a pool of 100,000 copies of a template of many
    // children and long lists would take gigabytes). Refused naming the largest pool and the figure.
    void CheckCopyBudget() const {
        if (counted_.empty()) return;
        double total = 0, largest = 0, largestEach = 0;
        const CountedCopies* worst = nullptr;
        std::vector<const PlannedObject*> path;
        for (const auto& e : counted_) {
            if (e.from->templateIndex >= 0) continue;  // made when a copy of its template is
            const double each = WorstBytes(e.of, path);
            const double bytes = e.count * each;
            total += bytes;
            if (bytes > largest) {
                largest = bytes;
                largestEach = each;
                worst = &e;
            }
        }
        const double budget = static_cast<double>(pw::Runtime::kMaxCopyBytes);
        if (total <= budget || !worst) return;
        Stop(worst->from->Where() + ", " + worst->component->Label() + ", field " + worst->field,
             std::to_string(worst->count) + " copies of " + worst->of->Where() + " at creation take up to " +
                 Size(largest) + " (" + Size(largestEach) +
                 " each, with the copies they make in turn); the " + "scene's copies would take " +
                 Size(total) + ", more than the " + Size(budget) + " the game holds for copies");
    }

    // A template whose references lead back to it could copy itself from every copy, without
    // end: refused, naming the templates of the cycle and the reference that begins it.
    void CheckCopyCycles() const {
        const size_t n = templates_.size();
        if (copies_.empty()) return;
        // Groups the edges by the template they start from. The pointers go into copies_, which
        // must not grow while they are in use; all fields are planned by now.
        std::vector<std::vector<const CopyEdge*>> out(n);
        for (auto& e : copies_) out[static_cast<size_t>(e.from)].push_back(&e);
        // Depth first, without recursion: 0 unseen, 1 on the current path, 2 done.
        std::vector<int> state(n, 0);
        std::vector<std::pair<size_t, size_t>> stack;  // template, its next edge
        // Holds one edge fewer than the stack has templates, because the template a walk starts
        // from was reached by none.
        std::vector<const CopyEdge*> via;              // the edges of the current path
        for (size_t start = 0; start < n; ++start) {
            if (state[start] != 0) continue;
            stack.push_back({start, 0});
            state[start] = 1;
            while (!stack.empty()) {
                // These names refer into the stack, so they must not be used after the push_back
                // at the end of the round, which may move its elements.
                auto& [t, next] = stack.back();
                // All edges of this template are followed: it is marked done and taken off
                // together with the edge that led to it. The starting template has no such edge,
                // hence the test for an empty list.
                if (next == out[t].size()) {
                    state[t] = 2;
                    stack.pop_back();
                    if (!via.empty()) via.pop_back();
                    continue;
                }
                const CopyEdge* e = out[t][next++];
                const auto to = static_cast<size_t>(e->to);
                // An edge to a template on the current path closes a cycle, and ReportCycle
                // throws. One to a finished template is passed over, since nothing reachable from
                // there led to a cycle, so each edge is followed once.
                if (state[to] == 1) ReportCycle(via, e);
                if (state[to] == 0) {
                    state[to] = 1;
                    via.push_back(e);
                    stack.push_back({to, 0});
                }
            }
        }
    }

    // Leaves out the edges that merely lead to the cycle. With the path A -> B, B -> C and the
    // last edge C -> B, the edge starting at B is found at position 1, and the message shows "B"
    // -> "C" -> "B" without A.
    [[noreturn]] void ReportCycle(const std::vector<const CopyEdge*>& via, const CopyEdge* last) const {
        // The cycle: the edges of the path from where `last` leads back to, then `last`.
        size_t first = via.size();  // a template naming itself: `last` alone
        for (size_t k = via.size(); k-- > 0;)
            if (via[k]->from == last->to) {
                first = k;
                break;
            }
        std::vector<const CopyEdge*> cycle(via.begin() + static_cast<std::ptrdiff_t>(first), via.end());
        cycle.push_back(last);
        auto name = [this](int t) { return Quoted(templates_[static_cast<size_t>(t)].name); };
        std::string chain = name(cycle.front()->from);
        for (const CopyEdge* e : cycle) chain += " -> " + name(e->to);
        const CopyEdge* e = cycle.front();
        // The place and the reference quoted are those of the first edge of the cycle, so the
        // message points to one field's component that can be changed to break it.
        Stop(
            "template " + name(e->from),
            std::string(cycle.size() == 1 ? "it copies itself" : "it copies itself through other templates") +
                ", so every copy would make another without end: " + chain + " (" + e->at.object->Where() +
                ", " + e->at.component->Label() + " names template " + name(e->to) + ")");
    }

    struct PairHash {
        // The standard library has no hash for pairs. The shift keeps the two halves from being
        // mixed symmetrically; a collision costs only time, since the map compares the whole key.
        size_t operator()(const std::pair<const PlannedObject*, std::string_view>& k) const {
            return std::hash<const void*>()(k.first) ^ (std::hash<std::string_view>()(k.second) << 1);
        }
    };

    std::string file_;
    detail::JsonDocument document_;
    const Node& root_ = document_.root();
    std::vector<PlannedObject> objects_, templates_;
    std::vector<Target> targets_;
    pw::Transform probeTransform_;  // what a transform field accepts is tested on this
    size_t objectCount_ = 0;
    Planning planning_;             // the component whose fields are being planned
    std::vector<CopyEdge> copies_;  // template -> template references
    std::vector<CountedCopies> counted_;
    mutable std::unordered_map<const std::vector<PlannedObject>*,
                               std::unordered_map<std::string_view, std::pair<const PlannedObject*, size_t>>>
        names_;
    mutable std::unordered_map<const PlannedObject*,
                               std::unordered_map<std::string, std::vector<const PlannedComponent*>>>
        byTypeName_;
    mutable std::unordered_map<std::pair<const PlannedObject*, std::string_view>, const PlannedComponent*,
                               PairHash>
        firstOfType_;
};

template <class F>
bool Guarded(const std::string& file, std::string& error, F&& f) {
    try {
        f();
        return true;
    } catch (const Fault& fault) {
        error = fault.text;
    } catch (const std::bad_alloc&) {
        error = file + ": could not be read: it needs more memory than there is";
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
    // When both names are equal the path is given once, "a.json: "; otherwise the name known to
    // the caller comes first and the path second.
    const std::string where = shownAs + ": " + (shownAs == path ? std::string() : path + ": ");
    // Opened without blocking, so a FIFO with no writer cannot hang the game; only a regular
    // file is read, and only up to the size limit.
    errno = 0;
    // O_CLOEXEC keeps the descriptor out of programs started by exec, and O_NOCTTY keeps a
    // terminal at this path from becoming the controlling one.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, because building the message may itself change errno.
        int e = errno;
        error =
            where + "cannot open the file" + (e ? std::string(" (") + std::strerror(e) + ")" : std::string());
        return false;
    }
    // Closes the descriptor on each way out below, the early returns included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks about the open descriptor and not the path, so the type and size belong to the very
    // file that is read, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        error = where + "cannot read the file (" + std::strerror(errno) + ")";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        const char* what = S_ISDIR(st.st_mode)                          ? "a folder"
                           : S_ISFIFO(st.st_mode)                       ? "a pipe (FIFO)"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                           : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                        : "not a regular file";
        error = where + "is " + what + ", not a scene file (only a regular file is read)";
        return false;
    }
    const std::string limit = std::to_string(kMaxFileBytes >> 20) + " MiB";
    // Fills the message and returns false, so a caller can hand its result straight back.
    auto tooBig = [&](const std::string& size) {
        error = where + "the file is " + size + ", more than a scene file may be (" + limit + ")";
        return false;
    };
    // Refuses by the reported size before memory is set aside; a file of exactly 64 MiB passes.
    if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes)
        return tooBig(std::to_string(st.st_size) + " bytes");
    text.clear();
    // The reported size is only a first guess. The loop below copes with a file that grows or
    // shrinks while it is read.
    text.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (true) {
        // A full buffer does not prove the end of the file, so it is enlarged and read again until
        // read returns 0. A file of 100 bytes fills 100, grows to 4196, reads 0 and is cut back to
        // 100. An empty file starts here too, so read is not asked for 0 bytes.
        if (got == text.size()) {
            if (text.size() > kMaxFileBytes) return tooBig("over " + limit);  // it grew while read
            // The cap is one byte past the limit: if that byte gets filled the file is too large,
            // and no more needs to be read to know it.
            text.resize(std::min(text.size() + 4096, kMaxFileBytes + 1));
        }
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        // A signal interrupted the call before any data came, so the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = where + "the file could not be read to its end (" + std::strerror(errno) + ")";
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    // Cuts off the unused end of the buffer, which would otherwise reach the parser as NUL bytes.
    text.resize(got);
    return true;
}
}  // namespace detail

// Build is reached only when Plan returns, so a fault in the file leaves the scene as it was. The
// plan goes away with the reader, while the components by then belong to their objects.
bool LoadSceneText(std::string_view text, const std::string& fileName, std::string& error) {
    return Guarded(fileName, error, [&] {
        Reader reader(fileName);
        reader.Plan(text);
        reader.Build();
    });
}

// The path serves as the shown name too, so messages from reading and from planning begin alike.
bool LoadSceneFile(const std::string& path, std::string& error) {
    std::string text;
    if (!detail::ReadTextFile(path, path, text, error)) return false;
    return LoadSceneText(text, path, error);
}

// Plans as a load does and stops before Build, so no scene object is made. The components are
// still created through the registry and destroyed with the reader, so their constructors and
// field lists do run. An empty result means no fault was found; otherwise it is the message.
std::optional<std::string> CheckSceneText(std::string_view text, const std::string& fileName) {
    std::string error;
    if (Guarded(fileName, error, [&] {
            Reader reader(fileName);
            reader.Plan(text);
        }))
        return std::nullopt;
    return error;
}

// Reports a file that cannot be read in the same way as a faulty one, by its message.
std::optional<std::string> CheckSceneFile(const std::string& path) {
    std::string text, error;
    if (!detail::ReadTextFile(path, path, text, error)) return error;
    return CheckSceneText(text, path);
}

std::optional<std::string> CheckSceneText(std::string_view text, const std::string& fileName,
                                          const ComponentCheck& each) {
    std::string error;
    if (Guarded(fileName, error, [&] {
            Reader reader(fileName);
            reader.Plan(text);
            reader.Visit(each);
        }))
        return std::nullopt;
    return error;
}

std::optional<std::string> CheckSceneFile(const std::string& path, const ComponentCheck& each) {
    std::string text, error;
    if (!detail::ReadTextFile(path, path, text, error)) return error;
    return CheckSceneText(text, path, each);
}

}  // namespace scenes
