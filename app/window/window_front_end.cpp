#include "app/window/window_front_end.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

#include "app/window/frame_pacing.h"
#include "app/window/haptic_cues.h"
#include "app/window/process_knobs.h"
#include "app/window/screenshot.h"
#include "app/window/sound_device.h"
#include "app/window/ui_draw.h"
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
#include "render/widget_layer.h"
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
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.openedAt).count();
}

// The frame-rate and time-scale overlay (F3, or `play --debug`).
void DrawDebugOverlay(pw::Runtime& rt) {
    ImGui::SetNextWindowPos({4, 4});
    ImGui::SetNextWindowBgAlpha(0.5f);
    ImGui::Begin("##debug", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::Text("%s  x%.2f  %.0f fps", rt.CurrentScene().c_str(), pw::Time::Scale(),
                ImGui::GetIO().Framerate);
    ImGui::End();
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

bool OpenWindow(WindowSession& s) {
    // Without a display there is nothing to open; the caller plays headless.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
    s.startTimes = StartTimes{};
    LimitSoftwareRendererThreads();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0 && SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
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
    if (!s.gl) {
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
        SDL_Quit();
        return false;
    }
    // Vsync where the driver has it; PaceFrame sleeps the rest (or all) of each frame.
    SDL_GL_SetSwapInterval(1);
    s.startTimes.Mark("display and GL");
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing of ours goes next to the player's files
    ImGui_ImplSDL2_InitForOpenGL(s.window, s.gl);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    s.startTimes.Mark("UI toolkit");
    s.painter = std::make_shared<UiPainter>();
    if (!s.painter->LoadFont(GameFontPath(), s.fontError)) s.fontError = "window: " + s.fontError;
    s.painter->SetPicturesFolder(PicturesFolder());
    s.startTimes.Mark("font");
    s.debugOverlay = s.options.debug;
    s.openedAt = std::chrono::steady_clock::now();
    s.imgui = true;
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
    s.cues = std::make_unique<HapticCues>();
    s.sound = std::make_unique<SoundDevice>();
    s.startTimes.Mark("controls");
    return true;
}

namespace {

// Everything a line needs from the window before its scene loads.
bool LoadLine(WindowSession& s, const std::string& scene, std::ostream& err) {
    pw::Screen::SetSize(static_cast<int>(kGameWidth), static_cast<int>(kGameHeight));
    pw::Ui::SetScreenSize({kGameWidth, kGameHeight});
    std::string error;
    if (!pw::Runtime::Get().LoadScene(scene, &error)) {
        err << "pumpworks: " << error << "\n";
        return false;
    }
    s.options.scene = scene;
    return true;
}

}  // namespace

void StartGame(WindowSession& s, std::ostream& err) {
    s.startTimes.Mark("window to game");
    RegisterAllComponents();
    auto& rt = pw::Runtime::Get();
    rt.Reset();
    std::string message;
    if (!OpenStore(s.options.saveDir, message)) {
        err << "pumpworks: " << message << "\n";
        if (pw::Settings::OpenElsewhereBy() != 0) s.status = 1;  // the other one keeps the save
    }
    if (!s.glError.empty()) err << "pumpworks: " << s.glError << "\n";
    if (!s.fontError.empty()) err << "pumpworks: " << s.fontError << "\n";
    s.gameStarted = true;
    if (s.cues) s.cues->Attach();
    s.startTimes.Mark("store");
    if (s.sound) s.sound->Open(err);
    s.startTimes.Mark("sound");
    if (s.status == 0 && !LoadLine(s, s.options.scene, err)) s.status = 1;
    s.startTimes.Mark("scene");
    s.running = s.status == 0;
    s.lastStep = s.nextFrame = s.started = std::chrono::steady_clock::now();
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
    const bool loaded = LoadLine(s, scene, err);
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
    if (s.imgui) ImGui_ImplSDL2_ProcessEvent(&e);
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
            if (e.button.button == SDL_BUTTON_LEFT && !(s.imgui && ImGui::GetIO().WantCaptureMouse) &&
                view.box.Contains(static_cast<float>(e.button.x), static_cast<float>(e.button.y))) {
                pw::Vector2 p = view.ToGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                // A press on a control is the control's; anywhere else it touches the play area.
                if (!pw::Ui::TapAt(p)) {
                    pw::Input::FeedMouseButton(true, p);
                    if (s.painter)
                        s.painter->AddTapMark(
                            {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, RealNow(s));
                }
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

// Marks on the layer where each widget triangle lands (within its clip rectangle).
void MarkWidgetTiles(const ImDrawData& data, render::WidgetLayer& layer) {
    const ImVec2 origin = data.DisplayPos, scale = data.FramebufferScale;
    for (int i = 0; i < data.CmdListsCount; ++i) {
        const ImDrawList& list = *data.CmdLists[i];
        for (const ImDrawCmd& c : list.CmdBuffer) {
            if (c.UserCallback) continue;
            const float cx0 = c.ClipRect.x, cy0 = c.ClipRect.y, cx1 = c.ClipRect.z, cy1 = c.ClipRect.w;
            for (unsigned t = 0; t + 2 < c.ElemCount; t += 3) {
                float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
                for (unsigned k = 0; k < 3; ++k) {
                    const ImDrawVert& v = list.VtxBuffer[static_cast<int>(
                        c.VtxOffset + list.IdxBuffer[static_cast<int>(c.IdxOffset + t + k)])];
                    x0 = std::min(x0, v.pos.x);
                    y0 = std::min(y0, v.pos.y);
                    x1 = std::max(x1, v.pos.x);
                    y1 = std::max(y1, v.pos.y);
                }
                x0 = std::max(x0, cx0);
                y0 = std::max(y0, cy0);
                x1 = std::min(x1, cx1);
                y1 = std::min(y1, cy1);
                layer.MarkCovered((x0 - origin.x) * scale.x, (y0 - origin.y) * scale.y,
                                  (x1 - origin.x) * scale.x, (y1 - origin.y) * scale.y);
            }
        }
    }
}

// What the widgets submit this frame, kept as bytes for the next frame to compare with: their
// shape (sizes, indices, commands) and their vertices.
void DrawnBytes(const ImDrawData& data, std::vector<std::uint8_t>& shape,
                std::vector<std::uint8_t>& vertices) {
    shape.clear();
    vertices.clear();
    auto put = [](std::vector<std::uint8_t>& out, const void* p, size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    put(shape, &data.DisplayPos, sizeof data.DisplayPos);
    put(shape, &data.DisplaySize, sizeof data.DisplaySize);
    put(shape, &data.FramebufferScale, sizeof data.FramebufferScale);
    for (int i = 0; i < data.CmdListsCount; ++i) {
        const ImDrawList& list = *data.CmdLists[i];
        const int sizes[3] = {list.VtxBuffer.Size, list.IdxBuffer.Size, list.CmdBuffer.Size};
        put(shape, sizes, sizeof sizes);
        put(vertices, list.VtxBuffer.Data, static_cast<size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
        put(shape, list.IdxBuffer.Data, static_cast<size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& c : list.CmdBuffer) {
            put(shape, &c.ClipRect, sizeof c.ClipRect);
            put(shape, &c.TextureId, sizeof c.TextureId);
            put(shape, &c.VtxOffset, sizeof c.VtxOffset);
            put(shape, &c.IdxOffset, sizeof c.IdxOffset);
            put(shape, &c.ElemCount, sizeof c.ElemCount);
            const bool callback = c.UserCallback != nullptr;
            put(shape, &callback, sizeof callback);
        }
    }
}

// How the widgets changed since the previous frame: not at all, all over (another shape), or only
// in where some triangles' vertices moved or changed colour (display coordinates: the triangles'
// boxes before and after, within their clip rectangles).
struct WidgetChange {
    bool any = false, all = false;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
};

WidgetChange CompareWidgets(const ImDrawData& data, WindowSession& s) {
    DrawnBytes(data, s.drawnShape, s.drawnVertices);
    WidgetChange change;
    if (s.drawnShape != s.shownShape || s.drawnVertices.size() != s.shownVertices.size()) {
        change.any = change.all = true;
    } else if (s.drawnVertices != s.shownVertices) {
        const auto* now = reinterpret_cast<const ImDrawVert*>(s.drawnVertices.data());
        const auto* was = reinterpret_cast<const ImDrawVert*>(s.shownVertices.data());
        size_t base = 0;
        for (int i = 0; i < data.CmdListsCount; ++i) {
            const ImDrawList& list = *data.CmdLists[i];
            for (const ImDrawCmd& c : list.CmdBuffer) {
                for (unsigned t = 0; t + 2 < c.ElemCount; t += 3) {
                    size_t v[3];
                    bool differs = false;
                    for (unsigned k = 0; k < 3; ++k) {
                        v[k] = base + c.VtxOffset + list.IdxBuffer[static_cast<int>(c.IdxOffset + t + k)];
                        differs = differs || std::memcmp(&now[v[k]], &was[v[k]], sizeof(ImDrawVert)) != 0;
                    }
                    if (!differs) continue;
                    change.any = true;
                    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
                    for (size_t k : v)
                        for (const ImDrawVert* p : {&now[k], &was[k]}) {
                            x0 = std::min(x0, p->pos.x);
                            y0 = std::min(y0, p->pos.y);
                            x1 = std::max(x1, p->pos.x);
                            y1 = std::max(y1, p->pos.y);
                        }
                    change.x0 = std::min(change.x0, std::max(x0, c.ClipRect.x));
                    change.y0 = std::min(change.y0, std::max(y0, c.ClipRect.y));
                    change.x1 = std::max(change.x1, std::min(x1, c.ClipRect.z));
                    change.y1 = std::max(change.y1, std::min(y1, c.ClipRect.w));
                }
            }
            base += static_cast<size_t>(list.VtxBuffer.Size);
        }
    }
    std::swap(s.drawnShape, s.shownShape);
    std::swap(s.drawnVertices, s.shownVertices);
    return change;
}

// Draws the widgets into the layer: all of them, or only what lies in the part that changed.
void RedrawWidgetLayer(ImDrawData& data, const WidgetChange& change, bool whole, render::WidgetLayer& layer) {
    const ImVec2 origin = data.DisplayPos, scale = data.FramebufferScale;
    if (whole) {
        layer.Begin();
        ImGui_ImplOpenGL3_RenderDrawData(&data);
        layer.End(0);
        MarkWidgetTiles(data, layer);
        return;
    }
    // Whole framebuffer pixels, a pixel of margin around: the clip rectangles cut to it then
    // scissor exactly the pixels cleared.
    auto snap = [](float v, float from, float by, bool up) {
        const float pixel = (v - from) * by;
        return (up ? std::ceil(pixel + 1) : std::floor(pixel - 1)) / by + from;
    };
    const ImVec4 area{snap(change.x0, origin.x, scale.x, false), snap(change.y0, origin.y, scale.y, false),
                      snap(change.x1, origin.x, scale.x, true), snap(change.y1, origin.y, scale.y, true)};
    layer.BeginArea((area.x - origin.x) * scale.x, (area.y - origin.y) * scale.y,
                    (area.z - origin.x) * scale.x, (area.w - origin.y) * scale.y);
    std::vector<ImVec4> clips;
    for (int i = 0; i < data.CmdListsCount; ++i)
        for (ImDrawCmd& c : data.CmdLists[i]->CmdBuffer) {
            clips.push_back(c.ClipRect);
            c.ClipRect = {std::max(c.ClipRect.x, area.x), std::max(c.ClipRect.y, area.y),
                          std::min(c.ClipRect.z, area.z), std::min(c.ClipRect.w, area.w)};
        }
    ImGui_ImplOpenGL3_RenderDrawData(&data);
    layer.End(0);
    MarkWidgetTiles(data, layer);
    size_t k = 0;
    for (int i = 0; i < data.CmdListsCount; ++i)
        for (ImDrawCmd& c : data.CmdLists[i]->CmdBuffer) c.ClipRect = clips[k++];
}

}  // namespace

void DrawFrame(WindowSession& s) {
    auto& rt = pw::Runtime::Get();
    const View view = ViewOf(s);
    const bool first = !s.startTimes.done();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (first) s.startTimes.Mark("font bake");
    if (s.painter) s.painter->Draw(*ImGui::GetForegroundDrawList(), view.box, RealNow(s));
    if (first) s.startTimes.Mark("pictures");
    if (s.debugOverlay) DrawDebugOverlay(rt);
    // The window's own controls go over whatever the game drew.
    if (s.controls) s.controls->Draw(s);
    ImGui::Render();
    int drawW = 0, drawH = 0;
    SDL_GL_GetDrawableSize(s.window, &drawW, &drawH);
    // The light frame: the widgets into their layer when they changed; the layer over the world.
    const bool layered = s.widgetLayer && s.layerWidgets;
    if (layered) {
        const WidgetChange change = CompareWidgets(*ImGui::GetDrawData(), s);
        const bool holds = s.widgetLayer->Holds(drawW, drawH);
        if (!holds || change.all || change.any)
            RedrawWidgetLayer(*ImGui::GetDrawData(), change, !holds || change.all, *s.widgetLayer);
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
    else
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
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
    s.painter.reset();  // its textures go while the GL context is still there
    if (s.imgui) {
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
