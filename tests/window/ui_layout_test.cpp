// The layout of the on-screen widgets, computed without drawing: the design screen letterboxed
// into portrait, landscape and tiny windows keeps every label inside it, the always-on-screen
// labels apart, and text readable on the buttons it sits on.
#include "render/ui_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/window_controls.h"
#include "platform/core/scene_object.h"
#include "platform/host/settings.h"
#include "platform/services/ui.h"
#include "register_game_components.h"
#include "render/letterbox.h"
#include "render/painter.h"
#include "scenes/scene_file.h"
#include "support/runtime_fixture.h"

namespace {

TEST(Letterbox, KeepsTheDesignAspectCentredInAnyWindow) {
    struct Case {
        float w, h;
        render::Letterbox expected;  // x, y, width, height, scale
    };
    const Case cases[] = {
        {540, 960, {540, 960, 0, 0, 540, 960, 0.5f}},
        {1280, 720, {1280, 720, 437.5f, 0, 405, 720, 0.375f}},
        {200, 150, {200, 150, 57.8125f, 0, 84.375f, 150, 0.078125f}},
        {1080, 2400, {1080, 2400, 0, 240, 1080, 1920, 1}},
    };
    for (const Case& c : cases) {
        const render::Letterbox b = render::Letterbox::Fit(c.w, c.h);
        EXPECT_FLOAT_EQ(b.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(b.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(b.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(b.height, c.expected.height) << c.w << "x" << c.h;
        // Corners of the design screen land on the corners of the box, and back.
        render::WindowPoint topLeft = b.ToWindow(0, render::kDesignHeight);
        EXPECT_FLOAT_EQ(topLeft.x, b.x);
        EXPECT_FLOAT_EQ(topLeft.y, b.y);
        render::WindowPoint back = b.ToDesign(b.x + b.width, b.y + b.height);
        EXPECT_NEAR(back.x, render::kDesignWidth, 1e-3);
        EXPECT_NEAR(back.y, 0, 1e-3);
    }
    // A point in a bar is outside the design screen.
    const render::Letterbox wide = render::Letterbox::Fit(1280, 720);
    EXPECT_FALSE(wide.Contains(100, 360));
    EXPECT_TRUE(wide.Contains(640, 360));
}

TEST(RichText, TagsSplitRunsAndLines) {
    const pw::Color base{1, 0.5f, 0, 0.5f};
    auto lines =
        render::ParseRichText("watchAd\n<color=#ffffff><size=20>3/3</size></color> <b>x</b><odd>", base, 30);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 1u);
    EXPECT_EQ(lines[0][0].text, "watchAd");
    EXPECT_EQ(lines[0][0].size, 30);
    ASSERT_EQ(lines[1].size(), 2u);
    EXPECT_EQ(lines[1][0].text, "3/3");
    EXPECT_EQ(lines[1][0].size, 20);
    EXPECT_EQ(lines[1][0].color, (pw::Color{1, 1, 1, 0.5f}));  // the tag's colour, the label's alpha
    EXPECT_EQ(lines[1][1].text, " x<odd>");                    // bold dropped, an unknown tag kept
    EXPECT_EQ(lines[1][1].color, base);
    EXPECT_EQ(render::ParseRichText("<size=150%>a", base, 30)[0][0].size, 45);
}

// The game's font baked as the window has it.
class WindowLayout : public pwtest::RuntimeTest {
protected:
    static void SetUpTestSuite() {
        painter_ = new render::Painter();
        std::string error;
        ASSERT_TRUE(painter_->LoadFont(render::GameFontPath(), error)) << error;
    }
    static void TearDownTestSuite() { delete painter_; }
    void SetUp() override {
        RuntimeTest::SetUp();
        RegisterGameComponents();
    }

    // The scene a second into play, the introduction already seen (it hides the buttons).
    static void Play(const char* scene) {
        pw::Settings::SetInt("Show_Tutorial_Info", 1);
        std::string error;
        ASSERT_TRUE(scenes::LoadSceneFile(scenes::ScenePath(scene), error)) << error;
        RunGameSeconds(1);
    }

    static render::MeasureText Measure() {
        return [](std::string_view text, float px) { return painter_->Measure(text, px); };
    }
    struct Label {
        std::string path;
        render::LabelLayout layout;
    };
    static std::vector<Label> Labels(const render::Letterbox& box) {
        std::vector<Label> out;
        for (const pw::Ui::PlacedWidget& w : pw::Ui::VisibleWidgets()) {
            if (auto* label = dynamic_cast<pw::TextLabel*>(w.widget); label && !label->text.empty())
                out.push_back(
                    {label->gameObject().Path(), render::LayOutLabel(*label, w.rect, box, Measure())});
        }
        return out;
    }

    static inline render::Painter* painter_ = nullptr;
};

TEST_F(WindowLayout, LabelsStayInsideTheLetterboxAndApartAtEverySize) {
    for (const char* scene : {"workshop.json", "press.json"}) {
        pw::Runtime::Get().Reset();
        RegisterGameComponents();
        Play(scene);
        for (auto [w, h] : {std::pair{540.0f, 960.0f}, {1280.0f, 720.0f}, {180.0f, 200.0f}}) {
            const render::Letterbox box = render::Letterbox::Fit(w, h);
            const render::Rect screen = render::LetterboxRect(box);
            std::vector<Label> labels = Labels(box);
            ASSERT_GT(labels.size(), 10u) << scene;
            // The window's line tab sits over the game's screen too.
            const std::string line = std::string(scene).substr(0, std::string(scene).find('.'));
            const app::LineTab tab = app::LayOutLineTab(line, box, Measure());
            labels.push_back({"line tab", {tab.rect, tab.rect, {}}});
            for (size_t i = 0; i < labels.size(); ++i) {
                const Label& a = labels[i];
                EXPECT_TRUE(a.layout.rect.Inside(screen)) << scene << " " << w << "x" << h << ": " << a.path;
                EXPECT_TRUE(a.layout.box.Inside(a.layout.rect))
                    << scene << " " << w << "x" << h << ": " << a.path;
                for (size_t j = i + 1; j < labels.size(); ++j) {
                    EXPECT_FALSE(a.layout.box.Overlaps(labels[j].layout.box))
                        << scene << " " << w << "x" << h << ": " << a.path << " and " << labels[j].path;
                }
            }
        }
    }
}

// Text on a button or panel reads against the colour under it (the pictures are white, so the
// widget's colour is what shows): WCAG's 4.5:1 for body text.
TEST_F(WindowLayout, TextOnAColouredBackgroundHasContrast) {
    for (const char* scene : {"workshop.json", "press.json"}) {
        pw::Runtime::Get().Reset();
        RegisterGameComponents();
        Play(scene);
        int checked = 0;
        for (const pw::Ui::PlacedWidget& w : pw::Ui::VisibleWidgets()) {
            auto* label = dynamic_cast<pw::TextLabel*>(w.widget);
            if (label == nullptr || label->text.empty()) continue;
            for (const pw::SceneObject* o = &label->gameObject(); o != nullptr; o = o->parent()) {
                const auto* image = o->GetComponent<pw::Image>();
                if (image == nullptr || !image->enabled() || image->color.a < 0.5f) continue;
                EXPECT_GE(render::ContrastRatio(label->color, image->color), 4.5f)
                    << scene << ": " << label->gameObject().Path() << " on " << o->Path();
                ++checked;
                break;
            }
        }
        EXPECT_GT(checked, 5) << scene;
    }
}

}  // namespace

namespace {

bool CanvasShown(const char* path) {
    for (const auto& root : pw::Runtime::Get().Roots()) {
        if (root->name == path) return root->GetComponent<pw::Canvas>()->enabled();
    }
    return false;
}

// A touch goes to what is drawn on top: an open dialog takes the touches on it.
TEST_F(WindowLayout, AnOpenDialogTakesTheTouchesOnIt) {
    Play("press.json");
    ASSERT_TRUE(pw::Ui::TapAt({965, 1775}));  // the settings button
    Frames(3);                                // the dialog stops the game's clock: frames, not game seconds
    ASSERT_FALSE(CanvasShown("MarketCanvas"));
    EXPECT_TRUE(pw::Ui::TapAt({170, 495}));  // where the shop button lies under the dialog
    EXPECT_FALSE(CanvasShown("MarketCanvas"));

    pw::Runtime::Get().Reset();
    RegisterGameComponents();
    Play("workshop.json");
    ASSERT_TRUE(pw::Ui::TapAt({1010, 1840}));  // the settings button
    const float scale = pw::Time::Scale();
    EXPECT_TRUE(pw::Ui::TapAt({250, 900}));  // on the dialog's panel, over the tap-to-speed layer
    EXPECT_EQ(pw::Time::Scale(), scale);
}

}  // namespace

namespace {

// A fresh workshop cannot merge (one worker): the merge button and its labels look disabled,
// the others do not.
TEST_F(WindowLayout, AButtonThatCannotBePressedLooksDisabled) {
    Play("workshop.json");
    for (const char* name : {"Speed", "AddWorker", "Income", "Merge"}) {
        pw::SceneObject* button = pw::SceneObject::Find(std::string("UI/Buttons/Upgrades/") + name);
        ASSERT_NE(button, nullptr) << name;
        const bool off = std::string(name) == "Merge";
        EXPECT_EQ(render::LooksDisabled(*button->GetComponent<pw::Image>()), off) << name;
        EXPECT_EQ(render::LooksDisabled(*button->children()[1]->GetComponent<pw::TextLabel>()), off) << name;
    }
}

}  // namespace
