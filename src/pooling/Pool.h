// A pool that hands out items and takes them back, reusing the most recently returned first.
//
// Items destroyed behind the pool's back (a scene change, a stray Destroy) drop out of it on the
// next operation, so they neither count towards maxCount nor come back from Get.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pooling/IPoolableCycle.h"

namespace Halvane::Pattern {

template <class T>
class Pool {
public:
    using Item = PoolItem<T>;
    using Cycle = std::shared_ptr<IPoolableCycle<T>>;

    explicit Pool(Cycle adaptor) : _adaptor(std::move(adaptor)) {}
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    // Dropping a pool leaves its items alone: only Dispose() destroys them.
    ~Pool() = default;

private:
    struct Known {
        Item item;
        uint64_t serial;  // creation order, so that whole-pool walks are deterministic
        bool idle;
    };
    using Traits = PoolItemTraits<T>;

    bool _isDisposed = false;
    std::vector<Item> _unused;                  // the idle stack, top at the back
    std::unordered_map<uint64_t, Known> _pool;  // every live item, in use or idle, by identity

public:
    int32_t maxCount = -1;  // 0 or less: no limit

private:
    Cycle _adaptor;
    uint64_t nextSerial_ = 0;

public:
    int32_t UnusedCount() const {
        return static_cast<int32_t>(
            std::count_if(_unused.begin(), _unused.end(), [](const Item& i) { return Traits::Present(i); }));
    }
    bool HasUnused() const { return UnusedCount() > 0; }
    int32_t Count() const {
        return static_cast<int32_t>(std::count_if(
            _pool.begin(), _pool.end(), [](const auto& e) { return Traits::Present(e.second.item); }));
    }
    bool IsFull() const { return maxCount > 0 && Count() >= maxCount; }

    // An idle item woken with Use, else a new one; empty when the pool is full with nothing idle
    // or has no cycle. forceCreate makes a new item even when idle ones wait (and then the size
    // limit stops it only while nothing is idle).
    Item Get(bool forceCreate = false) {
        Cycle cycle = _adaptor;  // a cycle callback may replace the pool's own
        if (!cycle) return Item{};
        Prune();
        if (IsFull() && _unused.empty()) return Item{};
        if (!forceCreate) {
            while (!_unused.empty()) {
                Item item = std::move(_unused.back());
                _unused.pop_back();
                if (!Traits::Present(item)) continue;
                auto it = _pool.find(Traits::Identity(item));
                if (it == _pool.end() || !it->second.idle) continue;
                it->second.idle = false;
                cycle->Use(item);
                return item;
            }
        }
        Item item = cycle->Create();
        if (Traits::Present(item)) {
            auto [it, added] = _pool.try_emplace(Traits::Identity(item), Known{item, nextSerial_, false});
            if (added) ++nextSerial_;
        }
        return item;
    }

    // Puts an item of this pool to sleep and onto the idle stack. Anything else, and an item that
    // is idle already, is ignored, so the idle stack never holds an item twice.
    void Free(const Item& item) {
        if (!Traits::Present(item)) return;
        auto it = _pool.find(Traits::Identity(item));
        if (it == _pool.end() || it->second.idle) return;
        it->second.idle = true;  // before the cycle runs: its hooks may free the item again
        if (Cycle cycle = _adaptor) cycle->Free(item);
        _unused.push_back(item);
    }

    // Frees every item in use, oldest first; idle ones stay as they are.
    void FreeAll() {
        Prune();
        for (const Item& item : Snapshot(/*inUseOnly=*/true)) Free(item);
    }

    // Destroys one item for good and forgets it (also when it was idle).
    void DisposeOf(const Item& item) {
        if (!Traits::Present(item)) return;
        Cycle cycle = _adaptor;
        if (!cycle) return;  // disposed pool: it knows no items and has no cycle to destroy with
        const uint64_t id = Traits::Identity(item);
        cycle->Dispose(item);
        Forget(id);
    }

    // Destroys every item, in use or idle, and leaves the pool empty for good.
    void Dispose() {
        if (_isDisposed) return;
        _isDisposed = true;
        Cycle cycle = std::move(_adaptor);
        _adaptor = nullptr;
        std::vector<Item> items = Snapshot(/*inUseOnly=*/false);
        _unused.clear();
        _pool.clear();
        if (!cycle) return;
        for (const Item& item : items)
            if (Traits::Present(item)) cycle->Dispose(item);
    }

private:
    void Prune() {
        std::erase_if(_unused, [](const Item& i) { return !Traits::Present(i); });
        std::erase_if(_pool, [](const auto& e) { return !Traits::Present(e.second.item); });
    }

    void Forget(uint64_t id) {
        auto it = _pool.find(id);
        if (it == _pool.end()) return;
        if (it->second.idle) {
            std::erase_if(_unused, [id](const Item& i) { return Traits::Identity(i) == id; });
        }
        _pool.erase(it);
    }

    std::vector<Item> Snapshot(bool inUseOnly) const {
        std::vector<const Known*> known;
        known.reserve(_pool.size());
        for (const auto& e : _pool)
            if (!inUseOnly || !e.second.idle) known.push_back(&e.second);
        std::sort(known.begin(), known.end(),
                  [](const Known* a, const Known* b) { return a->serial < b->serial; });
        std::vector<Item> items;
        items.reserve(known.size());
        for (const Known* k : known) items.push_back(k->item);
        return items;
    }
};

}  // namespace Halvane::Pattern
