// The real window drawing both lines under a virtual display: no GL error, and the things a player
// must see (tire, truck, tower, a worker, presses, coins) are on screen where the camera puts them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/window/haptic_cues.h"
#include "app/window/window_session.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/services/camera.h"
#include "platform/services/render.h"
#include "platform/services/ui.h"
#include "render/widget_layer.h"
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
        // A haptic cue jolts the whole picture by some pixels for a moment; these checks look at
        // where the camera puts things, so the frame is taken without it.
        WithoutJolts();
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

    // The haptic cues off (and no longer listening), so that frames are taken without their jolts.
    void WithoutJolts() {
        if (!session_.cues) return;
        session_.cues->Detach();
        session_.cues.reset();
    }

    app::WindowSession session_;
    bool open_ = false;
    fs::path saveDir_;
};

// A pixel is of a colour when it is that colour under some light (darker or brighter).
bool OfColour(pw::Color pixel, pw::Color base) {
    const float dot = pixel.r * base.r + pixel.g * base.g + pixel.b * base.b;
    const float len = base.r * base.r + base.g * base.g + base.b * base.b;
    const float k = std::clamp(dot / std::max(len, 1e-6f), 0.35f, 1.6f);
    const float dr = pixel.r - k * base.r, dg = pixel.g - k * base.g, db = pixel.b - k * base.b;
    return std::sqrt(dr * dr + dg * dg + db * db) < 0.09f;
}

// Pixels of `base` colour within `radius` window pixels of where the camera puts `world`.
int PixelsOfColourAt(const Shot& shot, const render::Viewport& vp, pw::Vector3 world, pw::Color base,
                     int radius) {
    const pw::Vector3 s = pw::Camera::main()->WorldToScreenPoint(world);
    const int cx =
        vp.x + static_cast<int>(s.x / static_cast<float>(pw::Screen::width()) * static_cast<float>(vp.w));
    const int cy =
        vp.y + static_cast<int>(s.y / static_cast<float>(pw::Screen::height()) * static_cast<float>(vp.h));
    int count = 0;
    for (int y = std::max(0, cy - radius); y <= std::min(shot.height - 1, cy + radius); ++y)
        for (int x = std::max(0, cx - radius); x <= std::min(shot.width - 1, cx + radius); ++x)
            if (OfColour(shot.At(x, y), base)) ++count;
    return count;
}

pw::SceneObject& Find(const std::string& path) {
    pw::SceneObject* o = pw::SceneObject::Find(path);
    EXPECT_TRUE(o) << path;
    return *o;
}

pw::Color ShapeColour(const std::string& path) {
    const pw::Shape* s = Find(path).GetComponent<pw::Shape>();
    EXPECT_TRUE(s) << path;
    return s ? s->color : pw::Color{};
}

// Sets PUMPWORKS_QUALITY for one test and puts back what was there.
class QualityOverride {
public:
    explicit QualityOverride(const char* value) {
        if (const char* was = std::getenv("PUMPWORKS_QUALITY")) was_ = was;
        ::setenv("PUMPWORKS_QUALITY", value, 1);
    }
    ~QualityOverride() {
        if (was_.empty())
            ::unsetenv("PUMPWORKS_QUALITY");
        else
            ::setenv("PUMPWORKS_QUALITY", was_.c_str(), 1);
    }

private:
    std::string was_;
};

// Both frames, the full one of a GPU and the light one of a software renderer (the one this
// virtual display gets on its own), on both lines. The light one keeps its shadow map for a frame.
TEST_F(WindowWorld, BothLinesDrawWithoutGlErrorsInAFewDozenDrawCalls) {
    for (const char* quality : {"full", "light"}) {
        QualityOverride override(quality);
        const bool light = std::string(quality) == "light";
        for (const char* scene : {"workshop", "press"}) {
            SCOPED_TRACE(std::string(quality) + " " + scene);
            Play(scene, 1.0);
            ASSERT_TRUE(session_.world) << session_.glError;
            EXPECT_EQ(session_.glError, "");
            EXPECT_EQ(session_.world->quality().light, light);
            const render::FrameStats& stats = session_.world->stats();
            EXPECT_GT(stats.instances, 100);
            EXPECT_LT(stats.drawCalls, 100);
            EXPECT_EQ(stats.samples > 0, !light);
            int shadowMaps = 0;
            for (int i = 0; i < 4; ++i) {
                app::DrawFrame(session_);
                if (session_.world->stats().shadowDrawn) ++shadowMaps;
            }
            EXPECT_EQ(shadowMaps, light ? 2 : 4);
            EXPECT_EQ(session_.glError, "");
            std::ostringstream out;
            app::CloseWindow(session_, out);
            open_ = false;
        }
    }
}

