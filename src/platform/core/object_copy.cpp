// CreateCopy: the deep copy of a template tree. The copy's objects, transforms, components and
// lists are made in one block sized from the template (object_storage.h); then the fields are
// copied component by component (field_copy.h), handles into the tree redirected to the copy.
#include <algorithm>
#include <string>

#include "platform/core/field_copy.h"
#include "platform/core/log.h"
#include "platform/core/object_storage.h"
#include "platform/core/runtime.h"

namespace pw {

namespace detail {

using CopyMap = std::vector<std::pair<Object*, Object*>>;
using CopyPairs = std::vector<std::pair<Component*, Component*>>;

struct TreeCopy {
    // The room the copy of `o`'s tree takes in a block.
    static size_t Bytes(const SceneObject& o) {
        size_t bytes = PlacedBytes(sizeof(SceneObject));
        bytes += PlacedBytes(o.components_.size() * sizeof(SceneObject::ComponentList::value_type));
        if (!o.children_.empty())
            bytes += PlacedBytes(o.children_.size() * sizeof(SceneObject::ChildList::value_type));
        for (auto& c : o.components_) bytes += PlacedBytes(c->SizeOfSame());
        for (auto& ch : o.children_) bytes += Bytes(*ch);
        return bytes;
    }

    // The room the lists in the copy's fields take: measured on the first copy of a template,
    // then the most any copy of it has asked for.
    static size_t ListRoom(const SceneObject& o) {
        if (o.copyListRoom_ == SceneObject::kListRoomUnknown) o.copyListRoom_ = MeasureLists(o);
        return o.copyListRoom_;
    }
    static size_t MeasureLists(const SceneObject& o) {
        size_t bytes = 0;
        for (auto& c : o.components_) bytes += PlacedListBytes(*c);
        for (auto& ch : o.children_) bytes += MeasureLists(*ch);
        return bytes;
    }
    static void LearnListRoom(const SceneObject& o, size_t bytes) {
        if (bytes > o.copyListRoom_) o.copyListRoom_ = bytes;
    }

