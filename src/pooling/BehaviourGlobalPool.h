// One class-wide pool per behaviour type, set up from a template and a parent. It is separate
// from GlobalPool<T> of the same type. Both fields go back to empty when the runtime is reset.
#pragma once

#include <memory>
#include <utility>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "pooling/BehaviourPoolCycle.h"
#include "pooling/ClassWidePool.h"

namespace Halvane::Pattern {

template <class T>
class BehaviourGlobalPool : public ClassWidePool<T, BehaviourGlobalPool<T>> {
    using Base = ClassWidePool<T, BehaviourGlobalPool<T>>;

public:
    using Item = typename Base::Item;
    using Cycle = typename Base::Cycle;

    BehaviourGlobalPool() = delete;

    // Starts over with copies of `templateItem` under `parent`; the pool of the previous set-up is
    // disposed of (its items destroyed).
    static void Initialize(pw::Ref<T> templateItem, pw::Ref<pw::Transform> parent) {
        Base::StartOver(std::make_shared<BehaviourPoolCycle<T>>(templateItem, parent));
    }
};

}  // namespace Halvane::Pattern
