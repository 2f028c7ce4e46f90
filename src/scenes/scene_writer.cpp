// Writing the running game back as a scene file, in the form the reader takes: what is written
// reads back to the same objects and field values.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/component_registry.h"
#include "platform/core/runtime.h"
#include "scenes/scene_file.h"
#include "scenes/scene_json.h"

namespace scenes {
namespace {

using detail::Json;

// Only a root counts as a holder; an object with the same name deeper in the tree is written as an
// ordinary object.
bool IsTemplateHolder(const pw::SceneObject& o) {
    return !o.parent() && o.name == kTemplatesRoot;
}

// Write walks the roots, Object recurses down the tree, and Fields hands each reference to
// Reference and PathOf. A problem found on the way is only noted in problem_ and the walk goes on,
// so half-right JSON may exist until Write checks at the end. Use a new Writer for each scene,
// since nothing clears problem_.
class Writer {
public:
    bool Write(const std::string& sceneName, std::string& text, std::string& error) {
        Json objects = Json::array(), templates = Json::array();
        for (auto& root : pw::Runtime::Get().Roots()) {
            if (root->destroyPending) continue;
            if (IsTemplateHolder(*root)) {
                for (auto& t : root->children())
                    if (!t->destroyPending) templates.push_back(Object(*t));
            } else {
                objects.push_back(Object(*root));
            }
        }
        // Checked after the whole walk, because any reference in the tree may have added a
        // problem. On failure text is left as it was.
        if (!problem_.empty()) {
            error = problem_;
            return false;
        }
        Json top = Json::object();
        top["scene"] = sceneName;
        top["objects"] = std::move(objects);
        if (!templates.empty()) top["templates"] = std::move(templates);
        text = detail::PrintJson(top);
        return true;
    }

private:
    Json Object(pw::SceneObject& o) {
        Json j = Json::object();
        j["name"] = o.name;
        // Values equal to the defaults are left out here and below, so a plain object comes out as
        // little more than its name.
        if (o.tag != "Untagged") j["tag"] = o.tag;
        if (!o.activeSelf()) j["active"] = false;

        pw::Transform& t = o.transform();
        Json pose = Fields([&t](pw::FieldVisitor& v) { t.Fields(v); });
        // Euler angles read back from a quaternion wobble in the last bits (30 becomes
        // 29.999998); written to a ten-thousandth of a degree, a file read and written again
        // stays the same text instead of drifting a little on every save.
        if (auto r = pose.find("rotation"); r != pose.end() && r->is_array()) {
            for (auto& angle : *r) {
                float deg = static_cast<float>(std::round(angle.get<double>() * 10000.0) / 10000.0);
                // Rounding can reach a full turn: 359.99999 becomes 360 and is written as 0. The
                // second test also turns a negative zero, such as -0.00001 gives, into plain 0, so
                // the text has no "-0.0".
                if (deg >= 360.0f || deg == 0.0f) deg = 0.0f;
                angle = static_cast<double>(deg);
            }
        }
        const Json zero = Json::array({0.0, 0.0, 0.0}), one = Json::array({1.0, 1.0, 1.0});
        // A missing key takes the default and compares equal, and erasing it then does nothing.
        // This must follow the rounding, so that a rotation of 0.00001 counts as zero and is
        // dropped.
        if (pose.value("position", zero) == zero) pose.erase("position");
        if (pose.value("rotation", zero) == zero) pose.erase("rotation");
        if (pose.value("scale", one) == one) pose.erase("scale");
        if (!pose.empty()) j["transform"] = std::move(pose);

        Json components = Json::array();
        for (auto& c : o.components()) {
            // The transform is already in the object's own "transform" entry.
            if (dynamic_cast<pw::Transform*>(c.get())) continue;
            // Set before the fields are listed, because PathOf puts it into its messages.
            context_ = c->Describe();
            Json cj = Json::object();
            cj["type"] = c->TypeName();
            if (!pw::ComponentRegistry::Known(c->TypeName()))
                Problem(context_ + ": the type " + c->TypeName() +
                        " is not registered, so the file could not be read back");
            if (auto* b = dynamic_cast<pw::Behaviour*>(c.get()); b && !b->enabled()) cj["enabled"] = false;
            pw::Component* raw = c.get();
            Json fields = Fields([raw](pw::FieldVisitor& v) { raw->Fields(v); });
            // A field left out reads as the value a new component starts with, so only the
            // fields that differ from a new one are written.
            std::unique_ptr<pw::Component> fresh = c->NewSame();
            Json defaults = Fields([&fresh](pw::FieldVisitor& v) { fresh->Fields(v); });
            // The comparison is on the JSON, so two references are equal when they write the same
            // path. If a new component has speed 5, a 5 is dropped and a 7 is kept. The loop runs
            // over defaults and erases from fields, so its iterator stays valid. A field that
            // defaults lacks is kept.
            for (auto it = defaults.begin(); it != defaults.end(); ++it)
                if (auto f = fields.find(it.key()); f != fields.end() && *f == *it) fields.erase(f);
            if (!fields.empty()) cj["fields"] = std::move(fields);
            // Added even when no fields are left, since its type and its place in the order still
            // matter: Reference counts components of one type by position.
            components.push_back(std::move(cj));
        }
        if (!components.empty()) j["components"] = std::move(components);

        Json children = Json::array();
        for (auto& ch : o.children())
            if (!ch->destroyPending) children.push_back(Object(*ch));
        if (!children.empty()) j["children"] = std::move(children);
        return j;
    }

