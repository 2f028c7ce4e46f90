// The cycle a pool drives its items through: create, wake from the idle stack, put to sleep,
// destroy for good. Pools know nothing else about their items.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/core/object.h"

namespace Halvane::Pattern {

// How a pool holds an item of type T. Engine objects (scene objects, behaviours) are held by a
// handle that reads absent once the engine destroys them, so a pool never hands out a dead item;
// any other object is shared with the pool, which keeps it alive while it knows it.
template <class T, class = void>
struct PoolItemTraits {
    using Handle = std::shared_ptr<T>;
    static bool Present(const Handle& h) { return h != nullptr; }
    // Stable while the pool holds the item (the pool's share keeps the address taken).
    static uint64_t Identity(const Handle& h) { return reinterpret_cast<uintptr_t>(h.get()); }
};

template <class T>
struct PoolItemTraits<T, std::enable_if_t<std::is_base_of_v<pw::Object, T>>> {
    using Handle = pw::Ref<T>;
    static bool Present(const Handle& h) { return static_cast<bool>(h); }
    // Engine identities are never reused within a run; 0 stands for an absent item.
    static uint64_t Identity(const Handle& h) {
        T* p = h.Get();
        return p ? p->InstanceId() : 0;
    }
};

template <class T>
using PoolItem = typename PoolItemTraits<T>::Handle;

template <class T>
class IPoolableCycle {
public:
    using Item = PoolItem<T>;

    virtual ~IPoolableCycle() = default;

    // A new item, or an empty one when nothing can be made.
    virtual Item Create() = 0;
    virtual void Use(const Item& item) = 0;
    virtual void Free(const Item& item) = 0;
    virtual void Dispose(const Item& item) = 0;
};

}  // namespace Halvane::Pattern
