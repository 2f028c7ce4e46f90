// The real window under a virtual X server: scripted clicks go through the same events as the
// player's, and the screenshots show what a player would see.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/window/window_front_end.h"
#include "game_setup.h"
#include "platform/host/settings.h"
#include "render/letterbox.h"
#include "state/keys.h"

namespace {

namespace fs = std::filesystem;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    static Picture Load(const std::string& file) {
        Picture p;
        int channels = 0;
        unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
        if (data != nullptr) {
            p.rgb.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
            stbi_image_free(data);
        }
        return p;
    }
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    bool IsBlack(int x, int y) const { return At(x, y)[0] + At(x, y)[1] + At(x, y)[2] == 0; }
    // Pixels that differ between two pictures in a window rectangle.
    int Differences(const Picture& other, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (std::memcmp(At(x, y), other.At(x, y), 3) != 0) ++n;
        return n;
    }
};

class WindowPlay : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no display (ctest runs this under xvfb-run)";
        dir_ = fs::temp_directory_path() / ("pumpworks-window-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "save");
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // Plays `options` (scene, size, clicks, shots set by the caller) on the test's own save.
    void Play(app::PlayOptions& options) {
        options.saveDir = (dir_ / "save").string();
        std::ostringstream out, err;
        bool opened = false;
        ASSERT_EQ(app::RunWindow(options, out, err, opened), 0) << err.str();
        ASSERT_TRUE(opened);
    }
    std::string File(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(WindowPlay, AClickOnAnUpgradeButtonChangesTheMoneyLabelInTheNextScreenshot) {
    app::PlayOptions play;
    play.scene = "press";
    play.shots = {{0.8, File("before.png")}, {1.4, File("after.png")}};
    // The press line's Income button (the first of three on the panel at the bottom).
    play.clicks = {{1.0, 20 + 1040.0f / 6, 30 + 180}};
    Play(play);

    const Picture before = Picture::Load(File("before.png")), after = Picture::Load(File("after.png"));
    ASSERT_EQ(before.width, play.width);
    ASSERT_EQ(after.height, play.height);
    // The money label (640 x 120 design pixels at the top centre) shows a new amount...
    const render::Letterbox box =
        render::Letterbox::Fit(static_cast<float>(play.width), static_cast<float>(play.height));
    const render::WindowPoint a = box.ToWindow(220, 1870), b = box.ToWindow(860, 1750);
    EXPECT_GT(before.Differences(after, static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
                                 static_cast<int>(b.y)),
              50);
    // ... because the click bought the upgrade.
    std::string message;
    ASSERT_TRUE(app::OpenStore(play.saveDir, message)) << message;
    EXPECT_EQ(pw::Settings::GetInt("UPG_INCOME_SLOT"), 1);
    pw::Settings::Close();
}

TEST_F(WindowPlay, ALandscapeWindowLetterboxesThePortraitScreen) {
    app::PlayOptions play;
    play.scene = "workshop";
    play.width = 960;
    play.height = 540;
    play.shots = {{0.3, File("wide.png")}};
    Play(play);

    const Picture shot = Picture::Load(File("wide.png"));
    ASSERT_EQ(shot.width, 960);
    const render::Letterbox box = render::Letterbox::Fit(960, 540);
    // Bars left and right of the design screen, the game inside it.
    for (int y : {10, 270, 530}) {
        EXPECT_TRUE(shot.IsBlack(5, y)) << y;
        EXPECT_TRUE(shot.IsBlack(static_cast<int>(box.x) - 3, y)) << y;
        EXPECT_TRUE(shot.IsBlack(static_cast<int>(box.x + box.width) + 3, y)) << y;
        EXPECT_FALSE(shot.IsBlack(static_cast<int>(box.x + box.width / 2), y)) << y;
    }
}

}  // namespace
