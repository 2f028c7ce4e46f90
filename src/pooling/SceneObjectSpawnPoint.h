// A spawn point whose items are copies of a scene object, made under `root`.
#pragma once

#include "platform/core/scene_object.h"
#include "pooling/SpawnPoint.h"

namespace Halvane::Pattern {

class SceneObjectSpawnPoint : public SpawnPoint<pw::SceneObject> {
    PW_COMPONENT_NAMED(SceneObjectSpawnPoint, "Halvane.Pattern.SceneObjectSpawnPoint")
public:
    void OnCreate() override;
};

}  // namespace Halvane::Pattern
