// The answers the window gives to the player's touches, in the real window under a virtual
// display: the affordability look of prices, tap rings and press-downs, the purchase burst, the
// level-up celebration, the drop-down's list, the settings and shop controls showing their
// state, and the quit question in the game's look. Each looks at the pixels of the frame (and,
// where a pixel alone cannot tell, at what the widget painter holds).
//
// With $PUMPWORKS_SHOT_DIR set the frames looked at are written there as PNG files.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/window/haptic_cues.h"
#include "app/window/window_controls.h"
#include "app/window/window_session.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/host/application.h"
#include "platform/host/settings.h"
#include "platform/services/audio.h"
#include "platform/services/ui.h"
#include "render/letterbox.h"
#include "render/painter.h"
#include "render/widget_painter.h"
#include "state/game_data.h"
#include "workshop/GamePlayManager.h"

namespace {

namespace fs = std::filesystem;

struct Pixel {
    int r, g, b;
};

class WindowFeedback : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pumpworks-feedback-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        pw::Application::SetLauncher([](const std::vector<std::string>&) { return true; });
    }
    void TearDown() override {
        if (s_.window) app::CloseWindow(s_, out_);
        pw::Settings::ResetForTests();
        pw::Application::SetLauncher({});
        fs::remove_all(dir_);
    }

    bool Start(const std::string& scene) {
        s_.options.scene = scene;
        s_.options.saveDir = dir_.string();
        s_.options.width = 540;
        s_.options.height = 960;
        if (!app::OpenWindow(s_)) return false;
        s_.testClock = 100;
        s_.cues.reset();  // a haptic jolt would move the whole picture
        app::StartGame(s_, err_);
        EXPECT_TRUE(s_.running) << err_.str();
        // The introduction seen: the workshop shows its buttons at once.
        pw::Settings::SetInt("Show_Tutorial_Info", 1);
        app::SwitchToLine(s_, scene);
        for (int i = 0; i < 3; ++i) Frame();
        return true;
    }
    void Frame(double seconds = 1.0 / 60) {
        app::PollEvents(s_);
        app::StepGameBy(s_, seconds);
        s_.keepFrame = true;
        app::DrawFrame(s_);
    }
    // Plays on for a while of game time, a frame at a time.
    void Play(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 30) Frame(1.0 / 30);
    }
    // Lets `seconds` of the answers' real time pass with the game standing still (the test's own
    // clock, so that a busy machine does not change what a frame shows).
    void Wait(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 30) {
            s_.testClock += 1.0 / 30;
            Frame(0);
        }
    }
    double Now() const { return s_.testClock; }
    render::Letterbox Box() const {
        return render::Letterbox::Fit(static_cast<float>(s_.width), static_cast<float>(s_.height));
    }
    // A tap at a design point, through the window's events.
    void TapDesign(float x, float y) {
        const render::WindowPoint at = Box().ToWindow(x, y);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(std::lround(at.x));
        e.button.y = static_cast<int>(std::lround(at.y));
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        app::PollEvents(s_);
    }
    void Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
        app::PollEvents(s_);
    }
    pw::ScreenRect RectOf(const std::string& path) {
        pw::SceneObject* o = pw::SceneObject::Find(path);
        EXPECT_TRUE(o) << path;
        const auto* place = o ? o->GetComponent<pw::RectPlacement>() : nullptr;
        return place ? place->ScreenRectangle() : pw::ScreenRect{};
    }
    void Tap(const std::string& path) {
        const pw::ScreenRect r = RectOf(path);
        TapDesign(r.x + r.width / 2, r.y + r.height / 2);
    }
    // The last frame's pixel at a design point.
    Pixel At(float x, float y) const {
        const render::WindowPoint p = Box().ToWindow(x, y);
        const int px = std::clamp(static_cast<int>(p.x), 0, s_.width - 1);
        const int py = std::clamp(s_.height - 1 - static_cast<int>(p.y), 0, s_.height - 1);
        const size_t i =
            (static_cast<size_t>(py) * static_cast<size_t>(s_.width) + static_cast<size_t>(px)) * 4;
        return {s_.frame[i], s_.frame[i + 1], s_.frame[i + 2]};
    }
    // Pixels of the last frame inside a design rectangle.
    std::vector<Pixel> Pixels(const pw::ScreenRect& r) const {
        std::vector<Pixel> out;
        const float step = 1 / Box().scale;
        for (float y = r.y; y < r.y + r.height; y += step)
            for (float x = r.x; x < r.x + r.width; x += step) out.push_back(At(x, y));
        return out;
    }
    // Share of pixels of a design rectangle that differ between two frames.
    static double Changed(const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
        size_t n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b) > 40) ++n;
        return a.empty() ? 0 : static_cast<double>(n) / static_cast<double>(a.size());
    }
    // The brightest pixel of a price label's text (gold text is bright, a muted one dull).
    static Pixel Brightest(const std::vector<Pixel>& px) {
        Pixel best{0, 0, 0};
        for (const Pixel& p : px)
            if (p.r + p.g > best.r + best.g) best = p;
        return best;
    }
    // Pixels of the game's gold price text.
    static int Golden(const std::vector<Pixel>& px) {
        return static_cast<int>(std::count_if(
            px.begin(), px.end(), [](const Pixel& p) { return p.r > 215 && p.g > 170 && p.b < 110; }));
    }
    void Keep(const std::string& name) const {
        const char* dir = std::getenv("PUMPWORKS_SHOT_DIR");
        if (!dir || !*dir) return;
        fs::create_directories(dir);
        std::vector<unsigned char> rgb(static_cast<size_t>(s_.width) * static_cast<size_t>(s_.height) * 3);
        for (int y = 0; y < s_.height; ++y)
            for (int x = 0; x < s_.width; ++x)
                for (int c = 0; c < 3; ++c)
                    rgb[(static_cast<size_t>(y) * s_.width + x) * 3 + c] =
                        s_.frame[(static_cast<size_t>(s_.height - 1 - y) * s_.width + x) * 4 + c];
        stbi_write_png((fs::path(dir) / (name + ".png")).c_str(), s_.width, s_.height, 3, rgb.data(),
                       s_.width * 3);
    }
    const pw::TextLabel& Label(const std::string& path) {
        pw::SceneObject* o = pw::SceneObject::Find(path);
        EXPECT_TRUE(o) << path;
        return *o->GetComponent<pw::TextLabel>();
    }

    app::WindowSession s_;
    std::ostringstream out_, err_;
    fs::path dir_;
};

