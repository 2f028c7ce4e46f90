// Zombies: the variant they wear, the cut and its pay, the bites at the tower and the pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "platform/services/audio.h"
#include "platform/services/haptics.h"
#include "platform/services/navigation.h"
#include "state/keys.h"
#include "support/workshop_world_fixture.h"

namespace {

using pwtest::WorkshopWorldTest;

// Each test builds a small workshop scene by hand and plays it forward in game time. Settings are
// stored first, then the manager, tower and zombie are made, and a first frame runs before
// anything is checked. A cut is normally a direct OnTriggerEnter call with a tagged blade; one
// test lets the physics step find the blades instead. Results are read back from the stored money,
// the manager's kills and health, the active models, and the sound and haptic counts.
class ZombieTest : public WorkshopWorldTest {};

// The expected pay is 5 per skin number plus 13 times the income factor, cut to a whole number:
// skin 4 at factor 2.0 gives 20 + 26 = 46.
struct PayCase {
    int32_t skin;
    float incomeFactor;
    int32_t pay;
};

TEST_F(ZombieTest, CutPaysBySkinAndIncomeFactor) {
    const PayCase cases[] = {
        {1, 1.0f, 18},  // 5 + 13
        {0, 1.5f, 19},  // 19.5, truncated
        {4, 2.0f, 46},
        {2, 0.0f, 10},  // before the upgrades are seeded
    };
    for (const auto& c : cases) {
        // Every case expects a balance built up from 100 and counts of exactly 1, so nothing may
        // carry over from the case before. The reset has to come before the settings and objects
        // are made.
        pw::Runtime::Get().Reset();
        SCOPED_TRACE(testing::Message() << "skin " << c.skin << " factor " << c.incomeFactor);
        pw::Settings::SetInt(keys::PLAYER_SELECTED_SKIN, c.skin);
        pw::Settings::SetFloat(keys::UPG_INCOME, c.incomeFactor);
        MakeSoundBoard();
        MakeHaptics();
        GamePlayManager* gm = MakeGameplay(100);
        // At 50 units the tower is far outside the bite reach of 2, so only the cut acts here.
        MakeTower({50, 0, 0});
        ZombieRig rig = MakeZombie(2);
        Frames(1);

        rig.zombie->OnTriggerEnter(ColliderOf(Tagged("BLADE", {0, 90, 0})));
        EXPECT_TRUE(rig.zombie->IS_onetime);
        EXPECT_EQ(gm->LVL_CurrentKill, 1.0f);
        EXPECT_EQ(pw::Settings::GetInt(keys::Total_Money), 100);  // paid a second later
        // Just over the one-second delay of the pay, which leaves a little room for frame steps.
        RunGameSeconds(1.05);
        EXPECT_EQ(pw::Settings::GetInt(keys::Total_Money), 100 + c.pay);
        EXPECT_EQ(pw::Audio::PlayCount("zombie_cut"), 1);
        EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Vibrate), 1);
        EXPECT_EQ(rig.blood->playCount(), 1);
    }
}

TEST_F(ZombieTest, CutShowsTheCutModelAndTheZombieGoesFourSecondsLater) {
    pw::Settings::SetInt(keys::LVL_SELECTED_ZOMBIE, 1);
    pw::Settings::SetFloat(keys::UPG_INCOME, 1.0f);
    GamePlayManager* gm = MakeGameplay();
    MakeTower({50, 0, 0});
    ZombieRig rig = MakeZombie(3);
    Frames(1);
    ASSERT_EQ(OnlyActive(rig.walkers), 1);
    ASSERT_EQ(OnlyActive(rig.cuts), -1);

    pw::SceneObject* blade = Tagged("BLADE", {0, 90, 0});
    rig.zombie->OnTriggerEnter(ColliderOf(blade));
    // A different blade and then the first one again: the guard has to hold for the zombie as a
    // whole, not per blade.
    rig.zombie->OnTriggerEnter(ColliderOf(Tagged("BLADE", {0, 95, 0})));  // a second blade right after
    rig.zombie->OnTriggerEnter(ColliderOf(blade));
    EXPECT_EQ(OnlyActive(rig.walkers), -1);
    EXPECT_EQ(OnlyActive(rig.cuts), 1);
    EXPECT_EQ(gm->LVL_CurrentKill, 1.0f);  // counted once

    // The zombie is destroyed during this test, so its life is followed through a Ref, which tests
    // false once the object is gone. rig.zombie must not be used after that.
    pw::Ref<pw::SceneObject> handle(&rig.zombie->gameObject());
    RunGameSeconds(3.9);
    EXPECT_TRUE(handle);
    // Skin 0 adds nothing and factor 1.0 gives 13; three paid cuts would give 39.
    EXPECT_EQ(pw::Settings::GetInt(keys::Total_Money), 13);  // paid once
    RunGameSeconds(0.2);
    EXPECT_FALSE(handle);
}

