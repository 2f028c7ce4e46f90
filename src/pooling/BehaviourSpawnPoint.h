// A spawn point whose items are copies of a behaviour's scene object, made under `root`.
#pragma once

#include <memory>

#include "pooling/BehaviourPoolCycle.h"
#include "pooling/Pool.h"
#include "pooling/SpawnPoint.h"

namespace Halvane::Pattern {

template <class T>
class BehaviourSpawnPoint : public SpawnPoint<T> {
public:
    void OnCreate() override {
        this->_pool = std::make_shared<Pool<T>>(
            std::make_shared<BehaviourPoolCycle<T>>(this->templateItem, this->root));
        this->_pool->maxCount = this->itemMaxCount;
    }
};

}  // namespace Halvane::Pattern