#define START_OR_SKIP(scene) \
    if (!Start(scene)) GTEST_SKIP() << "no display to open a window on"

// A price the money on screen does not reach is muted, hue kept (not the grey of a control that
// cannot be pressed), from the frame the money crosses it, on both lines.
TEST_F(WindowFeedback, APriceTheMoneyDoesNotReachLooksMutedFromTheFrameTheMoneyCrossesIt) {
    START_OR_SKIP("press");
    // $20 to start and every price $10: buying the income leaves $10, below its next price.
    Tap("HUD/UpgradePanel/IncomeButton");
    Frame();
    Frame();
    const pw::ScreenRect income = RectOf("HUD/UpgradePanel/IncomeButton/Price");
    const pw::ScreenRect count = RectOf("HUD/UpgradePanel/CountButton/Price");
    ASSERT_TRUE(
        s_.widgets->priceCues().MutedLabel(*pw::SceneObject::Find("HUD/UpgradePanel/IncomeButton/Price")))
        << Label("HUD/UpgradePanel/IncomeButton/Price").text << " with " << Label("HUD/Money").text;
    Wait(1.2);  // the purchase's burst and popup are over
    Keep("press-unaffordable-beside-affordable");
    const Pixel muted = Brightest(Pixels(income)), bright = Brightest(Pixels(count));
    EXPECT_GT(bright.r + bright.g, muted.r + muted.g + 120) << "the muted price is duller";
    EXPECT_GT(muted.r - muted.b, 20) << "and keeps its warm hue: it is not greyed out";
    // The money on screen crosses the price: the look follows in the frame that shows it.
    const_cast<pw::TextLabel&>(Label("HUD/Money")).text = "$1.00K";
    app::DrawFrame(s_);
    EXPECT_FALSE(
        s_.widgets->priceCues().MutedLabel(*pw::SceneObject::Find("HUD/UpgradePanel/IncomeButton/Price")));
    const Pixel now = Brightest(Pixels(income));
    EXPECT_GT(now.r + now.g, muted.r + muted.g + 120);

    // The workshop: buying the speed leaves money for the income but not for a worker.
    Key(SDLK_TAB);
    Frame();
    Play(9);  // its introduction hides the buttons for a while
    Tap("UI/Buttons/Upgrades/Speed");
    Frame();
    Wait(1.2);
    const auto& cues = s_.widgets->priceCues();
    ASSERT_TRUE(cues.money());
    EXPECT_LT(*cues.money(), 150) << "the speed was bought";
    // Money for the income ($100) but not for a worker ($150), as the screen shows it.
    const_cast<pw::TextLabel&>(Label("UI/HUD/Money")).text = "120";
    app::DrawFrame(s_);
    Keep("workshop-unaffordable-beside-affordable");
    EXPECT_TRUE(cues.MutedLabel(*pw::SceneObject::Find("UI/Buttons/Upgrades/AddWorker/Price")));
    EXPECT_FALSE(cues.MutedLabel(*pw::SceneObject::Find("UI/Buttons/Upgrades/Income/Price")));
    // Gold text on the income's price, none left on the worker's.
    EXPECT_GT(Golden(Pixels(RectOf("UI/Buttons/Upgrades/Income/Price"))), 40);
    EXPECT_LT(Golden(Pixels(RectOf("UI/Buttons/Upgrades/AddWorker/Price"))), 5);
}

