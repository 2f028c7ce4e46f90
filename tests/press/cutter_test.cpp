/*
 * Checks the cutter's speed, spin and visible parts, and its link to the upgrade panel. The speed
 * level lives in the settings under a key shared with the workshop; the cutter turns it into
 * degrees per second when it is made and again when the panel sells a speed upgrade. A last case
 * covers the press animation speed, which is reached through a shared instance.
 */
#include "platform/core/math.h"
#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "state/game_data.h"
#include "support/press_fixture.h"

namespace {

using Tarnwick::GameData;

class CutterTest : public pwtest::PressTest {};

struct SpeedCase {
    int level;
    float speed;
};

class CutterSpeedTest : public CutterTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(CutterSpeedTest, SpeedFollowsTheSharedLevelUpTo35) {
    pw::Settings::SetInt("UPG_SPEED_SLOT", GetParam().level);
    EXPECT_EQ(MakeKnife()->knifeRotationSpeed, GetParam().speed);
}

// Speed is 20 plus the level, held at 55 from level 35 on: level 30 gives 50, while 36 and 1000
// both give 55.
INSTANTIATE_TEST_SUITE_P(Levels, CutterSpeedTest,
                         ::testing::Values(SpeedCase{0, 20}, SpeedCase{1, 21}, SpeedCase{30, 50},
                                           SpeedCase{35, 55}, SpeedCase{36, 55}, SpeedCase{1000, 55}));

TEST_F(CutterTest, SpinsWithScaledGameTime) {
    Tarnwick::Knife* knife = MakeKnife();
    pw::Time::SetScale(1.4f);
    Frames(60);  // one real second
    const float turned = pw::Time::Now() * 20.0f;
    // One real second at scale 1.4 is 1.4 game seconds, and at 20 degrees per second that is 28
    // degrees.
    EXPECT_NEAR(turned, 28.0f, 0.05f);
    const pw::Quaternion expected = pw::Quaternion::Euler(0, -180, turned);
    EXPECT_LT(pw::Quaternion::Angle(knife->knifeMechanic->rotation(), expected), 0.05f);
}

TEST_F(CutterTest, ModelsAreExclusiveAndRingsStayOn) {
    Tarnwick::Knife* knife = MakeKnife();
    knife->GetKnife(2);
    EXPECT_FALSE(knife->knifes[0]->activeSelf());
    EXPECT_FALSE(knife->knifes[1]->activeSelf());
    EXPECT_TRUE(knife->knifes[2]->activeSelf());
    knife->GetKnife(0);
    EXPECT_TRUE(knife->knifes[0]->activeSelf());
    EXPECT_FALSE(knife->knifes[2]->activeSelf());
    // Unlike a model, a ring is switched on without touching the others, so 2 stays on after 0 and
    // the skipped 1 stays off.
    knife->GetCircle(2);
    knife->GetCircle(0);
    EXPECT_TRUE(knife->circles[2]->activeSelf());
    EXPECT_TRUE(knife->circles[0]->activeSelf());
    EXPECT_FALSE(knife->circles[1]->activeSelf());
}

// The income and speed levels are one stored value for both lines: the workshop's purchases show
// in this panel's labels at its next refresh, and this panel's purchases reach the workshop.
TEST_F(CutterTest, SpeedAndIncomeLevelsAreSharedWithTheWorkshop) {
    MakeHaptics();
    Tarnwick::Knife* knife = MakeKnife();
    MakeCameraRig();
    Tarnwick::MyUiManager* p = MakePanel(14);
    Frame();
    p->BT_Direct_Add_Money_for_TEST();

    pw::Settings::SetInt("UPG_SPEED_SLOT", 4);   // bought in the workshop
    pw::Settings::SetInt("UPG_INCOME_SLOT", 2);  // likewise
    p->Speed();
    EXPECT_EQ(pw::Settings::GetInt("UPG_SPEED_SLOT"), 5);
    EXPECT_EQ(p->speed_LVL_TXT->text, "LVL 6");
    EXPECT_EQ(p->income_LVL_TXT->text, "LVL 3");
    EXPECT_EQ(knife->knifeRotationSpeed, 25.0f);  // picked up at the purchase
    EXPECT_EQ(GameData::SavePlayerSpec3(), 40);
    // 20 at the start plus 1000 from the test button, less the first price of 10. The price does
    // not follow the shared level of 4; it has its own stored value, which this purchase raised by
    // 30.
    EXPECT_EQ(p->coin, 1010);
    Frame();
    EXPECT_EQ(p->speedButtonCoinText->text, "$40");

    p->Income();
    EXPECT_EQ(pw::Settings::GetInt("UPG_INCOME_SLOT"), 3);
    EXPECT_EQ(p->income_LVL_TXT->text, "LVL 4");
    // The workshop's own values are not the press line's to change.
    EXPECT_EQ(pw::Settings::GetFloat("UPG_SPEED"), 0.0f);
    EXPECT_EQ(pw::Settings::GetFloat("UPG_INCOME"), 0.0f);
}

// Level and price keep rising past 35, where the cutter's speed stops. The forty prices run from
// 10 to 1180 and come to 23800, well within the million.
TEST_F(CutterTest, SpeedHasNoCapAndWorksWithoutACutter) {
    MakeHaptics();
    MakeCameraRig();
    Tarnwick::MyUiManager* p = MakePanel(14);
    Frame();
    GameData::Coin(1000000);
    for (int i = 0; i < 40; ++i) p->Speed();
    EXPECT_EQ(pw::Settings::GetInt("UPG_SPEED_SLOT"), 40);
    EXPECT_EQ(GameData::SavePlayerSpec3(), 10 + 30 * 40);
    EXPECT_EQ(p->speed_LVL_TXT->text, "LVL 41");
}

TEST_F(CutterTest, PressSpeedIsPublishedAtCreation) {
    Tarnwick::AnimationController* speed = MakeSpeed(2.0f);
    EXPECT_EQ(Tarnwick::AnimationController::Instance.Get(), speed);
    EXPECT_EQ(Tarnwick::AnimationController::Instance->animationSpeed, 2.0f);
}

}  // namespace
