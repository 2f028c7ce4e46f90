// Pools over plain objects (callback cycles) and over scene objects and behaviours.
#include "pooling/Pool.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "pooling/BehaviourGlobalPool.h"
#include "pooling/BehaviourPoolCycle.h"
#include "pooling/Bullet.h"
#include "pooling/GlobalPool.h"
#include "pooling/PoolExtension.h"
#include "pooling/PoolManager.h"
#include "pooling/SceneObjectPoolCycle.h"
#include "support/pooling_fixture.h"

namespace {

using namespace Halvane::Pattern;

struct Shell {
    int id;
};
using ShellRef = std::shared_ptr<Shell>;

// A pool of shells whose cycle writes down every call ("use 2", "free 1", ...).
class PoolTest : public pwtest::PoolingTest {
protected:
    // Shells get their id from the shared counter, so the first one made in a test is 1 and the
    // log can name items by order of creation. The limit is set after the pool exists; the default
    // of -1 serves the tests that take items without a limit.
    std::shared_ptr<Pool<Shell>> MakePool(int32_t maxCount = -1) {
        auto pool = PoolManager::GetPool<Shell>(
            [this] { return std::make_shared<Shell>(Shell{++made}); },
            [this](const ShellRef& s) { calls.push_back("use " + std::to_string(s->id)); },
            [this](const ShellRef& s) { calls.push_back("free " + std::to_string(s->id)); },
            [this](const ShellRef& s) { calls.push_back("dispose " + std::to_string(s->id)); });
        pool->maxCount = maxCount;
        return pool;
    }
    // Use and free are left null here, so only disposals reach the log. Ids go on from the same
    // counter even when a second pool is built from another cycle. The callbacks keep the
    // fixture's address, so they must not run after the test is over.
    std::shared_ptr<IPoolableCycle<Shell>> MakeCycle() {
        return std::make_shared<PoolableCycle<Shell>>(
            [this] { return std::make_shared<Shell>(Shell{++made}); }, nullptr, nullptr,
            [this](const ShellRef& s) { calls.push_back("dispose " + std::to_string(s->id)); });
    }
    int made = 0;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(PoolTest, FullPoolGivesNothingUntilAFreeThenTheSameItemWokenByUse) {
    auto pool = MakePool(2);
    ShellRef a = pool->Get(false);
    ShellRef b = pool->Get(false);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(pool->IsFull());
    // Both items are out and the limit is 2, so this get must return null without calling the
    // creator; made staying at 2 proves that.
    EXPECT_EQ(pool->Get(false), nullptr);
    EXPECT_EQ(made, 2);

    pool->Free(a);
    EXPECT_EQ(pool->UnusedCount(), 1);
    EXPECT_EQ(pool->Get(false), a);
    // The two shells made above left no use entry: the callback runs when an idle item is handed
    // out again, not when one is created.
    EXPECT_EQ(calls, (Calls{"free 1", "use 1"}));
    EXPECT_EQ(pool->Count(), 2);
    EXPECT_FALSE(pool->HasUnused());
}

TEST_F(PoolTest, ForceCreateMakesANewItemEvenBeyondTheLimitAndLeavesIdleOnes) {
    auto pool = MakePool(2);
    ShellRef a = pool->Get(false);
    ShellRef b = pool->Get(false);
    pool->Free(a);
    // One of the two items is idle here. The forced get passes over it and makes shell 3, which
    // takes the count to 3 although maxCount is 2.
    ShellRef c = pool->Get(true);
    ASSERT_TRUE(c);
    EXPECT_NE(c, a);
    EXPECT_EQ(pool->Count(), 3);
    EXPECT_EQ(pool->UnusedCount(), 1);
    EXPECT_EQ(pool->Get(false), a);  // the idle one is still there
    // Full with nothing idle: even a forced get creates nothing.
    EXPECT_EQ(pool->Get(true), nullptr);
}

TEST_F(PoolTest, FreeIgnoresStrangersEmptyHandlesAndRepeatedFrees) {
    auto pool = MakePool();
    ShellRef a = pool->Get(false);
    pool->Free(std::make_shared<Shell>(Shell{99}));
    pool->Free(nullptr);
    EXPECT_EQ(pool->UnusedCount(), 0);
    EXPECT_TRUE(calls.empty());

    pool->Free(a);
    // If the second free were taken, the same shell would be idle twice and two later gets would
    // give it to two users.
    pool->Free(a);
    EXPECT_EQ(pool->UnusedCount(), 1);
    EXPECT_EQ(calls, (Calls{"free 1"}));
    EXPECT_EQ(pool->Get(false), a);
    EXPECT_NE(pool->Get(false), a);  // a second get of the same item would have been a duplicate
}

TEST_F(PoolTest, FreeAllFreesOnlyTheItemsInUse) {
    auto pool = MakePool();
    ShellRef a = pool->Get(false);
    ShellRef b = pool->Get(false);
    ShellRef c = pool->Get(false);
    pool->Free(b);
    calls.clear();
    pool->FreeAll();
    // Shell 2 was idle already and is skipped; the others are freed in the order they were made.
    // That leaves shell 3 on top of the idle items.
    EXPECT_EQ(calls, (Calls{"free 1", "free 3"}));
    EXPECT_EQ(pool->Count(), 3);
    EXPECT_EQ(pool->UnusedCount(), 3);
    EXPECT_EQ(pool->Get(false), c);  // the last freed comes back first
}

TEST_F(PoolTest, DisposeOfForgetsOneItemInUseOrIdle) {
    auto pool = MakePool();
    ShellRef a = pool->Get(false);
    ShellRef b = pool->Get(false);
    pool->DisposeOf(a);
    EXPECT_EQ(calls, (Calls{"dispose 1"}));
    EXPECT_EQ(pool->Count(), 1);
    pool->Free(a);  // no longer the pool's
    EXPECT_EQ(pool->UnusedCount(), 0);

    pool->Free(b);
    // Here b is idle, so disposal has to take it out of the idle items as well as out of the
    // count, or the next get could hand it out.
    pool->DisposeOf(b);
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_EQ(pool->UnusedCount(), 0);
    // The test still holds b, so the new shell cannot sit at the same address and comparing the
    // pointers is a sound check.
    ShellRef next = pool->Get(false);
    EXPECT_NE(next, b);  // a disposed item never comes back
}

TEST_F(PoolTest, DisposeDestroysEveryItemAndLeavesThePoolEmptyForGood) {
    auto pool = MakePool();
    ShellRef a = pool->Get(false);
    ShellRef b = pool->Get(false);
    pool->Free(b);
    calls.clear();
    pool->Dispose();
    EXPECT_EQ(calls, (Calls{"dispose 1", "dispose 2"}));
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_EQ(pool->UnusedCount(), 0);
    EXPECT_EQ(pool->Get(false), nullptr);
    // After disposal each of these calls must do nothing, even with a handle the pool once owned.
    // The log staying at two entries shows that no callback ran again.
    pool->Free(a);
    pool->FreeAll();
    pool->DisposeOf(a);
    pool->Dispose();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(made, 2);
}

TEST_F(PoolTest, ClassWidePoolNeedsACycleAndStartsOverAfterDispose) {
    EXPECT_EQ(GlobalPool<Shell>::Get(), nullptr);
    GlobalPool<Shell>::Free(std::make_shared<Shell>(Shell{7}));  // nothing to free into: no effect

    GlobalPool<Shell>::SetPoolableCycle(MakeCycle());
    ShellRef a = GlobalPool<Shell>::Get();
    ASSERT_TRUE(a);
    PoolExtension::Free(a);
    EXPECT_EQ(GlobalPool<Shell>::Get(), a);

    // Disposing drops the items but keeps the cycle, so the next get builds a new pool and makes
    // shell 2 instead of returning null.
    GlobalPool<Shell>::Dispose();
    EXPECT_EQ(calls, (Calls{"dispose 1"}));
    ShellRef b = GlobalPool<Shell>::Get();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->id, 2);
    PoolExtension::DisposeOf(b);
    EXPECT_EQ(calls, (Calls{"dispose 1", "dispose 2"}));