// A tap leaves a ring where the finger landed (on the play area too) and presses the control
// down for a moment; a purchase bursts from its button with "-price" rising above it.
TEST_F(WindowFeedback, ATapLeavesARingPressesItsControlDownAndAPurchaseBursts) {
    START_OR_SKIP("workshop");
    Play(9);
    Wait(0.5);
    const pw::ScreenRect play{300, 900, 480, 480};
    const auto before = Pixels(play);
    TapDesign(540, 1140);  // the play area
    Frame(0);
    EXPECT_GT(Changed(before, Pixels(play)), 0.008) << "a ring where the finger landed";
    Wait(0.6);
    EXPECT_LT(Changed(before, Pixels(play)), 0.002) << "and gone after a moment";

    const pw::ScreenRect button = RectOf("UI/Buttons/Upgrades/Income");
    const pw::ScreenRect around{button.x - 20, button.y - 20, button.width + 40, button.height + 300};
    const auto still = Pixels(around);
    Tap("UI/Buttons/Upgrades/Income");
    const pw::SceneObject* income = pw::SceneObject::Find("UI/Buttons/Upgrades/Income");
    Frame(0);
    Wait(0.1);
    EXPECT_LT(s_.widgets->touches().MotionOf(income, Now()).scale, 0.95f) << "pressed down";
    Keep("tap-ring-and-press-down");
    EXPECT_GT(Changed(still, Pixels(around)), 0.05) << "the button moved and the purchase burst";
    Wait(1.3);
    EXPECT_EQ(s_.widgets->touches().MotionOf(income, Now()).scale, 1.0f);
}

// A level-up is celebrated with a banner of the new level and its target, over play that goes on.
TEST_F(WindowFeedback, ALevelUpShowsABannerWithTheNewLevelAndConfettiWithoutStoppingPlay) {
    START_OR_SKIP("workshop");
    Play(9);
    const pw::ScreenRect band{200, 1100, 680, 200};
    Wait(0.1);
    const auto before = Pixels(band);
    // What the screen shows goes up a level.
    pw::TextLabel& level = const_cast<pw::TextLabel&>(Label("UI/HUD/LevelNumber"));
    level.text = "2";
    Frame(0);
    Wait(0.5);
    EXPECT_TRUE(s_.widgets->levelUp().Showing(Now()));
    Keep("level-up-celebration");
    EXPECT_GT(Changed(before, Pixels(band)), 0.3) << "the banner";
    // Play goes on under it: a tap still reaches the game's buttons.
    EXPECT_TRUE(pw::Ui::ControlAt({540, 135}) != nullptr);
    EXPECT_EQ(pw::Time::Scale() > 0, true);
    Wait(3);
    EXPECT_LT(Changed(before, Pixels(band)), 0.05) << "gone after a moment";
}

