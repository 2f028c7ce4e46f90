// One run of the desktop window, cut into the steps of its loop so that each reads on its own
// and tests can drive them one at a time:
//
//   OpenWindow -> StartGame -> { PollEvents -> StepGame -> DrawFrame -> PaceFrame } -> CloseWindow
//
// The drawing behind DrawFrame is the renderer's; the loop, the window's events, the controls,
// the sound device, the haptic cues and the frame pacing are the session's.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/window/start_times.h"
#include "app/window/window_front_end.h"

struct SDL_Window;
union SDL_Event;
namespace render {
class WorldRenderer;
class WidgetLayer;
class Painter;
class WidgetPainter;
}  // namespace render

namespace app {

class SoundDevice;
class HapticCues;
class WindowControls;

struct WindowSession {
    PlayOptions options;
    SDL_Window* window = nullptr;
    void* gl = nullptr;  // SDL_GLContext
    bool gameStarted = false;
    bool running = false;  // false once the player closes the window or the game quits
    int status = 0;        // the exit status of the run
    int width = 0;         // window size in pixels as of the latest poll
    int height = 0;
    std::chrono::steady_clock::time_point lastStep{};
    double frameSeconds = 0;                       // real seconds of the latest step
    std::shared_ptr<render::WorldRenderer> world;  // the 3D world; absent when its GL set-up failed
    std::string glError;                           // the first GL failure of the run, if any
    // The light frame's widgets, kept in a layer drawn again only when they change (absent in the
    // full frame); `layerWidgets` false draws them straight over the world instead (tests).
    std::unique_ptr<render::WidgetLayer> widgetLayer;
    bool layerWidgets = true;
    bool paused = false;     // the game was told it is paused (focus lost or minimised)
    bool minimised = false;  // nothing to draw: the loop only waits for events
    std::chrono::steady_clock::time_point nextFrame{};
    std::chrono::steady_clock::time_point started{};  // of the game, for the frame rate reached
    long framesDrawn = 0;                             // when the frame limiter lets the next frame start
    std::unique_ptr<SoundDevice> sound;
    std::unique_ptr<HapticCues> cues;
    std::unique_ptr<WindowControls> controls;
    std::shared_ptr<render::Painter> painter;        // the frame's flat drawing (widgets, controls)
    std::shared_ptr<render::WidgetPainter> widgets;  // the game's widgets and tap marks through it
    std::string fontError;                           // the game's font could not be loaded
    bool debugOverlay = false;                       // frame rate and time scale shown (F3)
    double framesPerSecond = 0;                      // a running average, for the overlay
    std::chrono::steady_clock::time_point openedAt{};
    std::chrono::steady_clock::time_point savedAt{};  // when closing had the store saved and shut
    double played = 0;  // real seconds the game has been stepped (scripted clicks and shots)
    size_t nextShot = 0, nextClick = 0;
    std::string shotError;
    double testClock = -1;             // tests: when set, the real seconds the widgets' answers go by
    bool keepFrame = false;            // tests: DrawFrame copies the frame into `frame`
    std::vector<unsigned char> frame;  // RGBA rows, bottom row first
    StartTimes startTimes;             // from OpenWindow to the first frame shown

    WindowSession();
    ~WindowSession();
    WindowSession(WindowSession&&) noexcept;
    WindowSession& operator=(WindowSession&&) noexcept;
};

// Opens the window, its GL context and the painter. False when there is no display or no
// window could be made (everything opened so far is closed again).
bool OpenWindow(WindowSession& s);
// Registers the game, opens the store and loads the scene; messages go to `err`.
void StartGame(WindowSession& s, std::ostream& err);
// Handles every pending window event: input, focus, close, keys.
void PollEvents(WindowSession& s);
// Handles one window event (tests inject theirs here or through SDL's queue).
void HandleEvent(WindowSession& s, const SDL_Event& e);
// Saves, and starts `scene` afresh in place of the current line (the store is kept).
void SwitchToLine(WindowSession& s, const std::string& scene);
// Steps the game with the measured real frame time (at most 0.1 s).
void StepGame(WindowSession& s);
// Steps the game by exactly `realSeconds` (tests).
void StepGameBy(WindowSession& s, double realSeconds);
// Draws the frame and shows it.
void DrawFrame(WindowSession& s);
// Waits out the rest of the frame when the target frame rate is not met by vsync.
void PaceFrame(WindowSession& s);
// Saves, closes everything and returns the run's exit status.
int CloseWindow(WindowSession& s, std::ostream& out);

}  // namespace app
