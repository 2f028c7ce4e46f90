// A cycle made of four optional callbacks, for items the library has no built-in cycle for.
#pragma once

#include <functional>
#include <utility>

#include "pooling/IPoolableCycle.h"

namespace Halvane::Pattern {

// Forwards each pool step to its callback and skips an unset one; the pool keeps its own idle and
// in-use records, so reuse works even without use or free callbacks.
template <class T>
class PoolableCycle : public IPoolableCycle<T> {
public:
    using Item = PoolItem<T>;
    using Maker = std::function<Item()>;
    using Step = std::function<void(const Item&)>;

    explicit PoolableCycle(Maker create = {}, Step use = {}, Step free = {}, Step dispose = {})
        : create(std::move(create)),
          use(std::move(use)),
          free(std::move(free)),
          dispose(std::move(dispose)) {}

    // Without a maker the item is empty, and Pool::Get returns it without recording it.
    Item Create() override { return create ? create() : Item{}; }
    void Use(const Item& item) override {
        if (use) use(item);
    }
    void Free(const Item& item) override {
        if (free) free(item);
    }
    void Dispose(const Item& item) override {
        // Without this callback the pool merely forgets the item.
        if (dispose) dispose(item);
    }

private:
    Maker create;
    Step use;
    Step free;
    Step dispose;
};

}  // namespace Halvane::Pattern
