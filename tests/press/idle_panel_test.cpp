/*
 * Checks the upgrade panel of the press line: its first and later starts, the three purchases, the
 * cutter stages that come with more plates, touch income, and the settings, vibration and quit
 * buttons. The store holds the balance, prices and levels, while the panel keeps its own copy of
 * some of them and reloads it when it acts. Cases therefore write the store before Start to
 * imitate a saved game, or after it to imitate changes made elsewhere. Start builds the partners,
 * then the panel, and runs one frame so that the start hook has done its work.
 */
#include <string>
#include <vector>

#include "audio/vibration_state_link.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/host/application.h"
#include "platform/host/settings.h"
#include "platform/services/haptics.h"
#include "platform/services/input.h"
#include "platform/services/tween.h"
#include "platform/services/ui.h"
#include "state/game_data.h"
#include "support/press_fixture.h"
#include "workshop/TAP_TAP_to_speedUP_Manager.h"
#include "workshop/UI_Manager.h"

namespace {

using pw::Settings::GetInt;
using Tarnwick::GameData;
using Tarnwick::MyUiManager;

class IdlePanelTest : public pwtest::PressTest {
protected:
    // The panel with its partners: cutter, camera rig and haptics. Frame() runs its start hook.
    MyUiManager* Start(int plateCount = 14) {
        MakeHaptics();
        knife = MakeKnife();
        rig = MakeCameraRig();
        // The panel comes last because its start hook, run by the frame below, already sets the
        // cutter's model and may move the camera.
        MyUiManager* p = MakePanel(plateCount);
        Frame();
        return p;
    }
    static std::string Text(const pw::Ref<pw::TextLabel>& label) { return label->text; }
    int OpenPlates(const MyUiManager& p) const {
        int n = 0;
        for (auto& plate : p.plates) n += plate->activeSelf();
        return n;
    }
    // Camera moves begun so far (each is a move and a turn of the rig).
    int CameraMoves() const { return pw::Tweens::KillAllOf(rig->transform()) / 2; }
    Tarnwick::Knife* knife = nullptr;
    Tarnwick::CamAnim* rig = nullptr;
};

// With the one-time key unset, the start grants 20 coins and stores 100 under that key, which is
// what keeps later starts from granting again.
TEST_F(IdlePanelTest, FirstRunValues) {
    MyUiManager* p = Start();
    EXPECT_EQ(GameData::Coin(), 20);
    EXPECT_EQ(GetInt("OneTime_DefaultCoin"), 100);
    EXPECT_EQ(p->coin, 20);
    EXPECT_EQ(p->incomeCoin, 1);
    EXPECT_EQ(p->platesCount, 1);
    EXPECT_EQ(OpenPlates(*p), 1);
    EXPECT_TRUE(p->plates[0]->activeSelf());
    EXPECT_EQ(MyUiManager::knifeIndex, 0);
    EXPECT_TRUE(knife->knifes[0]->activeSelf());
    EXPECT_FALSE(knife->knifes[1]->activeSelf());
    EXPECT_TRUE(knife->circles[0]->activeSelf());
    EXPECT_FALSE(p->levelUpgradeObject->activeSelf());
    EXPECT_EQ(Text(p->cointext), "$20");
    EXPECT_EQ(Text(p->incomeButtonCoinText), "$10");
    EXPECT_EQ(Text(p->incomeValueButtonCoinText), "$1/Coin");
    EXPECT_EQ(Text(p->countButtonCoinText), "$10");
    EXPECT_EQ(Text(p->speedButtonCoinText), "$10");
    EXPECT_EQ(Text(p->income_LVL_TXT), "LVL 1");
    EXPECT_EQ(Text(p->count_LVL_TXT), "LVL 1");
    EXPECT_EQ(Text(p->speed_LVL_TXT), "LVL 1");
    // CameraMoves counts by killing the rig's tweens, so asking twice in a row would give zero the
    // second time.
    EXPECT_EQ(CameraMoves(), 0);
    EXPECT_EQ(GameData::Save_Turn(), 80);  // the cutter turns below 50
}

TEST_F(IdlePanelTest, LaterStartsLoadTheStoreWithoutGrantingAgain) {
    pw::Settings::SetInt("OneTime_DefaultCoin", 100);
    GameData::Coin(3);
    // An income of 4 means three purchases, and the price set below agrees: 10 + 3 * 35 = 115.
    GameData::SavePlayerSpec1(4);
    GameData::BgmCount(115);
    MyUiManager* p = Start();
    EXPECT_EQ(p->coin, 3);
    EXPECT_EQ(p->incomeCoin, 4);
    EXPECT_EQ(Text(p->incomeButtonCoinText), "$115");
    EXPECT_EQ(Text(p->incomeValueButtonCoinText), "$4/Coin");
}

TEST_F(IdlePanelTest, IncomeAtTenFromTwenty) {
    MyUiManager* p = Start();
    p->Income();
    Frame();
    EXPECT_EQ(p->coin, 10);
    EXPECT_EQ(GameData::Coin(), 10);
    EXPECT_EQ(p->incomeCoin, 2);
    EXPECT_EQ(GameData::SavePlayerSpec1(), 2);
    EXPECT_EQ(GameData::BgmCount(), 45);
    EXPECT_EQ(GetInt("UPG_INCOME_SLOT"), 1);
    EXPECT_EQ(Text(p->incomeButtonCoinText), "$45");
    EXPECT_EQ(Text(p->income_LVL_TXT), "LVL 2");
    EXPECT_EQ(p->income_Effect_Obj->GetComponent<pw::ParticleEffect>()->playCount(), 1);
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Vibrate), 1);
}

