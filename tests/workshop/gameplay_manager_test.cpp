// The gameplay manager: money with the floating "+" labels, level targets and the level-up
// cycles, the tower's blast and rebuild, and the camera shake.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/services/haptics.h"
#include "support/workshop_fixture.h"

namespace {

using pwtest::GameOptions;
using pwtest::GameRig;
using pwtest::StandRig;

class GamePlayManagerTest : public pwtest::WorkshopTest {};

// The second pump of a tier-2 worker at normal speed with the first-run upgrade values.
TEST_F(GamePlayManagerTest, TypicalEventPaysThirteenOneSecondAfterTheLabelShows) {
    SeedFirstRunUpgrades();
    GameRig g;
    StandRig s;
    {
        Scene scene;
        g = MakeGame();
        s = MakeStand({{"Slot0", true, 2}}, {20});
    }
    Frame();  // start hooks: the first run seeds level 1 and 300 money
    EXPECT_EQ(Level(), 1);
    EXPECT_EQ(Money(), 300);

    // Animation speed max(0.2, 0.5) + 2 * 0.15 = 0.8; each half of a pump cycle waits 0.8 / 3 s,
    // which is 16 frames of 1/60 s. The first pump lands in frame 16.
    Frames(14);
    EXPECT_EQ(s.Weight(0), 0.0f);
    Frame();
    EXPECT_EQ(s.Weight(0), 10.0f);  // (1 / 20) * 100 * 2
    EXPECT_FALSE(g.floating[0]->gameObject().activeSelf()) << "the first pump pays nothing";

    // The second pump, frame 48: still below 99, so the stand does nothing more; the worker pays
    // 2 * 3 + 1 * 7 = 13 through the delayed add.
    Frames(31);
    EXPECT_EQ(s.Weight(0), 10.0f);
    Frame();
    EXPECT_EQ(s.Weight(0), 20.0f);
    EXPECT_TRUE(g.floating[0]->gameObject().activeSelf());
    EXPECT_EQ(g.floating[0]->text, "+13");
    EXPECT_EQ(Money(), 300);

    // One second of game time later (frame 108) the store has the money; the label shows it at the
    // next frame update.
    Frames(59);
    EXPECT_EQ(Money(), 300);
    Frame();
    EXPECT_EQ(Money(), 313);
    EXPECT_EQ(g.money->text, "300");
    Frame();
    EXPECT_EQ(g.money->text, "313");
}

TEST_F(GamePlayManagerTest, FirstRunSeedsOnlyWhenNoLevelIsStored) {
    MakeGame();
    Frame();
    EXPECT_EQ(Level(), 1);
    EXPECT_EQ(Money(), 300);
    EXPECT_EQ(Paused(), 0);

    pw::Runtime::Get().Reset();
    pw::Settings::SetInt(keys::ZOMBIE_CURRENT_LVL, 3);
    pw::Settings::SetInt(keys::IS_GAMEPAUSED, 1);
    MakeGame();
    Frame();
    EXPECT_EQ(Level(), 3);
    EXPECT_EQ(Money(), 0) << "a stored level leaves the money alone";
    EXPECT_EQ(Paused(), 0);
}

TEST_F(GamePlayManagerTest, LevelTargetsAreHalvedUpToLevelFour) {
    const struct {
        int level;
        float base;
        int addend;
        float target;
    } cases[] = {
        {1, 5, 3, 4},    {2, 5, 3, 6},        {3, 5, 3, 9},    {4, 5, 3, 11},  // (5L + 3) halved toward zero
        {5, 5, 3, 28},   {9, 5, 3, 48},                                        // whole from level 5 on
        {3, 2.5f, 3, 5}, {5, 2.5f, 3, 15.5f}, {4, 2.5f, 0, 5},                 // a fraction is cut, then kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.level << " base " << c.base << " addend " << c.addend);
        pw::Runtime::Get().Reset();
        pw::Settings::SetInt(keys::ZOMBIE_CURRENT_LVL, c.level);
        GameRig g = MakeGame({c.base, c.addend, c.addend + 1});
        Frame();
        EXPECT_EQ(g.game->LVL_TotalKill, c.target);
        EXPECT_EQ(g.game->LVL_CurrentKill, 0.0f);
        EXPECT_EQ(g.levelNumber->text, std::to_string(c.level));
    }
}

TEST_F(GamePlayManagerTest, ProgressLabelNeverShowsTheReachedTarget) {
    pw::Settings::SetInt(keys::ZOMBIE_CURRENT_LVL, 4);
    GameRig g = MakeGame({5, 3, 4});
    Frame();
    EXPECT_EQ(g.target->text, "0/11");
    for (int i = 0; i < 10; ++i) g.game->LVL_Kill_Data_Increase();
    Frame();
    EXPECT_EQ(g.target->text, "10/11");
    EXPECT_FLOAT_EQ(g.levelBar->fillAmount, 10.0f / 11.0f);

    g.game->LVL_Kill_Data_Increase();  // the 11th: level 5 at once
    EXPECT_EQ(Level(), 5);
    Frame();
    EXPECT_EQ(g.target->text, "0/28");
    EXPECT_EQ(g.levelNumber->text, "5");
    EXPECT_EQ(g.levelBar->fillAmount, 0.0f);
    EXPECT_EQ(g.levelUp->playCount(), 1);
}

// Progress and target are kept at every change; a new start of the workshop (a relaunch or a line
// switch, on the same store) goes on from them.
TEST_F(GamePlayManagerTest, ALaterStartGoesOnInsideTheLevel) {
    pw::Settings::SetInt(keys::ZOMBIE_CURRENT_LVL, 5);
    GameRig g = MakeGame({5, 3, 40});
    Frame();
    const float target = g.game->LVL_TotalKill;
    for (int i = 0; i < 12; ++i) g.game->LVL_Kill_Data_Increase();
    EXPECT_EQ(pw::Settings::GetInt(keys::LVL_CURRENT_KILL), 12);
    EXPECT_EQ(pw::Settings::GetFloat(keys::LVL_TOTAL_KILL), target);

    pw::Destroy(&g.game->gameObject());
    Frame();
    GameRig again = MakeGame({5, 3, 40});
    Frame();
    EXPECT_EQ(again.game->LVL_CurrentKill, 12.0f);
    EXPECT_EQ(again.game->LVL_TotalKill, target);
    Frame();
    EXPECT_EQ(again.target->text, "12/" + pw::FloatText(target));
    EXPECT_EQ(again.levelNumber->text, "5");
    EXPECT_EQ(again.game->Player_Health, 150.0f) << "the tower starts whole";

    // The level-up keeps the new level's start.
    while (Level() == 5) again.game->LVL_Kill_Data_Increase();
    EXPECT_EQ(pw::Settings::GetInt(keys::LVL_CURRENT_KILL), 0);
    EXPECT_EQ(pw::Settings::GetFloat(keys::LVL_TOTAL_KILL), again.game->LVL_TotalKill);
}

// What is kept is used only when the stored level could have it: an older save without the keys,
// and values the level cannot have, start the level at 0 with a newly drawn target.
TEST_F(GamePlayManagerTest, KeptProgressThatDoesNotFitStartsTheLevelAfresh) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        int progress;
        float target;  // NaN: the key is not written
        float expectedTarget;
        float expectedProgress;
    } cases[] = {
        {"an older save", 7, nan, 11, 0},
        {"kept", 7, 11, 11, 7},
        {"kept at 0", 0, 11, 11, 0},
        {"target of another level", 7, 28, 11, 0},
        {"target outside the draw", 7, 12, 11, 0},
        {"progress at the target", 11, 11, 11, 0},
        {"negative progress", -1, 11, 11, 0},
        {"infinite target", 7, std::numeric_limits<float>::infinity(), 11, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pw::Runtime::Get().Reset();
        pw::Settings::SetInt(keys::ZOMBIE_CURRENT_LVL, 4);  // (5 * 4 + 3) / 2 = 11
        pw::Settings::SetInt(keys::LVL_CURRENT_KILL, c.progress);
        if (!std::isnan(c.target)) pw::Settings::SetFloat(keys::LVL_TOTAL_KILL, c.target);
        GameRig g = MakeGame({5, 3, 4});
        Frame();
        EXPECT_EQ(g.game->LVL_TotalKill, c.expectedTarget);
        EXPECT_EQ(g.game->LVL_CurrentKill, c.expectedProgress);
        EXPECT_EQ(pw::Settings::GetInt(keys::LVL_CURRENT_KILL), static_cast<int>(c.expectedProgress));
        EXPECT_EQ(pw::Settings::GetFloat(keys::LVL_TOTAL_KILL), c.expectedTarget);
    }
}