    // Works in two steps: the visitor pass stores raw object pointers in the value, then the
    // conversion to JSON turns each pointer into a path through Reference.
    Json Fields(const std::function<void(pw::FieldVisitor&)>& list) {
        auto toValue = [](pw::Object* o) {
            pw::FieldValue::RefValue rv;
            rv.object = o;
            rv.isNull = o == nullptr;
            return rv;
        };
        pw::FieldValue v = pw::WriteFields(list, toValue);
        return detail::ValueToJson(
            v, [this](const pw::FieldValue::RefValue& rv) { return Reference(rv.object); });
    }

    // An object is written as a path string, a component as its owner's path plus its type. A null
    // target, or one about to be destroyed, gives null without a problem; one that PathOf cannot
    // name also gives null, but the save then fails.
    Json Reference(pw::Object* target) {
        if (!target) return nullptr;
        if (auto* so = dynamic_cast<pw::SceneObject*>(target)) {
            if (so->destroyPending) return nullptr;  // gone at the end of this frame step
            std::string path;
            if (!PathOf(*so, path)) return nullptr;
            return path;
        }
        auto* c = dynamic_cast<pw::Component*>(target);
        if (!c) return nullptr;
        pw::SceneObject& owner = c->gameObject();
        if (owner.destroyPending) return nullptr;
        std::string path;
        if (!PathOf(owner, path)) return nullptr;
        // Counts the components of the same type before this one. The first has 0 and gets no
        // "index"; the third of its type gets 2.
        int index = 0;
        for (auto& other : owner.components()) {
            if (other.get() == c) break;
            if (std::strcmp(other->TypeName(), c->TypeName()) == 0) ++index;
        }
        Json ref = Json::object();
        ref["object"] = path;
        ref["component"] = c->TypeName();
        if (index > 0) ref["index"] = index;
        return ref;
    }

