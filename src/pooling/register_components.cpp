/*
 * Registers the pooling components with the platform's registry, one call per type; a component
 * left out of this list is not registered by RegisterPoolingComponents.
 */
#include "pooling/register_components.h"

#include "platform/core/component_registry.h"
#include "pooling/Bullet.h"
#include "pooling/BulletSpawn.h"
#include "pooling/GlobalBulletSpawn.h"
#include "pooling/SceneObjectSpawnPoint.h"

void RegisterPoolingComponents() {
    using namespace Halvane::Pattern;
    pw::ComponentRegistry::Register<Bullet>();
    pw::ComponentRegistry::Register<BulletSpawn>();
    pw::ComponentRegistry::Register<GlobalBulletSpawn>();
    pw::ComponentRegistry::Register<SceneObjectSpawnPoint>();
}
