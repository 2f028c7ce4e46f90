// The cycle of behaviour items: copies of a template's scene object, woken by activating the
// copy and put to sleep by deactivating it.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/core/object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "pooling/IPoolableCycle.h"

namespace Halvane::Pattern {

template <class T>
class BehaviourPoolCycle : public IPoolableCycle<T> {
    static_assert(std::is_base_of_v<pw::Behaviour, T>, "BehaviourPoolCycle pools behaviours");

public:
    using Item = PoolItem<T>;

    BehaviourPoolCycle(pw::Ref<T> templateItem, pw::Ref<pw::Transform> parent)
        : templateItem(templateItem), parent(parent) {}

    // A copy of the template's whole scene object under `parent` (at the top level when there is
    // none), keeping the template's local pose and active state; the copy's counterpart of the
    // template behaviour is the item.
    Item Create() override {
        T* original = templateItem.Get();
        if (!original) return Item{};
        const pw::SceneObject& source = original->gameObject();
        // Several behaviours of type T may share the object: take the copy of this one.
        size_t rank = 0;
        for (const auto& c : source.components()) {
            if (c.get() == original) break;
            if (dynamic_cast<T*>(c.get())) ++rank;
        }
        pw::Transform* under = parent.Get();
        pw::SceneObject* copy = pw::CreateCopy(source, under ? &under->gameObject() : nullptr);
        if (!copy) return Item{};
        for (const auto& c : copy->components()) {
            if (T* t = dynamic_cast<T*>(c.get())) {
                if (rank == 0) return Item(t);
                --rank;
            }
        }
        return Item{};
    }
    void Use(const Item& item) override {
        if (item) item->gameObject().SetActive(true);
    }
    void Free(const Item& item) override {
        if (item) item->gameObject().SetActive(false);
    }
    void Dispose(const Item& item) override {
        if (item) pw::Destroy(&item->gameObject());
    }

private:
    pw::Ref<T> templateItem;
    pw::Ref<pw::Transform> parent;
};

}  // namespace Halvane::Pattern
