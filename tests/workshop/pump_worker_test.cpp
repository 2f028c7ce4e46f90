// The pump worker: its rhythm, restoring its tier from its slot's key, the rewards, the pause
// freeze and the merge-away spin.
#include <gtest/gtest.h>

#include <cmath>

#include "support/workshop_fixture.h"

namespace {

using pwtest::GameRig;
using pwtest::StandRig;

class PumpWorkerTest : public pwtest::WorkshopTest {
protected:
    // One worker of `tier`, stored under its slot name, on a stand of toughness 100 (1 per tier unit).
    StandRig OneWorker(int tier) {
        pw::Settings::SetInt("Slot0", tier);
        StandRig s = MakeStand({{"Slot0"}}, {100});
        Frame();
        return s;
    }
};

TEST_F(PumpWorkerTest, PumpRhythmFollowsSpeedAndTier) {
    // Animation speed max(speed, 0.5) + tier * 0.15; one pump every 2 * (speed / 3) s of game time.
    const struct {
        float upgSpeed;
        int tier;
        float animSpeed;
        float period;
    } cases[] = {
        {0.2f, 1, 0.65f, 0.4333333f},
        {0.2f, 2, 0.8f, 0.53333336f},
        {0.2f, 3, 0.95000005f, 0.6333334f},
        {0.4933333f, 1, 0.65f, 0.4333333f},        // four purchases: no change
        {0.56666666f, 1, 0.7166667f, 0.4777778f},  // the fifth is the first that counts
        {1.3000002f, 1, 1.4500002f, 0.96666676f},
        {1.3000002f, 2, 1.6000001f, 1.0666667f},
        {1.3000002f, 3, 1.7500002f, 1.1666669f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.upgSpeed << " tier " << c.tier);
        pw::Runtime::Get().Reset();
        pw::Settings::SetFloat(keys::UPG_SPEED, c.upgSpeed);
        StandRig s = OneWorker(c.tier);
        const float speed = s.people[0]->clip("pump")->speed;
        EXPECT_EQ(speed, c.animSpeed);
        EXPECT_EQ(2.0f * (speed / 3.0f), c.period);

        // Ten pumps take ten periods less the half period before the first; in frames of 1 ms each
        // of the 19 waits ends at most one frame late.
        int pumps = 0;
        double tenth = 0;
        float last = s.Weight(0);
        while (pumps < 10) {
            Frame(0.001);
            if (s.Weight(0) != last) {
                last = s.Weight(0);
                ++pumps;
                tenth = pw::Time::NowExact();
            }
        }
        EXPECT_GE(tenth, 9.5 * c.period - 1e-5);
        EXPECT_LE(tenth, 9.5 * c.period + 0.019 + 0.001) << "pumps drift from the rhythm";
    }
}

TEST_F(PumpWorkerTest, StoredTierThreeShowsTheThirdModel) {
    StandRig s = OneWorker(3);
    EXPECT_EQ(s.workers[0]->Weapon_ID, 3);
    EXPECT_TRUE(s.ShowsModel(0, 3));
    EXPECT_EQ(s.people[0]->clip("pump")->speed, 0.95000005f);
}

TEST_F(PumpWorkerTest, FreeSlotsSwitchOffAtLoadAndDefaultSlotsKeepTheSceneWorker) {
    StandRig s = MakeStand({{"Slot0", true, 2}, {"Slot1"}, {"Slot2"}}, {100});
    Frame();
    EXPECT_TRUE(s.slots[0]->activeSelf());
    EXPECT_EQ(s.workers[0]->Weapon_ID, 2);
    EXPECT_EQ(pw::Settings::GetInt("Slot0"), 0) << "the scene's worker is not stored until it changes";
    EXPECT_FALSE(s.slots[1]->activeSelf());
    EXPECT_FALSE(s.slots[2]->activeSelf());
    RunGameSeconds(0.6);
    EXPECT_EQ(s.Weight(0), 2.0f) << "only the default worker pumps";
}

TEST_F(PumpWorkerTest, AStoredTierBeyondTheModelsIsRefused) {
    pw::Settings::SetInt("Slot0", 9);
    StandRig s = MakeStand({{"Slot0", true, 1}}, {100}, 3);
    Frame();
    EXPECT_EQ(s.workers[0]->Weapon_ID, 1);
    EXPECT_TRUE(s.ShowsModel(0, 1));
    EXPECT_GE(pw::Log::Captured().size(), 1u);
}

TEST_F(PumpWorkerTest, DefaultWorkerPaysTenEverySecondPump) {
    SeedFirstRunUpgrades();
    GameRig g;
    StandRig s;
    {
        Scene scene;
        g = MakeGame();
        s = MakeStand({{"Slot0", true, 1}}, {1000});
    }
    Frame();
    // Pumps at frames 13, 39, 65, 91 (every 26 frames = 0.4333 s); the 2nd and 4th pay 10 each,
    // one second (60 frames) later: frames 99 and 151.
    Frames(97);
    EXPECT_EQ(Money(), 300);
    Frame();
    EXPECT_EQ(Money(), 310);
    Frames(52);
    EXPECT_EQ(Money(), 320);

    // With income 2.5 from frame 151: pump 6 (frame 143) has paid 10 already, due at frame 203;
    // pump 8 (frame 195) pays 1 * 3 + 2.5 * 7 = 20.5 as 20, due at frame 255.
    pw::Settings::SetFloat(keys::UPG_INCOME, 2.5f);
    Frames(52);
    EXPECT_EQ(Money(), 330);
    Frames(51);
    EXPECT_EQ(Money(), 330);
    Frame();
    EXPECT_EQ(Money(), 350);
}

TEST_F(PumpWorkerTest, PauseFreezesTheAnimationsAndStopsTheRewards) {
    SeedFirstRunUpgrades();
    GameRig g;
    StandRig s;
    {
        Scene scene;
        g = MakeGame();
        s = MakeStand({{"Slot0", true, 1}}, {1000});
    }
    Frame();
    pw::Settings::SetInt(keys::IS_GAMEPAUSED, 1);
    RunGameSeconds(3.0);
    EXPECT_FALSE(s.people[0]->enabled());
    EXPECT_FALSE(s.workers[0]->pipe_anim_obj->enabled());
    EXPECT_GT(s.Weight(0), 0.0f) << "pumps still reach the stand";
    EXPECT_EQ(Money(), 300);
    EXPECT_FALSE(g.floating[0]->gameObject().activeSelf());
    pw::Settings::SetInt(keys::IS_GAMEPAUSED, 0);
    Frames(2);
    EXPECT_TRUE(s.people[0]->enabled());
}

TEST_F(PumpWorkerTest, MergedAwayWorkerSpinsKeepsPumpingAndLeaves) {
    StandRig s = OneWorker(2);
    s.workers[0]->Merge_to_Reset();
    EXPECT_EQ(pw::Settings::GetInt("Slot0"), 0);
    const float before = s.Weight(0);
    RunGameSeconds(0.45);
    EXPECT_TRUE(s.slots[0]->activeSelf());
    EXPECT_GT(s.Weight(0), before) << "still pumping during the spin";
    const float turned = s.slots[0]->transform().localEulerAngles().y;
    EXPECT_NEAR(turned, 5.0f * 22, 5.0f * 2) << "5 degrees per physics step";
    RunGameSeconds(0.1);
    EXPECT_FALSE(s.slots[0]->activeSelf());
    EXPECT_EQ(s.slots[0]->transform().localEulerAngles(), pw::Vector3::zero());
    const float after = s.Weight(0);
    RunGameSeconds(2.0);
    EXPECT_EQ(s.Weight(0), after) << "a free slot does not pump";
}

TEST_F(PumpWorkerTest, AWorkerGivenATierWhileActiveKeepsPumpingWithIt) {
    StandRig s = OneWorker(1);
    s.workers[0]->Selected_Weapon_Apply(3);
    EXPECT_TRUE(s.ShowsModel(0, 3));
    EXPECT_EQ(pw::Settings::GetInt("Slot0"), 3);
    s.workers[0]->Selected_Weapon_Apply(0);  // below 1: nothing
    EXPECT_EQ(s.workers[0]->Weapon_ID, 3);
    const float w = s.Weight(0);
    RunGameSeconds(1.5);
    const float gained = s.Weight(0) - w;
    EXPECT_EQ(std::fmod(gained, 3.0f), 0.0f) << "every pump is now a tier-3 pump";
    EXPECT_GT(gained, 0.0f);
}

}  // namespace