TEST_F(GamePlayManagerTest, LevelUpCyclesRimWalkerAndEnvironment) {
    // Target 0 at every level: each unit of progress is a level-up.
    pw::Settings::SetInt(keys::CURRENT_WHEEL_RIM, 7);
    pw::Settings::SetInt(keys::LVL_SELECTED_ZOMBIE, 4);
    GameRig g = MakeGame({0, 0, 1, 3, 3});
    Frame();
    const int rims[] = {8, 0, 1, 2};
    const int walkers[] = {5, 0, 1, 2};
    const int environments[] = {1, 2, 0, 1};
    for (int i = 0; i < 4; ++i) {
        g.game->LVL_Kill_Data_Increase();
        EXPECT_EQ(pw::Settings::GetInt(keys::CURRENT_WHEEL_RIM), rims[i]) << "level-up " << i + 1;
        EXPECT_EQ(pw::Settings::GetInt(keys::LVL_SELECTED_ZOMBIE), walkers[i]) << "level-up " << i + 1;
        EXPECT_EQ(pw::Settings::GetInt(keys::CURRENT_LVL_ENVIRONMENT), environments[i])
            << "level-up " << i + 1;
    }
    EXPECT_EQ(Level(), 5);
    EXPECT_EQ(g.levelUp->playCount(), 4);

    for (int count : {1, 0}) {
        SCOPED_TRACE(testing::Message() << count << " environments");
        pw::Runtime::Get().Reset();
        GameRig h = MakeGame({0, 0, 1, 3, count});
        Frame();
        for (int i = 0; i < 3; ++i) h.game->LVL_Kill_Data_Increase();
        EXPECT_EQ(pw::Settings::GetInt(keys::CURRENT_LVL_ENVIRONMENT), 0);
    }
}

