// The press line's object pool: pool 0 holds the coin objects. A pool that runs empty grows by five
// copies; copies are never destroyed, only handed out and back.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "press/Pool.h"

namespace Tarnwick {

class PoolManager : public pw::Behaviour {
    PW_COMPONENT_NAMED(PoolManager, "Tarnwick.PoolManager")
public:
    static inline pw::Ref<PoolManager> Instance;

    // editor-set
    std::vector<Pool> pools;  // the index is the object type; 0 is the coin object

    void Fields(pw::FieldVisitor& v) override;

    void OnCreate() override;

    // The oldest copy, activated (its enable hook runs now); null for an unknown type.
    pw::SceneObject* GetPoolObject(int32_t objectType);
    // Hands a copy back: queued, then deactivated, keeping its parent and position.
    void SetPoolObject(pw::SceneObject* pooledObject, int32_t objectType);
    // Makes the smallest whole number of copies not below `amount` (none for zero or less).
    void AddSizePool(float amount, int32_t objectType);

    static constexpr float kGrowth = 5.0f;

private:
    bool KnownType(int32_t objectType, const char* operation) const;
    void MakeCopy(Pool& pool);
};

}  // namespace Tarnwick