// The press line's drop-down opens its list over the panel; an entry is chosen through the
// drop-down's own value path; a tap outside closes the list.
TEST_F(WindowFeedback, TheDropDownOpensChoosesThroughItsValueAndClosesOnATapOutside) {
    START_OR_SKIP("press");
    pw::SceneObject* o = nullptr;
    for (const pw::Ui::PlacedWidget& w : pw::Ui::VisibleWidgets())
        if (dynamic_cast<pw::Dropdown*>(w.widget)) o = &w.widget->gameObject();
    ASSERT_TRUE(o);
    auto& drop = *o->GetComponent<pw::Dropdown>();
    ASSERT_EQ(drop.value(), 0);
    const std::string path = o->Path();
    const pw::ScreenRect under{drop.gameObject().GetComponent<pw::RectPlacement>()->ScreenRectangle().x + 20,
                               60, 200, 300};
    const auto before = Pixels(under);
    Tap(path);
    Frame(0);
    ASSERT_TRUE(s_.widgets->dropdownList().open());
    Keep("dropdown-open");
    EXPECT_GT(Changed(before, Pixels(under)), 0.3) << "the list over the panel";
    const pw::ScreenRect gold = *s_.widgets->dropdownList().OptionRect(1);
    TapDesign(gold.x + gold.width / 2, gold.y + gold.height / 2);
    Frame(0);
    EXPECT_FALSE(s_.widgets->dropdownList().open());
    EXPECT_EQ(drop.value(), 1);
    EXPECT_EQ(pw::Settings::GetInt("SavePlayerSkin1"), 1) << "its value-change handler ran";
    // Open, then a tap outside: closed, nothing chosen, nothing under the tap pressed.
    Tap(path);
    Frame(0);
    ASSERT_TRUE(s_.widgets->dropdownList().open());
    TapDesign(540, 1100);
    Frame(0);
    EXPECT_FALSE(s_.widgets->dropdownList().open());
    EXPECT_EQ(drop.value(), 1);
}

// MUTE, BUZZ ON/OFF and BUZZ show their state or effect under them.
TEST_F(WindowFeedback, TheSettingsSwitchesShowTheirStateAndBuzzItsEffect) {
    START_OR_SKIP("press");
    Key(SDLK_ESCAPE);
    Frame(0);
    ASSERT_TRUE(app::SettingsDialogOpen());
    const pw::ScreenRect mute = RectOf("HUD/SettingsDialog/Mute");
    const pw::ScreenRect under{mute.x, mute.y - 40, mute.width, 40};
    auto caption = [&](const char* name) {
        return s_.widgets->controlStates().CaptionOf(
            *pw::SceneObject::Find(std::string("HUD/SettingsDialog/") + name), Now());
    };
    EXPECT_EQ(caption("Mute"), "Sound on");
    const auto soundOn = Pixels(under);
    // The game's switch mutes on its second press (its first sets the listener as it was).
    for (int i = 0; i < 2 && pw::AudioListener::AnyListening(); ++i) {
        Tap("HUD/SettingsDialog/Mute");
        Frame(0);
    }
    ASSERT_FALSE(pw::AudioListener::AnyListening());
    EXPECT_EQ(caption("Mute"), "Muted");
    Wait(0.3);
    EXPECT_GT(Changed(soundOn, Pixels(under)), 0.05) << "the caption under MUTE";

    const std::string buzz = caption("BuzzToggle");
    ASSERT_FALSE(buzz.empty());
    Tap("HUD/SettingsDialog/BuzzToggle");
    Frame(0);
    EXPECT_NE(caption("BuzzToggle"), buzz);
    Tap("HUD/SettingsDialog/Buzz");
    Frame(0);
    const std::string effect = caption("Buzz");
    EXPECT_TRUE(effect == "Bzzz!" || effect == "Buzz is off") << effect;
    Keep("settings-switches");
}