TEST_F(IdlePanelTest, PurchaseWithoutEnoughShowsTheDialogAndChangesNothing) {
    auto* dialogs = MakeDialogManager();
    MyUiManager* p = Start();
    GameData::Coin(9);                          // the store's balance is what a purchase tests
    pw::Settings::SetInt("UPG_SPEED_SLOT", 2);  // bought in the workshop meanwhile
    for (void (MyUiManager::*buy)() : {&MyUiManager::Income, &MyUiManager::Count, &MyUiManager::Speed}) {
        // Hidden again before each purchase, so each of the three has to show the dialog itself.
        dialogs->Not_EnoughDialog->SetActive(false);
        (p->*buy)();
        EXPECT_TRUE(dialogs->Not_EnoughDialog->activeSelf());
    }
    // The panel's copy was 20 after the start and no frame has run since, so a refused purchase
    // reloads the balance too.
    EXPECT_EQ(p->coin, 9);
    EXPECT_EQ(GameData::Coin(), 9);
    EXPECT_EQ(p->incomeCoin, 1);
    EXPECT_EQ(p->platesCount, 1);
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Vibrate), 0);
    EXPECT_EQ(Text(p->speed_LVL_TXT), "LVL 3");  // the labels were refreshed all the same
}

// The dialog is the one of `UI_Manager::instance`, the holder created last: a later holder takes
// over, and once that one is destroyed there is no dialog at all, though the first still lives.
TEST_F(IdlePanelTest, TheDialogIsTheOneOfTheCurrentInstance) {
    UI_Manager* first = MakeDialogManager();
    UI_Manager* second = MakeDialogManager();
    ASSERT_EQ(UI_Manager::instance.Get(), second);
    MyUiManager* p = Start();
    GameData::Coin(0);
    p->Income();
    EXPECT_TRUE(second->Not_EnoughDialog->activeSelf());
    EXPECT_FALSE(first->Not_EnoughDialog->activeSelf());

    pw::SceneObject* firstDialog = first->Not_EnoughDialog.Get();
    pw::Destroy(&second->gameObject());
    Frame();
    ASSERT_FALSE(UI_Manager::instance);
    p->Speed();
    EXPECT_FALSE(firstDialog->activeSelf());
    EXPECT_EQ(Text(p->speed_LVL_TXT), "LVL 1");  // the rest of the purchase went on
}