    // The path a reference writes for `o`; false (and the problem noted) when no path can name
    // it on its own.
    bool PathOf(const pw::SceneObject& o, std::string& path) {
        std::vector<const pw::SceneObject*> chain;
        // Collected from the object upwards, then reversed, so chain.front() is the root.
        for (const pw::SceneObject* p = &o; p; p = p->parent()) chain.push_back(p);
        std::reverse(chain.begin(), chain.end());
        const bool inTemplates = IsTemplateHolder(*chain.front());
        auto fail = [&](const std::string& why) {
            Problem(context_ + " refers to " + o.Describe() + ", which no path can name: " + why);
            return false;
        };
        if (inTemplates && chain.size() == 1) return fail("it is the holder of the templates");
        // The prefix loses its last character because the loop below puts a "/" before each step
        // once path is not empty. The loop starts at 1 for templates, as the prefix stands in for
        // the holder.
        path = inTemplates ? std::string(kTemplatesPrefix).substr(0, std::strlen(kTemplatesPrefix) - 1) : "";
        for (size_t i = inTemplates ? 1 : 0; i < chain.size(); ++i) {
            const pw::SceneObject* step = chain[i];
            if (step->name.empty()) return fail("an object on its way has no name");
            // "/" separates steps, so an object named "A/B" would read the same as B under A.
            if (step->name.find('/') != std::string::npos)
                return fail(step->Describe() + " has a \"/\" in its name");
            if (i == 0 && step->name.front() == '#')
                return fail("its top-level object's name starts with \"#\"");
            // Siblings includes the step itself, so 1 means unique and 2 is already ambiguous.
            // Twins that no reference passes through are saved without complaint.
            size_t same = 0;
            for (const pw::SceneObject* sibling : Siblings(*step))
                if (sibling->name == step->name) ++same;
            if (same > 1)
                return fail(std::to_string(same) + " objects beside each other are named \"" + step->name +
                            "\"");
            if (!path.empty()) path += "/";
            path += step->name;
        }
        return true;
    }

    // The objects a path chooses among at the step of `o` (itself included).
    static std::vector<const pw::SceneObject*> Siblings(const pw::SceneObject& o) {
        std::vector<const pw::SceneObject*> out;
        const pw::SceneObject* parent = o.parent();
        if (parent && !IsTemplateHolder(*parent)) {
            for (auto& c : parent->children())
                if (!c->destroyPending) out.push_back(c.get());
            return out;
        }
        // The top level, or the templates (every holder's children count as one list).
        for (auto& root : pw::Runtime::Get().Roots()) {
            if (root->destroyPending) continue;
            // A parent here can only be a holder, as other parents returned above. Templates of
            // the same name under two holders therefore clash.
            if (parent) {
                if (IsTemplateHolder(*root))
                    for (auto& t : root->children())
                        if (!t->destroyPending) out.push_back(t.get());
            } else if (!IsTemplateHolder(*root)) {
                out.push_back(root.get());
            }
        }
        return out;
    }

    // Keeps the first problem only; later ones are dropped.
    void Problem(const std::string& text) {
        if (problem_.empty()) problem_ = text;
    }

    std::string context_;  // the component being written, for messages
    std::string problem_;
};

}  // namespace

bool WriteSceneText(const std::string& sceneName, std::string& text, std::string& error) {
    // Turns exceptions from the walk or the printing into an ordinary failure with a message.
    try {
        Writer w;
        return w.Write(sceneName, text, error);
    } catch (const std::exception& e) {
        error = std::string("the scene could not be written: ") + e.what();
    }
    return false;
}

bool SaveSceneFile(const std::string& path, const std::string& sceneName, std::string& error) {
    // The whole text is built before any file is opened, so a scene that cannot be written leaves
    // the disk untouched.
    std::string text;
    if (!WriteSceneText(sceneName, text, error)) {
        error = path + ": " + error;
        return false;
    }
    // Into a file beside it first, so that a failed write never leaves half a scene behind.
    const std::string temporary = path + ".writing";
    {
        // Cleared so that an old error code is not reported as the cause of this failure.
        errno = 0;
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) out << text;
        // Flushed now so that a late failure, such as a full disk, shows in the stream state; the
        // destructor would swallow it.
        if (out) out.flush();
        if (!out) {
            // Copied at once, since later calls may change errno. If it is 0, the message gives no
            // reason.
            int e = errno;
            error =
                path + ": cannot write " + temporary + (e ? std::string(" (") + std::strerror(e) + ")" : "");
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    // The stream closed with the block above, before the rename. Until this succeeds, an earlier
    // file at path stays whole.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = path + ": cannot replace the file (" + ec.message() + ")";
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

}  // namespace scenes
