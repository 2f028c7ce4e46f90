// One frame of each busy line through the window's world renderer: building it on the CPU (the
// walk of the scene into batches of instances) and submitting it to GL (the build, the upload and
// the draw calls, without waiting for the GPU). Counters: draw calls, triangles and instances of
// the frame. The last pair waits for the frame to be finished too: under Xvfb that is the frame
// time of Mesa's software renderer.
//
// Submitting needs a GL context: a hidden SDL window (run under `xvfb-run -a` on a machine without
// a screen). Without a display those benchmarks skip with a message; building runs anyway.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/window/process_knobs.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "platform/services/camera.h"
#include "register_game_components.h"
#include "render/frame.h"
#include "render/world_renderer.h"
#include "scenes/scene_file.h"
#include "state/game_data.h"
#include "state/keys.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;  // the window's default size

// A line well into play, warmed up so that its walkers, coins and boxes are about.
bool LoadBusy(benchmark::State& state, const std::string& scene) {
    RegisterGameComponents();
    auto& rt = pw::Runtime::Get();
    rt.Reset();
    pw::Log::SetSink([](pw::LogLevel, std::string_view) {});
    if (scene == "workshop") {
        pw::Settings::SetInt(keys::Show_Tutorial_Info, 1);
        pw::Settings::SetInt(keys::ZOMBIE_CURRENT_LVL, 12);
        for (int slot = 1; slot <= 6; ++slot)
            pw::Settings::SetInt("Worker_Slot_" + std::to_string(slot), 7 - slot);
    } else {
        pw::Settings::SetInt(keys::OneTime_DefaultCoin, 100);
        Tarnwick::GameData::Gem(16);
        Tarnwick::GameData::knifeIndex(2);
        pw::Settings::SetInt(keys::UPG_SPEED_SLOT, 35);
    }
    std::string error;
    if (!scenes::LoadSceneFile(scenes::ScenePath(scene + ".json"), error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    const double warmUp = pw::Time::NowExact() + 60;
    while (pw::Time::NowExact() < warmUp) rt.Step(1.0 / 60);
    if (!pw::Camera::main()) {
        state.SkipWithError("the scene has no main camera");
        return false;
    }
    return true;
}

void Done() {
    pw::Runtime::Get().Reset();
    pw::Log::SetSink({});
}

void BuildFrame(benchmark::State& state, const std::string& scene) {
    if (!LoadBusy(state, scene)) return;
    render::Frame frame;
    for (auto _ : state) {
        render::CollectFrame(*pw::Camera::main(), static_cast<float>(kWidth) / kHeight, frame);
        benchmark::DoNotOptimize(frame.shapes);
    }
    state.counters["shapes"] = frame.shapes;
    state.counters["particles"] = frame.particles;
    state.counters["meshes"] = static_cast<double>(frame.batches.size());
    Done();
}

// A hidden window with a GL 3.3 core context for as long as it lives.
struct HiddenWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::string why;

    HiddenWindow() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            why = "no display: run under xvfb-run -a to measure submitting";
            return;
        }
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            why = std::string("SDL: ") + SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) gl = SDL_GL_CreateContext(window);
        if (!gl) why = std::string("no GL 3.3 context: ") + SDL_GetError();
    }
    ~HiddenWindow() {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

void SubmitFrame(benchmark::State& state, const std::string& scene, bool finish) {
    HiddenWindow hidden;
    if (!hidden.gl) {
        state.SkipWithError(hidden.why.c_str());
        return;
    }
    render::WorldRenderer world;
    std::string error;
    if (!world.Init(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (world.quality().light) app::KeepFreedHeap();  // as the window's start-up does
    if (!LoadBusy(state, scene)) {
        world.Shutdown();
        return;
    }
    const render::Viewport vp{0, 0, kWidth, kHeight};
    world.Draw(vp);  // makes the meshes once, as the first frame of a window does
    glFinish();
    for (auto _ : state) {
        if (!world.Draw(vp, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        if (finish) glFinish();
    }
    glFinish();
    state.counters["draw_calls"] = world.stats().drawCalls;
    state.counters["triangles"] = static_cast<double>(world.stats().triangles);
    state.counters["instances"] = world.stats().instances;
    state.counters["light_frame"] = world.quality().light ? 1 : 0;  // PUMPWORKS_QUALITY=full|light
    state.counters["samples"] = world.stats().samples;
    world.Shutdown();
    Done();
}

void BM_BuildFrameWorkshop(benchmark::State& state) {
    BuildFrame(state, "workshop");
}
void BM_BuildFramePress(benchmark::State& state) {
    BuildFrame(state, "press");
}
void BM_SubmitFrameWorkshop(benchmark::State& state) {
    SubmitFrame(state, "workshop", false);
}
void BM_SubmitFramePress(benchmark::State& state) {
    SubmitFrame(state, "press", false);
}
void BM_FinishedFrameWorkshop(benchmark::State& state) {
    SubmitFrame(state, "workshop", true);
}
void BM_FinishedFramePress(benchmark::State& state) {
    SubmitFrame(state, "press", true);
}

BENCHMARK(BM_BuildFrameWorkshop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildFramePress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubmitFrameWorkshop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubmitFramePress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FinishedFrameWorkshop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinishedFramePress)->Unit(benchmark::kMillisecond);

}  // namespace