// A refused purchase must get through with no dialog holder at all, leaving income and price
// alone.
TEST_F(IdlePanelTest, NoDialogManagerMeansNoDialog) {
    MyUiManager* p = Start();
    GameData::Coin(0);
    p->Income();
    EXPECT_EQ(p->incomeCoin, 1);
    EXPECT_EQ(GameData::BgmCount(), 10);
}

TEST_F(IdlePanelTest, CountPricesAndCutterStages) {
    MyUiManager* p = Start(14);
    for (int i = 0; i < 3; ++i) p->BT_Direct_Add_Money_for_TEST();
    ASSERT_EQ(p->coin, 3020);

    struct Step {
        int price, plates, stage;
    };
    // Plate prices go up by 25 from 10. One of the 14 plates is open at the start, which leaves 13
    // purchases: k = 3 costs 85, opens plate 5 and brings stage 1; k = 10 costs 260, opens plate
    // 12 and brings stage 2. Together they cost 2080 of the 3020.
    std::vector<Step> expected;
    for (int k = 0; k < 13; ++k) {
        const int plates = 2 + k;
        expected.push_back({10 + 25 * k, plates, plates >= 12 ? 2 : plates >= 5 ? 1 : 0});
    }
    for (const Step& s : expected) {
        const int before = p->coin;
        p->Count();
        EXPECT_EQ(before - p->coin, s.price) << "purchase for plate " << s.plates;
        EXPECT_EQ(p->platesCount, s.plates);
        EXPECT_EQ(GameData::Gem(), s.plates);
        EXPECT_EQ(OpenPlates(*p), s.plates);
        EXPECT_EQ(MyUiManager::knifeIndex, s.stage);
        EXPECT_EQ(GameData::knifeIndex(), s.stage);
        EXPECT_TRUE(knife->knifes[static_cast<size_t>(s.stage)]->activeSelf());
        EXPECT_EQ(p->levelUpgradeObject->activeSelf(), s.plates >= 5);
    }
    EXPECT_EQ(GameData::SavePlayerSpec2(), 10 + 25 * 13);
    EXPECT_EQ(GetInt("UPG_COUNT_SLOT"), 13);
    Frame();
    EXPECT_EQ(Text(p->count_LVL_TXT), "LVL 14");
    EXPECT_EQ(Text(p->countButtonCoinText), "$335");
    // Stage 2: model 2 alone, every ring on.
    EXPECT_FALSE(knife->knifes[0]->activeSelf());
    EXPECT_FALSE(knife->knifes[1]->activeSelf());
    for (auto& ring : knife->circles) EXPECT_TRUE(ring->activeSelf());
    // The camera moved once per purchase that left 5 to 11 plates; popups turned to the second view.
    EXPECT_EQ(CameraMoves(), 7);
    EXPECT_EQ(p->EarnCanva, (pw::Quaternion{0.23923635f, 0.023737598f, 0.010084877f, 0.97061884f}));

    // Every plate open: the button goes dead and a further purchase takes nothing.
    EXPECT_FALSE(p->countButton->interactable);
    const int left = p->coin;
    // Calling Count directly goes round the dead button, so the limit has to hold in Count itself.
    p->Count();
    EXPECT_EQ(p->coin, left);
    EXPECT_EQ(p->platesCount, 14);
}

