/*
 * Runs the coin pool, the two collection boxes and the feed stock in simulated frames. The pool
 * tests call the pool directly and read its queue of waiting copies. The box tests drop coins into
 * one box until a full count sends it away, then follow the moves until the boxes have changed
 * places and the coins are queued again. The feed tests slide a tagged blade in and out of the
 * stock and compare sound, haptics, queue and stored balance. Checks that depend on a trigger come
 * after a few frames, once physics has had time to report it.
 */
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "platform/core/log.h"
#include "platform/host/settings.h"
#include "platform/services/audio.h"
#include "platform/services/haptics.h"
#include "platform/services/tween.h"
#include "state/game_data.h"
#include "support/press_fixture.h"

namespace {

using Tarnwick::CollectBox;
using Tarnwick::GameData;

class PoolTest : public pwtest::PressTest {};

TEST_F(PoolTest, EmptyPoolMakesFiveQuietCopiesAndReturnsTheFirst) {
    MakeHaptics();
    auto* pool = MakePool(MakeCoinTemplate(), 0);
    // Nothing waits, so the ask below must grow the pool first: five copies are made, one is taken
    // out and four stay queued.
    ASSERT_TRUE(pool->pools[0].PooledObjects.empty());
    pw::SceneObject* first = pool->GetPoolObject(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->activeSelf());
    ASSERT_EQ(pool->pools[0].PooledObjects.size(), 4u);
    for (auto& rest : pool->pools[0].PooledObjects) {
        EXPECT_FALSE(rest->activeSelf());
        // The copy handed out has the lowest id of the five, so the batch is served from its
        // front.
        EXPECT_GT(rest->InstanceId(), first->InstanceId());
    }
    // Waiting copies made no side choice and no pulse; only the one handed out did.
    EXPECT_EQ(Tarnwick::Coin::whichpoint, 1);
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Selection), 1);
}

TEST_F(PoolTest, CopiesAreMadeAtCreationInactiveAtTheTemplatesPlace) {
    pw::SceneObject* coinTemplate = MakeBareCoin("Blank", {2, 3, 4}, true);
    // The template gets a parent of its own here, so the null parent checked below shows that
    // copies go to the top level and not beside the template.
    coinTemplate->transform().SetParent(&Templates()->transform(), true);
    auto* pool = MakePool(coinTemplate, 3);
    ASSERT_EQ(pool->pools[0].PooledObjects.size(), 3u);
    for (auto& copy : pool->pools[0].PooledObjects) {
        EXPECT_FALSE(copy->activeSelf());
        EXPECT_EQ(copy->parent(), nullptr);
        EXPECT_EQ(copy->transform().position(), (pw::Vector3{2, 3, 4}));
    }
    EXPECT_EQ(Tarnwick::PoolManager::Instance.Get(), pool);
}

// The amount is a float and is rounded up to whole copies: 2.5 makes 3 and 0.1 makes 1, while zero
// and negative amounts make none.
struct GrowCase {
    float amount;
    size_t made;
};

class PoolGrowthTest : public PoolTest, public ::testing::WithParamInterface<GrowCase> {};

TEST_P(PoolGrowthTest, AddSizePoolMakesTheWholeNumberNotBelowTheAmount) {
    auto* pool = MakePool(MakeBareCoin("Blank", {0, 0, 0}, false), 0);
    pool->AddSizePool(GetParam().amount, 0);
    EXPECT_EQ(pool->pools[0].PooledObjects.size(), GetParam().made);
}

INSTANTIATE_TEST_SUITE_P(Amounts, PoolGrowthTest,
                         ::testing::Values(GrowCase{5, 5}, GrowCase{2.5f, 3}, GrowCase{0.1f, 1},
                                           GrowCase{0, 0}, GrowCase{-2, 0}));

TEST_F(PoolTest, UnknownTypesDoNothingWithOneLineEach) {
    // The pool holds one type, index 0, so 1 is just past the end, -1 lies below the start and 7
    // is far outside.
    auto* pool = MakePool(MakeBareCoin("Blank", {0, 0, 0}, false), 1);
    pw::SceneObject* coin = MakeBareCoin("Loose", {0, 0, 0});
    pw::Log::ClearCaptured();  // stops the capture too
    pw::Log::StartCapture();
    EXPECT_EQ(pool->GetPoolObject(1), nullptr);
    EXPECT_EQ(pool->GetPoolObject(-1), nullptr);
    pool->SetPoolObject(coin, 7);
    // A coin refused for its type stays active and is not queued.
    EXPECT_TRUE(coin->activeSelf());
    EXPECT_EQ(pool->pools[0].PooledObjects.size(), 1u);
    EXPECT_EQ(pw::Log::Captured().size(), 3u);
}

