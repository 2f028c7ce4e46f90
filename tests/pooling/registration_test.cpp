// Scene files can reach the pooling components, and a copied spawn point keeps its settings.
#include "platform/core/component_registry.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "pooling/SceneObjectSpawnPoint.h"
#include "pooling/register_components.h"
#include "support/pooling_fixture.h"

namespace {

using namespace Halvane::Pattern;

class PoolingRegistrationTest : public pwtest::PoolingTest {};

TEST_F(PoolingRegistrationTest, TypesAreKnownByTheirNamespacedSceneNames) {
    RegisterPoolingComponents();
    for (const char* name : {"Halvane.Pattern.Bullet", "Halvane.Pattern.BulletSpawn",
                             "Halvane.Pattern.GlobalBulletSpawn", "Halvane.Pattern.SceneObjectSpawnPoint"}) {
        SCOPED_TRACE(name);
        auto made = pw::ComponentRegistry::Create(name);
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->TypeName(), name);
    }
}

TEST_F(PoolingRegistrationTest, ACopiedSpawnPointBuildsItsOwnPoolFromTheCopiedFields) {
    pw::SceneObject* crate = MakeTemplate("Crate");
    pw::SceneObject* spawner = MakeTemplate("Spawner");
    pw::SceneObject* muzzle = pw::SceneObject::Create("Muzzle", spawner);
    auto* sp = spawner->AddComponent<SceneObjectSpawnPoint>();
    sp->itemMaxCount = 2;
    // Zero turns the timed frees off, so nothing goes back to the pool during the test and the
    // limit of 2 alone decides how many crates appear.
    sp->itemSpanMilliseconds = 0;
    sp->span = 0.1f;
    sp->root = &muzzle->transform();
    sp->templateItem = crate;

    pw::SceneObject* copy = pw::CreateCopy(*spawner);
    // One second in steps of 100 ms leaves room for far more than two spawns at a span of 0.1 s,
    // so the count below shows the limit at work.
    Ticks(10, 100);
    pw::SceneObject* copiedMuzzle = copy->FindChild("Muzzle");
    ASSERT_NE(copiedMuzzle, nullptr);
    EXPECT_EQ(copiedMuzzle->children().size(), 2u);  // its own root, its own limit
    // If the copied root still pointed at the original's muzzle, the copy's crates would land
    // here.
    EXPECT_TRUE(muzzle->children().empty());
}

}  // namespace
