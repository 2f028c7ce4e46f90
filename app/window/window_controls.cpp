#include "app/window/window_controls.h"

#include <SDL.h>

#include <algorithm>

#include "app/window/window_session.h"
#include "platform/core/scene_object.h"
#include "platform/host/application.h"
#include "platform/services/ui.h"
#include "workshop/UI_Manager.h"

namespace app {

namespace {

pw::SceneObject* SettingsDialog() {
    return UI_Manager::instance ? UI_Manager::instance->Setting_Dialog.Get() : nullptr;
}

bool IsBelow(const pw::SceneObject* o, const pw::SceneObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

bool OpensSettings(const pw::Button& b) {
    for (const pw::UiBinding& binding : b.onClick)
        if (binding.method == "BT_Setting") return true;
    return false;
}

}  // namespace

std::string OtherLine(const std::string& scene) {
    return scene == "press" ? "workshop" : "press";
}

const char* LineTitle(const std::string& scene) {
    return scene == "press" ? "Coin press" : "Tire workshop";
}

bool SettingsDialogOpen() {
    pw::SceneObject* dialog = SettingsDialog();
    return dialog && dialog->activeInHierarchy();
}

bool PressSettingsButton() {
    pw::SceneObject* dialog = SettingsDialog();
    const bool open = dialog && dialog->activeInHierarchy();
    // The topmost visible button that toggles the dialog: outside it to open, inside it to close.
    const std::vector<pw::Ui::PlacedWidget> widgets = pw::Ui::VisibleWidgets();
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        auto* button = dynamic_cast<pw::Button*>(it->widget);
        if (!button || !button->IsPressable() || !OpensSettings(*button)) continue;
        if (IsBelow(&button->gameObject(), dialog) != open) continue;
        return button->Click();
    }
    // No such button in sight (the workshop hides its buttons while the introduction runs):
    // the dialog's own handler, as the button would have called it.
    if (UI_Manager::instance && dialog) {
        UI_Manager::instance->BT_Setting();
        return true;
    }
    return false;
}

bool WindowControls::HandleEvent(WindowSession& s, const SDL_Event& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT)
        return HandleClick(s, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
    switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // a phone's back key
            PressEscape(s);
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (!askingToQuit_) return false;
            pw::Application::Quit();
            return true;
        case SDLK_TAB:
            SwitchLine(s);
            return true;
        case SDLK_F11:
            ToggleFullScreen(s);
            return true;
        default:
            return false;
    }
}

void WindowControls::PressEscape(WindowSession& s) {
    if (askingToQuit_) {
        KeepPlaying(s);
    } else if (SettingsDialogOpen()) {
        askingToQuit_ = true;
    } else if (!PressSettingsButton()) {
        askingToQuit_ = true;  // a scene without a settings dialog still lets the player leave
    }
}

void WindowControls::KeepPlaying(WindowSession&) {
    askingToQuit_ = false;
    if (SettingsDialogOpen()) PressSettingsButton();
}

void WindowControls::SwitchLine(WindowSession& s) {
    askingToQuit_ = false;
    SwitchToLine(s, OtherLine(s.options.scene));
}