// The shop shows the balances, marks its active tab, answers a tap on an item the player cannot
// afford; the line tab keeps clear of its tabs.
TEST_F(WindowFeedback, TheShopShowsTheBalanceMarksItsTabAndAnswersAnItemOutOfReach) {
    START_OR_SKIP("press");
    for (const pw::Ui::PlacedWidget& w : pw::Ui::VisibleWidgets())
        if (w.widget->gameObject().name == "MarketButton" && dynamic_cast<pw::Button*>(w.widget)) {
            Tap(w.widget->gameObject().Path());
            break;
        }
    Frame(0);
    Frame(0);
    ASSERT_TRUE(pw::SceneObject::Find("MarketCanvas")->GetComponent<pw::Canvas>()->enabled());
    const pw::ScreenRect title = RectOf("MarketCanvas/Title");
    // The balance beside the title: the coin picture and its amount on the left.
    const auto left = Pixels({20, title.y, title.x - 40, title.height});
    int gold = 0;
    for (const Pixel& p : left)
        if (p.r > 180 && p.g > 140 && p.b < 120) ++gold;
    EXPECT_GT(gold, 30) << "the coin balance";
    EXPECT_TRUE(s_.widgets->controlStates().Edged(pw::SceneObject::Find("MarketCanvas/AvatarTab")));
    Tap("MarketCanvas/ItemTab");
    Frame(0);
    EXPECT_TRUE(s_.widgets->controlStates().Edged(pw::SceneObject::Find("MarketCanvas/ItemTab")));
    EXPECT_FALSE(s_.widgets->controlStates().Edged(pw::SceneObject::Find("MarketCanvas/AvatarTab")));
    // The line tab and the STAMPS tab apart.
    const render::Rect line = app::LayOutLineTab("press", Box(), [&](std::string_view t, float px) {
                                  return s_.painter->Measure(t, px);
                              }).rect;
    const pw::ScreenRect stamps = RectOf("MarketCanvas/ItemTab");
    EXPECT_FALSE(line.Overlaps(render::ToWindowRect(Box(), stamps)));
    // An item out of reach: muted, and a tap on it shakes and flashes it.
    const pw::SceneObject* dear = nullptr;
    for (const pw::Ui::PlacedWidget& w : pw::Ui::VisibleWidgets())
        if (w.widget->gameObject().name == "Price" &&
            s_.widgets->priceCues().MutedLabel(w.widget->gameObject()))
            dear = render::ButtonObjectOf(&w.widget->gameObject());
    ASSERT_TRUE(dear) << "an item the balance does not reach";
    const pw::ScreenRect slot = dear->GetComponent<pw::RectPlacement>()->ScreenRectangle();
    const auto still = Pixels(slot);
    TapDesign(slot.x + slot.width / 2, slot.y + slot.height / 2);
    Frame(0);
    Wait(0.05);
    EXPECT_GT(s_.widgets->touches().MotionOf(dear, Now()).flash, 0);
    Keep("shop-refused");
    EXPECT_GT(Changed(still, Pixels(slot)), 0.1);
}

// The quit question is in the game's font and look: a panel of the game's dialogs and two
// buttons, sized with the letterboxed screen.
TEST_F(WindowFeedback, TheQuitQuestionIsDrawnInTheGamesLook) {
    START_OR_SKIP("workshop");
    Key(SDLK_ESCAPE);
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(s_.controls->askingToQuit());
    Frame(0);
    Keep("quit-question");
    const app::QuitPrompt q = app::LayOutQuitPrompt(Box());
    // The buttons carry the game's button colours, in the game's button picture.
    auto window = [&](float x, float y) {
        const size_t i =
            (static_cast<size_t>(s_.height - 1 - static_cast<int>(y)) * s_.width + static_cast<int>(x)) * 4;
        return Pixel{s_.frame[i], s_.frame[i + 1], s_.frame[i + 2]};
    };
    const Pixel quit = window(q.quit.x + q.quit.width * 0.5f, q.quit.y + q.quit.height * 0.15f);
    const Pixel keep = window(q.keep.x + q.keep.width * 0.5f, q.keep.y + q.keep.height * 0.15f);
    EXPECT_GT(quit.r, quit.b + 80);
    EXPECT_GT(keep.b, keep.r + 80);
    // The question is set in the game's font at the prompt's size: its text spans what the
    // game's font measures, centred on the panel.
    const float want = s_.painter->Measure("Leave pumpworks?", q.fontSize);
    const float y = q.panel.y + 70 * Box().scale + q.fontSize * 0.5f;
    float x0 = 1e9f, x1 = -1e9f;
    for (float x = q.panel.x; x < q.panel.Right(); x += 1) {
        const Pixel p = window(x, y);
        if (p.r > 230 && p.g > 230 && p.b > 230) {
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
        }
    }
    EXPECT_NEAR(x1 - x0, want, want * 0.12f);
    EXPECT_NEAR((x0 + x1) / 2, q.panel.x + q.panel.width / 2, 6);
}

