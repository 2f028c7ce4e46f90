// The window as a player meets it, under a virtual display (CTest runs this under xvfb-run):
// haptic cues in the picture, Escape, the pause notification and closing.
#include "app/window/window_session.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "app/window/frame_pacing.h"
#include "app/window/haptic_cues.h"
#include "app/window/window_controls.h"
#include "audio/haptic_gate.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "platform/services/haptics.h"
#include "render/letterbox.h"
#include "render/painter.h"
#include "workshop/GamePlayManager.h"

namespace {

namespace fs = std::filesystem;

// Drives a real window session by pushing SDL events and stepping frames by hand, then checks the
// session's state, its pixels and the settings store. Start opens the window and runs three
// frames; the event helpers push one event and poll at once, so a test sees its effect without
// drawing. StillFrame and Differing compare pictures, while StoredOnDisk reads the saved file
// independently of the running game. Each test gets its own session, which TearDown closes if the
// test has not. The two tests at the end need no window and check frame deadlines and haptic cue
// patterns.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side in separate folders; clearing
        // the folder first removes leftovers from an earlier process with the same id.
        dir_ = fs::temp_directory_path() / ("pumpworks-window-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // A skipped test may have no window and the closing test calls CloseWindow itself, so this
        // closes only what is still open. The folder goes last, after the session and settings
        // that use it.
        if (s_.window) app::CloseWindow(s_, out_);
        pw::Settings::ResetForTests();
        fs::remove_all(dir_);
    }

    // Opens the window on `scene` with a fresh saved game and lets the first frames run.
    bool Start(const std::string& scene) {
        s_.options.scene = scene;
        s_.options.saveDir = dir_.string();
        s_.options.width = 270;
        s_.options.height = 480;
        // A window that cannot open returns false, which START_OR_SKIP turns into a skip. A game
        // that fails to start in an open window is a test failure instead.
        if (!app::OpenWindow(s_)) return false;
        app::StartGame(s_, err_);
        EXPECT_TRUE(s_.running) << err_.str();
        for (int i = 0; i < 3; ++i) Frame();
        return true;
    }
    // Events come before the step and the step before the drawing, so input shows in the same
    // frame's picture. The elapsed time is an argument, not measured, which lets a test jump half
    // a second or stand still.
    void Frame(double seconds = 1.0 / 60) {
        app::PollEvents(s_);
        app::StepGameBy(s_, seconds);
        app::DrawFrame(s_);
    }
    // A frame with the game standing still, read back.
    std::vector<unsigned char> StillFrame() {
        // The flag is on for this one frame only. The pixels are returned as a copy, so a later
        // still frame cannot overwrite an earlier picture held by a test.
        s_.keepFrame = true;
        Frame(0);
        s_.keepFrame = false;
        return s_.frame;
    }
    // Sends a key press without a release. The event starts zeroed, so it carries no modifiers and
    // does not count as a repeat.
    void Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
        app::PollEvents(s_);
    }
    // Takes window coordinates, not design coordinates, and sends the press without a release.
    void Click(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
        app::PollEvents(s_);
    }
    void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
        app::PollEvents(s_);
    }
    // Share of pixels that differ, with the picture `b` moved back by (dx, dy) first.
    double Differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int dx = 0,
                     int dy = 0) const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(s_.window, &w, &h);
        size_t differ = 0, total = 0;
        // The margin keeps the shifted index inside the picture for offsets of up to 20 pixels
        // either way. The drawable must be over 40 pixels in both directions, or total stays 0.
        for (int y = 20; y < h - 20; ++y)
            for (int x = 20; x < w - 20; ++x) {
                // Pixels are four bytes each, row by row; the comparison below uses the first
                // three and skips the fourth.
                const size_t i = (static_cast<size_t>(y) * w + x) * 4;
                const size_t j = (static_cast<size_t>(y + dy) * w + (x + dx)) * 4;
                ++total;
                // The three channel differences are summed, so small rendering noise is ignored:
                // 10 in each channel gives 30 and counts as equal, 11 in each gives 33 and counts
                // as different.
                if (std::abs(a[i] - b[j]) + std::abs(a[i + 1] - b[j + 1]) + std::abs(a[i + 2] - b[j + 2]) >
                    30)
                    ++differ;
            }
        return static_cast<double>(differ) / static_cast<double>(total);
    }

    // What the store's file holds for an integer key, read through a connection of its own.
    static int64_t StoredOnDisk(const char* key) {
        sqlite3* db = nullptr;
        // Stays -1 when the file cannot be opened or has no such key, so a missing value is not
        // mistaken for a stored 0.
        int64_t value = -1;
        // Read-only mode does not create a missing file, and a separate connection sees only what
        // has been committed.
        if (sqlite3_open_v2(pw::Settings::FilePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* q = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &q, nullptr) !=
                SQLITE_OK)
                ADD_FAILURE() << sqlite3_errmsg(db) << " in \"" << pw::Settings::FilePath() << "\"";
            // SQLITE_STATIC makes SQLite use the caller's string without copying it, so the key
            // must stay valid until the statement is finalized.
            sqlite3_bind_text(q, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(q) == SQLITE_ROW) value = sqlite3_column_int64(q, 0);
            sqlite3_finalize(q);
        }
        // Runs after a failed open too, because SQLite usually hands out a handle even then;
        // closing null does nothing.
        sqlite3_close(db);
        return value;
    }

    app::WindowSession s_;
    std::ostringstream out_, err_;
    fs::path dir_;
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper and the test would go on without a window.
#define START_OR_SKIP(scene) \
    if (!Start(scene)) GTEST_SKIP() << "no display to open a window on"

