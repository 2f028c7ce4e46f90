// The window's own controls, beside the game's buttons:
//   Escape   opens the current line's settings dialog through the game's own settings button;
//            from the open dialog it asks whether to quit (Escape again: keep playing, and the
//            dialog closes through its own close button; Enter: quit, saving first)
//   Tab      and the small tab on the right edge of the game's screen: switch to the other line
//   F11      full screen on and off
#pragma once

#include <string>

#include "render/letterbox.h"
#include "render/painter.h"
#include "render/ui_layout.h"

union SDL_Event;

namespace app {

struct WindowSession;

class WindowControls {
public:
    // True when the event was one of the window's own keys.
    bool HandleEvent(WindowSession& s, const SDL_Event& e);
    // Draws the line tab and the quit question over everything else of the frame (after the
    // game's widgets, through the same painter).
    void Draw(WindowSession& s, render::Painter& painter);
    // A click at window pixel (x, y): true when it was the window's own (the tab, the question).
    bool HandleClick(WindowSession& s, float x, float y);

    void PressEscape(WindowSession& s);
    void SwitchLine(WindowSession& s);
    void ToggleFullScreen(WindowSession& s);

    bool askingToQuit() const { return askingToQuit_; }

private:
    void KeepPlaying(WindowSession& s);
    bool askingToQuit_ = false;
};

// The line tab: a small tab on the right edge of the letterboxed screen, just under the top
// panels of both lines, where no HUD label sits; its size follows the letterbox like the game's
// own widgets. Window pixels (top-left origin).
struct LineTab {
    std::string caption;
    float fontSize = 0;
    render::Rect rect;
};
LineTab LayOutLineTab(const std::string& scene, const render::Letterbox& box,
                      const render::MeasureText& measure);

// The quit question, in the game's look: a panel on the letterboxed screen with the question
// and two buttons. Window pixels (top-left origin).
struct QuitPrompt {
    float fontSize = 0, buttonFontSize = 0;
    render::Rect panel, quit, keep;
};
QuitPrompt LayOutQuitPrompt(const render::Letterbox& box);

// The line other than `scene` ("workshop" <-> "press") and the name a player knows it by.
std::string OtherLine(const std::string& scene);
const char* LineTitle(const std::string& scene);

// The current line's settings dialog is showing.
bool SettingsDialogOpen();
// Presses the game's own button that opens (or, when open, closes) the settings dialog, as a
// tap on it would; with no such button in sight, calls the dialog's own handler. False when the
// scene has no settings dialog.
bool PressSettingsButton();

}  // namespace app
