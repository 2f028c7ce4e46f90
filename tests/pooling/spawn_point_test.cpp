// Spawn points: the game-time rhythm, the wall-clock frees, bullets and their life span.
#include <algorithm>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/wall_clock.h"
#include "pooling/BehaviourSpawnPoint.h"
#include "pooling/Bullet.h"
#include "pooling/BulletSpawn.h"
#include "pooling/GlobalBulletSpawn.h"
#include "pooling/GlobalPool.h"
#include "pooling/SceneObjectSpawnPoint.h"
#include "support/pooling_fixture.h"

namespace {

using namespace Halvane::Pattern;

// A plain behaviour spawn point: bullets go back by the wall-clock free, not by their own event.
class BulletVolley : public BehaviourSpawnPoint<Bullet> {
    PW_COMPONENT_NAMED(BulletVolley, "Test.BulletVolley")
};

using Objects = std::vector<pw::SceneObject*>;

class SpawnPointTest : public pwtest::PoolingTest {
protected:
    // A spawn point of crates; `root` is an object of its own (not under the spawn point), at
    // (1, 2, 3).
    SceneObjectSpawnPoint* MakeCrateSpawner(int32_t maxCount, int32_t spanMs, float span) {
        crate = MakeTemplate("Crate");
        rootObject = pw::SceneObject::Create("Root");
        rootObject->transform().SetPosition({1, 2, 3});
        pw::SceneObject* holder = pw::SceneObject::Create("Spawner", nullptr, false);
        auto* sp = holder->AddComponent<SceneObjectSpawnPoint>();
        sp->itemMaxCount = maxCount;
        sp->itemSpanMilliseconds = spanMs;
        sp->span = span;
        sp->root = &rootObject->transform();
        sp->templateItem = crate;
        holder->SetActive(true);  // the creation hook builds the pool from the fields
        return sp;
    }
    BulletSpawn* MakeBulletSpawner(int32_t maxCount, float span, float lifeSpan) {
        bullet = MakeTemplate<Bullet>("Bullet");
        bullet->lifeSpan = lifeSpan;
        bullet->speed = 4;
        rootObject = pw::SceneObject::Create("Muzzle");
        pw::SceneObject* holder = pw::SceneObject::Create("Gun", nullptr, false);
        auto* bs = holder->AddComponent<BulletSpawn>();
        bs->itemMaxCount = maxCount;
        bs->span = span;
        bs->root = &rootObject->transform();
        bs->templateItem = bullet;
        holder->SetActive(true);
        return bs;
    }
    Objects Items() const { return ActiveChildren(*rootObject); }
    size_t AllItems() const { return rootObject->children().size(); }

