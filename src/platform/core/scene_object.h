// Scene objects: a name, a tag, an active flag, a transform, components and children.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_storage.h"
#include "platform/core/transform.h"

namespace pw {

namespace detail {
struct TreeCopy;  // object_copy.cpp
}

class SceneObject final : public Object {
public:
    static constexpr const char* kTypeName = "SceneObject";

    std::string name;
    std::string tag = "Untagged";

    // Makes an object under `parent` (null: the top level of the current scene). A new active
    // object under an active parent runs its components' hooks as they are added.
    static SceneObject* Create(std::string name, SceneObject* parent = nullptr, bool active = true);
    // The first active object with this tag, or null.
    static SceneObject* FindWithTag(std::string_view tag);
    static std::vector<SceneObject*> FindAllWithTag(std::string_view tag);
    // An active object by name, or by a path of names from the top ("Canvas/Money").
    static SceneObject* Find(std::string_view nameOrPath);

    ~SceneObject() override;
    std::string Describe() const override;

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs the enable (and the first time, creation) hooks of the subtree inside the call when
    // it becomes active in hierarchy, the disable hooks when it stops being so.
    void SetActive(bool active);

    // The lists of components and children sit where the object does (see object_storage.h).
    using ComponentList =
        std::vector<std::unique_ptr<Component>, detail::ListAllocator<std::unique_ptr<Component>>>;
    using ChildList =
        std::vector<std::unique_ptr<SceneObject>, detail::ListAllocator<std::unique_ptr<SceneObject>>>;

    SceneObject* parent() const { return parent_; }
    const ChildList& children() const { return children_; }
    const ComponentList& components() const { return components_; }
    SceneObject* FindChild(std::string_view path) const;  // "A/B" below this object, active or not
    std::string Path() const;                             // names from the top, joined by "/"

    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    Component* AttachComponent(std::unique_ptr<Component> c);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }

    // Engine bookkeeping.
    bool keepAcrossScenes = false;
    bool destroyPending = false;
    int liveRoutines = 0;

private:
    friend class Runtime;
    friend class Transform;
    friend struct detail::TreeCopy;
    SceneObject();
    // With room for this many components (the transform included) and children: a copy knows them.
    SceneObject(size_t componentRoom, size_t childRoom);
    // Puts a new object under `parent` (null: the top level) and tells the runtime.
    static SceneObject* Adopt(std::unique_ptr<SceneObject> o, SceneObject* parent, bool active);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
    }

    void PropagateActive(bool parentActive);
    void MarkActive(bool parentActive, std::vector<SceneObject*>& changed);

    std::string_view DescribeName() const { return name; }

    // The room the lists in a copy's fields take (object_copy.cpp).
    static constexpr size_t kListRoomUnknown = static_cast<size_t>(-1);
    mutable size_t copyListRoom_ = kListRoomUnknown;
    size_t copyBytes_ = 0;  // the top of a copy: the bytes its copy took (the runtime's byte cap)
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    SceneObject* parent_ = nullptr;
    Transform* transform_ = nullptr;
    ComponentList components_;
    ChildList children_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace pw
