// One class-wide pool per behaviour type, set up from a template and a parent. It is separate
// from GlobalPool<T> of the same type. Both fields go back to empty when the runtime is reset.
#pragma once

#include <memory>
#include <utility>

#include "platform/class_wide.h"
#include "platform/object.h"
#include "platform/transform.h"
#include "pooling/BehaviourPoolCycle.h"
#include "pooling/IPoolableCycle.h"
#include "pooling/Pool.h"

namespace Halvane::Pattern {

template <class T>
class BehaviourGlobalPool {
public:
    using Item = PoolItem<T>;
    using Cycle = std::shared_ptr<IPoolableCycle<T>>;

    BehaviourGlobalPool() = delete;

    // Starts over with copies of `templateItem` under `parent`; the pool of the previous set-up is
    // disposed of (its items destroyed).
    static void Initialize(pw::Ref<T> templateItem, pw::Ref<pw::Transform> parent) {
        Cycle cycle = std::make_shared<BehaviourPoolCycle<T>>(templateItem, parent);
        _poolableCycle = cycle;
        if (std::shared_ptr<Pool<T>> old = _pool.get()) old->Dispose();
        _pool = std::make_shared<Pool<T>>(std::move(cycle));
    }

    static Item Get() {
        std::shared_ptr<Pool<T>> pool = _pool.get();
        return pool ? pool->Get(false) : Item{};
    }
    static void Free(const Item& item) {
        if (std::shared_ptr<Pool<T>> pool = _pool.get()) pool->Free(item);
    }
    static void FreeAll() {
        if (std::shared_ptr<Pool<T>> pool = _pool.get()) pool->FreeAll();
    }
    static void DisposeOf(const Item& item) {
        if (std::shared_ptr<Pool<T>> pool = _pool.get()) pool->DisposeOf(item);
    }
    static void Dispose() {
        std::shared_ptr<Pool<T>> pool = _pool.get();
        if (!pool) return;
        pool->Dispose();
        _pool = std::make_shared<Pool<T>>(_poolableCycle.get());
    }

private:
    static inline pw::ClassWide<std::shared_ptr<Pool<T>>> _pool;
    static inline pw::ClassWide<Cycle> _poolableCycle;
};

}  // namespace Halvane::Pattern
