/*
 * Tests the canvas manager between its two neighbours: the event hub, and the screens with their
 * skin drop-down. Calls to the manager should raise hub events, which a recorder writes to a
 * journal, while some hub events should make it switch canvases. Build puts hub, recorder and
 * screens together and normally runs the start frame, then empties the journal, because starting
 * announces the stored skin. Shown turns the canvases into five characters, a letter for a visible
 * one and a dot for a hidden one, in the order menu, end, loss, reward, market. Skin and levels go
 * through the settings store.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "menus/EventManager.h"
#include "menus/UIManager.h"
#include "platform/core/log.h"
#include "platform/host/settings.h"
#include "state/game_data.h"
#include "state/keys.h"
#include "support/menus_fixture.h"

namespace {

using Tarnwick::EventManager;
using Tarnwick::GameData;
using Tarnwick::UIManager;
using Strings = std::vector<std::string>;

// A hub with a recorder on every event the canvas manager raises, and the canvas manager
// started (unless a case wants to look at the start itself).
class CanvasManagerTest : public pwtest::MenusTest {
protected:
    // Pass false to prepare stored values, canvases or bindings first; the caller then runs the
    // start with its own Frame and finds its events still in the journal.
    void Build(bool start = true) {
        // The hub is made and recorded before the start frame: the manager subscribes to it and
        // announces the skin in that frame.
        hub = MakeHub();
        auto* r = MakeRecorder("heard");
        hub->levelStart.Subscribe(r, &pwtest::EventRecorder::Action);
        hub->playerRevive.Subscribe(r, &pwtest::EventRecorder::Action);
        hub->playerReward.Subscribe(r, &pwtest::EventRecorder::Action);
        hub->gameMenu.Subscribe(r, &pwtest::EventRecorder::Action);
        hub->playerSpecChanged.Subscribe(r, &pwtest::EventRecorder::Action);
        hub->playerSkinChanged.Subscribe(r, &pwtest::EventRecorder::Action);
        // Events that carry a value need the matching recorder method, and the journal then shows
        // the value, as in "heard.Number(7)". Events without one write "heard.Action()".
        hub->playerShowSkin.Subscribe(r, &pwtest::EventRecorder::Number);
        hub->inGameMenu.Subscribe(r, &pwtest::EventRecorder::Flag);
        screens = MakeScreens();
        if (start) {
            Frame();
            Journal().clear();
        }
    }
    UIManager& ui() { return *screens.manager; }
    // As a scene wires the drop-down: choosing a skin stores it.
    pw::UiBinding SkinBinding() {
        // Bound by object and method name as scene data is, so a choice in the drop-down reaches
        // the manager's Click_Skin1.
        pw::UiBinding b;
        b.target = &ui().gameObject();
        b.method = "Click_Skin1";
        return b;
    }

    // Null until Build runs; the test without a hub never calls it.
    EventManager* hub = nullptr;
    Screens screens;
};

TEST_F(CanvasManagerTest, StartShowsTheMenuAndAnnouncesTheStoredSkinOnce) {
    GameData::SavePlayerSkin1(3);
    Build(false);
    // Only the loss canvas is left on, so the result shows which canvases the start touches: it
    // turns the menu on and leaves the loss canvas alone.
    for (auto* c : screens.canvases) c->SetEnabled(false);
    screens.canvases[kLoss]->SetEnabled(true);
    screens.skinSelect->onValueChanged.push_back(SkinBinding());
    Frame();
    EXPECT_EQ(Shown(screens), "M.L..");  // the others keep their scene state
    EXPECT_EQ(screens.skinSelect->value(), 3);
    EXPECT_EQ(GameData::SavePlayerSkin1(), 3);
    // The drop-down has a listener that stores the skin, yet showing skin 3 at the start must not
    // lead to a second announcement.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "heard.Action()"), 1);
    // The start subscribes the manager once to each of the three events it reacts to. The recorder
    // does not listen to these, so the count is the manager's own.
    EXPECT_EQ(hub->levelEnd.Count(), 1u);
    EXPECT_EQ(hub->playerWatchRewarded.Count(), 1u);
    EXPECT_EQ(hub->levelLose.Count(), 1u);
}

TEST_F(CanvasManagerTest, ASkinChosenBeforeARestartIsShownAgain) {
    Build();
    ASSERT_EQ(screens.skinSelect->value(), 0);
    screens.skinSelect->onValueChanged.push_back(SkinBinding());
    // Choose notifies the listeners, unlike SetValueWithoutNotify, so this goes through the
    // binding and is stored.
    screens.skinSelect->Choose(4);
    EXPECT_EQ(GameData::SavePlayerSkin1(), 4);

    // The scene goes; the store stays.
    for (const auto& root : std::vector<pw::SceneObject*>{&hub->gameObject(), &ui().gameObject()})
        pw::Runtime::Get().DestroyImmediate(root);
    // The new drop-down has no binding, so its value 4 can only come from the store.
    Build(false);
    Journal().clear();
    Frame();
    EXPECT_EQ(screens.skinSelect->value(), 4);
    EXPECT_EQ(Journal(), (Strings{"heard.Action()"}));
}

TEST_F(CanvasManagerTest, AStoredSkinTheDropDownDoesNotOfferKeepsItsChoice) {
    // The drop-down offers 0 to 4, so these lie just outside either end.
    for (int32_t stored : {5, -1}) {
        SCOPED_TRACE(stored);
        pw::Runtime::Get().Reset();
        pw::Log::StartCapture();
        GameData::SavePlayerSkin1(stored);
        Build(false);
        // Set before the start frame to give the drop-down a choice of its own that can be kept.
        screens.skinSelect->SetValueWithoutNotify(2);
        Frame();
        EXPECT_EQ(screens.skinSelect->value(), 2);
        // The start writes the kept choice back, so the stored number and the drop-down agree
        // again.
        EXPECT_EQ(GameData::SavePlayerSkin1(), 2);
        EXPECT_EQ(pw::Log::Captured().size(), 1u);
    }
}

TEST_F(CanvasManagerTest, ButtonsRaiseTheirEventAndSwitchCanvases) {
    // One trigger with the canvases left visible and the journal it should leave. The last three
    // raise hub events that the manager listens to and the recorder does not, so their journal
    // stays empty.
    struct Case {
        const char* name;
        std::function<void(UIManager&)> press;
        const char* shown;
        Strings heard;
    };
    const std::vector<Case> cases = {
        {"Click_Play", [](UIManager& u) { u.Click_Play(); }, ".....", {"heard.Action()"}},
        {"Click_Revive", [](UIManager& u) { u.Click_Revive(); }, ".....", {"heard.Action()"}},
        {"GameMenu", [](UIManager& u) { u.GameMenu(); }, "M....", {"heard.Action()"}},
        {"OpenMarketMenu", [](UIManager& u) { u.OpenMarketMenu(); }, "....K", {"heard.Flag(true)"}},
        {"CloseMarketMenu", [](UIManager& u) { u.CloseMarketMenu(); }, "M....", {"heard.Flag(false)"}},
        {"levelEnd", [](UIManager&) { EventManager::Instance->LevelEnd(-3, 99); }, ".E...", {}},
        {"levelLose", [](UIManager&) { EventManager::Instance->LevelLoss(); }, "..L..", {}},
        {"playerWatchRewarded",
         [](UIManager&) { EventManager::Instance->PlayerWatchRewarded(); },
         "...R.",
         {}},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case begins with all canvases on, so a canvas the manager fails to hide shows up
        // in the string.
        ShowAll(screens);
        Journal().clear();
        c.press(ui());
        EXPECT_EQ(Shown(screens), c.shown);
        EXPECT_EQ(Journal(), c.heard);
    }
}

TEST_F(CanvasManagerTest, RewardLeavesTheCanvasAsItWas) {
    Build();
    // Starts from the market canvas, so that a wrong switch back to the menu would be noticed.
    ui().OpenMarketMenu();
    Journal().clear();
    ui().Click_Reward();
    EXPECT_EQ(Shown(screens), "....K");
    EXPECT_EQ(Journal(), (Strings{"heard.Action()"}));
}

TEST_F(CanvasManagerTest, SpecButtonsRaiseTheStoredLevels) {
    // Index 2 tells the three buttons apart: Click_Spec1 and Click_Spec3 add 1 whatever the index
    // is, while Click_Spec2 adds the index, 10 + 2 = 12.
    struct Case {
        const char* name;
        int32_t dropdown;
        std::function<void(UIManager&)> press;
        int32_t spec1, spec2, spec3;  // after the press, from the absent values 1, 10, 10
    };
    const std::vector<Case> cases = {
        {"Click_Spec1", 2, [](UIManager& u) { u.Click_Spec1(); }, 2, 10, 10},
        {"Click_Spec2 on index 0", 0, [](UIManager& u) { u.Click_Spec2(); }, 1, 10, 10},
        {"Click_Spec2 on index 2", 2, [](UIManager& u) { u.Click_Spec2(); }, 1, 12, 10},
        {"Click_Spec3", 2, [](UIManager& u) { u.Click_Spec3(); }, 1, 10, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected levels count up from the absent values, so the levels stored by the case
        // before must be gone.
        pw::Runtime::Get().Reset();
        Build();
        // Set without notifying, which keeps the journal down to the event of the press. With
        // index 0 the level stays at 10, but the event is still raised.
        screens.skinSelect->SetValueWithoutNotify(c.dropdown);
        c.press(ui());
        EXPECT_EQ(GameData::SavePlayerSpec1(), c.spec1);
        EXPECT_EQ(GameData::SavePlayerSpec2(), c.spec2);
        EXPECT_EQ(GameData::SavePlayerSpec3(), c.spec3);
        EXPECT_EQ(Journal(), (Strings{"heard.Action()"}));
    }
}

TEST_F(CanvasManagerTest, SpecLevelsStopAtTheLargestNumber) {
    Build();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    GameData::SavePlayerSpec1(kMax);
    GameData::SavePlayerSpec2(kMax - 1);
    // Click_Spec1 would add 1 to the maximum and Click_Spec2 would add 4 to one below it. Both
    // sums pass the int32_t range, so the level has to be held at the maximum.
    screens.skinSelect->SetValueWithoutNotify(4);
    ui().Click_Spec1();
    ui().Click_Spec2();
    EXPECT_EQ(GameData::SavePlayerSpec1(), kMax);
    EXPECT_EQ(GameData::SavePlayerSpec2(), kMax);
}

TEST_F(CanvasManagerTest, WeaponsAreShownAndABoughtOneIsStored) {
    Build();
    GameData::SavePlayerSkin1(1);
    ui().ChooseWeapon(7);
    // Choosing only raises the event with the number; the stored skin stays at 1 until a weapon is
    // bought.
    EXPECT_EQ(GameData::SavePlayerSkin1(), 1);
    ui().BuyWeapon(9);
    EXPECT_EQ(GameData::SavePlayerSkin1(), 9);
    EXPECT_EQ(Journal(), (Strings{"heard.Number(7)", "heard.Number(9)"}));
}

TEST_F(CanvasManagerTest, WithoutAHubButtonsStillSwitchCanvasesAndSayWhatWasSkipped) {
    screens = MakeScreens();
    Frame();  // start: the subscriptions and the skin announcement are skipped
    EXPECT_EQ(pw::Log::Captured().size(), 2u);
    pw::Log::ClearCaptured();
    pw::Log::StartCapture();
    // All canvases on, so that hiding them is visible although no event can be raised.
    ShowAll(screens);
    ui().Click_Play();
    EXPECT_EQ(Shown(screens), ".....");
    // The one line reports the event that Click_Play could not raise.
    EXPECT_EQ(pw::Log::Captured().size(), 1u);
}

}  // namespace
