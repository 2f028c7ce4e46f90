// Tap-to-speed (the press line's manager and the workshop's own copy, on the one time scale) and
// the one-time introduction.
#include <gtest/gtest.h>

#include "support/workshop_fixture.h"

namespace {

using pwtest::GameRig;
using pwtest::TapRig;
using pwtest::TutorialRig;

class TapToSpeedTest : public pwtest::WorkshopTest {
protected:
    // Steps frames until the time scale changes (or `limit` game seconds pass); returns the game time.
    static double UntilScaleChanges(double limit = 10) {
        const float start = pw::Time::Scale();
        const double end = pw::Time::NowExact() + limit;
        while (pw::Time::Scale() == start && pw::Time::NowExact() < end) Frame();
        return pw::Time::NowExact();
    }
};

TEST_F(TapToSpeedTest, FourTapsReachTheCapAndTheSlowDownReturnsToExactlyOne) {
    TapRig t = MakeTapManager();
    Frame();
    const float climb[] = {1.1f, 1.2f, 1.3000001f, 1.4000001f};
    for (float expected : climb) {
        t.tap->BT_Tap_To_Speed_Inc();
        EXPECT_EQ(pw::Time::Scale(), expected);
    }
    t.tap->BT_Tap_To_Speed_Inc();  // the fifth finds it no longer below 1.4
    EXPECT_EQ(pw::Time::Scale(), 1.4000001f);

    // The taps were at 1/60 s; the watchdog notices at its tick of 61/60 s, and every 0.5 s after
    // that one step comes off.
    const float fall[] = {1.3000001f, 1.2f, 1.1f, 1.0f};
    double previous = pw::Time::NowExact();
    for (size_t i = 0; i < 4; ++i) {
        const double when = UntilScaleChanges();
        EXPECT_EQ(pw::Time::Scale(), fall[i]);
        // Within one frame of game time at the scale of that moment.
        EXPECT_NEAR(when - previous, i == 0 ? 1.5 : 0.5, 1.41 / 60) << "step " << i;
        previous = when;
    }
    RunGameSeconds(5);
    EXPECT_EQ(pw::Time::Scale(), 1.0f) << "never below normal speed";
}

TEST_F(TapToSpeedTest, ALateTapAtTheCapOnlyPostponesTheSlowDown) {
    TapRig t = MakeTapManager();
    Frame();
    for (int i = 0; i < 4; ++i) t.tap->BT_Tap_To_Speed_Inc();
    RunGameSeconds(0.5);
    t.tap->BT_Tap_To_Speed_Inc();  // at about 0.52 s
    EXPECT_EQ(pw::Time::Scale(), 1.4000001f);
    // The watchdog at 1.02 s finds the last tap too recent; the one at 2.02 s starts the slow-down,
    // whose first step comes at 2.52 s instead of 1.52 s.
    const double when = UntilScaleChanges();
    EXPECT_NEAR(when, 2.52, 1.41 / 60);
    EXPECT_EQ(pw::Time::Scale(), 1.3000001f);
}

TEST_F(TapToSpeedTest, ATapDuringTheSlowDownStopsItWhereItIs) {
    TapRig t = MakeTapManager();
    Frame();
    for (int i = 0; i < 4; ++i) t.tap->BT_Tap_To_Speed_Inc();
    UntilScaleChanges();
    UntilScaleChanges();
    ASSERT_EQ(pw::Time::Scale(), 1.2f);
    t.tap->BT_Tap_To_Speed_Inc();
    EXPECT_EQ(pw::Time::Scale(), 1.3000001f);
    RunGameSeconds(0.8);
    EXPECT_EQ(pw::Time::Scale(), 1.3000001f) << "the running chain ended";
    RunGameSeconds(6);
    EXPECT_EQ(pw::Time::Scale(), 1.0f) << "the next watchdog started a fresh one";
}

TEST_F(TapToSpeedTest, WheelsPlayOnTheFirstTapOfABurstOnly) {
    TapRig t = MakeTapManager(2);
    Frame();
    EXPECT_FALSE(t.wheels[0]->isPlaying());
    EXPECT_FALSE(t.wheels[1]->isPlaying());
    t.tap->BT_Tap_To_Speed_Inc();
    EXPECT_TRUE(t.wheels[0]->isPlaying());
    EXPECT_TRUE(t.wheels[1]->isPlaying());
    t.wheels[1]->Pause();  // a later tap of the same burst does not play it again
    t.tap->BT_Tap_To_Speed_Inc();
    EXPECT_FALSE(t.wheels[1]->isPlaying());
    RunGameSeconds(2.0);
    EXPECT_FALSE(t.wheels[0]->isPlaying()) << "the watchdog ended the burst";
    t.tap->BT_Tap_To_Speed_Inc();
    EXPECT_TRUE(t.wheels[0]->isPlaying());
    EXPECT_TRUE(t.wheels[1]->isPlaying());
}

TEST_F(TapToSpeedTest, BothManagersShareTheOneTimeScale) {
    GameRig g;
    TapRig t;
    {
        Scene scene;
        g = MakeGame();
        t = MakeTapManager();
    }
    Frame();
    t.tap->BT_Tap_To_Speed_Inc();
    g.game->BT_Tap_To_Speed_Inc();
    t.tap->BT_Tap_To_Speed_Inc();
    g.game->BT_Tap_To_Speed_Inc();
    EXPECT_EQ(pw::Time::Scale(), 1.4000001f);
    g.game->BT_Tap_To_Speed_Inc();
    t.tap->BT_Tap_To_Speed_Inc();
    EXPECT_EQ(pw::Time::Scale(), 1.4000001f);
    Frame();
    EXPECT_EQ(g.tapBar->fillAmount, 1.0000002f) << "(1.4000001 - 1) / 0.4";
    // Both watchdogs see the taps stop, so two slow-down chains take turns on the one scale.
    const double start = pw::Time::NowExact();
    while (pw::Time::Scale() > 1.0f && pw::Time::NowExact() < start + 6) Frame();
    EXPECT_EQ(pw::Time::Scale(), 1.0f);
    EXPECT_LT(pw::Time::NowExact() - start, 2.2);
}

TEST_F(TapToSpeedTest, SlowMotionIsNotRaisedBackButTapsLiftIt) {
    TapRig t = MakeTapManager();
    Frame();
    pw::Time::SetScale(0.5f);
    t.tap->BT_Tap_To_Speed_Inc();
    EXPECT_EQ(pw::Time::Scale(), 0.6f);
    RunGameSeconds(4);
    EXPECT_EQ(pw::Time::Scale(), 0.6f);
}

class TutorialTest : public pwtest::WorkshopTest {};

TEST_F(TutorialTest, IntroductionPlaysOnceWithItsSlowMotionMoment) {
    TutorialRig t = MakeTutorial();
    EXPECT_EQ(pw::Settings::GetInt(keys::Show_Tutorial_Info), 1) << "stored before it plays";
    EXPECT_FALSE(t.buttons->activeSelf());

    RunGameSeconds(2.95);
    EXPECT_FALSE(t.tapHint->activeSelf());
    RunGameSeconds(0.1);  // 3 s
    EXPECT_TRUE(t.tapHint->activeSelf());
    EXPECT_EQ(pw::Time::Scale(), 1.0f);
    while (pw::Time::Scale() == 1.0f) Frame();
    EXPECT_NEAR(pw::Time::NowExact(), 3.5, 1.0 / 60);
    EXPECT_EQ(pw::Time::Scale(), 0.5f);
    const float realAtSlow = pw::Time::RealNow();
    while (pw::Time::Scale() == 0.5f) Frame();
    EXPECT_NEAR(pw::Time::RealNow() - realAtSlow, 3.0f, 0.02f) << "1.5 s of game time at half speed";
    EXPECT_EQ(pw::Time::Scale(), 1.0f);
    EXPECT_FALSE(t.buttons->activeSelf());
    RunGameSeconds(3.0);
    EXPECT_TRUE(t.buttons->activeSelf());
    EXPECT_FALSE(t.upgradeHint->activeSelf());
    RunGameSeconds(1.0);
    EXPECT_TRUE(t.upgradeHint->activeSelf());
    EXPECT_TRUE(t.tapHint->activeSelf()) << "the hints stay until the scene hides them";

    // Every later enable does nothing.
    t.tutorial->gameObject().SetActive(false);
    t.tutorial->gameObject().SetActive(true);
    EXPECT_TRUE(t.buttons->activeSelf());
    EXPECT_EQ(pw::Settings::GetInt(keys::Show_Tutorial_Info), 1);
}

TEST_F(TutorialTest, ALaterRunSkipsItAndLeavesTheButtonsAlone) {
    pw::Settings::SetInt(keys::Show_Tutorial_Info, 1);
    TutorialRig t = MakeTutorial();
    RunGameSeconds(10);
    EXPECT_TRUE(t.buttons->activeSelf());
    EXPECT_FALSE(t.tapHint->activeSelf());
    EXPECT_EQ(pw::Time::Scale(), 1.0f);
}

TEST_F(TutorialTest, AnInterruptedIntroductionIsNotShownAgain) {
    TutorialRig t = MakeTutorial();
    RunGameSeconds(3.6);
    t.tutorial->gameObject().SetActive(false);  // the sequence stops with its object
    t.tutorial->gameObject().SetActive(true);
    EXPECT_EQ(pw::Settings::GetInt(keys::Show_Tutorial_Info), 1);
    EXPECT_EQ(pw::Time::Scale(), 0.5f) << "nothing puts the scale back once the sequence is gone";
}

}  // namespace
