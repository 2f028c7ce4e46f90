#include "app/window/window_front_end.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

#include "app/window/frame_pacing.h"
#include "app/window/haptic_cues.h"
#include "app/window/process_knobs.h"
#include "app/window/screenshot.h"
#include "app/window/sound_device.h"
#include "app/window/window_controls.h"
#include "app/window/window_session.h"
#include "game_setup.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/host/application.h"
#include "platform/host/settings.h"
#include "platform/services/camera.h"
#include "platform/services/input.h"
#include "platform/services/render.h"
#include "platform/services/ui.h"
#include "render/gl.h"
#include "render/letterbox.h"
#include "render/painter.h"
#include "render/widget_layer.h"
#include "render/widget_painter.h"
#include "render/world_renderer.h"

namespace app {
namespace {

constexpr float kGameWidth = render::kDesignWidth, kGameHeight = render::kDesignHeight;

struct View {
    render::Letterbox box;
    // Window pixels (origin top-left) to the game's screen (origin bottom-left), through the letterbox.
    pw::Vector2 ToGame(float x, float y) const {
        render::WindowPoint p = box.ToDesign(x, y);
        return {p.x, p.y};
    }
};

View ViewOf(const WindowSession& s) {
    return {render::Letterbox::Fit(static_cast<float>(s.width), static_cast<float>(s.height))};
}

double RealNow(const WindowSession& s) {
    if (s.testClock >= 0) return s.testClock;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.openedAt).count();
}

// The rasterised pictures: $PUMPWORKS_PICTURES when set, else the installed ones beside the
// executable, else the build's pictures folder.
std::string PicturesFolder() {
    if (const char* env = std::getenv("PUMPWORKS_PICTURES"); env && *env) return env;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path installed =
            (exe.parent_path() / ".." / "share" / "pumpworks" / "pictures").lexically_normal();
        if (std::filesystem::is_directory(installed, ec)) return installed.string();
    }
    return PUMPWORKS_PICTURES_BUILD_DIR;
}

// The frame-rate and time-scale overlay (F3, or `play --debug`).
void DrawDebugOverlay(render::Painter& p, const WindowSession& s, pw::Runtime& rt) {
    char line[160];
    std::snprintf(line, sizeof line, "%s  x%.2f  %.0f fps", rt.CurrentScene().c_str(), pw::Time::Scale(),
                  s.framesPerSecond);
    const float size = std::clamp(static_cast<float>(s.height) / 960.0f * 18.0f, 12.0f, 36.0f);
    const float pad = size * 0.4f;
    p.FillRect({4, 4, p.Measure(line, size) + 2 * pad, size + 2 * pad}, render::Rgba(0, 0, 0, 128),
               pad * 0.5f);
    p.Text(line, size, 4 + pad, 4 + pad, render::Rgba(255, 255, 255));
}

// A scripted click goes through the same events as the player's.
void PushScriptedClicks(WindowSession& s, const View& view) {
    while (s.nextClick < s.options.clicks.size() && s.options.clicks[s.nextClick].atSeconds <= s.played) {
        const PlayOptions::Click& c = s.options.clicks[s.nextClick++];
        render::WindowPoint at = view.box.ToWindow(c.x, c.y);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event click{};
            click.type = type;
            click.button.button = SDL_BUTTON_LEFT;
            click.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            click.button.x = static_cast<Sint32>(std::lround(at.x));
            click.button.y = static_cast<Sint32>(std::lround(at.y));
            click.button.windowID = SDL_GetWindowID(s.window);
            SDL_PushEvent(&click);
        }
    }
}

// Writes the screenshots that are due (the back buffer of the frame just drawn); after the
// last one the run ends.
void TakeScheduledShots(WindowSession& s, int drawW, int drawH) {
    while (s.nextShot < s.options.shots.size() && s.options.shots[s.nextShot].afterSeconds <= s.played) {
        const PlayOptions::Shot& shot = s.options.shots[s.nextShot++];
        if (std::string error; !WriteScreenshot(shot.file, drawW, drawH, error)) {
            s.shotError = error;
            s.status = 1;
        }
        if (s.nextShot == s.options.shots.size()) s.running = false;
    }
}

}  // namespace

