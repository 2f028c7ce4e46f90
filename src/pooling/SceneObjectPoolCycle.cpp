/*
 * Gives a pool its four item operations on scene objects, with Use, Free and Dispose skipping an
 * empty item.
 */
#include "pooling/SceneObjectPoolCycle.h"

#include "platform/core/runtime.h"

namespace Halvane::Pattern {

SceneObjectPoolCycle::SceneObjectPoolCycle(pw::Ref<pw::SceneObject> templateItem,
                                           pw::Ref<pw::Transform> parent)
    : templateItem(templateItem), parent(parent) {}

SceneObjectPoolCycle::Item SceneObjectPoolCycle::Create() {
    const pw::SceneObject* original = templateItem.Get();
    if (!original) return Item{};
    pw::Transform* under = parent.Get();
    // CreateCopy takes a scene object as parent, not a Transform, so the parent's own object is
    // passed, or null when there is no parent.
    return Item(pw::CreateCopy(*original, under ? &under->gameObject() : nullptr));
}

void SceneObjectPoolCycle::Use(const Item& item) {
    if (item) item->SetActive(true);
}

void SceneObjectPoolCycle::Free(const Item& item) {
    if (item) item->SetActive(false);
}

void SceneObjectPoolCycle::Dispose(const Item& item) {
    if (item) pw::Destroy(item.Get());
}

}  // namespace Halvane::Pattern