TEST_F(WindowWorld, TheWorkshopShowsItsTireTruckTowerAndWorker) {
    Shot shot = Play("workshop", 25.0);
    ASSERT_TRUE(session_.world);
    const render::Viewport vp = session_.world->viewport();
    struct Seen {
        std::string what, path, colourOf;
        int radius;
    } seen[] = {
        {"tire tread", "Stand/Tire/TireScale/Rim_0", "Stand/Tire/TireScale/Rim_0", 24},
        {"rim", "Stand/Tire/TireScale/Rim_0", "Stand/Tire/TireScale/Rim_0/Rim/Disc", 8},
        {"truck", "Truck/Car_Main/Sub_Truck", "Truck/Car_Main/Sub_Truck", 10},
        {"tower", "Tower/TowerBody", "Tower/TowerBody", 10},
        {"worker", "Stand/Mount_1/Worker_Slot_1/Person/Tier_1/Body",
         "Stand/Mount_1/Worker_Slot_1/Person/Tier_1/Body", 6},
    };
    for (const Seen& s : seen)
        EXPECT_GE(PixelsOfColourAt(shot, vp, Find(s.path).transform().position(), ShapeColour(s.colourOf),
                                   s.radius),
                  12)
            << s.what;
    // The check tells things apart: there is no tire, truck or tower on the grass beside the stand.
    for (const char* path : {"Stand/Tire/TireScale/Rim_0", "Truck/Car_Main/Sub_Truck", "Tower/TowerBody"})
        EXPECT_LT(PixelsOfColourAt(shot, vp, {-4.5f, 0, 1.5f}, ShapeColour(path), 8), 12) << path;
}

// Pixels of `base` colour in the window rectangle that holds the screen points of `corners`.
int PixelsOfColourIn(const Shot& shot, const render::Viewport& vp, const std::vector<pw::Vector3>& corners,
                     pw::Color base) {
    int x0 = shot.width, y0 = shot.height, x1 = 0, y1 = 0;
    for (const pw::Vector3& world : corners) {
        const pw::Vector3 s = pw::Camera::main()->WorldToScreenPoint(world);
        const int x =
            vp.x + static_cast<int>(s.x / static_cast<float>(pw::Screen::width()) * static_cast<float>(vp.w));
        const int y = vp.y + static_cast<int>(s.y / static_cast<float>(pw::Screen::height()) *
                                              static_cast<float>(vp.h));
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    int count = 0;
    for (int y = std::max(0, y0); y <= std::min(shot.height - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(shot.width - 1, x1); ++x)
            if (OfColour(shot.At(x, y), base)) ++count;
    return count;
}

// The workshop's dialogs leave the tower whole: "Not enough money!" and the settings dialog open
// beside it, not over its stone drum (a dialog across the drum left only the battlements in sight).
TEST_F(WindowWorld, TheTowerStaysWholeUnderTheWorkshopsDialogs) {
    Play("workshop", 14.0);
    ASSERT_TRUE(session_.world);
    const render::Viewport vp = session_.world->viewport();
    const pw::Vector3 c = Find("Tower/TowerBody").transform().position();
    const pw::Color stone = ShapeColour("Tower/TowerBody");
    // The drum: 2 across and 3 high around its centre, as the scene makes it.
    std::vector<pw::Vector3> corners;
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.5f, 1.5f})
            for (float z : {-1.0f, 1.0f}) corners.push_back(c + pw::Vector3{x, y, z});
    auto stonePixels = [&] {
        WithoutJolts();
        app::DrawFrame(session_);
        return PixelsOfColourIn(Shot{session_.width, session_.height, session_.frame}, vp, corners, stone);
    };
    const int alone = stonePixels();
    EXPECT_GT(alone, 1500);
    for (const char* dialog : {"NotEnough", "Settings"}) {
        SCOPED_TRACE(dialog);
        pw::SceneObject* d = nullptr;
        for (const auto& child : Find("Popups").children())
            if (child->name == dialog) d = child.get();
        ASSERT_NE(d, nullptr);
        d->SetActive(true);
        app::StepGameBy(session_, 1.0 / 30);
        EXPECT_GE(stonePixels(), alone * 9 / 10);
        d->SetActive(false);
        app::StepGameBy(session_, 1.0 / 30);
    }
}