TEST_F(IdlePanelTest, FourPurchasesFromOnePlateCostOneHundredNinety) {
    MyUiManager* p = Start(14);
    // The four prices are 10 + 35 + 60 + 85 = 190, so the last purchase takes the balance to
    // exactly zero: a price equal to the balance is accepted.
    GameData::Coin(190);
    for (int i = 0; i < 4; ++i) p->Count();
    EXPECT_EQ(p->coin, 0);
    EXPECT_EQ(GameData::Coin(), 0);
    EXPECT_EQ(p->platesCount, 5);
    EXPECT_EQ(MyUiManager::knifeIndex, 1);
    p->Count();  // 110 short: the fifth purchase is refused
    EXPECT_EQ(p->platesCount, 5);
}

struct StartCase {
    int plates;
    int cameraMoves;
    int stage;
    bool secondPopupRotation;
};

class PanelStartTest : public IdlePanelTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(PanelStartTest, StartWithStoredPlates) {
    const StartCase c = GetParam();
    GameData::Gem(c.plates);
    MyUiManager* p = Start(14);
    EXPECT_EQ(CameraMoves(), c.cameraMoves);
    EXPECT_EQ(MyUiManager::knifeIndex, c.stage);
    // A stored count above the number of plates, such as 20, opens the 14 there are.
    EXPECT_EQ(OpenPlates(*p), std::min(c.plates, 14));
    EXPECT_EQ(p->levelUpgradeObject->activeSelf(), c.plates >= 5);
    const pw::Quaternion second{0.23923635f, 0.023737598f, 0.010084877f, 0.97061884f};
    EXPECT_EQ(p->EarnCanva == second, c.secondPopupRotation);
    EXPECT_EQ(p->countButton->interactable, c.plates < 14);
}

// A start with 5 plates begins one camera move, with 6 or 11 two, and with 12 or more one again.
// The second popup rotation goes with the rows from 5 to 11. Buying up to 14 in one session is
// different: it leaves that rotation in place, because the purchases from plate 12 on do not set
// it back.
INSTANTIATE_TEST_SUITE_P(Plates, PanelStartTest,
                         ::testing::Values(StartCase{1, 0, 0, false}, StartCase{4, 0, 0, false},
                                           StartCase{5, 1, 1, true}, StartCase{6, 2, 1, true},
                                           StartCase{11, 2, 1, true}, StartCase{12, 1, 2, false},
                                           StartCase{14, 1, 2, false}, StartCase{20, 1, 2, false}));

// Three plates alone would mean stage 0; the higher stored stage wins, so a cutter once earned is
// kept.
TEST_F(IdlePanelTest, StageNeverGoesDownWithFewPlates) {
    GameData::knifeIndex(2);
    GameData::Gem(3);
    Start(14);
    EXPECT_EQ(MyUiManager::knifeIndex, 2);
    EXPECT_TRUE(knife->knifes[2]->activeSelf());
}

TEST_F(IdlePanelTest, DamagedStageLeavesTheCutterAsItIsWithALine) {
    GameData::knifeIndex(9);
    // The capture is emptied before the start, so the count of two covers just the lines written
    // from here on.
    pw::Log::ClearCaptured();
    pw::Log::StartCapture();
    Start(14);
    EXPECT_EQ(MyUiManager::knifeIndex, 9);
    for (auto& model : knife->knifes) EXPECT_FALSE(model->activeSelf());
    EXPECT_EQ(pw::Log::Captured().size(), 2u);  // one for the model, one for the ring
}

// Level 30 gives a speed of 20 + 30 = 50, which is enough to take one off the counter. The start
// lays the plates out once, 80 to 79, and a plate purchase does so again, to 78.
TEST_F(IdlePanelTest, FastCutterLowersTheTurnCounterAtEveryLayout) {
    pw::Settings::SetInt("UPG_SPEED_SLOT", 30);  // 50 degrees per second
    MyUiManager* p = Start(14);
    EXPECT_EQ(GameData::Save_Turn(), 79);
    p->Count();
    EXPECT_EQ(GameData::Save_Turn(), 78);
}

