/*
 * Opens a GL window through SDL and runs the game in it until a quit, a failed start or the last
 * scheduled screenshot. RunWindow drives the order: open, start, then events, step and draw for
 * each frame, then close. A WindowSession passes through every stage and holds the window, the
 * renderers, the clocks and the exit status. Input goes from window pixels through the letterbox
 * to game coordinates, first to the controls and then to the play area.
 */
#include "app/window_front_end.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/game_setup.h"
#include "app/screenshot.h"
#include "app/ui_draw.h"
#include "app/window_session.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "render/letterbox.h"
#include "render/world_renderer.h"

namespace app {
namespace {

constexpr float kGameWidth = render::kDesignWidth, kGameHeight = render::kDesignHeight;

struct View {
    render::Letterbox box;
    // Game screen (bottom-left origin) to window pixels (top-left origin), through the letterbox.
    pw::Vector2 ToGame(float x, float y) const {
        // The letterbox scales and flips y: in a 540 x 960 window, pixel (270, 720) becomes game
        // point (540, 480), as 270 * 2 and (960 - 720) * 2.
        render::WindowPoint p = box.ToDesign(x, y);
        return {p.x, p.y};
    }
};

View ViewOf(const WindowSession& s) {
    return {render::Letterbox::Fit(static_cast<float>(s.width), static_cast<float>(s.height))};
}

// Needs openedAt from OpenWindow. Tap marks are stamped and drawn on this clock, which runs on
// real time even where StepGame shortens a step.
double RealNow(const WindowSession& s) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.openedAt).count();
}

