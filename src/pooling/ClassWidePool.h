// What GlobalPool<T> and BehaviourGlobalPool<T> share: one class-wide pool and its cycle per
// `Owner` (so the two keep separate pools for the same item type), the operations on them, and
// starting over with a new cycle. Both fields go back to empty when the runtime is reset.
#pragma once

#include <memory>
#include <utility>

#include "platform/core/class_wide.h"
#include "pooling/IPoolableCycle.h"
#include "pooling/Pool.h"

namespace Halvane::Pattern {

template <class T, class Owner>
class ClassWidePool {
public:
    using Item = PoolItem<T>;
    using Cycle = std::shared_ptr<IPoolableCycle<T>>;

    ClassWidePool() = delete;

    static Item Get() {
        std::shared_ptr<Pool<T>> pool = _pool.get();  // a cycle callback may replace the pool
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
    // Destroys every item and starts a fresh pool over the same cycle, usable at once.
    static void Dispose() {
        std::shared_ptr<Pool<T>> pool = _pool.get();
        if (!pool) return;
        pool->Dispose();
        _pool = std::make_shared<Pool<T>>(_poolableCycle.get());
    }

protected:
    // Keeps `cycle`; the pool made over the old one is disposed of (its items destroyed) and a
    // new, empty pool starts over the new one.
    static void StartOver(Cycle cycle) {
        _poolableCycle = cycle;
        if (std::shared_ptr<Pool<T>> old = _pool.get()) old->Dispose();
        _pool = std::make_shared<Pool<T>>(std::move(cycle));
    }
    static const Cycle& CurrentCycle() { return _poolableCycle.get(); }

private:
    static inline pw::ClassWide<std::shared_ptr<Pool<T>>> _pool;
    static inline pw::ClassWide<Cycle> _poolableCycle;
};

}  // namespace Halvane::Pattern