TEST_F(ZombieTest, TwoBladesInARowPayAndSoundOnce) {
    pw::Settings::SetInt(keys::PLAYER_SELECTED_SKIN, 1);
    pw::Settings::SetFloat(keys::UPG_INCOME, 1.0f);
    MakeSoundBoard();
    MakeGameplay();
    MakeTower({50, 0, 0});
    ZombieRig rig = MakeZombie(1);
    // The collider lets the physics step report the overlaps itself, as no OnTriggerEnter is
    // called by hand here.
    rig.zombie->gameObject().AddComponent<pw::BoxCollider>();
    Frames(1);
    // Two blades overlapping the zombie in the same physics step.
    Tagged("BLADE", {0, 0, 0});
    Tagged("BLADE", {0.2f, 0, 0});
    Frames(1);
    ASSERT_TRUE(rig.zombie->IS_onetime);
    RunGameSeconds(1.1);
    // One cut at skin 1 pays 5 + 13 = 18; a second payment would show as 36.
    EXPECT_EQ(pw::Settings::GetInt(keys::Total_Money), 18);
    EXPECT_EQ(pw::Audio::PlayCount("zombie_cut"), 1);
}

TEST_F(ZombieTest, OtherTagsDoNotCutAndNoManagerMeansNoPay) {
    MakeSoundBoard();
    ZombieRig rig = MakeZombie(1);
    Frames(1);
    rig.zombie->OnTriggerEnter(ColliderOf(Tagged("Knife", {0, 90, 0})));
    EXPECT_FALSE(rig.zombie->IS_onetime);
    rig.zombie->OnTriggerEnter(ColliderOf(Tagged("BLADE", {0, 90, 0})));
    EXPECT_TRUE(rig.zombie->IS_onetime);
    EXPECT_TRUE(rig.cuts[0]->activeSelf());
    EXPECT_EQ(pw::Audio::PlayCount("zombie_cut"), 1);
    // Waits past the one-second pay delay, so the zero below can't just be a payment still on its
    // way.
    RunGameSeconds(1.5);
    EXPECT_EQ(pw::Settings::GetInt(keys::Total_Money), 0);
}

struct ReachCase {
    float distance;
    bool bites;
};

TEST_F(ZombieTest, BitesOnlyStrictlyWithinReach) {
    const ReachCase cases[] = {{1.99f, true}, {2.0f, false}, {2.5f, false}};
    for (const auto& c : cases) {
        pw::Runtime::Get().Reset();
        SCOPED_TRACE(testing::Message() << "distance " << c.distance);
        GamePlayManager* gm = MakeGameplay();
        MakeTower({0, 0, 0});
        MakeZombie(1, {c.distance, 0, 0});
        // Long enough for one bite and no more: the first lands about 0.72 s in, the second would
        // come 2.4 s later. One bite takes 3 health, 150 to 147.
        RunGameSeconds(1.0);
        EXPECT_EQ(gm->Player_Health, c.bites ? 147.0f : 150.0f);
    }
}

TEST_F(ZombieTest, BitesEveryTwoPointFourSecondsWhileInReach) {
    MakeHaptics();
    GamePlayManager* gm = MakeGameplay();
    MakeTower({0, 0, 0});
    ZombieRig rig = MakeZombie(1, {1.5f, 0, 0});
    Frames(2);
    ASSERT_TRUE(rig.zombie->Health_Deduct);  // the first cycle starts with the first physics step
    pw::Animation* anim = rig.zombie->Anim_Obj.Get();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->IsPlaying("Attack"));
    EXPECT_FLOAT_EQ(anim->clip("Attack")->speed, 1.2f);
    EXPECT_FLOAT_EQ(anim->clip("Walk")->speed, 2.3f);

    // The times of the bites over 7.5 s: 0.7 s after the first physics step in reach, then every 2.4 s
    // (plus the wait for the next physics step).
    std::vector<float> bites;
    float health = gm->Player_Health;
    // Bites fall near 0.72, 3.12 and 5.52 s, and the next would be near 7.92 s, so stopping at 7.5
    // s leaves three and a health of 150 - 9 = 141.
    while (pw::Time::Now() < 7.5f) {
        Frame();
        if (gm->Player_Health != health) bites.push_back(pw::Time::Now());
        health = gm->Player_Health;
    }
    ASSERT_EQ(bites.size(), 3u);
    EXPECT_EQ(gm->Player_Health, 141.0f);
    EXPECT_NEAR(bites[0], 0.02f + 0.7f, 0.02f);
    for (size_t i = 1; i < bites.size(); ++i) {
        // The small allowance below 2.4 s is for float rounding only; a bite may come late but not
        // early.
        EXPECT_GE(bites[i] - bites[i - 1], 2.4f - 1e-4f);
        EXPECT_LE(bites[i] - bites[i - 1], 2.4f + 0.04f);
    }
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Failure), 3);
}