    pw::SceneObject* crate = nullptr;
    Bullet* bullet = nullptr;
    pw::SceneObject* rootObject = nullptr;
};

// A half-second frame is longer than one span: it still spawns only once, and the overshoot is
// dropped.
class LongFrameTest : public SpawnPointTest, public ::testing::WithParamInterface<float> {};

TEST_P(LongFrameTest, SpawnsOnceAndTheNextComesASpanLater) {
    const float span = GetParam();
    MakeCrateSpawner(-1, 0, span);
    Frame(0);  // start hook
    Frame(0.5);
    ASSERT_EQ(pw::Time::FrameSeconds(), 0.5f);
    EXPECT_EQ(AllItems(), 1u);
    // In 50 ms frames: not before the span is up, and by the frame after it.
    const int framesPerSpan = static_cast<int>(span / 0.05f + 0.5f);
    Ticks(framesPerSpan - 1, 50);
    EXPECT_EQ(AllItems(), 1u);
    Ticks(2, 50);
    EXPECT_EQ(AllItems(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Spans, LongFrameTest, ::testing::Values(0.2f, 0.1f));

TEST_F(SpawnPointTest, FullPoolWaitsForTheWallClockFreesAndReusesTheLastFreedFirst) {
    SceneObjectSpawnPoint* sp = MakeCrateSpawner(3, 1000, 0.2f);
    Objects spawned;
    for (int i = 0; i < 3; ++i) {
        Tick(200);  // spawns at 200, 400 and 600 ms
        ASSERT_EQ(AllItems(), static_cast<size_t>(i + 1));
        spawned.push_back(rootObject->children().back().get());
        EXPECT_EQ(spawned.back()->transform().position().y, 2.0f);
    }
    Ticks(2, 200);  // 800 and 1000 ms: full, nothing taken
    EXPECT_EQ(AllItems(), 3u);
    EXPECT_EQ(Items().size(), 3u);

    Tick(200);  // 1200 ms: the first item goes back after this frame's attempt
    EXPECT_FALSE(spawned[0]->activeSelf());
    Tick(200);  // 1400 ms: it is taken again (and the second one goes back)
    EXPECT_TRUE(spawned[0]->activeSelf());
    EXPECT_FALSE(spawned[1]->activeSelf());
    EXPECT_EQ(AllItems(), 3u);

    // Let everything come back (second at 1400, third at 1600, first again at 2400), then spawn.
    sp->isPaused = true;
    AdvanceClock(2000);
    Tick(200);
    EXPECT_TRUE(Items().empty());
    sp->isPaused = false;
    Objects order;
    for (int i = 0; i < 3; ++i) {
        Tick(200);
        Objects now = Items();
        ASSERT_EQ(now.size(), static_cast<size_t>(i + 1));
        for (pw::SceneObject* o : now)
            if (std::find(order.begin(), order.end(), o) == order.end()) order.push_back(o);
    }
    EXPECT_EQ(order, (Objects{spawned[0], spawned[2], spawned[1]}));
    EXPECT_EQ(AllItems(), 3u);
}

TEST_F(SpawnPointTest, WithoutAFreeSpanALimitedPoolStopsOnceFull) {
    MakeCrateSpawner(2, 0, 0.2f);
    Ticks(20, 200);
    EXPECT_EQ(AllItems(), 2u);
    EXPECT_EQ(Items().size(), 2u);
    EXPECT_EQ(pw::WallClock::Pending(), 0u);
}

TEST_F(SpawnPointTest, TimeScaleZeroStopsSpawnsAndBulletsButNotTheWallClockFrees) {
    MakeCrateSpawner(-1, 1000, 0.2f);
    pw::SceneObject* crates = rootObject;
    MakeBulletSpawner(1, 0.2f, 1.0f);
    pw::SceneObject* muzzle = rootObject;
    Tick(200);
    ASSERT_EQ(crates->children().size(), 1u);
    ASSERT_EQ(muzzle->children().size(), 1u);
    pw::SceneObject* firstCrate = crates->children()[0].get();
    pw::SceneObject* shot = muzzle->children()[0].get();

    pw::Time::SetScale(0);
    const float y = shot->transform().position().y;
    Ticks(30, 100);  // three seconds of wall clock, no game time
    EXPECT_EQ(crates->children().size(), 1u);
    EXPECT_FALSE(firstCrate->activeSelf());  // freed 1000 ms after its spawn
    EXPECT_TRUE(shot->activeSelf());         // its life span counts game time
    EXPECT_EQ(shot->transform().position().y, y);

    pw::Time::SetScale(1);
    Tick(200);
    EXPECT_TRUE(firstCrate->activeSelf());  // spawning goes on, reusing the freed crate
    EXPECT_GT(shot->transform().position().y, y);
}

// With 0.25 s frames every game time here is exact: activated at 0.25, exactly 1 s has passed at
// 1.25 (still flying) and more than 1 s at 1.5 (freed).
TEST_F(SpawnPointTest, BulletIsFreedInTheFirstFramePastItsLifeSpan) {
    MakeBulletSpawner(1, 0.25f, 1.0f);
    Tick(250);
    ASSERT_EQ(AllItems(), 1u);
    pw::SceneObject* shot = rootObject->children()[0].get();
    Ticks(3, 250);                                    // t = 1.0
    EXPECT_EQ(shot->transform().position().y, 3.0f);  // three frames of 4 units/s x 0.25 s
    Tick(250);                                        // t = 1.25: exactly 1 s
    EXPECT_TRUE(shot->activeSelf());
    Tick(250);  // t = 1.5
    EXPECT_FALSE(shot->activeSelf());

    // Taken again at 1.75: its life starts over, and the spawner subscribes anew.
    Tick(250);
    EXPECT_TRUE(shot->activeSelf());
    EXPECT_EQ(shot->transform().position().y, 1.0f);  // back at the muzzle, then one frame's flight
    Ticks(4, 250);                                    // t = 2.75: exactly 1 s again
    EXPECT_TRUE(shot->activeSelf());
    Tick(250);
    EXPECT_FALSE(shot->activeSelf());
    EXPECT_EQ(AllItems(), 1u);
}

TEST_F(SpawnPointTest, DestroyingASpawnPointDestroysItsItemsInFlightAndIdle) {
    SceneObjectSpawnPoint* sp = MakeCrateSpawner(-1, 1000, 0.2f);
    Ticks(6, 200);  // six crates; the first ones are already back in the pool
    ASSERT_EQ(AllItems(), 6u);
    ASSERT_LT(Items().size(), 6u);
    std::vector<pw::Ref<pw::SceneObject>> crates;
    for (const auto& c : rootObject->children()) crates.emplace_back(c.get());

    pw::Destroy(&sp->gameObject());
    Tick(200);
    for (const auto& c : crates) EXPECT_FALSE(c);
    EXPECT_TRUE(rootObject->children().empty());
    Ticks(10, 200);  // the frees still pending find nothing to do
    EXPECT_TRUE(crate);
}

TEST_F(SpawnPointTest, APlainBehaviourSpawnPointPlacesItemsAndFreesThemByTheWallClock) {
    bullet = MakeTemplate<Bullet>("Bullet");
    bullet->lifeSpan = 0.1f;
    rootObject = pw::SceneObject::Create("Muzzle");
    rootObject->transform().SetPosition({0, 5, 0});
    pw::SceneObject* holder = pw::SceneObject::Create("Volley", nullptr, false);
    auto* volley = holder->AddComponent<BulletVolley>();
    volley->itemMaxCount = 1;
    volley->itemSpanMilliseconds = 700;
    volley->root = &rootObject->transform();
    volley->templateItem = bullet;
    holder->SetActive(true);

    Tick(200);
    ASSERT_EQ(AllItems(), 1u);
    pw::SceneObject* shot = rootObject->children()[0].get();
    EXPECT_EQ(shot->transform().position().y, 5.0f);
    Ticks(2, 200);  // past its life span, but nobody listens to its event
    EXPECT_TRUE(shot->activeSelf());
    Tick(300);  // 900 ms: 700 ms after the spawn
    EXPECT_FALSE(shot->activeSelf());
}

TEST_F(SpawnPointTest, GlobalBulletSpawnUsesTheClassWidePoolAndTheWallClock) {
    bullet = MakeTemplate<Bullet>("Bullet");
    bullet->lifeSpan = 0.1f;
    rootObject = pw::SceneObject::Create("Muzzle");
    rootObject->transform().SetPosition({0, 5, 0});
    pw::SceneObject* holder = pw::SceneObject::Create("Turret", nullptr, false);
    auto* gs = holder->AddComponent<GlobalBulletSpawn>();
    gs->itemSpanMilliseconds = 500;
    gs->span = 0.2f;
    gs->root = &rootObject->transform();
    gs->templateItem = bullet;
    holder->SetActive(true);

    Tick(200);
    ASSERT_EQ(AllItems(), 1u);
    pw::SceneObject* shot = rootObject->children()[0].get();
    EXPECT_EQ(shot->transform().position().y, 5.0f);
    Ticks(2, 200);  // well past its life span: nobody listens, it keeps flying
    EXPECT_TRUE(shot->activeSelf());
    Tick(200);  // 800 ms, after this frame's spawn: 500 ms after its own
    EXPECT_FALSE(shot->activeSelf());

    // A second spawner starts the class-wide pool over and takes the old bullets with it.
    gs->isPaused = true;
    pw::Ref<pw::SceneObject> old(shot);
    pw::SceneObject* other = pw::SceneObject::Create("Turret2", nullptr, false);
    auto* gs2 = other->AddComponent<GlobalBulletSpawn>();
    gs2->templateItem = bullet;
    other->SetActive(true);
    Tick(200);
    EXPECT_FALSE(old);
    EXPECT_TRUE(rootObject->children().empty());
    pw::Ref<Bullet> fresh = GlobalPool<Bullet>::Get();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->gameObject().parent(), nullptr);
}

}  // namespace