void WindowControls::ToggleFullScreen(WindowSession& s) {
    const bool full = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

namespace {

constexpr const char* kQuestion = "Leave pumpworks?";
constexpr const char* kSaved = "Your game is saved.";
constexpr const char* kQuit = "Quit  [Enter]";
constexpr const char* kKeep = "Keep playing  [Esc]";

render::Letterbox BoxOf(const WindowSession& s) {
    return render::Letterbox::Fit(static_cast<float>(s.width), static_cast<float>(s.height));
}

render::MeasureText MeasureOf(const WindowSession& s) {
    const render::Painter* p = s.painter.get();
    return
        [p](std::string_view text, float px) { return p ? p->Measure(text, px) : px * 0.5f * text.size(); };
}

// A caption centred in a rectangle, with the soft shadow the game's buttons give their text.
void Caption(render::Painter& p, const render::Rect& r, const char* text, float size, std::uint32_t colour) {
    const float w = p.Measure(text, size);
    const float x = r.x + (r.width - w) * 0.5f, y = r.y + (r.height - size) * 0.5f;
    p.Text(text, size, x, y + std::max(1.0f, size * 0.05f), render::Rgba(0, 0, 0, 90));
    p.Text(text, size, x, y, colour);
}

// A frame picture in nine slices, or a rounded fill where the picture is missing.
void Frame(render::Painter& p, const char* picture, const render::Rect& r, float corner,
           std::uint32_t colour) {
    if (const render::Texture* t = p.Picture(picture))
        p.NineSlice(*t, r, corner, colour);
    else
        p.FillRect(r, colour, std::min(r.width, r.height) * 0.14f);
}

}  // namespace

QuitPrompt LayOutQuitPrompt(const render::Letterbox& box) {
    // Design pixels of the 1080 x 1920 screen, like the game's own dialogs.
    constexpr float kWidth = 900, kHeight = 560, kButtonW = 380, kButtonH = 130, kGap = 40;
    QuitPrompt q;
    const float k = box.scale;
    q.fontSize = 64 * k;
    q.buttonFontSize = 42 * k;
    q.panel = {box.x + (box.width - kWidth * k) * 0.5f, box.y + (box.height - kHeight * k) * 0.5f, kWidth * k,
               kHeight * k};
    const float buttonsY = q.panel.Bottom() - (60 + kButtonH) * k;
    const float left = box.x + (box.width - (2 * kButtonW + kGap) * k) * 0.5f;
    q.quit = {left, buttonsY, kButtonW * k, kButtonH * k};
    q.keep = {left + (kButtonW + kGap) * k, buttonsY, kButtonW * k, kButtonH * k};
    return q;
}

LineTab LayOutLineTab(const std::string& scene, const render::Letterbox& box,
                      const render::MeasureText& measure) {
    // Design pixels of the 1080 x 1920 screen: both lines' top panels end above 300.
    constexpr float kTop = 336, kFont = 40, kHeight = 68, kPad = 26;
    LineTab tab;
    tab.caption = std::string("Go to the ") + LineTitle(OtherLine(scene)) + "  [Tab]";
    tab.fontSize = kFont * box.scale;
    const float width = measure(tab.caption, tab.fontSize) + 2 * kPad * box.scale;
    tab.rect = {box.x + box.width - width, box.y + kTop * box.scale, width, kHeight * box.scale};
    return tab;
}

bool WindowControls::HandleClick(WindowSession& s, float x, float y) {
    const render::Letterbox box = BoxOf(s);
    if (askingToQuit_) {
        const QuitPrompt q = LayOutQuitPrompt(box);
        if (q.quit.Contains(x, y)) pw::Application::Quit();
        if (q.keep.Contains(x, y)) KeepPlaying(s);
        return true;  // the question holds every click until it is answered
    }
    if (LayOutLineTab(s.options.scene, box, MeasureOf(s)).rect.Contains(x, y)) {
        SwitchLine(s);
        return true;
    }
    return false;
}

void WindowControls::Draw(WindowSession& s, render::Painter& p) {
    const render::Letterbox box = BoxOf(s);
    {
        // Rounded on the side away from the screen's edge (the right side's corners lie beyond
        // the screen and are cut off there), in the game's font.
        const LineTab tab = LayOutLineTab(s.options.scene, box, MeasureOf(s));
        const float round = tab.rect.height * 0.35f;
        p.PushClip(render::LetterboxRect(box));
        const render::Rect shape{tab.rect.x, tab.rect.y, tab.rect.width + round, tab.rect.height};
        p.FillRect(shape, render::Rgba(40, 96, 178, 235), round);
        p.StrokeRect(shape, render::Rgba(255, 255, 255, 150), round, std::max(1.0f, tab.fontSize * 0.08f));
        p.PopClip();
        Caption(p, tab.rect, tab.caption.c_str(), tab.fontSize, render::Rgba(255, 255, 255));
    }
    if (!askingToQuit_) return;
    const QuitPrompt q = LayOutQuitPrompt(box);
    p.FillRect({0, 0, static_cast<float>(s.width), static_cast<float>(s.height)}, render::Rgba(0, 0, 0, 120));
    // The colours of the game's settings dialog and its buttons.
    Frame(p, "panel", q.panel, 0.2f, render::Rgba(38, 41, 51, 245));
    const float k = box.scale;
    const render::Rect title{q.panel.x, q.panel.y + 70 * k, q.panel.width, q.fontSize};
    Caption(p, title, kQuestion, q.fontSize, render::Rgba(255, 255, 255));
    const render::Rect saved{q.panel.x, title.Bottom() + 36 * k, q.panel.width, q.buttonFontSize};
    Caption(p, saved, kSaved, q.buttonFontSize, render::Rgba(255, 214, 90));
    Frame(p, "button", q.quit, 0.22f, render::Rgba(196, 64, 52));
    Caption(p, q.quit, kQuit, q.buttonFontSize, render::Rgba(255, 255, 255));
    Frame(p, "button", q.keep, 0.22f, render::Rgba(40, 96, 178));
    Caption(p, q.keep, kKeep, q.buttonFontSize, render::Rgba(255, 255, 255));
}

}  // namespace app
