// Factory of pools. Every call makes a new pool: nothing is cached or shared.
// (Not to be confused with the press line's own coin pool.)
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "pooling/BehaviourPoolCycle.h"
#include "pooling/IPoolableCycle.h"
#include "pooling/Pool.h"
#include "pooling/PoolableCycle.h"

namespace Halvane::Pattern {

class PoolManager {
public:
    PoolManager() = delete;

    template <class T>
    static std::shared_ptr<Pool<T>> GetPool(std::shared_ptr<IPoolableCycle<T>> adaptator) {
        return std::make_shared<Pool<T>>(std::move(adaptator));
    }

    // Over callbacks; name the item type: GetPool<Shell>(make, wake, sleep, scrap).
    template <class T>
    static std::shared_ptr<Pool<T>> GetPool(std::function<PoolItem<T>()> create,
                                            std::function<void(const PoolItem<T>&)> use = {},
                                            std::function<void(const PoolItem<T>&)> free = {},
                                            std::function<void(const PoolItem<T>&)> dispose = {}) {
        return GetPool<T>(std::make_shared<PoolableCycle<T>>(std::move(create), std::move(use),
                                                             std::move(free), std::move(dispose)));
    }

    // Copies of a behaviour's scene object under `parent`.
    template <class T>
    static std::shared_ptr<Pool<T>> GetPool(pw::Ref<T> templateItem, pw::Ref<pw::Transform> parent) {
        return GetPool<T>(std::make_shared<BehaviourPoolCycle<T>>(templateItem, parent));
    }

    // Copies of a scene object under `parent`.
    static std::shared_ptr<Pool<pw::SceneObject>> GetSceneObjectPool(pw::Ref<pw::SceneObject> templateItem,
                                                                     pw::Ref<pw::Transform> parent);
};

}  // namespace Halvane::Pattern
