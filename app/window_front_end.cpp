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
#include "app/window_session.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "render/world_renderer.h"

namespace app {
namespace {

constexpr float kGameWidth = 1080, kGameHeight = 1920;

struct View {
    float winW, winH;
    // Game screen (bottom-left origin) to window pixels (top-left origin).
    ImVec2 ToWindow(float x, float y) const { return {x * winW / kGameWidth, winH - y * winH / kGameHeight}; }
    pw::Vector2 ToGame(float x, float y) const {
        return {x * kGameWidth / winW, (winH - y) * kGameHeight / winH};
    }
};

ImU32 ToImColor(pw::Color c, float shade = 1.0f) {
    auto ch = [&](float v) { return static_cast<int>(std::clamp(v * shade, 0.0f, 1.0f) * 255.0f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), static_cast<int>(std::clamp(c.a, 0.0f, 1.0f) * 255.0f));
}

void DrawWidgets(const View& view) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    for (const pw::Ui::PlacedWidget& w : pw::Ui::VisibleWidgets()) {
        ImVec2 a = view.ToWindow(w.rect.x, w.rect.y + w.rect.height);
        ImVec2 b = view.ToWindow(w.rect.x + w.rect.width, w.rect.y);
        if (auto* label = dynamic_cast<pw::TextLabel*>(w.widget)) {
            std::string text = pw::Ui::PlainText(label->text);
            float size = label->fontSize * view.winH / kGameHeight;
            ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, 1e9f, 0, text.c_str());
            ImVec2 at{(a.x + b.x - extent.x) * 0.5f, (a.y + b.y - extent.y) * 0.5f};
            dl->AddText(ImGui::GetFont(), size, at, ToImColor(label->color), text.c_str());
        } else if (auto* img = dynamic_cast<pw::Image*>(w.widget)) {
            dl->AddRectFilled(a, b, IM_COL32(20, 20, 20, 120));
            float fill = img->ShownFill();
            dl->AddRectFilled(a, {a.x + (b.x - a.x) * fill, b.y}, ToImColor(img->color));
        } else if (auto* raw = dynamic_cast<pw::RawImage*>(w.widget)) {
            dl->AddRectFilled(a, b, ToImColor(raw->color, 0.5f));
            dl->AddText(a, IM_COL32_WHITE, raw->texture.c_str());
        } else if (auto* button = dynamic_cast<pw::Button*>(w.widget)) {
            ImU32 border = button->IsPressable() ? IM_COL32(255, 210, 80, 255) : IM_COL32(120, 120, 120, 255);
            dl->AddRect(a, b, border, 6, 0, 2);
        } else if (auto* drop = dynamic_cast<pw::Dropdown*>(w.widget)) {
            dl->AddRect(a, b, IM_COL32(200, 200, 255, 255), 4);
            int v = drop->value();
            if (v >= 0 && static_cast<size_t>(v) < drop->options.size())
                dl->AddText(a, IM_COL32_WHITE, drop->options[static_cast<size_t>(v)].c_str());
        }
    }
}

}  // namespace

bool OpenWindow(WindowSession& s) {
    // Without a display there is nothing to open; the caller plays headless.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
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
    SDL_GL_SetSwapInterval(1);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing of ours goes next to the player's files
    ImGui_ImplSDL2_InitForOpenGL(s.window, s.gl);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    s.imgui = true;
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
    pw::Screen::SetSize(static_cast<int>(kGameWidth), static_cast<int>(kGameHeight));
    pw::Ui::SetScreenSize({kGameWidth, kGameHeight});
    std::string error;
    s.gameStarted = true;
    if (!rt.LoadScene(s.options.scene, &error)) {
        err << "pumpworks: " << error << "\n";
        s.status = 1;
    }
    s.running = s.status == 0;
    s.lastStep = std::chrono::steady_clock::now();
}

void PollEvents(WindowSession& s) {
    auto& rt = pw::Runtime::Get();
    SDL_GetWindowSize(s.window, &s.width, &s.height);
    View view{static_cast<float>(s.width), static_cast<float>(s.height)};
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (e.type == SDL_QUIT) s.running = false;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_MINIMIZED)
            rt.SendApplicationPause(true);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_RESTORED)
            rt.SendApplicationPause(false);
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
            !ImGui::GetIO().WantCaptureMouse) {
            pw::Vector2 p = view.ToGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            // A press on a control is the control's; anywhere else it touches the play area.
            if (!pw::Ui::TapAt(p)) pw::Input::FeedMouseButton(true, p);
        }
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
}

void StepGame(WindowSession& s) {
    auto now = std::chrono::steady_clock::now();
    double dt = std::min(std::chrono::duration<double>(now - s.lastStep).count(), 0.1);
    s.lastStep = now;
    StepGameBy(s, dt);
}

void DrawFrame(WindowSession& s) {
    auto& rt = pw::Runtime::Get();
    View view{static_cast<float>(s.width), static_cast<float>(s.height)};
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    DrawWidgets(view);
    ImGui::SetNextWindowPos({4, 4});
    ImGui::SetNextWindowBgAlpha(0.35f);
    ImGui::Begin("##status", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::Text("%s  x%.1f  %.0f fps", rt.CurrentScene().c_str(), pw::Time::Scale(),
                ImGui::GetIO().Framerate);
    for (const char* name : {"workshop", "press"}) {
        ImGui::SameLine();
        std::string error;  // a damaged scene file keeps the old scene, and says why
        if (ImGui::SmallButton(name) && !rt.LoadScene(name, &error)) pw::Log::Error(error);
    }
    ImGui::End();
    ImGui::Render();
    int drawW = 0, drawH = 0;
    SDL_GL_GetDrawableSize(s.window, &drawW, &drawH);
    glViewport(0, 0, drawW, drawH);
    glClearColor(0.05f, 0.06f, 0.08f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (s.world) {
        std::string error;
        if (!s.world->Draw(render::Viewport{0, 0, drawW, drawH}, &error) && s.glError.empty())
            s.glError = error;
    }
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (s.keepFrame) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(s.window, &w, &h);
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
        rt.SendApplicationPause(true);  // a quitting game saves as a paused one does
        pw::Settings::Close();
        rt.Reset();
        s.gameStarted = false;
    }
    if (s.world) {
        s.world->Shutdown();
        s.world.reset();
    }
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
        StepGame(s);
        DrawFrame(s);
        PaceFrame(s);
    }
    return CloseWindow(s, out);
}

}  // namespace app
