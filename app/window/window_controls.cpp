#include "app/window/window_controls.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>

#include "app/window/ui_draw.h"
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

// Where the window's own controls sit, in window pixels (top-left origin). They are drawn last
// into the foreground list, over the game's own widgets, and take the clicks that land on them.
struct Box {
    ImVec2 min, max;
    bool Contains(float x, float y) const { return x >= min.x && x < max.x && y >= min.y && y < max.y; }
};
struct Layout {
    float fontSize;
    Box tab;
    LineTab line;
    Box panel, quit, keep;
};

constexpr const char* kQuestion = "Leave pumpworks? Your game is saved.";
constexpr const char* kQuit = "Quit  [Enter]";
constexpr const char* kKeep = "Keep playing  [Esc]";

// Text size at the controls' font size, which follows the window's height.
ImVec2 TextSize(float fontSize, const char* text) {
    return ImGui::GetFont()->CalcTextSizeA(fontSize, 1e9f, 0, text);
}

Layout LayoutOf(const WindowSession& s) {
    Layout l;
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    l.fontSize = std::clamp(h / 960.0f * 20.0f, 13.0f, 40.0f);
    const float pad = l.fontSize * 0.6f, line = l.fontSize;
    const render::Letterbox box = render::Letterbox::Fit(w, h);
    const MeasureText measure =
        s.painter ? s.painter->Measurer() : MeasureText([](std::string_view text, float px) {
            return TextSize(px, std::string(text).c_str()).x;
        });
    l.line = LayOutLineTab(s.options.scene, box, measure);
    l.tab = {{l.line.rect.x, l.line.rect.y}, {l.line.rect.Right(), l.line.rect.Bottom()}};
    const float quitW = TextSize(l.fontSize, kQuit).x + 2 * pad;
    const float keepW = TextSize(l.fontSize, kKeep).x + 2 * pad;
    const float panelW = std::max(TextSize(l.fontSize, kQuestion).x, quitW + keepW + pad) + 4 * pad;
    const float panelH = 2 * line + 7 * pad;
    l.panel = {{(w - panelW) * 0.5f, (h - panelH) * 0.5f}, {(w + panelW) * 0.5f, (h + panelH) * 0.5f}};
    const float buttonsY = l.panel.max.y - 2 * pad - line - pad;
    const float left = (w - (quitW + keepW + pad)) * 0.5f;
    l.quit = {{left, buttonsY}, {left + quitW, buttonsY + line + pad}};
    l.keep = {{left + quitW + pad, buttonsY}, {left + quitW + pad + keepW, buttonsY + line + pad}};
    return l;
}

void Button(ImDrawList& dl, float fontSize, const Box& b, const char* caption, ImU32 fill) {
    dl.AddRectFilled(b.min, b.max, fill, 6);
    const ImVec2 size = TextSize(fontSize, caption);
    dl.AddText(ImGui::GetFont(), fontSize,
               {(b.min.x + b.max.x - size.x) * 0.5f, (b.min.y + b.max.y - size.y) * 0.5f}, IM_COL32_WHITE,
               caption);
}

}  // namespace

LineTab LayOutLineTab(const std::string& scene, const render::Letterbox& box, const MeasureText& measure) {
    // Design pixels of the 1080 x 1920 screen: both lines' top panels end above 300.
    constexpr float kTop = 316, kFont = 40, kHeight = 68, kPad = 26;
    LineTab tab;
    tab.caption = std::string("Go to the ") + LineTitle(OtherLine(scene)) + "  [Tab]";
    tab.fontSize = kFont * box.scale;
    const float width = measure(tab.caption, tab.fontSize) + 2 * kPad * box.scale;
    tab.rect = {box.x + box.width - width, box.y + kTop * box.scale, width, kHeight * box.scale};
    return tab;
}

bool WindowControls::HandleClick(WindowSession& s, float x, float y) {
    if (!ImGui::GetCurrentContext() || !ImGui::GetFont()) return false;  // before the first frame
    const Layout l = LayoutOf(s);
    if (askingToQuit_) {
        if (l.quit.Contains(x, y)) pw::Application::Quit();
        if (l.keep.Contains(x, y)) KeepPlaying(s);
        return true;  // the question holds every click until it is answered
    }
    if (l.tab.Contains(x, y)) {
        SwitchLine(s);
        return true;
    }
    return false;
}

void WindowControls::Draw(WindowSession& s) {
    ImDrawList& dl = *ImGui::GetForegroundDrawList();
    const Layout l = LayoutOf(s);
    {
        // Rounded on the side away from the screen's edge, in the game's font.
        ImFont* font = s.painter ? s.painter->FontFor(l.line.fontSize) : ImGui::GetFont();
        const float round = l.line.rect.height * 0.35f;
        dl.AddRectFilled(l.tab.min, l.tab.max, IM_COL32(40, 96, 178, 235), round,
                         ImDrawFlags_RoundCornersLeft);
        dl.AddRect(l.tab.min, l.tab.max, IM_COL32(255, 255, 255, 150), round, ImDrawFlags_RoundCornersLeft,
                   std::max(1.0f, l.line.fontSize * 0.08f));
        const ImVec2 size = font->CalcTextSizeA(l.line.fontSize, 1e9f, 0, l.line.caption.c_str());
        dl.AddText(font, l.line.fontSize,
                   {(l.tab.min.x + l.tab.max.x - size.x) * 0.5f, (l.tab.min.y + l.tab.max.y - size.y) * 0.5f},
                   IM_COL32_WHITE, l.line.caption.c_str());
    }
    if (!askingToQuit_) return;
    dl.AddRectFilled({0, 0}, {static_cast<float>(s.width), static_cast<float>(s.height)},
                     IM_COL32(0, 0, 0, 110));
    dl.AddRectFilled(l.panel.min, l.panel.max, IM_COL32(24, 27, 34, 245), 10);
    dl.AddRect(l.panel.min, l.panel.max, IM_COL32(255, 255, 255, 60), 10);
    const ImVec2 size = TextSize(l.fontSize, kQuestion);
    dl.AddText(ImGui::GetFont(), l.fontSize,
               {(l.panel.min.x + l.panel.max.x - size.x) * 0.5f, l.panel.min.y + 2 * l.fontSize * 0.6f},
               IM_COL32_WHITE, kQuestion);
    Button(dl, l.fontSize, l.quit, kQuit, IM_COL32(190, 60, 55, 255));
    Button(dl, l.fontSize, l.keep, kKeep, IM_COL32(52, 110, 190, 255));
}

}  // namespace app