// Every control of both lines, on their screens and in their settings dialogs, answers a tap in
// the window: the frame changes where it is.
TEST_F(WindowFeedback, EveryControlOfBothLinesChangesTheFrameWhenTapped) {
    START_OR_SKIP("workshop");
    int checked = 0;
    for (const char* scene : {"workshop", "press"})
        for (const bool dialog : {false, true}) {
            auto open = [&] {
                app::SwitchToLine(s_, scene);
                Frame();
                Frame();
                if (dialog) Key(SDLK_ESCAPE);
                Frame(0);
                Wait(0.1);
            };
            open();
            // The controls a finger can reach: pressable, not a full-screen layer, topmost at their middle.
            std::vector<std::string> paths;
            for (const pw::Ui::PlacedWidget& w : pw::Ui::VisibleWidgets()) {
                const auto* button = dynamic_cast<const pw::Button*>(w.widget);
                const auto* drop = dynamic_cast<const pw::Dropdown*>(w.widget);
                if (!(button && button->IsPressable()) && !(drop && drop->IsPressable())) continue;
                if (w.rect.width >= 1000 && w.rect.height >= 1800) continue;
                if (pw::Ui::ControlAt({w.rect.x + w.rect.width / 2, w.rect.y + w.rect.height / 2}) !=
                    w.widget)
                    continue;
                paths.push_back(w.widget->gameObject().Path());
            }
            EXPECT_GE(paths.size(), dialog ? 3u : 4u) << scene;
            for (const std::string& path : paths) {
                SCOPED_TRACE(std::string(scene) + (dialog ? " dialog: " : ": ") + path);
                open();
                const pw::ScreenRect r = RectOf(path);
                const pw::ScreenRect around{r.x - 10, r.y - 10, r.width + 20, r.height + 20};
                const auto before = Pixels(around);
                Tap(path);
                if (pw::Application::QuitRequested()) {
                    EXPECT_FALSE(s_.running) << "a quit button quits";
                    s_.running = true;
                    pw::Runtime::Get().Reset();
                    continue;
                }
                Frame(0);
                Wait(0.05);
                EXPECT_GT(Changed(before, Pixels(around)), 0.02);
                ++checked;
            }
        }
    EXPECT_GT(checked, 20);
}

// A tap the game answers with no sound of its own gets a soft click of the game's recipes,
// through a source in the scene: the game's sound switch silences it like every other sound. A
// tap on a control that sounds by itself gets nothing more.
TEST_F(WindowFeedback, ASilentTapGetsASoftClickBehindTheGamesSoundSwitch) {
    START_OR_SKIP("workshop");
    Play(9);
    auto frontEndPlays = [] {
        int n = 0;
        for (const pw::Audio::PlayRecord& r : pw::Audio::RecentPlays())
            if (r.source.starts_with("FrontEndSounds")) ++n;
        return n;
    };
    const int before = frontEndPlays();
    TapDesign(540, 1140);  // the play area: the game speeds up, silently
    Frame();
    ASSERT_EQ(frontEndPlays(), before + 1);
    EXPECT_EQ(pw::Audio::RecentPlays().back().clip, "ui_click");
    EXPECT_GT(pw::Audio::RecentPlays().back().heardVolume, 0);
    // The game's own sound switch off: still played, heard at nothing.
    pw::AudioListener::volume = 0.0f;
    TapDesign(540, 1140);
    Frame();
    EXPECT_EQ(pw::Audio::RecentPlays().back().heardVolume, 0);
    pw::AudioListener::volume = 0.6f;
    // The settings button clicks by itself.
    const int clicks = frontEndPlays();
    Tap("UI/Buttons/SettingsButton");
    Frame();
    EXPECT_EQ(frontEndPlays(), clicks);
}

}  // namespace