// Adds a camera, a touch controller and the workshop's tap manager to a started panel, which holds
// 20 coins and has an income of 1.
class TouchTest : public IdlePanelTest {
protected:
    void SetUp() override {
        IdlePanelTest::SetUp();
        camera = MakeMainCamera();
        panel = Start(14);
        auto* touch = pw::SceneObject::Create("TouchInput", nullptr, false);
        controller = touch->AddComponent<Tarnwick::UpgradeController>();
        auto* effect = pw::SceneObject::Create("TouchEffect", touch);
        controller->touchParticle = effect->AddComponent<pw::ParticleEffect>();
        // The template hangs under Templates() while TouchPopups looks at root objects alone, so
        // the count covers spawned popups and not the template.
        auto* popup = pw::SceneObject::Create("TouchPopup", Templates());
        popup->AddComponent<pw::TextLabel>();
        controller->earnCanvas = popup;
        tap = MakeTapManager();
        controller->Tap_script = tap;
        // Activated last, once the particle effect, popup and tap manager are assigned, so its
        // hooks find them set.
        touch->SetActive(true);
        Frame();
    }
    static int TouchPopups() {
        int n = 0;
        for (const auto& r : pw::Runtime::Get().Roots()) n += r->name == "TouchPopup";
        return n;
    }
    pw::Camera* camera = nullptr;
    MyUiManager* panel = nullptr;
    Tarnwick::UpgradeController* controller = nullptr;
    TAP_TAP_to_speedUP_Manager* tap = nullptr;
};

TEST_F(TouchTest, TouchPaysTheIncomeIntoTheStoreAndThePanelShowsIt) {
    const pw::Vector2 at{540, 960};
    pw::Input::InjectTouch(0, pw::TouchPhase::Began, at);
    Frame();
    EXPECT_EQ(panel->coin, 21);
    EXPECT_EQ(GameData::Coin(), 21);
    EXPECT_EQ(panel->cointext->text, "$21");
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Selection), 1);
    EXPECT_EQ(controller->touchParticle->playCount(), 1);
    // The effect is expected at the touched pixel, carried into the scene at the distance of the
    // camera's near plane.
    const pw::Vector3 expected = camera->ScreenToWorldPoint({at.x, at.y, camera->nearClipPlane});
    EXPECT_EQ(controller->touchParticle->transform().position(), expected);
    EXPECT_EQ(TouchPopups(), 1);
    EXPECT_FLOAT_EQ(pw::Time::Scale(), 1.1f);  // one tap of the workshop's tap-to-speed

    Frames(10);  // the finger stays down: nothing more
    EXPECT_EQ(GameData::Coin(), 21);
    RunGameSeconds(0.85);
    EXPECT_EQ(TouchPopups(), 0);
}

TEST_F(TouchTest, TouchPaysTheWholeIncome) {
    // Set on the panel and not in the store, which shows that the payment is taken from the
    // panel's field: 20 + 7 = 27.
    panel->incomeCoin = 7;
    pw::Input::Tap(0, {100, 100});
    Frames(3);
    EXPECT_EQ(panel->coin, 27);
    EXPECT_EQ(GameData::Coin(), 27);
}

TEST_F(TouchTest, TouchOnAControlPaysNothingAndIsNoTap) {
    auto* canvasObject = pw::SceneObject::Create("Canvas");
    canvasObject->AddComponent<pw::Canvas>();
    auto* buttonObject = pw::SceneObject::Create("Button", canvasObject);
    buttonObject->AddComponent<pw::Button>();
    auto* place = buttonObject->AddComponent<pw::RectPlacement>();
    // The button covers the tap point, so the touch must neither pay nor reach the tap-to-speed.
    place->size = {200, 200};
    pw::Input::Tap(0, {540, 960});  // the middle of the screen, on the button
    Frames(3);
    EXPECT_EQ(GameData::Coin(), 20);
    EXPECT_EQ(panel->coin, 20);
    EXPECT_EQ(pw::Time::Scale(), 1.0f);
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Selection), 0);
}

