// One class-wide pool per item type, over a cycle set from outside. Nothing is made on first use:
// until a cycle is set, Get yields nothing and the other operations do nothing. Both fields go
// back to empty when the runtime is reset.
#pragma once

#include <utility>

#include "pooling/ClassWidePool.h"

namespace Halvane::Pattern {

template <class T>
class GlobalPool : public ClassWidePool<T, GlobalPool<T>> {
    using Base = ClassWidePool<T, GlobalPool<T>>;

public:
    using Item = typename Base::Item;
    using Cycle = typename Base::Cycle;

    GlobalPool() = delete;

    // Replaces the cycle; the pool made over the old one is disposed of (its items destroyed) and
    // a new, empty pool starts over the new one.
    static void SetPoolableCycle(Cycle value) { Base::StartOver(std::move(value)); }
    static const Cycle& GetPoolableCycle() { return Base::CurrentCycle(); }
};

}  // namespace Halvane::Pattern
