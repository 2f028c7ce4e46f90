/*
 * Checks the game's start-up state, the sound and vibration buttons, the opening of links and the
 * names scene files use. The fixture builds a panel or a settings object, a frame runs the start
 * hooks, and then the button methods are called directly or through a named binding. Results show
 * up in the listener, the panel's vibration state, the stored settings, the log and the launcher's
 * recorded calls. Tests that need a stored flag write it before they make the components and run
 * that frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/EventManager.h"
#include "platform/core/component_registry.h"
#include "platform/core/log.h"
#include "platform/host/application.h"
#include "platform/host/settings.h"
#include "platform/services/audio.h"
#include "platform/services/haptics.h"
#include "press/GameManager.h"
#include "press/MyUiManager.h"
#include "press/SettingButton.h"
#include "press/register_app_state_components.h"
#include "state/game_data.h"
#include "state/keys.h"
#include "support/menus_fixture.h"

namespace {

using Tarnwick::GameData;
using Tarnwick::GameManager;
using Tarnwick::MyUiManager;
using Tarnwick::SettingButton;
using Tarnwick::VibrationState;

// No browser starts: every address handed on lands in `launched`.
class AppStateTest : public pwtest::MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        pw::Application::SetLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
    }
    void TearDown() override {
        // The launcher refers to this fixture, so it is taken away before the fixture goes; a
        // later test would otherwise write into a dead object.
        pw::Application::SetLauncher({});
        MenusTest::TearDown();
    }

    // The press panel, published but kept from starting: its start needs the whole press line.
    static MyUiManager* MakePanel() {
        auto* panel = pw::SceneObject::Create("Panel")->AddComponent<MyUiManager>();
        panel->SetEnabled(false);
        return panel;
    }
    // Sets listener as well, which the sound tests read afterwards. It sits on an object of its
    // own and the button reaches it through the field.
    SettingButton* MakeSettings() {
        listener = pw::SceneObject::Create("Camera")->AddComponent<pw::AudioListener>();
        auto* buttons = pw::SceneObject::Create("SettingPanel")->AddComponent<SettingButton>();
        buttons->audioListener = listener;
        return buttons;
    }

    pw::AudioListener* listener = nullptr;
    std::vector<std::vector<std::string>> launched;
};

TEST_F(AppStateTest, GameManagerStartsGameplayAndAsksForAnAwakeScreenAt60Fps) {
    auto* hub = MakeHub();
    auto* manager = pw::SceneObject::Create("GameManager")->AddComponent<GameManager>();
    // The instance is published as soon as the component is added, while the state waits for the
    // first frame to become Gameplay.
    EXPECT_EQ(GameManager::Instance.Get(), manager);
    EXPECT_EQ(manager->state, Tarnwick::State::UI);
    Frame();
    EXPECT_EQ(manager->state, Tarnwick::State::Gameplay);
    EXPECT_EQ(pw::Application::SleepTimeout(), pw::Application::kSleepNever);
    EXPECT_EQ(pw::Application::TargetFrameRate(), 60);
    EXPECT_EQ(hub->levelStart.Count(), 1u);

    // The level start is heard and changes nothing visible.
    hub->LevelStart();
    hub->LevelStart();
    EXPECT_EQ(manager->state, Tarnwick::State::Gameplay);
    EXPECT_TRUE(pw::Log::Captured().empty());
}

TEST_F(AppStateTest, GameManagerWithoutAHubStillSetsTheDisplay) {
    auto* manager = pw::SceneObject::Create("GameManager")->AddComponent<GameManager>();
    Frame();
    EXPECT_EQ(manager->state, Tarnwick::State::Gameplay);
    EXPECT_EQ(pw::Application::TargetFrameRate(), 60);
    // The missing hub costs one log message; the state and the frame rate are set all the same.
    EXPECT_EQ(pw::Log::Captured().size(), 1u);
}

TEST_F(AppStateTest, TheSoundButtonAlternatesFromTheStoredFlag) {
    struct Case {
        const char* name;
        int32_t stored;                // "SoundStatues"; -1: absent
        std::vector<bool> listenerOn;  // after each press
    };
    const std::vector<Case> cases = {
        {"fresh install: mute, unmute, mute", -1, {false, true, false}},
        {"flag stored as 1: no change first, then mute", 1, {true, false, true}},
        {"flag stored as 2 reads false", 2, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case with a stored 1 ends with its listener on. Without a reset it would still count
        // in AnyListening when the next case mutes its own.
        pw::Runtime::Get().Reset();
        if (c.stored >= 0) pw::Settings::SetInt(keys::SoundStatues, c.stored);
        SettingButton* buttons = MakeSettings();
        Frame();
        // The stored flag does not mute anything at start; it shapes what the first press does.
        // With 1 that press leaves the listener on, and the second one mutes.
        ASSERT_TRUE(listener->enabled());
        for (bool on : c.listenerOn) {
            buttons->SoundController();
            EXPECT_EQ(listener->enabled(), on);
            EXPECT_EQ(pw::AudioListener::AnyListening(), on);
        }
        EXPECT_EQ(pw::Settings::HasKey(keys::SoundStatues), c.stored >= 0);  // never stored
    }
}

TEST_F(AppStateTest, TheVibrationButtonAlternatesAndAlwaysStoresFalse) {
    struct Case {
        const char* name;
        int32_t stored;  // "VibrationStatues"; -1: absent
        std::vector<VibrationState> states;
    };
    const std::vector<Case> cases = {
        {"fresh install: off, on, off", -1, {VibrationState::of, VibrationState::on, VibrationState::of}},
        {"flag stored as 1: on, off, on", 1, {VibrationState::on, VibrationState::of, VibrationState::on}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pw::Runtime::Get().Reset();
        if (c.stored >= 0) pw::Settings::SetInt(keys::VibrationStatues, c.stored);
        MyUiManager* panel = MakePanel();
        SettingButton* buttons = MakeSettings();
        Frame();
        // The panel starts as on whatever was stored. With no flag the first press turns it off;
        // with 1 it leaves it on and the second turns it off.
        ASSERT_EQ(panel->vibrationState, VibrationState::on);
        for (VibrationState expected : c.states) {
            buttons->VibrationController();
            EXPECT_EQ(panel->vibrationState, expected);
            EXPECT_TRUE(pw::Settings::HasKey(keys::VibrationStatues));
            EXPECT_FALSE(GameData::VibrationStatues());
            EXPECT_EQ(pw::Settings::GetInt(keys::VibrationStatues), 0);
        }
    }
}

TEST_F(AppStateTest, TheFirstVibrationPressSilencesThePanelsVibrateButtonAndTheSecondRestoresIt) {
    MyUiManager* panel = MakePanel();
    SettingButton* buttons = MakeSettings();
    Frame();
    // The count is compared with its value at this point, so vibrations from earlier do not
    // matter.
    const int before = pw::Handheld::VibrateCount();
    buttons->VibrationController();
    panel->Vibrate();
    EXPECT_EQ(pw::Handheld::VibrateCount(), before);
    buttons->VibrationController();
    panel->Vibrate();
    EXPECT_EQ(pw::Handheld::VibrateCount(), before + 1);
}

TEST_F(AppStateTest, LinksOpenOnlyWebAddresses) {
    SettingButton* buttons = MakeSettings();
    Frame();
    for (const char* refused : {"file:///etc/passwd", "FILE:/home", "javascript:alert(1)",
                                "-https://x.example", "https://example.com/a b\n--help", ""}) {
        SCOPED_TRACE(refused);
        // The capture starts afresh for each address, so a size of 1 means one message for this
        // refusal and not a running total.
        pw::Log::ClearCaptured();
        pw::Log::StartCapture();
        buttons->Golink(refused);
        EXPECT_EQ(pw::Log::Captured().size(), 1u);
    }
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(pw::Application::OpenedUrls().empty());

    buttons->Golink("https://example.com/store?id=1&x=2");
    ASSERT_EQ(pw::Application::OpenedUrls().size(), 1u);
    EXPECT_EQ(pw::Application::OpenedUrls()[0], "https://example.com/store?id=1&x=2");
    ASSERT_EQ(launched.size(), 1u);
    // The address must arrive as one argument, the last, with its question mark and ampersand
    // unchanged.
    EXPECT_EQ(launched[0].back(), "https://example.com/store?id=1&x=2");
}

TEST_F(AppStateTest, SettingsButtonsAreBindableByName) {
    SettingButton* buttons = MakeSettings();
    Frame();
    pw::UiBinding sound;
    sound.target = &buttons->gameObject();
    sound.method = "SoundController";
    // Copying keeps the target, so both bindings act on the same settings object and differ in
    // method and argument.
    pw::UiBinding link = sound;
    link.method = "Golink";
    link.stringArgument = "http://example.org/";
    EXPECT_TRUE(pw::ButtonMethods::Run(sound, "test"));
    EXPECT_FALSE(listener->enabled());
    EXPECT_TRUE(pw::ButtonMethods::Run(link, "test"));
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(AppStateTest, SceneFilesCanNameTheAppStateComponents) {
    RegisterAppStateComponents();
    EXPECT_TRUE(pw::ComponentRegistry::Known("Tarnwick.GameManager"));
    EXPECT_TRUE(pw::ComponentRegistry::Known("Tarnwick.SettingButton"));
}

}  // namespace