TEST_F(TouchTest, OnlyTheFirstFingerCounts) {
    pw::Input::InjectTouch(0, pw::TouchPhase::Began, {100, 100});
    Frame();
    // The first finger has not been lifted, so this one arrives as a second touch and counts for
    // neither pay nor speed.
    pw::Input::InjectTouch(1, pw::TouchPhase::Began, {300, 300});
    Frames(3);
    EXPECT_EQ(GameData::Coin(), 21);
    EXPECT_FLOAT_EQ(pw::Time::Scale(), 1.1f);
}

// Resume sets the scale to 1 rather than bringing back the 1.3 from before the freeze.
TEST_F(IdlePanelTest, SettingsFreezesTheGameAndResumeRestoresNormalSpeed) {
    MyUiManager* p = Start();
    pw::Time::SetScale(1.3f);
    p->Settings();
    EXPECT_EQ(pw::Time::Scale(), 0.0f);
    EXPECT_TRUE(p->settingPanel->enabled());
    p->Resume();
    EXPECT_EQ(pw::Time::Scale(), 1.0f);
    EXPECT_FALSE(p->settingPanel->enabled());
}

TEST_F(IdlePanelTest, TestButtonAddsAThousandAndReloadsThePanel) {
    MyUiManager* p = Start();
    GameData::Coin(33);  // cuts paid the store meanwhile
    p->BT_Direct_Add_Money_for_TEST();
    EXPECT_EQ(GameData::Coin(), 1033);
    // The thousand is added to the store's 33; adding it to the panel's old 20 would give 1020.
    EXPECT_EQ(p->coin, 1033);
}

TEST_F(IdlePanelTest, VibrateButtonFollowsTheVibrationState) {
    MyUiManager* p = Start();
    p->Vibrate();
    EXPECT_EQ(pw::Handheld::VibrateCount(), 1);
    // The link finds the panel without being handed it, and the button does nothing while the
    // state is `of`.
    vibration_link::SetPanelVibrationState(false);  // the settings switch turned off
    EXPECT_EQ(p->vibrationState, Tarnwick::VibrationState::of);
    p->Vibrate();
    EXPECT_EQ(pw::Handheld::VibrateCount(), 1);
    vibration_link::SetPanelVibrationState(true);
    EXPECT_EQ(p->vibrationState, Tarnwick::VibrationState::on);
}

TEST_F(IdlePanelTest, QuitAsksToEndThenLogs) {
    MyUiManager* p = Start();
    p->Quit();
    // Quit records a request and returns, so the line can still be logged and the test can go on.
    EXPECT_TRUE(pw::Application::QuitRequested());
    EXPECT_EQ(pw::Log::CountCaptured("Application Quit"), 1);
}

TEST_F(IdlePanelTest, EarnPopupShowsTheCurrentIncomeRisesAndGoes) {
    MyUiManager* p = Start();
    p->Income();
    p->InstateEarnCanva({1, 0, 2});
    ASSERT_EQ(EarnPopups(), 1);
    pw::SceneObject* popup = nullptr;
    for (const auto& r : pw::Runtime::Get().Roots())
        if (r->name == "EarnPopup") popup = r.get();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetComponent<pw::TextLabel>()->text, "+2");
    EXPECT_EQ(popup->transform().rotation(), p->EarnCanva);
    // The popup is still opaque after 0.75 seconds and gone by 0.85, so its life ends between the
    // two. The pointer must not be used after that, which is why the last check counts popups
    // instead.
    RunGameSeconds(0.75);
    EXPECT_FLOAT_EQ(popup->GetComponent<pw::TextLabel>()->color.a, 1.0f);
    EXPECT_GT(popup->transform().position().y, 0.0f);
    RunGameSeconds(0.1);
    EXPECT_EQ(EarnPopups(), 0);
}

}  // namespace
