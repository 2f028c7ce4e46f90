/*
 * Plays press strokes frame by frame and checks what each one does and when. A coin standing in a
 * press's upward ray starts a stroke, which pays at once, shows popup and steam at the bottom,
 * switches the coin's model and brings the head back. The tests place or move coins by hand, let
 * frames pass, then read the stored balance, the steam count and the active models. Others call
 * the model switch and the automatic stroke directly, without a coin in the ray.
 */
#include <cmath>

#include "audio/AudioManager.h"
#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "platform/services/audio.h"
#include "state/game_data.h"
#include "support/press_fixture.h"

namespace {

using Tarnwick::GameData;
using Tarnwick::StateWhichMhacine;

class PressMachineTest : public pwtest::PressTest {
protected:
    // Sets the press speed and the panel before a test makes its presses. The balance starts at
    // 20, so each paid stroke shows as one more.
    void Line(float speed = 1.0f) {
        MakeSpeed(speed);
        panel = MakePanel(1);  // first run: 20 in the store, income 1
    }
    Tarnwick::MyUiManager* panel = nullptr;
};

TEST_F(PressMachineTest, CoinHeldInTheRayIsPressedOnce) {
    Line();
    auto* press = MakePress(StateWhichMhacine::Crude, {0, 0, 0});
    MakeBareCoin("CoinA", {0, 1, 0});
    Frame();
    EXPECT_EQ(GameData::Coin(), 21);  // paid as the stroke starts
    EXPECT_EQ(panel->coin, 21);
    // Three seconds at 60 frames a second, far longer than one stroke of 0.6 s, so a second press
    // of the resting coin would show here.
    Frames(180);
    EXPECT_EQ(GameData::Coin(), 21);
    EXPECT_EQ(panel->coin, 21);
    EXPECT_EQ(press->pressSteam->playCount(), 1);
}

// A press skips the coin it pressed last. Since pooled objects are reused, the same object coming
// straight back counts as that coin until a different one has been pressed.
TEST_F(PressMachineTest, SamePooledCoinBackWithNothingBetweenIsNotPressed) {
    Line();
    auto* press = MakePress(StateWhichMhacine::Crude, {0, 0, 0});
    auto* a = MakeBareCoin("CoinA", {0, 1, 0});
    Frames(60);
    ASSERT_EQ(press->pressSteam->playCount(), 1);

    a->SetActive(false);  // back to the pool, then out again as the next coin the press sees
    Frames(10);
    a->SetActive(true);
    Frames(60);
    EXPECT_EQ(press->pressSteam->playCount(), 1);
    EXPECT_EQ(GameData::Coin(), 21);

    // Moves the first coin out of the ray so that the press sees only the second.
    Place(a, {5, 1, 0});
    auto* b = MakeBareCoin("CoinB", {0, 1, 0});
    Frames(60);
    EXPECT_EQ(press->pressSteam->playCount(), 2);
    Place(b, {6, 1, 0});
    Place(a, {0, 1, 0});
    Frames(60);
    EXPECT_EQ(press->pressSteam->playCount(), 3);  // pressed again once another came between
    // Three strokes have paid: CoinA, CoinB and CoinA again, so 20 becomes 23.
    EXPECT_EQ(GameData::Coin(), 23);
}

TEST_F(PressMachineTest, RayLooksAlongWorldUpAndNeedsTheTag) {
    Line();
    auto* press = MakePress(StateWhichMhacine::Crude, {0, 0, 0});
    press->transform().SetEulerAngles({0, 0, 90});  // the machine's own up now points sideways
    // Puts the head at the origin whatever the turn did to its position.
    press->press->SetPosition({0, 0, 0});
    auto* other = MakeBareCoin("Bolt", {0, 1, 0});
    other->tag = "Untagged";
    Frames(10);
    EXPECT_EQ(GameData::Coin(), 20);
    // The same object is pressed once it carries the tag, so being passed over earlier did not
    // mark it as already pressed.
    other->tag = "Coin";
    Frames(10);
    EXPECT_EQ(GameData::Coin(), 21);
}

// Payment at once, popup and steam at the bottom (0.25 s), model switch at 0.3 s, head back at
// 0.6 s; every figure divides by the press speed.
struct Timeline {
    float speed;
    float popup, modelSwitch, headBack;
};

class PressTimelineTest : public PressMachineTest, public ::testing::WithParamInterface<Timeline> {};

TEST_P(PressTimelineTest, StrokeTimeline) {
    const Timeline t = GetParam();
    Line(t.speed);
    auto* press = MakePress(StateWhichMhacine::Crude, {0, 0, 0});
    auto* coin = MakeBareCoin("CoinA", {0, 1, 0});
    Frame();
    // The payment frame is the zero point, because the stroke starts in it. All times below are
    // measured from here.
    const float t0 = pw::Time::Now();
    ASSERT_EQ(GameData::Coin(), 21);
    EXPECT_EQ(EarnPopups(), 0);

    // A value of -1 means not seen yet, and each time is written only at the first sighting.
    float popupAt = -1, switchAt = -1, backAt = -1;
    float lowest = press->press->position().y;
    while (pw::Time::Now() - t0 < 1.0f) {
        Frame();
        const float now = pw::Time::Now() - t0;
        lowest = std::min(lowest, press->press->position().y);
        if (popupAt < 0 && EarnPopups() > 0) {
            popupAt = now;
            EXPECT_EQ(press->pressSteam->playCount(), 1);
        }
        if (switchAt < 0 && Active(coin->transform(), 1)) switchAt = now;
        // The head also rests at 0 before the stroke, so its return counts only after the model
        // switch has been seen.
        if (backAt < 0 && switchAt >= 0 && press->press->position().y == 0.0f) backAt = now;
    }
    // An event is noticed at the first frame after it happens, so it may read up to one frame
    // late. At speed 1 the popup due at 0.25 s may be seen until about 0.267 s. The small extra
    // covers float rounding.
    const float frame = 1.0f / 60.0f + 1e-4f;
    EXPECT_GE(popupAt, t.popup - 1e-4f);
    EXPECT_LT(popupAt, t.popup + frame);
    EXPECT_GE(switchAt, t.modelSwitch - 1e-4f);
    EXPECT_LT(switchAt, t.modelSwitch + frame);
    EXPECT_GE(backAt, t.headBack - 1e-4f);
    EXPECT_LT(backAt, t.headBack + frame);
    // The head goes down by 0.1 at either speed; only the timing changes.
    EXPECT_FLOAT_EQ(lowest, -0.1f);
    EXPECT_EQ(GameData::Coin(), 21);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PressTimelineTest,
                         ::testing::Values(Timeline{1.0f, 0.25f, 0.3f, 0.6f},
                                           Timeline{2.0f, 0.125f, 0.15f, 0.3f}));

// Models before the switch (raw, half, finished) and after it.
struct ModelCase {
    // The arrays are indexed by the coin's child number, so entry 0 is child 0.
    StateWhichMhacine kind;
    bool before[3];
    bool after[3];
};

class ModelTableTest : public PressMachineTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelTableTest, WhichPressSwitchesTheModels) {
    const ModelCase c = GetParam();
    Line();
    // The coin stands far from the ray, so no stroke can change its models and only the direct
    // call below does.
    auto* press = MakePress(c.kind, {0, -10, 0});
    auto* coin = MakeBareCoin("CoinA", {5, 5, 5});
    for (int i = 0; i < 3; ++i) coin->transform().GetChild(i)->gameObject().SetActive(c.before[i]);
    press->WhichPress(c.kind, coin->transform());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Active(coin->transform(), i), c.after[i]) << "child " << i;
}