TEST_F(PoolTest, HandingBackKeepsParentAndPlaceAndNeverQueuesOneCopyTwice) {
    auto* pool = MakePool(MakeBareCoin("Blank", {0, 0, 0}, false), 0);
    auto* holder = pw::SceneObject::Create("Box");
    pw::SceneObject* coin = MakeBareCoin("Loose", {1, 2, 3});
    coin->transform().SetParent(&holder->transform(), true);
    pool->SetPoolObject(coin, 0);
    // Handing back a coin that already waits must leave one entry. With two, the pool could later
    // give the same object to two users.
    pool->SetPoolObject(coin, 0);
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_EQ(coin->parent(), holder);
    EXPECT_EQ(coin->transform().position(), (pw::Vector3{1, 2, 3}));
    ASSERT_EQ(pool->pools[0].PooledObjects.size(), 1u);
    EXPECT_EQ(pool->GetPoolObject(0), coin);
    EXPECT_NE(pool->GetPoolObject(0), coin);  // the second ask makes new copies instead
}

// Two boxes, A in the collection area and B at the waiting spot, and a pool for the hand-back.
class BoxTest : public pwtest::PressTest {
protected:
    // The speed and the pool are made before the boxes, and the boxes are linked once both exist.
    // The closing frame lets their start hooks run before a test looks at them.
    void SetUp() override {
        PressTest::SetUp();
        MakeSpeed(1.5f);
        pool = MakePool(MakeBareCoin("Blank", {0, 0, 0}, false), 0);
        a = MakeBox("BoxA", CollectBox::_collectionArea);
        b = MakeBox("BoxB", CollectBox::kWaitingSpot);
        a->other_Box = &b->transform();
        b->other_Box = &a->transform();
        Frame();
    }
    // The object stays inactive until its collider, cover and animator are in place, so the box
    // does not wake up half wired. The order of the children matters, because the lid is found by
    // its index.
    CollectBox* MakeBox(const std::string& name, pw::Vector3 at) {
        auto* o = pw::SceneObject::Create(name, nullptr, false);
        o->transform().SetPosition(at);
        auto* volume = o->AddComponent<pw::BoxCollider>();
        volume->isTrigger = true;
        volume->SetSize({0.6f, 0.6f, 0.6f});
        auto* box = o->AddComponent<CollectBox>();
        auto* cover = pw::SceneObject::Create("Cover", o);
        // The cover starts turned away from identity, so a test can tell that leaving has closed
        // it.
        cover->transform().SetLocalRotation(pw::Quaternion::Euler(-100, 0, 0));
        box->box_cover = &cover->transform();
        pw::SceneObject::Create("Lid", o);  // child 1: turned open when the box is called in
        box->conveyor_Animator = pw::SceneObject::Create(name + "Conveyor", o)->AddComponent<pw::Animator>();
        // This speed is neither 0 nor the 1.5 given to MakeSpeed, so a later reading of either
        // value was set by the code under test.
        box->conveyor_Animator->speed = 0.7f;
        o->SetActive(true);
        return box;
    }
    // `n` coin objects land in box A in one physics step.
    std::vector<pw::SceneObject*> Drop(int n) {
        // Coins appear at the box's present place, not at a fixed spot, so they also reach it
        // while it is moving away.
        std::vector<pw::SceneObject*> coins;
        for (int i = 0; i < n; ++i)
            coins.push_back(MakeBareCoin("Coin" + std::to_string(made++), a->transform().position()));
        Frames(3);
        return coins;
    }
    Tarnwick::PoolManager* pool = nullptr;
    CollectBox* a = nullptr;
    CollectBox* b = nullptr;
    // Counts on through all Drop calls of a test, so no two coins share a name.
    int made = 0;
};

TEST_F(BoxTest, ConveyorStandsStillUntilABoxIsFull) {
    EXPECT_EQ(a->conveyor_Animator->speed, 0.0f);
    // One coin short of the 65 that start a leave, so no tween may run yet.
    Drop(64);
    EXPECT_EQ(a->GatheredCount(), 64u);
    EXPECT_EQ(pw::Tweens::ActiveCount(), 0);
    EXPECT_EQ(a->conveyor_Animator->speed, 0.0f);
    EXPECT_EQ(a->transform().position(), CollectBox::_collectionArea);
}

