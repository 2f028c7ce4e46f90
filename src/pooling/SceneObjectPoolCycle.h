// The cycle of scene-object items: copies of a template object, woken by activating them and put
// to sleep by deactivating them.
#pragma once

#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "pooling/IPoolableCycle.h"

namespace Halvane::Pattern {

class SceneObjectPoolCycle : public IPoolableCycle<pw::SceneObject> {
public:
    SceneObjectPoolCycle(pw::Ref<pw::SceneObject> templateItem, pw::Ref<pw::Transform> parent);

    // A copy of the template under `parent` (at the top level when there is none), keeping the
    // template's local pose and active state; nothing when the template is missing.
    Item Create() override;
    void Use(const Item& item) override;
    void Free(const Item& item) override;
    void Dispose(const Item& item) override;

private:
    pw::Ref<pw::SceneObject> templateItem;
    pw::Ref<pw::Transform> parent;
};

}  // namespace Halvane::Pattern