// The Crude press turns child 0 off and child 1 on and leaves child 2 as it was. The Coin press
// turns 0 and 1 off and 2 on, whatever was showing: {true, false, true} becomes {false, false,
// true}.
INSTANTIATE_TEST_SUITE_P(
    Tables, ModelTableTest,
    ::testing::Values(ModelCase{StateWhichMhacine::Crude, {true, false, false}, {false, true, false}},
                      ModelCase{
                          StateWhichMhacine::Crude, {true, false, true}, {false, true, true}},  // 2 untouched
                      ModelCase{StateWhichMhacine::Crude, {false, false, false}, {false, true, false}},
                      ModelCase{StateWhichMhacine::Coin, {false, true, false}, {false, false, true}},
                      ModelCase{StateWhichMhacine::Coin, {true, true, false}, {false, false, true}},
                      ModelCase{StateWhichMhacine::Coin, {true, false, true}, {false, false, true}}));

TEST_F(PressMachineTest, SecondPressFinishesWhatTheFirstHalfPressed) {
    Line();
    auto* first = MakePress(StateWhichMhacine::Crude, {0, 0, 0});
    auto* second = MakePress(StateWhichMhacine::Coin, {3, 0, 0});
    auto* coin = MakeBareCoin("CoinA", {0, 1, 0});
    // Half a second is past the model switch at 0.3 s, so the coin may be moved on although the
    // first head is still rising.
    RunGameSeconds(0.5);
    EXPECT_TRUE(Active(coin->transform(), 1));
    // Each press keeps its own last coin, so the second accepts the one the first has just
    // pressed.
    Place(coin, {3, 1, 0});
    RunGameSeconds(0.5);
    EXPECT_FALSE(Active(coin->transform(), 0));
    EXPECT_FALSE(Active(coin->transform(), 1));
    EXPECT_TRUE(Active(coin->transform(), 2));
    EXPECT_EQ(first->pressSteam->playCount(), 1);
    EXPECT_EQ(second->pressSteam->playCount(), 1);
    // Both strokes pay, 20 + 1 + 1.
    EXPECT_EQ(GameData::Coin(), 22);
    EXPECT_EQ(first->conveyorAnimator->speed, 1.0f);
}

