/*
 * Wraps a template and a parent in a scene-object cycle and returns a new pool over it, owned by
 * the caller.
 */
#include "pooling/PoolManager.h"

#include "pooling/SceneObjectPoolCycle.h"

namespace Halvane::Pattern {

std::shared_ptr<Pool<pw::SceneObject>> PoolManager::GetSceneObjectPool(pw::Ref<pw::SceneObject> templateItem,
                                                                       pw::Ref<pw::Transform> parent) {
    return GetPool<pw::SceneObject>(std::make_shared<SceneObjectPoolCycle>(templateItem, parent));
}

}  // namespace Halvane::Pattern