TEST_F(WindowTest, APulseThroughAnOpenGateJoltsTheNextFrameAndAClosedGateDoesNot) {
    START_OR_SKIP("workshop");
    ASSERT_EQ(pw::Settings::GetFloat("VIBRATION"), 1.0f);  // a fresh install vibrates
    const auto before = StillFrame();
    EXPECT_LT(Differing(before, StillFrame()), 0.01) << "a still game draws the same picture";

    ASSERT_TRUE(haptics::GatedPulse(haptics::PulseKind::Strong));
    // Read before drawing: the still frame adds no time, so the picture should be shifted by
    // exactly this offset.
    const app::Jolt jolt = s_.cues->Offset(s_.height);
    const auto jolted = StillFrame();
    EXPECT_GT(Differing(before, jolted), 0.1) << "the picture moved";
    // Compares pixel (x, y) of the first picture with (x + jolt.x, y + jolt.y) of the second,
    // which undoes the shift.
    EXPECT_LT(Differing(before, jolted, jolt.x, jolt.y), 0.02) << "by the cue's offset, and nothing else";

    // The cue is over after a moment of real time.
    Frame(0.5);
    // A new reference picture, since the game has moved on by half a second since the first one.
    const auto settled = StillFrame();

    pw::Settings::SetFloat("VIBRATION", 0);
    EXPECT_FALSE(haptics::GatedPulse(haptics::PulseKind::Strong));
    EXPECT_FALSE(haptics::GatedPulse(haptics::PulseKind::Vibrate));
    EXPECT_LT(Differing(settled, StillFrame()), 0.01) << "nothing felt, nothing shown";
}