// Pixels of `base` colour in a rectangle of the game screen (1080 x 1920 from the bottom left).
int PixelsOfColourOnScreen(const Shot& shot, const render::Viewport& vp, float x0, float y0, float x1,
                           float y1, pw::Color base) {
    const auto wx = [&](float x) {
        return vp.x +
               static_cast<int>(x / static_cast<float>(pw::Screen::width()) * static_cast<float>(vp.w));
    };
    const auto wy = [&](float y) {
        return vp.y +
               static_cast<int>(y / static_cast<float>(pw::Screen::height()) * static_cast<float>(vp.h));
    };
    int count = 0;
    for (int y = std::max(0, wy(y0)); y < std::min(shot.height, wy(y1)); ++y)
        for (int x = std::max(0, wx(x0)); x < std::min(shot.width, wx(x1)); ++x)
            if (OfColour(shot.At(x, y), base)) ++count;
    return count;
}

// Nothing of the hall's yellow floats across the lower screen: beside the buttons, where only the
// floor in front of the line shows, there is no yellow at all.
TEST_F(WindowWorld, NoStrayBarCrossesThePressLinesLowerScreen) {
    Shot shot = Play("press", 3.0);
    ASSERT_TRUE(session_.world);
    const render::Viewport vp = session_.world->viewport();
    const pw::Color yellow{0.95f, 0.75f, 0.15f, 1};
    const float w = static_cast<float>(pw::Screen::width());
    EXPECT_EQ(PixelsOfColourOnScreen(shot, vp, 0, 280, 26, 760, yellow) +
                  PixelsOfColourOnScreen(shot, vp, w - 26, 280, w, 760, yellow),
              0);
}

// A finished coin rides within its belt: where the two sides come together no rail runs across it,
// so the middle of every finished coin on the last stretch shows only the coin's golds.
TEST_F(WindowWorld, FinishedCoinsRideWithinTheirBelt) {
    Play("press", 4.0);
    ASSERT_TRUE(session_.world);
    const render::Viewport vp = session_.world->viewport();
    int looked = 0, otherPixels = 0;
    for (int frame = 0; frame < 90; ++frame) {
        app::StepGameBy(session_, 0.1);
        WithoutJolts();
        app::DrawFrame(session_);
        const Shot shot{session_.width, session_.height, session_.frame};
        for (pw::SceneObject* coin : pw::SceneObject::FindAllWithTag("Coin")) {
            if (!coin->activeInHierarchy()) continue;
            const pw::Vector3 p = coin->transform().position();
            // Riding past the second presses, before the end of the belts.
            if (p.z > -6.5f || p.z < -7.3f || std::fabs(p.y) > 0.05f) continue;
            bool finished = false;
            for (const auto& model : coin->children())
                finished |= model->name == "Finished" && model->activeSelf();
            if (!finished) continue;
            const pw::Vector3 s = pw::Camera::main()->WorldToScreenPoint(p);
            const pw::Vector3 ex = pw::Camera::main()->WorldToScreenPoint(p + pw::Vector3{0.12f, 0, 0});
            const pw::Vector3 ez = pw::Camera::main()->WorldToScreenPoint(p + pw::Vector3{0, 0, 0.12f});
            const float scale = static_cast<float>(vp.w) / static_cast<float>(pw::Screen::width());
            const int cx = vp.x + static_cast<int>(s.x * scale), cy = vp.y + static_cast<int>(s.y * scale);
            // The coin lies flat: an ellipse on the screen.
            const float rx = std::max(2.0f, std::fabs(ex.x - s.x) * scale);
            const float ry = std::max(2.0f, std::fabs(ez.y - s.y) * scale);
            for (int y = cy - static_cast<int>(ry); y <= cy + static_cast<int>(ry); ++y)
                for (int x = cx - static_cast<int>(rx); x <= cx + static_cast<int>(rx); ++x) {
                    const float dx = static_cast<float>(x - cx) / rx, dy = static_cast<float>(y - cy) / ry;
                    if (dx * dx + dy * dy > 1 || x < 0 || y < 0 || x >= shot.width || y >= shot.height)
                        continue;
                    // Gold, however it is lit: red above green above blue, far from grey.
                    const pw::Color c = shot.At(x, y);
                    if (!(c.r >= c.g && c.g > c.b && c.r - c.b > 0.3f)) ++otherPixels;
                }
            ++looked;
        }
    }
    EXPECT_GE(looked, 10);
    EXPECT_LE(otherPixels, 2 * looked)
        << "pixels of something else on " << looked << " looks at finished coins";
}

