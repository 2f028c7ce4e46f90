#include "press/PoolManager.h"

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace Tarnwick {

void PoolManager::Fields(pw::FieldVisitor& v) {
    v("pools", pools, pw::MaxItems(64));
}

void PoolManager::OnCreate() {
    Instance = this;
    for (Pool& pool : pools) {
        pool.PooledObjects.clear();
        for (int32_t i = 0; i < pool.poolSize; ++i) MakeCopy(pool);
    }
}

pw::SceneObject* PoolManager::GetPoolObject(int32_t objectType) {
    if (!KnownType(objectType, "GetPoolObject")) return nullptr;
    Pool& pool = pools[static_cast<size_t>(objectType)];
    // A copy destroyed by someone else while queued is skipped, not handed out.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (pool.PooledObjects.empty()) AddSizePool(kGrowth, objectType);
        while (!pool.PooledObjects.empty()) {
            pw::SceneObject* object = pool.PooledObjects.front().Get();
            pool.PooledObjects.pop_front();
            if (object == nullptr || object->destroyPending) continue;
            object->SetActive(true);
            return object;
        }
    }
    pw::Log::Warning(Describe() + ": pool " + std::to_string(objectType) +
                     " could not make a copy (no template)");
    return nullptr;
}

void PoolManager::SetPoolObject(pw::SceneObject* pooledObject, int32_t objectType) {
    if (pooledObject == nullptr || !KnownType(objectType, "SetPoolObject")) return;
    auto& queue = pools[static_cast<size_t>(objectType)].PooledObjects;
    // Queued twice, one copy would be handed out twice while in use.
    const bool queued =
        std::any_of(queue.begin(), queue.end(),
                    [pooledObject](const pw::Ref<pw::SceneObject>& r) { return r == pooledObject; });
    if (!queued) queue.emplace_back(pooledObject);
    pooledObject->SetActive(false);
}

void PoolManager::AddSizePool(float amount, int32_t objectType) {
    if (!KnownType(objectType, "AddSizePool")) return;
    Pool& pool = pools[static_cast<size_t>(objectType)];
    if (!pool.objectTemplate) return;
    for (int32_t made = 0; static_cast<float>(made) < amount; ++made) MakeCopy(pool);
}

bool PoolManager::KnownType(int32_t objectType, const char* operation) const {
    if (objectType >= 0 && static_cast<size_t>(objectType) < pools.size()) return true;
    pw::Log::Warning(Describe() + ": " + operation + " with object type " + std::to_string(objectType) +
                     " (have " + std::to_string(pools.size()) + " pools); nothing done");
    return false;
}

// A new copy waits in the pool without running its hooks: a coin object's enable hook counts a
// side choice and buzzes, which belongs to its first real use.
void PoolManager::MakeCopy(Pool& pool) {
    if (!pool.objectTemplate) return;
    const pw::SceneObject& original = *pool.objectTemplate.Get();
    pw::SceneObject* copy = nullptr;
    {
        pw::Runtime::BuildScope quiet;
        copy = pw::CreateCopy(original, original.transform().position(), original.transform().rotation());
        if (!copy) return;  // refused (too many live objects): the pool does not grow
        copy->SetActive(false);
    }
    pool.PooledObjects.emplace_back(copy);
}

}  // namespace Tarnwick