TEST_F(WindowTest, EscapeOpensTheSettingsThenAsksToQuitThenGoesBackToPlay) {
    START_OR_SKIP("workshop");
    // Both passes use the same session, so the second relies on the first ending in the workshop
    // with its dialog closed.
    for (const char* scene : {"workshop", "press"}) {
        SCOPED_TRACE(scene);
        const bool press = std::string(scene) == "press";
        if (press) {
            Key(SDLK_TAB);  // the other line
            Frame();
        }
        ASSERT_EQ(pw::Runtime::Get().CurrentScene(), scene);
        ASSERT_FALSE(app::SettingsDialogOpen());
        Key(SDLK_ESCAPE);
        EXPECT_TRUE(app::SettingsDialogOpen());
        EXPECT_FALSE(s_.controls->askingToQuit());
        if (press) {
            EXPECT_EQ(pw::Time::Scale(), 0.0f) << "the press line's settings stop it";
        }
        Key(SDLK_ESCAPE);
        EXPECT_TRUE(s_.controls->askingToQuit());
        Key(SDLK_ESCAPE);
        EXPECT_FALSE(s_.controls->askingToQuit());
        EXPECT_FALSE(app::SettingsDialogOpen()) << "closed through the dialog's own button";
        if (press) {
            EXPECT_EQ(pw::Time::Scale(), 1.0f);
        }
        EXPECT_TRUE(s_.running);
    }
    // The question holds the clicks meant for the game under it; Enter quits the way the game's
    // own quit does.
    Key(SDLK_ESCAPE);
    Key(SDLK_ESCAPE);
    Frame();
    // Lands in the middle of the window while the question is up; neither the question nor the
    // settings may close.
    Click(s_.width / 2, s_.height / 2);
    EXPECT_TRUE(s_.controls->askingToQuit());
    EXPECT_TRUE(app::SettingsDialogOpen());
    Key(SDLK_RETURN);
    EXPECT_FALSE(s_.running);
}