WindowSession::WindowSession() = default;
WindowSession::~WindowSession() = default;
WindowSession::WindowSession(WindowSession&&) noexcept = default;
WindowSession& WindowSession::operator=(WindowSession&&) noexcept = default;

namespace {

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

bool OpenWindow(WindowSession& s) {
    // Without a display there is nothing to open; the caller plays headless.
    if (!HasDisplay()) return false;
    // While SDL and the GL driver start: the game's sounds are made (StartGame opens the device
    // with them), the pictures' files are read and the font is baked (neither needs the GL).
    s.sound = std::make_unique<SoundDevice>();
    s.sound->Prepare();
    s.painter = std::make_shared<render::Painter>();
    s.painter->SetPicturesFolder(PicturesFolder());
    auto baking = std::async(std::launch::async, [painter = s.painter.get()] {
        std::string error;
        return painter->LoadFont(render::GameFontPath(), error) ? std::string() : "window: " + error;
    });
    LimitSoftwareRendererThreads();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0 && SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
    s.startTimes.Mark("SDL");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    s.window = SDL_CreateWindow("pumpworks", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.options.width,
                                s.options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!s.window) {
        SDL_Quit();
        return false;
    }
    s.startTimes.Mark("window and GL driver");
    s.gl = SDL_GL_CreateContext(s.window);
    if (!s.gl) {
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
        SDL_Quit();
        return false;
    }
    // Vsync where the driver has it; PaceFrame sleeps the rest (or all) of each frame.
    SDL_GL_SetSwapInterval(1);
    s.startTimes.Mark("GL context");
    s.fontError = baking.get();
    s.startTimes.Mark("font");
    if (std::string error; !s.painter->Init(error) && s.glError.empty()) s.glError = error;
    s.widgets = std::make_shared<render::WidgetPainter>(*s.painter);
    s.startTimes.Mark("painter");
    s.debugOverlay = s.options.debug;
    s.openedAt = std::chrono::steady_clock::now();
    s.world = std::make_shared<render::WorldRenderer>();
    if (!s.world->Init(s.glError)) s.world.reset();  // the widgets still draw; StartGame says why
    if (s.world && s.world->quality().light) KeepFreedHeap();
    s.startTimes.Mark("world shaders");
    if (s.world && s.world->quality().worldScale < 1) {
        s.widgetLayer = std::make_unique<render::WidgetLayer>();
        std::string error;
        if (!s.widgetLayer->Init(error)) s.widgetLayer.reset();  // the widgets draw straight over the world
    }
    s.startTimes.Mark("widget layer");
    s.width = s.options.width;
    s.height = s.options.height;
    s.controls = std::make_unique<WindowControls>();
    if (!s.cues) s.cues = std::make_unique<HapticCues>();
    s.startTimes.Mark("controls");
    return true;
}

namespace {

// Everything a line needs from the window before its scene loads.
bool LoadLine(const std::string& scene, std::ostream& err) {
    pw::Screen::SetSize(static_cast<int>(kGameWidth), static_cast<int>(kGameHeight));
    pw::Ui::SetScreenSize({kGameWidth, kGameHeight});
    std::string error;
    if (!pw::Runtime::Get().LoadScene(scene, &error)) {
        err << "pumpworks: " << error << "\n";
        return false;
    }
    return true;
}

// The game's start that needs no window: the component types, the store, the haptic cues'
// listener and the line's scene. RunWindow has it done while the window and its GL driver open.
struct GameStart {
    std::string storeMessage;  // the saved game could not be opened (the game runs in memory)
    std::string sceneError;    // the line's scene could not be loaded
    bool loaded = false;
    bool saveOpenElsewhere = false;  // another process has the save: this one does not start
    double ms = 0;
};

GameStart LoadGame(const std::string& scene, const std::string& saveDir, HapticCues* cues) {
    const auto begun = std::chrono::steady_clock::now();
    GameStart g;
    RegisterAllComponents();
    pw::Runtime::Get().Reset();
    if (std::string message; !OpenStore(saveDir, message)) {
        g.storeMessage = "pumpworks: " + message + "\n";
        g.saveOpenElsewhere = pw::Settings::OpenElsewhereBy() != 0;
    }
    if (cues) cues->Attach();
    std::ostringstream err;
    g.loaded = !g.saveOpenElsewhere && LoadLine(scene, err);
    g.sceneError = err.str();
    g.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
    return g;
}

// The window's side of the start, once the game is loaded.
void StartGameWith(WindowSession& s, std::ostream& err, const GameStart& g) {
    err << g.storeMessage;
    if (!s.glError.empty()) err << "pumpworks: " << s.glError << "\n";
    if (!s.fontError.empty()) err << "pumpworks: " << s.fontError << "\n";
    s.gameStarted = true;
    if (s.sound) {
        s.sound->Open(err);
        s.startTimes.Aside("sounds", s.sound->madeInMs());
    }
    s.startTimes.Mark("sound device");
    err << g.sceneError;
    if (!g.loaded) s.status = 1;
    s.running = s.status == 0;
    s.lastStep = s.nextFrame = s.started = std::chrono::steady_clock::now();
}

}  // namespace

void StartGame(WindowSession& s, std::ostream& err) {
    s.startTimes.Mark("window to game");
    const GameStart g = LoadGame(s.options.scene, s.options.saveDir, s.cues.get());
    s.startTimes.Mark("game");
    StartGameWith(s, err, g);
}

void SwitchToLine(WindowSession& s, const std::string& scene) {
    auto& rt = pw::Runtime::Get();
    // Like leaving one app for another on the phone: the line going away saves, and the other
    // starts as it does at launch, on the same store.
    rt.SendApplicationPause(true);
    rt.Reset();  // closes the store too, saving what it holds
    std::ostringstream err;
    std::string message;
    if (!OpenStore(s.options.saveDir, message)) err << "pumpworks: " << message << "\n";
    const bool loaded = LoadLine(scene, err);
    if (loaded) s.options.scene = scene;
    if (!err.str().empty()) pw::Log::Error(err.str());
    if (loaded && s.paused) rt.SendApplicationPause(true);
}

namespace {

void Pause(WindowSession& s, bool paused) {
    if (s.paused == paused || !s.gameStarted) return;
    s.paused = paused;
    pw::Runtime::Get().SendApplicationPause(paused);
}

}  // namespace

void HandleEvent(WindowSession& s, const SDL_Event& e) {
    const View view = ViewOf(s);
    if (s.controls && s.controls->HandleEvent(s, e)) return;
    switch (e.type) {
        case SDL_QUIT:
            s.running = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    s.running = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    Pause(s, true);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    s.minimised = true;
                    if (s.sound) s.sound->Pause(true);
                    Pause(s, true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (s.minimised && e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED) {
                        s.minimised = false;
                        if (s.sound) s.sound->Pause(false);
                    }
                    if (!s.minimised) Pause(s, false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Presses in the bars beside the letterboxed screen touch nothing.
            if (e.button.button == SDL_BUTTON_LEFT &&
                view.box.Contains(static_cast<float>(e.button.x), static_cast<float>(e.button.y))) {
                pw::Vector2 p = view.ToGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                // A press on a control is the control's; anywhere else it touches the play area.
                const render::WindowPoint at{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                const bool taken = s.widgets ? s.widgets->Tap(p, at, view.box, RealNow(s)) : pw::Ui::TapAt(p);
                if (!taken) pw::Input::FeedMouseButton(true, p);
            }
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F3 && e.key.repeat == 0) s.debugOverlay = !s.debugOverlay;
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                pw::Input::FeedMouseButton(
                    false, view.ToGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            pw::Input::FeedMouseMotion(
                view.ToGame(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (s.cues) s.cues->ControllerAdded(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (s.cues) s.cues->ControllerRemoved(e.cdevice.which);
            break;
        default:
            break;
    }
}

void PollEvents(WindowSession& s) {
    SDL_GetWindowSize(s.window, &s.width, &s.height);
    PushScriptedClicks(s, ViewOf(s));
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(s, e);
    if (pw::Application::QuitRequested()) s.running = false;
}

void StepGameBy(WindowSession& s, double realSeconds) {
    s.frameSeconds = realSeconds;
    pw::Runtime::Get().Step(realSeconds);
    s.played += realSeconds;
    if (s.sound) s.sound->Listen();
}

void StepGame(WindowSession& s) {
    auto now = std::chrono::steady_clock::now();
    double dt = std::min(std::chrono::duration<double>(now - s.lastStep).count(), 0.1);
    s.lastStep = now;
    StepGameBy(s, dt);
}

namespace {

// Moves the finished picture in the back buffer by `jolt` (the haptic cue): copied aside,
// cleared, and copied back shifted. Whatever drew the frame, this is the last thing before it
// is shown.
void ShiftFrame(int w, int h, Jolt jolt) {
    static GLuint fbo = 0, colour = 0;
    static int fw = 0, fh = 0;
    // Names belong to one GL context: a later window (a test's next run) makes its own.
    static SDL_GLContext owner = nullptr;
    if (owner != SDL_GL_GetCurrentContext()) {
        owner = SDL_GL_GetCurrentContext();
        fbo = colour = 0;
        fw = fh = 0;
    }
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &colour);
    }
    if (fw != w || fh != h) {
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        fw = w;
        fh = h;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, jolt.x, jolt.y, w + jolt.x, h + jolt.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace

namespace {

// Draws the painter's frame into the layer: all of it, or only the part that changed; marks the
// tiles its quads cover.
void RedrawWidgetLayer(render::Painter& painter, const render::Painter::Change& change, bool whole,
                       render::WidgetLayer& layer) {
    if (whole) {
        layer.Begin();
        painter.Render();
    } else {
        // Whole pixels, a pixel of margin around: the scissor then draws exactly the pixels cleared.
        const float x0 = std::floor(change.area.x - 1), y0 = std::floor(change.area.y - 1);
        const float x1 = std::ceil(change.area.Right() + 1), y1 = std::ceil(change.area.Bottom() + 1);
        layer.BeginArea(x0, y0, x1, y1);
        const render::Rect area{x0, y0, x1 - x0, y1 - y0};
        painter.Render(&area);
    }
    layer.End(0);
    painter.ForEachQuadBox(
        [&](float x0, float y0, float x1, float y1) { layer.MarkCovered(x0, y0, x1, y1); });
}

}  // namespace

void DrawFrame(WindowSession& s) {
    auto& rt = pw::Runtime::Get();
    const bool first = !s.startTimes.done();
    int drawW = 0, drawH = 0;
    SDL_GL_GetDrawableSize(s.window, &drawW, &drawH);
    if (s.frameSeconds > 0) {
        const double fps = 1.0 / s.frameSeconds;
        s.framesPerSecond = s.framesPerSecond <= 0 ? fps : s.framesPerSecond * 0.95 + fps * 0.05;
    }
    // The widgets are laid out in window pixels; a high-density drawable scales them up.
    const render::Letterbox box =
        render::Letterbox::Fit(static_cast<float>(drawW), static_cast<float>(drawH));
    if (s.painter) {
        s.painter->Begin(drawW, drawH);
        if (s.widgets) s.widgets->Draw(box, RealNow(s));
        if (first) s.startTimes.Mark("pictures");
        if (s.debugOverlay) DrawDebugOverlay(*s.painter, s, rt);
        // The window's own controls go over whatever the game drew.
        if (s.controls) s.controls->Draw(s, *s.painter);
    }
    // The light frame: the widgets into their layer when they changed; the layer over the world.
    const bool layered = s.painter && s.widgetLayer && s.layerWidgets;
    if (layered) {
        const render::Painter::Change change = s.painter->CompareWithPrevious();
        const bool holds = s.widgetLayer->Holds(drawW, drawH);
        if (!holds || change.any) RedrawWidgetLayer(*s.painter, change, !holds || change.all, *s.widgetLayer);
    }
    glViewport(0, 0, drawW, drawH);
    glClearColor(0, 0, 0, 1);  // the bars beside or above the letterboxed screen
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (s.world) {
        const render::PixelRect screen =
            render::Letterbox::Fit(static_cast<float>(drawW), static_cast<float>(drawH)).GlViewport();
        std::string error;
        if (!s.world->Draw(render::Viewport{screen.x, screen.y, screen.w, screen.h}, &error) &&
            s.glError.empty())
            s.glError = error;
        glViewport(0, 0, drawW, drawH);
    }
    if (first) s.startTimes.Mark("world");
    if (layered)
        s.widgetLayer->DrawOver();
    else if (s.painter)
        s.painter->Render();
    if (first) s.startTimes.Mark("widgets");
    TakeScheduledShots(s, drawW, drawH);

    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(s.window, &w, &h);
    if (s.cues) {
        s.cues->Advance(s.frameSeconds);
        Jolt jolt = s.cues->Offset(h);
        if (jolt.x != 0 || jolt.y != 0) ShiftFrame(w, h, jolt);
    }
    if (s.keepFrame) {
        s.frame.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, s.frame.data());
    }
    SDL_GL_SwapWindow(s.window);
    ++s.framesDrawn;
    if (first) {
        s.startTimes.Mark("shown");
        s.startTimes.Finish();
        pw::Log::Info(s.startTimes.Line());
    }
}

void PaceFrame(WindowSession& s) {
    const auto now = FrameClock::now();
    s.nextFrame = NextFrameDeadline(s.nextFrame, now, pw::Application::TargetFrameRate());
    // With working vsync the swap has already waited and this is (nearly) nothing.
    if (s.nextFrame > now) std::this_thread::sleep_until(s.nextFrame);
}

int CloseWindow(WindowSession& s, std::ostream& out) {
    if (s.framesDrawn > 0) {
        // For whoever measures the pacing (shown with PUMPWORKS_LOG=1).
        const double seconds = std::chrono::duration<double>(FrameClock::now() - s.started).count();
        std::ostringstream line;
        line << "Window: " << s.framesDrawn << (s.framesDrawn == 1 ? " frame in " : " frames in ") << seconds
             << " s (" << static_cast<double>(s.framesDrawn) / std::max(seconds, 1e-9) << " a second, target "
             << pw::Application::TargetFrameRate() << ")";
        pw::Log::Info(line.str());
    }
    if (s.cues) s.cues->Detach();
    if (s.sound) s.sound->Close();
    if (s.gameStarted) {
        auto& rt = pw::Runtime::Get();
        if (!s.paused) rt.SendApplicationPause(true);  // a quitting game saves as a paused one does
        pw::Settings::Close();
        s.savedAt = std::chrono::steady_clock::now();
        rt.Reset();
        s.gameStarted = false;
    }
    if (s.widgetLayer) {
        s.widgetLayer->Shutdown();
        s.widgetLayer.reset();
    }
    if (s.world) {
        s.world->Shutdown();
        s.world.reset();
    }
    s.widgets.reset();
    if (s.painter) s.painter->Shutdown();  // its textures go while the GL context is still there
    s.painter.reset();
    if (s.gl) SDL_GL_DeleteContext(s.gl);
    if (s.window) SDL_DestroyWindow(s.window);
    s.gl = nullptr;
    s.window = nullptr;
    SDL_Quit();
    if (s.status == 0) out << "Saved. See you soon.\n";
    return s.status;
}

int RunWindow(const PlayOptions& options, std::ostream& out, std::ostream& err, bool& opened) {
    WindowSession s;
    s.options = options;
    opened = false;
    if (!HasDisplay()) return 1;
    // The game loads on a thread of its own while the window and its GL driver open: neither
    // touches the other's state until the load is taken.
    s.cues = std::make_unique<HapticCues>();
    auto loading = std::async(std::launch::async, LoadGame, options.scene, options.saveDir, s.cues.get());
    opened = OpenWindow(s);
    const GameStart game = loading.get();
    s.startTimes.Mark("waiting for the game");
    s.startTimes.Aside("game", game.ms);
    if (!opened) {
        s.cues->Detach();
        pw::Runtime::Get().Reset();  // the caller plays headless on its own start
        return 1;
    }
    StartGameWith(s, err, game);
    while (s.running) {
        PollEvents(s);
        if (!s.running) break;
        if (s.minimised) {
            // Nothing shows: wait for the window to come back instead of drawing unseen frames.
            SDL_WaitEventTimeout(nullptr, 100);
            s.lastStep = s.nextFrame = std::chrono::steady_clock::now();
            continue;
        }
        StepGame(s);
        DrawFrame(s);
        PaceFrame(s);
    }
    if (!s.shotError.empty()) err << "pumpworks: " << s.shotError << "\n";
    return CloseWindow(s, out);
}

}  // namespace app