TEST_F(GamePlayManagerTest, FloatingLabelsAreUsedInTurnAndMoneyComesLater) {
    GameRig g = MakeGame();
    Frame();
    for (int v : {1, 2, 3, 4}) g.game->IncreaseCurrency(v, 1.0f);
    EXPECT_EQ(g.floating[0]->text, "+4") << "the fourth payment reuses the first label";
    EXPECT_EQ(g.floating[1]->text, "+2");
    EXPECT_EQ(g.floating[2]->text, "+3");
    EXPECT_EQ(Money(), 300);
    RunGameSeconds(1.0);
    EXPECT_EQ(Money(), 310);

    // A payment and a purchase meanwhile: both kept, because the delayed add reads the store late.
    g.game->IncreaseCurrency(50, 1.0f);
    g.game->DecreaseCurrency(400);
    EXPECT_EQ(Money(), -90) << "spending has no floor; callers check the balance";
    RunGameSeconds(1.0);
    EXPECT_EQ(Money(), -40);
}

TEST_F(GamePlayManagerTest, MoneySaturatesAndLabelsAreOptional) {
    GameRig g = MakeGame({5, 3, 4, 0});
    Frame();
    pw::Settings::SetInt(keys::Total_Money, std::numeric_limits<int32_t>::max() - 5);
    g.game->IncreaseCurrency(10, 1.0f);  // no floating labels: the money still comes
    RunGameSeconds(1.0);
    EXPECT_EQ(Money(), std::numeric_limits<int32_t>::max());
    g.game->BT_TEST_Coin_BTN();
    EXPECT_EQ(Money(), std::numeric_limits<int32_t>::max());
    pw::Settings::SetInt(keys::Total_Money, std::numeric_limits<int32_t>::min() + 1);
    g.game->DecreaseCurrency(10);
    EXPECT_EQ(Money(), std::numeric_limits<int32_t>::min());
}