TEST_F(WindowTest, TabSavesTheLineItLeavesAndF11GoesFullScreen) {
    START_OR_SKIP("workshop");
    GamePlayManager::Instance->IncreaseCurrency(500);
    // Read before Tab, so the value found in the file can be compared with what the workshop held
    // when it was left.
    const int32_t money = pw::Settings::GetInt("Total_Money");
    Key(SDLK_TAB);
    EXPECT_EQ(pw::Runtime::Get().CurrentScene(), "press");
    EXPECT_EQ(StoredOnDisk("Total_Money"), money) << "the workshop saved as it went";
    EXPECT_EQ(pw::Settings::FilePath(), (dir_ / "settings.db").string())
        << "the press line saves to the same store";
    EXPECT_EQ(pw::Time::Scale(), 1.0f);
    Frame();
    // Lays the tab out with the session's size and the painter's own text measuring, so the click
    // finds its centre without fixed coordinates.
    const app::LineTab tab = app::LayOutLineTab(
        "press", render::Letterbox::Fit(static_cast<float>(s_.width), static_cast<float>(s_.height)),
        [&](std::string_view t, float px) { return s_.painter->Measure(t, px); });
    Click(static_cast<int>(tab.rect.x + tab.rect.width / 2),
          static_cast<int>(tab.rect.y + tab.rect.height / 2));
    EXPECT_EQ(pw::Runtime::Get().CurrentScene(), "workshop");
    // (Back from full screen needs a window manager to confirm it; the virtual display has none.)
    Key(SDLK_F11);
    EXPECT_TRUE(SDL_GetWindowFlags(s_.window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

TEST_F(WindowTest, LosingFocusSavesAndAClosedWindowExitsAtOnceWithTheMoneyStored) {
    START_OR_SKIP("workshop");
    ASSERT_TRUE(GamePlayManager::Instance);
    GamePlayManager::Instance->IncreaseCurrency(1234);
    EXPECT_TRUE(pw::Settings::HasUnsavedChanges());
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(s_.paused);
    EXPECT_FALSE(pw::Settings::HasUnsavedChanges()) << "the pause notification saves";
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(s_.paused);

    // Earned after the pause save, so this amount reaches the disk only if closing saves as well.
    GamePlayManager::Instance->IncreaseCurrency(1000);
    Frame();
    const int32_t money = pw::Settings::GetInt("Total_Money");
    EXPECT_GE(money, 300 + 1234 + 1000);
    const auto asked = std::chrono::steady_clock::now();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    app::PollEvents(s_);
    EXPECT_FALSE(s_.running);
    EXPECT_EQ(app::CloseWindow(s_, out_), 0);
    // The game's part of closing: from the request to the store saved and shut. What SDL and the
    // GL driver take to tear the window down after that is theirs, and on a busy machine varies.
    const double seconds = std::chrono::duration<double>(s_.savedAt - asked).count();
    EXPECT_GT(seconds, 0.0);
    EXPECT_LT(seconds, 0.5);
    EXPECT_EQ(out_.str(), "Saved. See you soon.\n");

    // Opens the store again after the close, so the amount compared comes from the file.
    ASSERT_TRUE(pw::Settings::Open(dir_.string()));
    EXPECT_EQ(pw::Settings::GetInt("Total_Money"), money);
}

TEST(FramePacing, FramesKeepAnEvenPaceAndAStallStartsTheCountAfresh) {
    using namespace std::chrono;
    // A fixed starting point instead of the current time makes the deadlines repeatable.
    const app::FrameClock::time_point t0{};
    const auto ms = [](double v) {
        return duration_cast<app::FrameClock::duration>(duration<double, std::milli>(v));
    };
    struct Case {
        const char* what;
        double previousMs, nowMs;
        int fps;
        double nextMs;
    };
    // At 60 frames a second a period is about 16.67 ms. With now at 20 the deadline stays 16.67,
    // already past, so the rhythm holds; with now at 100 it becomes 100, so missed frames are not
    // made up in a burst.
    const Case cases[] = {
        {"on time: one period on", 0, 5, 60, 1000.0 / 60},
        {"a frame late: still the even deadline (no sleep)", 0, 20, 60, 1000.0 / 60},
        {"far behind: from now", 0, 100, 60, 100},
        {"30 frames a second", 0, 1, 30, 1000.0 / 30},
        {"an unset rate is the desktop's 60", 0, 1, 0, 1000.0 / 60},
        {"the engine's -1 too", 0, 1, -1, 1000.0 / 60},
    };
    for (const Case& c : cases) {
        const auto next = app::NextFrameDeadline(t0 + ms(c.previousMs), t0 + ms(c.nowMs), c.fps);
        const double gotMs = duration<double, std::milli>(next - t0).count();
        EXPECT_NEAR(gotMs, c.nextMs, 0.01) << c.what;
    }
}

TEST(HapticCues, EachKindHasItsOwnCueAndTheStrongPulseMovesTheMost) {
    // Uses fresh cues for each kind, so no earlier pulse adds to the offset, and reads it before
    // any time has passed.
    auto reach = [](pw::HapticPulse kind) {
        app::HapticCues cues;
        cues.Felt(kind);
        app::Jolt j = cues.Offset(960);
        return std::hypot(j.x, j.y);
    };
    using K = pw::HapticPulse;
    EXPECT_GT(reach(K::PlatformVibrate), reach(K::Vibrate));
    EXPECT_GT(reach(K::Vibrate), reach(K::LightImpact));
    EXPECT_GT(reach(K::Failure), reach(K::Selection));
    EXPECT_GT(reach(K::Selection), 0);
    // Distinct: no two kinds the game fires share length, reach and direction.
    const K fired[] = {K::Vibrate, K::PlatformVibrate, K::Failure, K::Success, K::LightImpact, K::Selection};
    for (K a : fired)
        for (K b : fired) {
            if (a == b) continue;
            const app::CuePattern &pa = app::PatternOf(a), &pb = app::PatternOf(b);
            // One differing value among the four is enough to tell two cues apart.
            EXPECT_FALSE(pa.seconds == pb.seconds && pa.strength == pb.strength && pa.dirX == pb.dirX &&
                         pa.turnsPerSecond == pb.turnsPerSecond)
                << pw::HapticPulseName(a) << " / " << pw::HapticPulseName(b);
        }
    app::HapticCues cues;
    cues.Felt(K::Vibrate);
    // One second must outlast the whole Vibrate cue.
    cues.Advance(1.0);
    EXPECT_FALSE(cues.Active());
}

}  // namespace