    // Deep copy of the objects and components; fields and handles are filled afterwards.
    static SceneObject* Objects(const SceneObject& src, SceneObject* parent, CopyMap& map, CopyPairs& pairs) {
        std::unique_ptr<SceneObject> made;
        {
            PlacementScope::Lists lists;  // only the new object's own lists
            made.reset(new SceneObject(src.components_.size(), src.children_.size()));
        }
        made->name = src.name;
        SceneObject* dst = SceneObject::Adopt(std::move(made), parent, src.activeSelf());
        dst->tag = src.tag;
        map.emplace_back(const_cast<SceneObject*>(&src), dst);
        map.emplace_back(const_cast<Transform*>(&src.transform()), &dst->transform());
        dst->transform().SetLocalPosition(src.transform().localPosition());
        dst->transform().SetLocalRotation(src.transform().localRotation());
        dst->transform().SetLocalScale(src.transform().localScale());
        for (auto& c : src.components_) {
            if (dynamic_cast<Transform*>(c.get())) continue;
            Component* nc = dst->AttachComponent(c->NewSame());
            if (auto* sb = dynamic_cast<Behaviour*>(c.get())) {
                auto* db = static_cast<Behaviour*>(nc);
                db->SetEnabled(sb->enabled());
            }
            map.emplace_back(c.get(), nc);
            pairs.emplace_back(c.get(), nc);
        }
        for (auto& ch : src.children_) Objects(*ch, dst, map, pairs);
        return dst;
    }
};

}  // namespace detail

namespace {
using detail::CopyMap;

size_t TreeSize(const SceneObject& o) {
    size_t n = 1;
    for (auto& ch : o.children()) n += TreeSize(*ch);
    return n;
}

// A handle into the copied tree names the copy's own object; any other keeps its target.
Object* RedirectIntoCopy(void* context, Object* target) {
    const CopyMap& map = *static_cast<const CopyMap*>(context);
    auto it = std::lower_bound(map.begin(), map.end(), target,
                               [](const std::pair<Object*, Object*>& e, Object* o) { return e.first < o; });
    return it != map.end() && it->first == target ? it->second : target;
}

// The neutral-tree round trip, for a component whose field list does not walk alike twice.
void CopyFieldsThroughValues(Component* src, Component* dst, const CopyMap& map) {
    auto toValue = [](Object* o) {
        FieldValue::RefValue rv;
        rv.object = o;
        rv.isNull = o == nullptr;
        return rv;
    };
    auto resolve = [&map](const FieldValue::RefValue& rv, Object*& out, std::string&) {
        out = rv.object ? RedirectIntoCopy(const_cast<CopyMap*>(&map), rv.object) : nullptr;
        return true;
    };
    FieldValue fv = WriteFields([src](FieldVisitor& v) { src->Fields(v); }, toValue);
    FieldReadError err;
    if (!ReadFields(
            fv, [dst](FieldVisitor& v) { dst->Fields(v); }, resolve, err))
        Log::Error("copy of " + src->Describe() + ": field " + err.fieldPath + ": " + err.message);
}
}  // namespace

bool Runtime::CopyWithinCap(const SceneObject& original, size_t bytes) {
    const size_t size = TreeSize(original);
    const bool bytesFit = liveCopyBytes_ + bytes <= copyByteCap_;
    if (liveObjects_ + size <= liveObjectCap_ && bytesFit) {
        copyRefused_ = false;
        return true;
    }
    if (!copyRefused_) {
        copyRefused_ = true;
        std::string by = caller_.who ? caller_.who->Describe() : std::string("the engine");
        if (caller_.what) by += std::string(" in ") + caller_.what;
        const std::string why =
            bytesFit ? std::to_string(liveObjects_) + " scene objects are live, and " + std::to_string(size) +
                           " more would pass the most the game holds (" + std::to_string(liveObjectCap_) + ")"
                     : "copies take " + std::to_string(liveCopyBytes_ >> 10) + " KiB, and " +
                           std::to_string(bytes >> 10) + " KiB more would pass the most the game holds (" +
                           std::to_string(copyByteCap_ >> 20) + " MiB)";
        Log::Error("no copy of \"" + original.Path() + "\" made (asked by " + by + "): " + why +
                   "; the copy reads absent (said once until a copy is made again)");
    }
    return false;
}

SceneObject* Runtime::CreateCopy(const SceneObject& original, SceneObject* parent) {
    // A pool asking again and again for what was just refused is refused without measuring.
    if (refusedCopyOf_ == &original && refusedAtBytes_ == liveCopyBytes_ && refusedAtObjects_ == liveObjects_)
        return nullptr;
    const size_t bytes = detail::TreeCopy::Bytes(original) + detail::TreeCopy::ListRoom(original);
    if (!CopyWithinCap(original, bytes)) {
        refusedCopyOf_ = &original;
        refusedAtBytes_ = liveCopyBytes_;
        refusedAtObjects_ = liveObjects_;
        return nullptr;
    }
    refusedCopyOf_ = nullptr;
    BuildScope scope;
    // The working lists are kept from copy to copy; a copy made while one is being filled in
    // (nothing does that today) gets lists of its own.
    CopyMap localMap;
    detail::CopyPairs localPairs;
    const bool nested = copying_;
    CopyMap& map = nested ? localMap : copyMap_;
    auto& pairs = nested ? localPairs : copyPairs_;
    copying_ = true;
    map.clear();
    pairs.clear();
    detail::PlacementScope placed(bytes);
    SceneObject* copy = detail::TreeCopy::Objects(original, parent, map, pairs);
    copy->copyBytes_ = bytes;
    liveCopyBytes_ += bytes;
    std::sort(map.begin(), map.end());
    {
        // The lists the fields fill go into the block too, as far as the room learned holds.
        detail::PlacementScope::Lists lists;
        const size_t askedBefore = detail::ListBytesAsked();
        std::string error;
        for (auto& [src, dst] : pairs) {
            error.clear();
            if (!copier_.Copy(*src, *dst, &RedirectIntoCopy, &map, error))
                CopyFieldsThroughValues(src, dst, map);
        }
        detail::TreeCopy::LearnListRoom(original, detail::ListBytesAsked() - askedBefore);
    }
    copying_ = nested;
    return copy;
}

SceneObject* Runtime::CreateCopy(const SceneObject& original, Vector3 position, Quaternion rotation,
                                 SceneObject* parent) {
    BuildScope scope;
    SceneObject* copy = CreateCopy(original, parent);
    if (!copy) return nullptr;
    copy->transform().SetPosition(position);
    copy->transform().SetRotation(rotation);
    return copy;
}

}  // namespace pw