// The frame-rate and time-scale overlay, with the switch between the two lines.
void DrawDebugOverlay(pw::Runtime& rt) {
    ImGui::SetNextWindowPos({4, 4});
    ImGui::SetNextWindowBgAlpha(0.5f);
    ImGui::Begin("##debug", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::Text("%s  x%.2f  %.0f fps", rt.CurrentScene().c_str(), pw::Time::Scale(),
                ImGui::GetIO().Framerate);
    for (const char* name : {"workshop", "press"}) {
        ImGui::SameLine();
        // The click is noticed while the frame is being built, so the scene changes between two
        // steps and not inside one.
        if (ImGui::SmallButton(name)) rt.LoadScene(name);
    }
    ImGui::End();
}

// A scripted click goes through the same events as the player's.
void PushScriptedClicks(WindowSession& s, const View& view) {
    // The list must be in time order, because the loop stops at the first click that is not due
    // yet. Times are compared with the seconds played, not with the wall clock.
    while (s.nextClick < s.options.clicks.size() && s.options.clicks[s.nextClick].atSeconds <= s.played) {
        const PlayOptions::Click& c = s.options.clicks[s.nextClick++];
        render::WindowPoint at = view.box.ToWindow(c.x, c.y);
        // Press and release are queued together before PollEvents drains the queue, so both are
        // handled in the same frame.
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

// Writes the screenshots that are due (GL back buffer of the frame just drawn); after the last
// one the run ends.
void TakeScheduledShots(WindowSession& s, int drawW, int drawH) {
    // Shots due in the same frame get the same picture. An empty list never enters the loop, so it
    // never ends the run.
    while (s.nextShot < s.options.shots.size() && s.options.shots[s.nextShot].afterSeconds <= s.played) {
        const PlayOptions::Shot& shot = s.options.shots[s.nextShot++];
        if (std::string error; !WriteScreenshot(shot.file, drawW, drawH, error)) {
            s.shotError = error;
            // A failed shot does not stop the later ones, but CloseWindow will return 1.
            s.status = 1;
        }
        if (s.nextShot == s.options.shots.size()) s.running = false;
    }
}

}  // namespace

bool OpenWindow(WindowSession& s) {
    // Without a display there is nothing to open; the caller plays headless.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as absent; either one with a value is enough to go
    // on.
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    // SDL reads these attributes when the window and context are created, so they must be set
    // first.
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
    s.gl = SDL_GL_CreateContext(s.window);
    // Each failure undoes the steps before it, because RunWindow does not call CloseWindow when
    // opening fails.
    if (!s.gl) {
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
        SDL_Quit();
        return false;
    }
    // Asks for the buffer swap to wait for the display's refresh; PaceFrame adds no wait of its
    // own.
    SDL_GL_SetSwapInterval(1);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing of ours goes next to the player's files
    ImGui_ImplSDL2_InitForOpenGL(s.window, s.gl);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    s.imgui = true;
    s.painter = std::make_shared<UiPainter>();
    // A missing font does not stop the window from opening; the reason is kept for StartGame to
    // print.
    if (!s.painter->LoadFont(GameFontPath(), s.fontError)) s.fontError = "window: " + s.fontError;
    s.painter->SetPicturesFolder(PicturesFolder());
    s.debugOverlay = s.options.debug;
    s.openedAt = std::chrono::steady_clock::now();
    s.world = std::make_shared<render::WorldRenderer>();
    if (!s.world->Init(s.glError)) s.world.reset();  // the widgets still draw; StartGame says why
    s.width = s.options.width;
    s.height = s.options.height;
    return true;
}

void StartGame(WindowSession& s, std::ostream& err) {
    RegisterAllComponents();
    auto& rt = pw::Runtime::Get();
    rt.Reset();
    std::string message;
    if (!OpenStore(s.options.saveDir, message)) err << "pumpworks: " << message << "\n";
    if (!s.glError.empty()) err << "pumpworks: " << s.glError << "\n";
    if (!s.fontError.empty()) err << "pumpworks: " << s.fontError << "\n";
    pw::Screen::SetSize(static_cast<int>(kGameWidth), static_cast<int>(kGameHeight));
    pw::Ui::SetScreenSize({kGameWidth, kGameHeight});
    std::string error;
    // Set before the scene loads, so that CloseWindow also tears down the runtime after a failed
    // load.
    s.gameStarted = true;
    if (!rt.LoadScene(s.options.scene, &error)) {
        err << "pumpworks: " << error << "\n";
        s.status = 1;
    }
    // After a failed load the loop in RunWindow is never entered and the run goes straight to
    // closing.
    s.running = s.status == 0;
    // Taken last, so the time spent loading is not counted in the first step.
    s.lastStep = std::chrono::steady_clock::now();
}

void PollEvents(WindowSession& s) {
    auto& rt = pw::Runtime::Get();
    // Read again every frame, so clicks map correctly after a resize.
    SDL_GetWindowSize(s.window, &s.width, &s.height);
    const View view = ViewOf(s);
    PushScriptedClicks(s, view);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (e.type == SDL_QUIT) s.running = false;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_MINIMIZED)
            rt.SendApplicationPause(true);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_RESTORED)
            rt.SendApplicationPause(false);
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3) s.debugOverlay = !s.debugOverlay;
        // Presses over the debug overlay or on the letterbox bars do not reach the game.
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
            !ImGui::GetIO().WantCaptureMouse &&
            view.box.Contains(static_cast<float>(e.button.x), static_cast<float>(e.button.y))) {
            pw::Vector2 p = view.ToGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            // A press on a control is the control's; anywhere else it touches the play area.
            if (!pw::Ui::TapAt(p)) {
                pw::Input::FeedMouseButton(true, p);
                // Tap marks are kept in window pixels, unlike the game point given to the input.
                s.painter->AddTapMark({static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
                                      RealNow(s));
            }
        }
        // Releases are passed on wherever they happen, so a press dragged onto a bar or the
        // overlay does not stay held.
        if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT)
            pw::Input::FeedMouseButton(
                false, view.ToGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        if (e.type == SDL_MOUSEMOTION)
            pw::Input::FeedMouseMotion(
                view.ToGame(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
    }
    if (pw::Application::QuitRequested()) s.running = false;
}

void StepGameBy(WindowSession& s, double realSeconds) {
    s.frameSeconds = realSeconds;
    pw::Runtime::Get().Step(realSeconds);
    s.played += realSeconds;
}

void StepGame(WindowSession& s) {
    auto now = std::chrono::steady_clock::now();
    // A long stall counts as at most 0.1 s: after a 2 s pause the game moves on 0.1 s, and so does
    // the time that scheduled clicks and shots follow.
    double dt = std::min(std::chrono::duration<double>(now - s.lastStep).count(), 0.1);
    s.lastStep = now;
    StepGameBy(s, dt);
}

void DrawFrame(WindowSession& s) {
    auto& rt = pw::Runtime::Get();
    const View view = ViewOf(s);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // This only records the widgets; they reach GL after the world is drawn, and so lie on top of
    // it.
    s.painter->Draw(*ImGui::GetForegroundDrawList(), view.box, RealNow(s));
    if (s.debugOverlay) DrawDebugOverlay(rt);
    ImGui::Render();
    int drawW = 0, drawH = 0;
    SDL_GL_GetDrawableSize(s.window, &drawW, &drawH);
    glViewport(0, 0, drawW, drawH);
    glClearColor(0, 0, 0, 1);  // the bars beside or above the letterboxed screen
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (s.world) {
        // Fitted to the drawable's pixels, not the window size used for input, since the two
        // differ on high-density displays.
        const render::PixelRect screen =
            render::Letterbox::Fit(static_cast<float>(drawW), static_cast<float>(drawH)).GlViewport();
        std::string error;
        // Only the first drawing error is kept.
        if (!s.world->Draw(render::Viewport{screen.x, screen.y, screen.w, screen.h}, &error) &&
            s.glError.empty())
            s.glError = error;
        glViewport(0, 0, drawW, drawH);
    }
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Must come before the swap, after which the back buffer's contents are undefined.
    TakeScheduledShots(s, drawW, drawH);
    if (s.keepFrame) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(s.window, &w, &h);
        // Four bytes a pixel: 540 x 960 takes 2,073,600 bytes. GL returns the bottom row first.
        s.frame.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        // Looked up rather than linked, so the window needs no GL library of its own at link time.
        using ReadPixels = void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
        static auto readPixels = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
        if (readPixels) readPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, s.frame.data());
    }
    SDL_GL_SwapWindow(s.window);
}

void PaceFrame(WindowSession&) {}

int CloseWindow(WindowSession& s, std::ostream& out) {
    if (s.gameStarted) {
        auto& rt = pw::Runtime::Get();
        // Must come while the components are alive and the settings are open, so before the two
        // calls below.
        rt.SendApplicationPause(true);  // a quitting game saves as a paused one does
        pw::Settings::Close();
        rt.Reset();
        s.gameStarted = false;
    }
    if (s.world) {
        s.world->Shutdown();
        s.world.reset();
    }
    s.painter.reset();  // its textures go while the GL context is still there
    if (s.imgui) {
        // The backends shut down before the ImGui context they are attached to, and while GL is
        // still current.
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        s.imgui = false;
    }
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
    opened = OpenWindow(s);
    if (!opened) return 1;
    StartGame(s, err);
    while (s.running) {
        PollEvents(s);
        // A quit seen in the events ends the run without another step or frame.
        if (!s.running) break;
        StepGame(s);
        DrawFrame(s);
        PaceFrame(s);
    }
    if (!s.shotError.empty()) err << "pumpworks: " << s.shotError << "\n";
    return CloseWindow(s, out);
}

}  // namespace app