TEST_F(WindowWorld, ThePressLineShowsItsPressesAndCoins) {
    Shot shot = Play("press", 20.0);
    ASSERT_TRUE(session_.world);
    const render::Viewport vp = session_.world->viewport();
    for (const char* side : {"Left", "Right"})
        for (const char* press : {"Press_1", "Press_2"}) {
            const std::string ram = std::string("Conveyor/") + side + "/" + press + "/Head/Ram";
            EXPECT_GE(PixelsOfColourAt(shot, vp, Find(ram).transform().position(), ShapeColour(ram), 6), 12)
                << ram;
        }
    // Every coin in sight shows the model it is at; at least one is in sight.
    int coinsSeen = 0;
    for (pw::SceneObject* coin : pw::SceneObject::FindAllWithTag("Coin")) {
        if (!coin->activeInHierarchy()) continue;
        for (const auto& model : coin->children()) {
            const pw::Shape* s = model->GetComponent<pw::Shape>();
            if (!model->activeSelf() || !s || model->name == "Trail") continue;
            if (PixelsOfColourAt(shot, vp, model->transform().position(), s->color, 3) >= 6) ++coinsSeen;
        }
    }
    EXPECT_GE(coinsSeen, 1);
}

}  // namespace

// The light frame keeps its widgets in a layer of their own and lays it over the world: the
// picture must be the one drawing them straight over the world gives, also right after the
// widgets changed in part or as a whole (a stale layer would keep showing the old text).
TEST_F(WindowWorld, TheLightFramesWidgetLayerShowsWhatDrawingThemStraightShows) {
    QualityOverride override("light");
    Play("workshop", 9);
    ASSERT_TRUE(session_.widgetLayer);
    auto draw = [&](bool layered) {
        session_.layerWidgets = layered;
        app::DrawFrame(session_);
        return session_.frame;
    };
    // Pixels of two frames that differ by more than rounding.
    auto differing = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        int count = 0;
        for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(int(a[i + c]) - int(b[i + c])) > 6) {
                    ++count;
                    break;
                }
        return count;
    };
    const auto straight = draw(false);
    const auto layered = draw(true);
    EXPECT_EQ(differing(straight, layered), 0);
    EXPECT_GT(session_.widgetLayer->CoveredTiles(), 0);

    // Other digits in the same number of letters change only some vertices: only that part of the
    // layer is drawn again. Longer text changes its shape: all of it is.
    pw::TextLabel& money = *Find("UI/HUD/Money").GetComponent<pw::TextLabel>();
    ASSERT_FALSE(money.text.empty());
    auto before = layered;
    for (std::string text :
         {std::string(money.text.size(), money.text[0] == '8' ? '3' : '8'), std::string("WWWWW")}) {
        SCOPED_TRACE(text);
        money.text = text;
        const auto changed = draw(true);
        EXPECT_GT(differing(before, changed), 20);
        EXPECT_EQ(differing(changed, draw(false)), 0);
        before = draw(true);
    }
}
