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
#include <memory>
#include <vector>

#include <GL/gl.h>

#include "app/game_setup.h"
#include "app/screenshot.h"
#include "app/ui_draw.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "render/letterbox.h"

namespace app {
namespace {

struct View {
    render::Letterbox box;
    // Game screen (bottom-left origin) to window pixels (top-left origin).
    ImVec2 ToWindow(float x, float y) const {
        render::WindowPoint p = box.ToWindow(x, y);
        return {p.x, p.y};
    }
    pw::Vector2 ToGame(float x, float y) const {
        render::WindowPoint p = box.ToDesign(x, y);
        return {p.x, p.y};
    }
};

ImU32 ToImColor(pw::Color c, float shade = 1.0f) {
    auto ch = [&](float v) { return static_cast<int>(std::clamp(v * shade, 0.0f, 1.0f) * 255.0f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), static_cast<int>(std::clamp(c.a, 0.0f, 1.0f) * 255.0f));
}

struct Face {
    std::array<ImVec2, 4> points;
    float depth;
    ImU32 color;
};

void CollectShapes(pw::SceneObject& o, const pw::Camera& cam, const View& view, std::vector<Face>& faces,
                   std::vector<std::pair<float, std::pair<ImVec2, std::pair<float, ImU32>>>>& discs) {
    if (!o.activeInHierarchy()) return;
    if (auto* shape = o.GetComponent<pw::Shape>(); shape && shape->visible) {
        const pw::Transform& t = o.transform();
        pw::Vector3 half = pw::Vector3::Scale(shape->size, t.lossyScale()) * 0.5f;
        pw::Quaternion r = t.rotation();
        pw::Vector3 c = t.position();
        pw::Color col = shape->DrawColor();
        if (shape->kind == pw::ShapeKind::Sphere) {
            pw::Vector3 s = cam.WorldToScreenPoint(c);
            pw::Vector3 edge = cam.WorldToScreenPoint(c + cam.transform().right() * half.x);
            if (s.z > cam.nearClipPlane) {
                float radius = std::fabs(edge.x - s.x) * view.box.scale;
                discs.push_back({s.z, {view.ToWindow(s.x, s.y), {radius, ToImColor(col)}}});
            }
        } else {
            // A box (the other primitives are drawn as their bounding box).
            static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
            static const float kShade[6] = {0.7f, 0.7f, 0.55f, 1.0f, 0.85f, 0.85f};
            pw::Vector3 corners[8];
            bool visible = true;
            for (int i = 0; i < 8; ++i) {
                pw::Vector3 local{(i & 4) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                  (i & 1) ? half.z : -half.z};
                if (shape->kind == pw::ShapeKind::Plane || shape->kind == pw::ShapeKind::Quad) local.y = 0;
                corners[i] = cam.WorldToScreenPoint(c + r * local);
                if (corners[i].z <= cam.nearClipPlane) visible = false;
            }
            if (visible) {
                for (int f = 0; f < 6; ++f) {
                    Face face;
                    face.depth = 0;
                    for (int k = 0; k < 4; ++k) {
                        const pw::Vector3& p = corners[kFaces[f][k]];
                        face.points[static_cast<size_t>(k)] = view.ToWindow(p.x, p.y);
                        face.depth += p.z * 0.25f;
                    }
                    face.color = ToImColor(col, kShade[f]);
                    faces.push_back(face);
                }
            }
        }
    }
    for (auto& ch : o.children()) CollectShapes(*ch, cam, view, faces, discs);
}

void DrawScene(const View& view) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const render::Letterbox& b = view.box;
    dl->AddRectFilled({0, 0}, {b.windowWidth, b.windowHeight}, IM_COL32(0, 0, 0, 255));  // the bars
    dl->PushClipRect({b.x, b.y}, {b.x + b.width, b.y + b.height}, true);
    dl->AddRectFilled({b.x, b.y}, {b.x + b.width, b.y + b.height}, IM_COL32(40, 44, 52, 255));
    const pw::Camera* cam = pw::Camera::main();
    if (!cam) return;
    std::vector<Face> faces;
    std::vector<std::pair<float, std::pair<ImVec2, std::pair<float, ImU32>>>> discs;
    for (auto& root : pw::Runtime::Get().Roots()) CollectShapes(*root, *cam, view, faces, discs);
    // Painter's order: far first.
    std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.depth > b.depth; });
    std::sort(discs.begin(), discs.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& f : faces) dl->AddConvexPolyFilled(f.points.data(), 4, f.color);
    for (auto& d : discs) dl->AddCircleFilled(d.second.first, d.second.second.first, d.second.second.second);
    dl->PopClipRect();
}

// The frame-rate and time-scale overlay, with the switch between the two lines.
void DrawDebugOverlay(pw::Runtime& rt) {
    ImGui::SetNextWindowPos({4, 4});
    ImGui::SetNextWindowBgAlpha(0.5f);
    ImGui::Begin("##debug", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::Text("%s  x%.2f  %.0f fps", rt.CurrentScene().c_str(), pw::Time::Scale(), ImGui::GetIO().Framerate);
    for (const char* name : {"workshop", "press"}) {
        ImGui::SameLine();
        if (ImGui::SmallButton(name)) rt.LoadScene(name);
    }
    ImGui::End();
}

}  // namespace

