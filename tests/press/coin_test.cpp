/*
 * Checks the life of a pooled coin: which side it takes, how it drops and lands, which of its
 * three models shows after the presses, and when its trail appears. The cases draw coins from a
 * pool of ten through Activate, then convert them directly or move them into trigger volumes.
 * Activation picks the side and starts the drop at once, so a case that places a coin itself first
 * stops the drop with Hold. The side depends on a static counter shared by the coins, which the
 * side cases need to find at zero.
 */
#include <cmath>
#include <vector>

#include "platform/services/haptics.h"
#include "platform/services/tween.h"
#include "press/Change_Coin_Fix_Manager.h"
#include "support/press_fixture.h"

namespace {

using Tarnwick::State_WichDirection;

class CoinTest : public pwtest::PressTest {
protected:
    void SetUp() override {
        PressTest::SetUp();
        MakeHaptics();
        pool = MakePool(MakeCoinTemplate(), 10);
    }
    Tarnwick::Coin* Activate() {
        pw::SceneObject* o = pool->GetPoolObject(0);
        return o ? o->GetComponent<Tarnwick::Coin>() : nullptr;
    }
    // Stops the drop so the coin stays where a case puts it.
    static void Hold(Tarnwick::Coin* coin) { pw::Tweens::KillAllOf(coin->transform()); }

    Tarnwick::PoolManager* pool = nullptr;
};

// While the cutter stage is 0 the three coins go right, yet each still advances the counter, to 3.
// From stage 1 parity decides: 3 gives right, 4 left, 5 right, which leaves the counter at 6.
TEST_F(CoinTest, SideChoiceFollowsTheSharedCounterOnceTheLeftSideOpens) {
    ASSERT_EQ(Tarnwick::Coin::whichpoint, 0);
    std::vector<State_WichDirection> sides;
    for (int i = 0; i < 3; ++i) sides.push_back(Activate()->state_WichDirection);
    EXPECT_EQ(sides, std::vector<State_WichDirection>(3, State_WichDirection::Right));
    EXPECT_EQ(Tarnwick::Coin::whichpoint, 3);

    Tarnwick::MyUiManager::knifeIndex = 1;
    EXPECT_EQ(Activate()->state_WichDirection, State_WichDirection::Right);  // 3 is odd
    EXPECT_EQ(Activate()->state_WichDirection, State_WichDirection::Left);
    EXPECT_EQ(Activate()->state_WichDirection, State_WichDirection::Right);
    EXPECT_EQ(Tarnwick::Coin::whichpoint, 6);
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Selection), 6);  // one per activation
}

TEST_F(CoinTest, DropStartsFromTheCutPointThenLandsAndRidesItsSide) {
    Tarnwick::MyUiManager::knifeIndex = 1;
    Tarnwick::Coin* coin = Activate();  // whichpoint 0: left
    ASSERT_EQ(coin->state_WichDirection, State_WichDirection::Left);
    EXPECT_FALSE(coin->animator->enabled());
    // Activation has begun the drop, but no frame has run yet, so the position set now is where
    // the fall starts.
    coin->transform().SetPosition({0, 5, 0});  // what the feed stock does in the same frame
    Frame();
    EXPECT_GT(coin->transform().position().y, 4.0f);

    RunGameSeconds(0.5);
    const pw::Vector3 at = coin->transform().position();
    EXPECT_NEAR(at.x, -1.0f, 1e-4f);
    // By half a second the coin has reached its side at x = -1, but the ride animation has to wait
    // until the drop ends.
    EXPECT_FALSE(coin->animator->enabled());
    RunGameSeconds(0.35);
    const pw::Vector3 landed = coin->transform().position();
    EXPECT_FLOAT_EQ(landed.x, -1.0f);
    EXPECT_FLOAT_EQ(landed.y, 0.05f);
    EXPECT_NEAR(coin->transform().eulerAngles().z, 90.0f, 1e-3f);
    EXPECT_TRUE(coin->animator->enabled());
    Frame();
    EXPECT_EQ(coin->animator->currentState(), "LeftRide");
}

TEST_F(CoinTest, ReuseAfterAFullPassShowsOnlyTheRawModelWithTheLargeCollider) {
    Tarnwick::Coin* coin = Activate();
    coin->Convert_coin_Press_1();
    coin->Convert_coin_Press_2();
    auto* box = coin->gameObject().GetComponent<pw::BoxCollider>();
    EXPECT_EQ(box->size(), Tarnwick::Coin::kCoinColliderSize);
    // Lets the drop finish before the coin goes back; the landing case shows it down within 0.85
    // seconds.
    RunGameSeconds(1.0);

    pool->SetPoolObject(&coin->gameObject(), 0);
    // The queue hands out the oldest copies first; run through them to get this one back.
    Tarnwick::Coin* again = nullptr;
    // Nine unused copies are ahead of the returned one, so it comes up at the tenth draw.
    for (int i = 0; i < 10 && again != coin; ++i) again = Activate();
    ASSERT_EQ(again, coin);
    EXPECT_TRUE(pwtest::PressTest::Active(coin->transform(), 0));
    EXPECT_FALSE(pwtest::PressTest::Active(coin->transform(), 1));
    EXPECT_FALSE(pwtest::PressTest::Active(coin->transform(), 2));
    EXPECT_EQ(box->size(), Tarnwick::Coin::kBlankColliderSize);
    EXPECT_EQ(coin->transform().localScale(), pw::Vector3::one());
}

