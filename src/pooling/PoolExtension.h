// Shortcuts that hand an item back to (or dispose of it through) the class-wide GlobalPool of its
// own type. They never reach BehaviourGlobalPool.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/core/object.h"
#include "pooling/GlobalPool.h"

namespace Halvane::Pattern {

class PoolExtension {
public:
    PoolExtension() = delete;

    template <class T>
    static void Free(const pw::Ref<T>& item) {
        GlobalPool<T>::Free(item);
    }
    template <class T>
    requires std::is_base_of_v<pw::Object, T>
    static void Free(T* item) { GlobalPool<T>::Free(pw::Ref<T>(item)); }
    template <class T>
    static void Free(const std::shared_ptr<T>& item) {
        GlobalPool<T>::Free(item);
    }

    template <class T>
    static void DisposeOf(const pw::Ref<T>& item) {
        GlobalPool<T>::DisposeOf(item);
    }
    template <class T>
    requires std::is_base_of_v<pw::Object, T>
    static void DisposeOf(T* item) { GlobalPool<T>::DisposeOf(pw::Ref<T>(item)); }
    template <class T>
    static void DisposeOf(const std::shared_ptr<T>& item) {
        GlobalPool<T>::DisposeOf(item);
    }
};

}  // namespace Halvane::Pattern