int RunWindow(const PlayOptions& options, std::ostream& out, std::ostream& err, bool& opened) {
    opened = false;
    // Without a display there is nothing to open; the caller plays headless.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return 1;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window =
        SDL_CreateWindow("pumpworks", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window) {
        SDL_Quit();
        return 1;
    }
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) {
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    opened = true;
    SDL_GL_SetSwapInterval(1);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing of ours goes next to the player's files
    ImGui_ImplSDL2_InitForOpenGL(window, gl);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    auto painter = std::make_unique<UiPainter>();
    if (std::string fontError; !painter->LoadFont(GameFontPath(), fontError)) err << "pumpworks: " << fontError << "\n";
    painter->SetPicturesFolder(PicturesFolder());
    bool debugOverlay = options.debug;

    RegisterAllComponents();
    auto& rt = pw::Runtime::Get();
    rt.Reset();
    std::string message;
    if (!OpenStore(options.saveDir, message)) err << "pumpworks: " << message << "\n";
    pw::Screen::SetSize(static_cast<int>(render::kDesignWidth), static_cast<int>(render::kDesignHeight));
    pw::Ui::SetScreenSize({render::kDesignWidth, render::kDesignHeight});
    int status = 0;
    std::string error;
    if (!rt.LoadScene(options.scene, &error)) {
        err << "pumpworks: " << error << "\n";
        status = 1;
    }

    auto last = std::chrono::steady_clock::now();
    bool running = status == 0;
    double played = 0;  // real seconds the game has been stepped
    size_t nextShot = 0, nextClick = 0;
    const auto startedAt = std::chrono::steady_clock::now();
    auto realNow = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt).count(); };
    while (running && !pw::Application::QuitRequested()) {
        SDL_Event e;
        int w = options.width, h = options.height;
        SDL_GetWindowSize(window, &w, &h);
        View view{render::Letterbox::Fit(static_cast<float>(w), static_cast<float>(h))};
        // A scripted click goes through the same events as the player's.
        while (nextClick < options.clicks.size() && options.clicks[nextClick].atSeconds <= played) {
            const PlayOptions::Click& c = options.clicks[nextClick++];
            render::WindowPoint at = view.box.ToWindow(c.x, c.y);
            for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                SDL_Event click{};
                click.type = type;
                click.button.button = SDL_BUTTON_LEFT;
                click.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                click.button.x = static_cast<Sint32>(std::lround(at.x));
                click.button.y = static_cast<Sint32>(std::lround(at.y));
                click.button.windowID = SDL_GetWindowID(window);
                SDL_PushEvent(&click);
            }
        }
        while (SDL_PollEvent(&e)) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            if (e.type == SDL_QUIT) running = false;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                rt.SendApplicationPause(true);
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_RESTORED)
                rt.SendApplicationPause(false);
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3) debugOverlay = !debugOverlay;
            if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
                !ImGui::GetIO().WantCaptureMouse &&
                view.box.Contains(static_cast<float>(e.button.x), static_cast<float>(e.button.y))) {
                pw::Vector2 p = view.ToGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                // A press on a control is the control's; anywhere else it touches the play area.
                if (!pw::Ui::TapAt(p)) {
                    pw::Input::FeedMouseButton(true, p);
                    painter->AddTapMark({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, realNow());
                }
            }
            if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT)
                pw::Input::FeedMouseButton(
                    false, view.ToGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            if (e.type == SDL_MOUSEMOTION)
                pw::Input::FeedMouseMotion(
                    view.ToGame(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        }
        auto now = std::chrono::steady_clock::now();
        double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
        last = now;
        rt.Step(dt);
        played += dt;

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        DrawScene(view);
        painter->Draw(*ImGui::GetForegroundDrawList(), view.box, realNow());
        if (debugOverlay) DrawDebugOverlay(rt);
        ImGui::Render();
        int drawableW = w, drawableH = h;
        SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
        glViewport(0, 0, drawableW, drawableH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        while (nextShot < options.shots.size() && options.shots[nextShot].afterSeconds <= played) {
            const PlayOptions::Shot& shot = options.shots[nextShot++];
            if (std::string shotError; !WriteScreenshot(shot.file, drawableW, drawableH, shotError)) {
                err << "pumpworks: " << shotError << "\n";
                status = 1;
            }
            if (nextShot == options.shots.size()) running = false;
        }
        SDL_GL_SwapWindow(window);
    }

    rt.SendApplicationPause(true);  // a quitting game saves as a paused one does
    pw::Settings::Close();
    rt.Reset();
    painter.reset();  // its textures go while the GL context is still there
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (status == 0) out << "Saved. See you soon.\n";
    return status;
}

}  // namespace app
