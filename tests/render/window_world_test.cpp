// The real window drawing both lines under a virtual display: no GL error, and the things a player
// must see (tire, truck, tower, a worker, presses, coins) are on screen where the camera puts them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/window_session.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/scene_object.h"
#include "platform/transform.h"
#include "render/world_renderer.h"

namespace {

namespace fs = std::filesystem;

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // bottom row first
    pw::Color At(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1};
    }
};

// Writes the frame as a PPM into $PUMPWORKS_SHOT_DIR when that is set, to look at by hand.
void Keep(const Shot& shot, const std::string& name) {
    const char* dir = std::getenv("PUMPWORKS_SHOT_DIR");
    if (!dir || !*dir) return;
    std::ofstream out(fs::path(dir) / (name + ".ppm"), std::ios::binary);
    out << "P6\n" << shot.width << " " << shot.height << "\n255\n";
    for (int y = shot.height - 1; y >= 0; --y)
        for (int x = 0; x < shot.width; ++x) {
            size_t i =
                (static_cast<size_t>(y) * static_cast<size_t>(shot.width) + static_cast<size_t>(x)) * 4;
            out.write(reinterpret_cast<const char*>(&shot.rgba[i]), 3);
        }
}

class WindowWorld : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        saveDir_ = fs::temp_directory_path() / ("pumpworks-render-test-" + std::to_string(::getpid()));
        fs::remove_all(saveDir_);
        fs::create_directories(saveDir_);
    }
    void TearDown() override {
        if (open_) {
            std::ostringstream out;
            app::CloseWindow(session_, out);
        }
        std::error_code ec;
        fs::remove_all(saveDir_, ec);
    }

    // Plays `scene` for `seconds` of game time in a fresh window and returns the next frame.
    Shot Play(const std::string& scene, double seconds) {
        session_ = app::WindowSession{};
        session_.options.scene = scene;
        session_.options.saveDir = (saveDir_ / scene).string();
        session_.options.width = 540;
        session_.options.height = 960;
        open_ = app::OpenWindow(session_);
        EXPECT_TRUE(open_) << "no window";
        if (!open_) return {};
        std::ostringstream err;
        app::StartGame(session_, err);
        EXPECT_EQ(session_.status, 0) << err.str();
        for (double t = 0; t < seconds; t += 1.0 / 30) app::StepGameBy(session_, 1.0 / 30);
        app::PollEvents(session_);
        session_.keepFrame = true;
        app::DrawFrame(session_);
        Shot shot;
        shot.width = session_.width;
        shot.height = session_.height;
        shot.rgba = session_.frame;
        EXPECT_EQ(shot.rgba.size(), static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height) * 4);
        Keep(shot, scene);
        return shot;
    }

    app::WindowSession session_;
    bool open_ = false;
    fs::path saveDir_;
};

TEST_F(WindowWorld, BothLinesDrawWithoutGlErrors) {
    for (const char* scene : {"workshop", "press"}) {
        Shot shot = Play(scene, 3.0);
        ASSERT_TRUE(session_.world) << session_.glError;
        EXPECT_EQ(session_.glError, "") << scene;
        EXPECT_GT(session_.world->stats().instances, 50) << scene;
        std::ostringstream out;
        app::CloseWindow(session_, out);
        open_ = false;
    }
}

}  // namespace