TEST_F(GamePlayManagerTest, TowerFallsAtTheFiftiethBiteAndStandsFullFourSecondsLater) {
    pw::Settings::SetFloat(keys::VIBRATION, 1.0f);
    MakeHaptics();
    GameRig g = MakeGame();
    Frame();
    for (int i = 0; i < 49; ++i) g.game->TowerHealth_Deduction(3);
    EXPECT_EQ(g.game->Player_Health, 3.0f);
    EXPECT_TRUE(g.tower->activeSelf());
    EXPECT_EQ(Paused(), 0);

    g.game->TowerHealth_Deduction(3);  // the 50th: exactly 0
    EXPECT_EQ(g.game->Player_Health, 0.0f);
    EXPECT_FALSE(g.tower->activeSelf());
    EXPECT_EQ(Paused(), 1);
    EXPECT_TRUE(g.blast->isPlaying());
    EXPECT_TRUE(g.shake->isPlaying());
    EXPECT_EQ(g.shake->duration, 1.0f);
    EXPECT_EQ(g.shake->strength, (pw::Vector3{2, 0, 2}));
    EXPECT_EQ(pw::Handheld::VibrateCount(), 1);

    g.game->TowerHealth_Deduction(3);  // the 51st changes nothing but the health
    EXPECT_EQ(g.game->Player_Health, -3.0f);
    EXPECT_EQ(g.blast->playCount(), 1);
    EXPECT_EQ(pw::Handheld::VibrateCount(), 1);

    // Blown up in frame 1: the tower is back 3 s later (frame 181), full health 1 s after that.
    Frames(179);
    EXPECT_FALSE(g.tower->activeSelf());
    Frame();
    EXPECT_TRUE(g.tower->activeSelf());
    EXPECT_EQ(Paused(), 1);
    Frames(59);
    EXPECT_EQ(g.game->Player_Health, -3.0f);
    Frame();
    EXPECT_EQ(g.game->Player_Health, 150.0f);
    EXPECT_EQ(Paused(), 0);
    Frame();
    EXPECT_EQ(g.healthBar->fillAmount, 1.0f);

    // Standing again, it can fall again.
    g.game->TowerHealth_Deduction(150);
    EXPECT_EQ(g.blast->playCount(), 2);
}

TEST_F(GamePlayManagerTest, TowerBlastWithoutVibrationOrHapticsIsSilent) {
    GameRig g = MakeGame();
    Frame();
    g.game->TowerHealth_Deduction(200);  // "VIBRATION" reads 0 on a fresh store
    EXPECT_EQ(Paused(), 1);
    EXPECT_EQ(pw::Handheld::VibrateCount(), 0);
}

TEST_F(GamePlayManagerTest, ScreenShakeIsShortAndLight) {
    GameRig g = MakeGame();
    Frame();
    g.game->ScreenShake_Call();
    EXPECT_TRUE(g.shake->isPlaying());
    EXPECT_EQ(g.shake->duration, 0.3f);
    EXPECT_EQ(g.shake->strength, (pw::Vector3{0.2f, 0, 0.2f}));
    EXPECT_EQ(g.shake->vibrato, 10) << "the scene's other settings stay";
}

}  // namespace
