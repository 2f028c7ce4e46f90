// Spawns bullets that come back to the pool by their own `freed` event (game time) instead of
// the spawn point's wall-clock free.
#pragma once

#include "pooling/BehaviourSpawnPoint.h"
#include "pooling/Bullet.h"

namespace Halvane::Pattern {

class BulletSpawn : public BehaviourSpawnPoint<Bullet> {
    PW_COMPONENT_NAMED(BulletSpawn, "Halvane.Pattern.BulletSpawn")
public:
    void Spawn() override;
};

}  // namespace Halvane::Pattern
