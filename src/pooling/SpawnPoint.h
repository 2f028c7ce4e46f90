// Takes an item from its pool every `span` seconds of game time, places it at `root` and hands it
// back `itemSpanMilliseconds` of wall-clock time later. Subclasses build the pool in their
// creation hook.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/wall_clock.h"
#include "pooling/IPoolableCycle.h"
#include "pooling/Pool.h"

namespace Halvane::Pattern {

template <class T>
class SpawnPoint : public pw::Behaviour {
public:
    using Item = PoolItem<T>;

    // editor-set
    int32_t itemMaxCount = -1;            // handed to the pool as maxCount; 0 or less: no limit
    int32_t itemSpanMilliseconds = 1000;  // wall clock; 0 or less: the spawn point never frees
    float span = 0.2f;                    // game seconds between two spawns

private:
    // working
    float _timer = 0;

public:
    // editor-set
    pw::Ref<pw::Transform> root;
    Item templateItem;
    bool isPaused = false;

protected:
    // working
    std::shared_ptr<Pool<T>> _pool;

public:
    void Fields(pw::FieldVisitor& v) override {
        v("itemMaxCount", itemMaxCount);
        v("itemSpanMilliseconds", itemSpanMilliseconds);
        v("span", span, pw::Wait());  // shorter would spawn every frame
        v("root", root);
        if constexpr (std::is_base_of_v<pw::Object, T>) v("templateItem", templateItem);
        v("isPaused", isPaused);
    }

    void OnCreate() override = 0;

    void OnStart() override { _timer = span; }

    // At most one spawn per frame: an overshoot of the timer is dropped, and an attempt that
    // finds the pool full still costs a whole span.
    void OnUpdate() override {
        if (isPaused || !_pool) return;
        _timer = _timer - pw::Time::FrameSeconds();
        if (_timer <= 0) {
            _timer = span;
            Spawn();
        }
    }

    virtual void Spawn() {
        if (!_pool) return;
        Item item = _pool->Get(false);
        if (!PoolItemTraits<T>::Present(item)) return;
        if constexpr (std::is_same_v<T, pw::SceneObject>) {
            if (root) item->transform().SetPosition(root->position());
        } else if constexpr (std::is_base_of_v<pw::Behaviour, T>) {
            if (root) item->transform().SetPosition(root->position());
        }
        DelayedFree(item);
    }

    void OnDestroy() override {
        if (_pool) _pool->Dispose();
    }

protected:
    // Counts wall-clock time, whatever the time scale or isPaused say. The pool is watched, not
    // held: once the spawn point is gone (and its pool disposed of) the free does nothing.
    void DelayedFree(const Item& item) {
        if (itemSpanMilliseconds <= 0) return;
        std::weak_ptr<Pool<T>> pool = _pool;
        pw::WallClock::After(itemSpanMilliseconds, [pool, item] {
            if (std::shared_ptr<Pool<T>> live = pool.lock()) live->Free(item);
        });
    }
};

}  // namespace Halvane::Pattern