    // Setting a new cycle disposes of the items of the old pool.
    GlobalPool<Shell>::Get();
    GlobalPool<Shell>::SetPoolableCycle(MakeCycle());
    // The get just before made shell 3 and threw the handle away, but the pool still owned it, so
    // replacing the cycle disposes of it.
    EXPECT_EQ(calls.back(), "dispose 3");

    // A new run starts with no class-wide pool at all.
    pw::Runtime::Get().Reset();
    EXPECT_EQ(GlobalPool<Shell>::Get(), nullptr);
}

TEST_F(PoolTest, BehaviourCycleWithoutATemplateCreatesNothing) {
    auto pool = PoolManager::GetPool<Bullet>(pw::Ref<Bullet>(), pw::Ref<pw::Transform>());
    EXPECT_FALSE(pool->Get(false));
    // Forcing does not help without a template, and the failed attempts must not count as items,
    // or they would use up a limit.
    EXPECT_FALSE(pool->Get(true));
    EXPECT_EQ(pool->Count(), 0);

    auto objects = PoolManager::GetSceneObjectPool(pw::Ref<pw::SceneObject>(), pw::Ref<pw::Transform>());
    EXPECT_FALSE(objects->Get(false));
}

TEST_F(PoolTest, BehaviourItemsAreCopiesUnderTheParentSleepingWhileIdle) {
    Bullet* original = MakeTemplate<Bullet>("Bullet");
    original->speed = 9;
    pw::SceneObject* parent = pw::SceneObject::Create("Parent");
    auto pool =
        PoolManager::GetPool<Bullet>(pw::Ref<Bullet>(original), pw::Ref<pw::Transform>(&parent->transform()));

    pw::Ref<Bullet> a = pool->Get(false);
    ASSERT_TRUE(a);
    EXPECT_NE(a.Get(), original);
    EXPECT_EQ(a->speed, 9);
    EXPECT_EQ(a->gameObject().parent(), parent);
    EXPECT_TRUE(a->gameObject().activeSelf());

    pool->Free(a);
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_EQ(pool->Get(false), a);
    EXPECT_TRUE(a->gameObject().activeSelf());

    pool->DisposeOf(a);
    Frame();
    EXPECT_FALSE(a);
    EXPECT_TRUE(original);  // the template stays
}

TEST_F(PoolTest, ItemsDestroyedBehindThePoolsBackLeaveIt) {
    pw::SceneObject* original = MakeTemplate("Crate");
    auto pool = PoolManager::GetSceneObjectPool(pw::Ref<pw::SceneObject>(original), pw::Ref<pw::Transform>());
    pool->maxCount = 2;
    pw::Ref<pw::SceneObject> a = pool->Get(false);
    pw::Ref<pw::SceneObject> b = pool->Get(false);
    // One item stays in use and one is idle, so the destruction below covers both kinds.
    pool->Free(b);
    pw::Destroy(a.Get());
    pw::Destroy(b.Get());
    Frame();
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_EQ(pool->UnusedCount(), 0);
    pw::Ref<pw::SceneObject> c = pool->Get(false);  // not full any more, and nothing dead comes back
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "Crate");
}

TEST_F(PoolTest, BehaviourClassWidePoolIsSeparateFromGlobalPool) {
    Bullet* original = MakeTemplate<Bullet>("Bullet");
    EXPECT_FALSE(BehaviourGlobalPool<Bullet>::Get());
    BehaviourGlobalPool<Bullet>::Initialize(pw::Ref<Bullet>(original), pw::Ref<pw::Transform>());
    pw::Ref<Bullet> a = BehaviourGlobalPool<Bullet>::Get();
    ASSERT_TRUE(a);
    PoolExtension::Free(a);  // reaches GlobalPool<Bullet> only, which has no cycle
    EXPECT_TRUE(a->gameObject().activeSelf());
    BehaviourGlobalPool<Bullet>::Free(a);
    EXPECT_FALSE(a->gameObject().activeSelf());

    BehaviourGlobalPool<Bullet>::Initialize(pw::Ref<Bullet>(original), pw::Ref<pw::Transform>());
    Frame();
    EXPECT_FALSE(a);  // the old pool's items went with it
}

}  // namespace
