/*
 * Puts the desktop's own controls on top of the game: keys and two small ImGui windows for
 * changing line, going full screen and leaving. Escape works through the game's settings dialog,
 * found through UI_Manager and toggled by pressing the game's own button for it, so the dialog's
 * state is read from the scene each time. The one state shared between the key handler and the
 * drawing is askingToQuit_: keys and buttons set or clear it, and Draw shows the question while it
 * is set. Draw needs an ImGui frame in progress.
 */
#include "app/window_controls.h"

#include <SDL.h>
#include <imgui.h>

#include "app/window_session.h"
#include "platform/application.h"
#include "platform/scene_object.h"
#include "platform/ui.h"
#include "workshop/UI_Manager.h"

namespace app {

namespace {

// Null when the scene has no UI_Manager, so callers test it before use.
pw::SceneObject* SettingsDialog() {
    return UI_Manager::instance ? UI_Manager::instance->Setting_Dialog.Get() : nullptr;
}

// An object counts as below itself; with a null ancestor the answer is false.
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

// Any name but "press" leads to "press", so an unknown scene still has somewhere to go.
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

// True when a press was made, which PressEscape takes to mean that no quit question is needed yet.
bool PressSettingsButton() {
    pw::SceneObject* dialog = SettingsDialog();
    const bool open = dialog && dialog->activeInHierarchy();
    // The topmost visible button that toggles the dialog: outside it to open, inside it to close.
    const std::vector<pw::Ui::PlacedWidget> widgets = pw::Ui::VisibleWidgets();
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        auto* button = dynamic_cast<pw::Button*>(it->widget);
        if (!button || !button->IsPressable() || !OpensSettings(*button)) continue;
        // With the dialog open, a button outside it gives false != true and is passed over; with
        // it closed, or absent, only buttons outside qualify.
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
    // Repeats are dropped, or a held Escape would run through opening, asking and dismissing.
    if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
    switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // a phone's back key
            PressEscape(s);
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // Without the question showing, Enter is reported as unhandled.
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

// From play, the first Escape opens the settings, the second asks to quit, the third closes both.
// The question is tested first because the dialog may still be open beneath it.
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
    // The check matters: the question can appear without a dialog, and pressing the button then
    // could open one.
    if (SettingsDialogOpen()) PressSettingsButton();
}

void WindowControls::SwitchLine(WindowSession& s) {
    askingToQuit_ = false;
    SwitchToLine(s, OtherLine(s.options.scene));
}

void WindowControls::ToggleFullScreen(WindowSession& s) {
    // SDL's desktop flag includes the plain full-screen bit, so either mode counts as full.
    const bool full = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowControls::Draw(WindowSession& s) {
    const ImGuiWindowFlags plain = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
    // The line tab: a small button at the top edge, between the game's own corner buttons.
    ImGui::SetNextWindowPos({static_cast<float>(s.width) * 0.5f, 0}, ImGuiCond_Always, {0.5f, 0});
    ImGui::SetNextWindowBgAlpha(0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {10, 3});
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(52, 110, 190, 230));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(70, 135, 220, 255));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(40, 90, 160, 255));
    if (ImGui::Begin("##line", nullptr, plain)) {
        const std::string caption =
            std::string("Go to the ") + LineTitle(OtherLine(s.options.scene)) + "  [Tab]";
        if (ImGui::Button(caption.c_str())) SwitchLine(s);
    }
    ImGui::End();
    // The counts match the three colours and three variables pushed above; popping here keeps the
    // tab's style off the quit box.
    ImGui::PopStyleColor(3);
    ImGui::PopStyleVar(3);

    if (!askingToQuit_) return;
    ImGui::SetNextWindowPos({static_cast<float>(s.width) * 0.5f, static_cast<float>(s.height) * 0.5f},
                            ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowBgAlpha(0.92f);
    if (ImGui::Begin("##quit", nullptr, plain)) {
        ImGui::Text("Leave pumpworks? Your game is saved.");
        if (ImGui::Button("Quit (Enter)")) pw::Application::Quit();
        ImGui::SameLine();
        if (ImGui::Button("Keep playing (Esc)")) KeepPlaying(s);
    }
    // ImGui needs End even when Begin returns false, so it stays outside the if.
    ImGui::End();
}

}  // namespace app