TEST_F(BoxTest, SixtyFifthCoinStartsTheLeaveAndTheSixtySixthStartsItAgain) {
    auto coins = Drop(64);
    for (auto* c : Drop(1)) coins.push_back(c);
    EXPECT_EQ(pw::Tweens::ActiveCount(), 3);  // other box, cover, this box
    EXPECT_EQ(a->conveyor_Animator->speed, 1.5f);
    RunGameSeconds(0.4);
    // Taken in the middle of the move, to show that the box has already left the collection area
    // along z.
    const pw::Vector3 at66 = a->transform().position();
    EXPECT_LT(at66.z, CollectBox::_collectionArea.z);
    for (auto* c : Drop(1)) coins.push_back(c);
    EXPECT_EQ(pw::Tweens::ActiveCount(), 6);  // begun again
    for (auto* c : Drop(1)) coins.push_back(c);
    EXPECT_EQ(pw::Tweens::ActiveCount(), 6);  // the 67th only gathers
    EXPECT_EQ(a->GatheredCount(), 67u);

    // Past the first move's end: all 67 went back, but the second move still carries the box.
    RunGameSeconds(1.1);
    EXPECT_EQ(a->GatheredCount(), 0u);
    for (auto* c : coins) EXPECT_FALSE(c->activeSelf());
    EXPECT_EQ(pool->pools[0].PooledObjects.size(), 67u);
    // Only x is compared, since z is still changing while the second move runs.
    EXPECT_EQ(a->transform().position().x, CollectBox::_collectionArea.x);

    RunGameSeconds(0.5);  // the second move ends and parks the box again
    EXPECT_EQ(a->transform().position(), CollectBox::kWaitingSpot);
    EXPECT_EQ(a->conveyor_Animator->speed, 0.0f);
    EXPECT_EQ(pw::Tweens::ActiveCount(), 0);

    // B came in: swap point, lid turned open, collection area.
    EXPECT_EQ(b->transform().position(), CollectBox::_collectionArea);
    EXPECT_EQ(b->transform().GetChild(1)->localRotation(), CollectBox::kOpenRotation);
    EXPECT_EQ(a->box_cover->localRotation(), pw::Quaternion::identity());
    // Going back to the pool does not change a coin's parent, so all 67 still hang under box A.
    for (auto* c : coins) EXPECT_EQ(c->parent(), &a->gameObject());
}

// The box remembers only the last collider it counted. Entries in the order first, first, second,
// first therefore give 1, 1, 2, 3.
TEST_F(BoxTest, SameColliderTwiceInARowCountsOnce) {
    pw::SceneObject* first = Drop(1)[0];
    // The coin has to leave the volume and come back, as staying inside would give no new enter
    // event.
    Place(first, {0, 20, 0});
    Frames(3);
    Place(first, CollectBox::_collectionArea);
    Frames(3);
    EXPECT_EQ(a->GatheredCount(), 1u);
    pw::SceneObject* second = Drop(1)[0];
    // Both coins are taken out, so that only the first one enters again.
    Place(second, {0, 30, 0});
    Place(first, {0, 20, 0});
    Frames(3);
    Place(first, CollectBox::_collectionArea);
    Frames(3);
    EXPECT_EQ(a->GatheredCount(), 3u);  // counts again once another came in between
    EXPECT_EQ(first->parent(), &a->gameObject());
}

TEST_F(BoxTest, OtherTagsAreIgnored) {
    pw::SceneObject* bolt = MakeBareCoin("Bolt", CollectBox::_collectionArea);
    // The tag changes before any frame has run, so the box never meets this object as a coin.
    bolt->tag = "Untagged";
    Frames(3);
    EXPECT_EQ(a->GatheredCount(), 0u);
    EXPECT_EQ(bolt->parent(), nullptr);
}

