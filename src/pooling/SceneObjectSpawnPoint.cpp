/*
 * Gives the spawn point its pool of template copies at creation; itemMaxCount is read only then.
 */
#include "pooling/SceneObjectSpawnPoint.h"

#include "pooling/PoolManager.h"

namespace Halvane::Pattern {

void SceneObjectSpawnPoint::OnCreate() {
    _pool = PoolManager::GetSceneObjectPool(templateItem, root);
    _pool->maxCount = itemMaxCount;
}

}  // namespace Halvane::Pattern