// Reuse turns model 0 on and model 2 off but leaves model 1 as it was. The second press is what
// turns model 1 off, so a coin reused after the first press alone shows both 0 and 1.
TEST_F(CoinTest, ReuseAfterOnlyTheFirstPressKeepsTheHalfPressedModel) {
    Tarnwick::Coin* coin = Activate();
    coin->Convert_coin_Press_1();
    coin->gameObject().SetActive(false);
    coin->gameObject().SetActive(true);
    EXPECT_TRUE(pwtest::PressTest::Active(coin->transform(), 0));
    EXPECT_TRUE(pwtest::PressTest::Active(coin->transform(), 1));
    EXPECT_FALSE(pwtest::PressTest::Active(coin->transform(), 2));
}

struct TrailCase {
    pw::Vector3 velocity;
    bool on;
};

class CoinTrailTest : public CoinTest, public ::testing::WithParamInterface<TrailCase> {};

TEST_P(CoinTrailTest, TrailShowsOnlyAboveASquaredSpeedOfOne) {
    Tarnwick::Coin* coin = Activate();
    coin->rgdbody->velocity = GetParam().velocity;
    coin->rgdbody->isKinematic = true;  // keeps the velocity as set
    Frame();
    EXPECT_EQ(coin->trailRenderer->gameObject().activeSelf(), GetParam().on);
}

// The squared length is compared strictly with 1: three components of 0.5 give 0.75 and no trail,
// three of 0.6 give 1.08 and a trail, and exactly 1 stays off. Direction does not matter, so a
// fall of -3 counts as 9.
INSTANTIATE_TEST_SUITE_P(Speeds, CoinTrailTest,
                         ::testing::Values(TrailCase{{1, 0, 0}, false}, TrailCase{{0, 0, -1}, false},
                                           TrailCase{{0, 0, 0}, false}, TrailCase{{0.5f, 0.5f, 0.5f}, false},
                                           TrailCase{{1.0001f, 0, 0}, true},
                                           TrailCase{{0.6f, 0.6f, 0.6f}, true}, TrailCase{{0, -3, 0}, true}));

TEST_F(CoinTest, PressVolumesSwitchTaggedCoinObjectsOnly) {
    // The object is built inactive so that the trigger flag and the machine choice are in place
    // before activation.
    auto volume = [](const char* name, pw::Vector3 at, bool first) {
        auto* o = pw::SceneObject::Create(name, nullptr, false);
        o->transform().SetPosition(at);
        auto* box = o->AddComponent<pw::BoxCollider>();
        box->isTrigger = true;
        o->AddComponent<Tarnwick::Change_Coin_Fix_Manager>()->IS_MAchine_1 = first;
        o->SetActive(true);
    };
    volume("FirstVolume", {10, 0, 0}, true);
    volume("SecondVolume", {20, 0, 0}, false);
    Tarnwick::Coin* coin = Activate();
    Hold(coin);

    Place(&coin->gameObject(), {10, 0, 0});
    Frames(3);  // past a physics step
    EXPECT_TRUE(Active(coin->transform(), 1));
    EXPECT_FALSE(Active(coin->transform(), 0));
    // Leaving the volume first makes the next placement a fresh entry.
    Place(&coin->gameObject(), {0, 30, 0});
    Frames(3);
    Place(&coin->gameObject(), {10, 0, 0});  // a second pass changes nothing more
    Frames(3);
    EXPECT_TRUE(Active(coin->transform(), 1));
    EXPECT_FALSE(Active(coin->transform(), 2));

    Place(&coin->gameObject(), {20, 0, 0});
    Frames(3);
    EXPECT_FALSE(Active(coin->transform(), 1));
    EXPECT_TRUE(Active(coin->transform(), 2));
    EXPECT_EQ(coin->gameObject().GetComponent<pw::BoxCollider>()->size(), Tarnwick::Coin::kCoinColliderSize);

    auto* untagged = MakeBareCoin("Bolt", {10, 0, 0});  // untagged: ignored
    untagged->tag = "Untagged";
    auto* bare = MakeBareCoin("Blank", {10, 0.2f, 0});  // tagged but no Coin behaviour: ignored
    Frames(3);
    EXPECT_TRUE(Active(untagged->transform(), 0));
    EXPECT_TRUE(Active(bare->transform(), 0));
}

}  // namespace
