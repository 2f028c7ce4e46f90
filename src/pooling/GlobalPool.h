// One class-wide pool per item type, over a cycle set from outside. Nothing is made on first use:
// until a cycle is set, Get yields nothing and the other operations do nothing. Both fields go
// back to empty when the runtime is reset.
#pragma once

#include <memory>
#include <utility>

#include "platform/class_wide.h"
#include "pooling/IPoolableCycle.h"
#include "pooling/Pool.h"

namespace Halvane::Pattern {

template <class T>
class GlobalPool {
public:
    using Item = PoolItem<T>;
    using Cycle = std::shared_ptr<IPoolableCycle<T>>;

    GlobalPool() = delete;

    // Replaces the cycle; the pool made over the old one is disposed of (its items destroyed) and
    // a new, empty pool starts over the new one.
    static void SetPoolableCycle(Cycle value) {
        _poolableCycle = value;
        if (std::shared_ptr<Pool<T>> old = _pool.get()) old->Dispose();
        _pool = std::make_shared<Pool<T>>(std::move(value));
    }
    static const Cycle& GetPoolableCycle() { return _poolableCycle.get(); }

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

private:
    static inline pw::ClassWide<std::shared_ptr<Pool<T>>> _pool;
    static inline pw::ClassWide<Cycle> _poolableCycle;
};

}  // namespace Halvane::Pattern