// A cut has two halves: the blade entering gives sound and haptics, the blade leaving takes a coin
// from the pool and pays. BladeIn and BladeOut are separate so that each half can be checked
// alone.
class FeedStockTest : public pwtest::PressTest {
protected:
    void SetUp() override {
        PressTest::SetUp();
        MakeHaptics();
        MakeSpeed();
        panel = MakePanel(14);  // first run: 20 in the store, income 1
        // Two copies wait, so one cut leaves one and the pool does not need to grow.
        pool = MakePool(MakeCoinTemplate(), 2);
        auto* o = pw::SceneObject::Create("Effects", nullptr, false);
        audio = o->AddComponent<AudioManager>();
        audio->effectSource = o->AddComponent<pw::AudioSource>();
        audio->effectSource->playOnAwake = false;
        audio->cutEffect = {"cut", 0.2f};
        o->SetActive(true);
        feed = MakeFeedStock();
        // The blade is parked well above the stock until a test brings it in.
        blade = MakeBlade({0, 20, 0});
        Frame();
    }
    void BladeIn() {
        Place(&blade->gameObject(), feed->transform().position());
        Frames(3);
    }
    void BladeOut() {
        Place(&blade->gameObject(), {0, 20, 0});
        Frames(3);
    }
    void Cut() {
        BladeIn();
        BladeOut();
    }
    Tarnwick::MyUiManager* panel = nullptr;
    Tarnwick::PoolManager* pool = nullptr;
    AudioManager* audio = nullptr;
    Tarnwick::CoinController* feed = nullptr;
    pw::BoxCollider* blade = nullptr;
};

TEST_F(FeedStockTest, BladeEnteringSoundsAndBuzzesLeavingMakesACoinAndPays) {
    BladeIn();
    EXPECT_EQ(pw::Audio::PlayCount("cut"), 1);
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::LightImpact), 1);
    EXPECT_EQ(pool->pools[0].PooledObjects.size(), 2u);

    // Popups are compared with the count just before the blade leaves, so earlier ones do not
    // matter.
    const int popups = EarnPopups();
    BladeOut();
    EXPECT_EQ(pool->pools[0].PooledObjects.size(), 1u);
    pw::SceneObject* coin = nullptr;
    // Keeps the last child, which is the one added most recently.
    for (auto& child : feed->invertory->gameObject().children()) coin = child.get();
    ASSERT_NE(coin, nullptr);
    EXPECT_TRUE(coin->activeSelf());
    EXPECT_EQ(feed->animator->currentState(), "Cut");
    EXPECT_EQ(EarnPopups(), popups + 1);
    // The store starts at 20 and the cut pays the income of 1.
    EXPECT_EQ(GameData::Coin(), 21);
    EXPECT_EQ(panel->coin, 21);
    EXPECT_EQ(pw::Audio::PlayCount("cut"), 1);
}

TEST_F(FeedStockTest, GatedPulseStaysQuietWithVibrationOff) {
    pw::Settings::SetFloat("VIBRATION", 0.0f);
    Cut();
    // Only the light impact is read, because a coin taken from the pool can send a selection pulse
    // of its own.
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::LightImpact), 0);
    EXPECT_EQ(pw::Audio::PlayCount("cut"), 1);
}

TEST_F(FeedStockTest, OtherTagsDoNotCut) {
    // The tag in capitals is not the one the stock looks for, so neither half of the cut may
    // happen.
    blade->gameObject().tag = "BLADE";
    Cut();
    EXPECT_EQ(pw::Audio::PlayCount("cut"), 0);
    EXPECT_EQ(GameData::Coin(), 20);
    EXPECT_EQ(pool->pools[0].PooledObjects.size(), 2u);
}

struct SpeedCase {
    int plates;
    float speed;
};

class FeedSpeedTest : public FeedStockTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(FeedSpeedTest, CutSpeedFollowsThreePlateCountsOnly) {
    // None of the three speeds a cut can set is 0.9, so reading 0.9 afterwards means the speed was
    // left alone.
    feed->animator->speed = 0.9f;
    // Set before the cut, because the cut is what applies the speed.
    panel->platesCount = GetParam().plates;
    Cut();
    EXPECT_EQ(feed->animator->speed, GetParam().speed);
}

// Plate counts are matched exactly and not as ranges: 5 gives 0.7, but 7 and 13 keep the old
// speed.
INSTANTIATE_TEST_SUITE_P(Plates, FeedSpeedTest,
                         ::testing::Values(SpeedCase{1, 1.0f}, SpeedCase{5, 0.7f}, SpeedCase{14, 0.4f},
                                           SpeedCase{7, 0.9f}, SpeedCase{2, 0.9f}, SpeedCase{13, 0.9f}));

}  // namespace