// Each stroke is heard as it lands: the first press with its clip, the second with its own.
TEST_F(PressMachineTest, AStrokeSoundsItsPressesClipAsItLands) {
    Line();
    // Made inactive so that the source and clips are set before the audio manager wakes up.
    auto* o = pw::SceneObject::Create("Effects", nullptr, false);
    auto* audio = o->AddComponent<AudioManager>();
    audio->effectSource = o->AddComponent<pw::AudioSource>();
    audio->effectSource->playOnAwake = false;
    audio->firstPress = {"first_press", 0.4f};
    audio->secondPress = {"second_press", 0.4f};
    o->SetActive(true);
    MakePress(StateWhichMhacine::Crude, {0, 0, 0});
    MakePress(StateWhichMhacine::Coin, {3, 0, 0});
    auto* coin = MakeBareCoin("CoinA", {0, 1, 0});
    Frame();
    EXPECT_EQ(pw::Audio::PlayCount("first_press"), 0) << "not before the head is down";
    // The head lands at 0.25 s, so the clip has been started by now.
    RunGameSeconds(0.5);
    EXPECT_EQ(pw::Audio::PlayCount("first_press"), 1);
    Place(coin, {3, 1, 0});
    RunGameSeconds(0.5);
    EXPECT_EQ(pw::Audio::PlayCount("second_press"), 1);
    EXPECT_EQ(pw::Audio::PlayCount("first_press"), 1);
}

TEST_F(PressMachineTest, AutomaticStrokesPayNothing) {
    Line();
    auto* press = MakePress(StateWhichMhacine::Crude, {0, 0, 0});
    Frame();
    // The routine is started by hand with no coin present. The head travels the same 0.1, but
    // payment, steam and popup belong to strokes on a coin.
    press->StartRoutine(press->AutoMatic_Press_Machine());
    float lowest = 0;
    // Ninety frames are 1.5 s, long enough to catch the head at its lowest point.
    for (int i = 0; i < 90; ++i) {
        Frame();
        lowest = std::min(lowest, press->press->position().y);
    }
    EXPECT_FLOAT_EQ(lowest, -0.1f);
    EXPECT_EQ(GameData::Coin(), 20);
    EXPECT_EQ(press->pressSteam->playCount(), 0);
    EXPECT_EQ(EarnPopups(), 0);
}

}  // namespace
