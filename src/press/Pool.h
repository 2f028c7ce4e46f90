// One pool of the line's object pool: a first-in first-out queue of inactive copies of a template.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"

namespace Tarnwick {

struct Pool {
    // working
    std::deque<pw::Ref<pw::SceneObject>> PooledObjects;  // made in the pool manager's creation hook
    // editor-set
    pw::Ref<pw::SceneObject> objectTemplate;
    int32_t poolSize = 0;  // copies made at creation

    void Fields(pw::FieldVisitor& v);
};

}  // namespace Tarnwick