TEST_F(ZombieTest, PauseFreezesWalkingAndBiting) {
    GamePlayManager* gm = MakeGameplay();
    MakeTower({0, 0, 0});
    ZombieRig rig = MakeZombie(1, {10, 0, 0});
    auto* agent = rig.zombie->gameObject().AddComponent<pw::NavAgent>();
    agent->speed = 5;
    Frames(1);
    pw::Settings::SetInt(keys::IS_GAMEPAUSED, 1);
    // Lets the pause take hold before the position is noted, since the later comparison is exact.
    Frames(2);
    const pw::Vector3 frozenAt = rig.zombie->transform().position();
    // At speed 5 an unpaused agent could cover 15 units in this time, more than the 10 to the
    // tower, so a missed pause would show.
    RunGameSeconds(3);
    EXPECT_FALSE(agent->enabled());
    EXPECT_FALSE(rig.zombie->Anim_Obj->enabled());
    EXPECT_EQ(rig.zombie->transform().position(), frozenAt);

    pw::Settings::SetInt(keys::IS_GAMEPAUSED, 0);
    // Coming within reach takes about (10 - 2) / 5 = 1.6 s and the first bite 0.7 s more, so
    // roughly 2.3 s of the 3.
    RunGameSeconds(3);  // walks up to the tower and bites
    EXPECT_TRUE(agent->enabled());
    EXPECT_TRUE(rig.zombie->Anim_Obj->enabled());
    EXPECT_LT(rig.zombie->transform().position().x, 2.0f);
    EXPECT_LT(gm->Player_Health, 150.0f);
}

TEST_F(ZombieTest, VariantFollowsTheLevelUnlessItHasNoSuchModel) {
    pw::Settings::SetInt(keys::LVL_SELECTED_ZOMBIE, 2);
    ZombieRig chosen = MakeZombie(3);
    // Changed before any frame has run, yet the first zombie must still wear variant 2. The stored
    // type therefore has to be read while the zombie is being made, not in its first frame.
    pw::Settings::SetInt(keys::LVL_SELECTED_ZOMBIE, 5);
    ZombieRig beyond = MakeZombie(3);
    Frames(1);
    EXPECT_EQ(OnlyActive(chosen.walkers), 2);
    EXPECT_EQ(chosen.zombie->Anim_Obj.Get(), chosen.walkers[2]->GetComponent<pw::Animation>());
    EXPECT_EQ(chosen.zombie->Cut_Zom_Obj.Get(), chosen.cuts[2]);
    const int drawn = OnlyActive(beyond.walkers);
    EXPECT_GE(drawn, 0);  // one of them, at random
    // Walkers and cut models pair up by index. EXPECT_GE above does not end the test, so max keeps
    // a -1 from becoming a huge index.
    EXPECT_EQ(beyond.zombie->Cut_Zom_Obj.Get(), beyond.cuts[static_cast<size_t>(std::max(drawn, 0))]);
    EXPECT_EQ(OnlyActive(beyond.cuts), -1);

    pw::Settings::SetInt(keys::LVL_SELECTED_ZOMBIE, -3);  // a damaged save
    ZombieRig damaged = MakeZombie(3);
    Frames(1);
    EXPECT_GE(OnlyActive(damaged.walkers), 0);
    // A negative type falls back to a random model like one that is too high, and must be logged
    // exactly once, not every frame.
    EXPECT_EQ(pw::Log::CountCaptured(
                  "AI_Zombie on 'Zombie': stored zombie type -3 is not a variant; using a random one"),
              1);
}

}  // namespace
