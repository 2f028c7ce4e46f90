// The coin press scene (scenes/press.json) stepping headless at 60 frames per real second, as
// `pumpworks sim --scene press` runs it. Reported: game seconds simulated per real second
// ("game_s_per_s"), the real time of one frame, the heap allocations of a frame on average
// ("allocs"), the share of frames that made no new object or component ("steady"), the share of those that
// allocated nothing ("quiet") and that of all frames ("quiet_all").
//
// Two lines: the first run's line (one plate, one side, the slowest cutter) and the grown line
// (sixteen plates, both sides, the cutter at its top speed, the pool grown), each warmed up for
// two game minutes so that the boxes hold coins and have gone round. "x_floor" is the frame's time
// over its floor's (frame_floor.h).
#include <benchmark/benchmark.h>

#include <string>

#include "audio/register_components.h"
#include "menus/register_components.h"
#include "monetisation/register_components.h"
#include "platform/core/component_registry.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "platform/services/physics.h"
#include "pooling/register_components.h"
#include "press/register_app_state_components.h"
#include "press/register_components.h"
#include "register_game_components.h"
#include "scenes/scene_file.h"
#include "state/game_data.h"
#include "state/keys.h"
#include "steady_frames.h"
#include "support/counting_allocator.h"
#include "workshop/register_components.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// Loads the scene into a clean runtime; false (with the reason on the state) when it cannot.
bool LoadPress(benchmark::State& state, bool grown) {
    RegisterGameComponents();
    auto& rt = pw::Runtime::Get();
    rt.Reset();
    pw::Log::SetSink([](pw::LogLevel, std::string_view) {});  // the ads' set-up warning, once per load
    if (grown) {
        pw::Settings::SetInt(keys::OneTime_DefaultCoin, 100);
        Tarnwick::GameData::Gem(16);
        Tarnwick::GameData::knifeIndex(2);
        pw::Settings::SetInt(keys::UPG_SPEED_SLOT, 35);
    }
    std::string error;
    if (!scenes::LoadSceneFile(scenes::ScenePath("press.json"), error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    const double warmUp = pw::Time::NowExact() + 120;
    while (pw::Time::NowExact() < warmUp) rt.Step(kFrame);
    return true;
}

void StepPress(benchmark::State& state, bool grown) {
    if (!LoadPress(state, grown)) return;
    auto& rt = pw::Runtime::Get();
    pwbench::FrameFloor floor;
    pwbench::StepFramesCountingAllocations(state, kFrame, "game_s_per_s", &floor);
    state.counters["bodies"] = static_cast<double>(pw::Physics::LiveBodyCount());
    state.counters["asleep"] = static_cast<double>(pw::Physics::SleepingBodyCount());
    state.counters["objects"] = static_cast<double>(rt.LiveObjectCount());
    rt.Reset();
    pw::Log::SetSink({});
}

void BM_PressSceneFirstLine(benchmark::State& state) {
    StepPress(state, false);
}
void BM_PressSceneGrownLine(benchmark::State& state) {
    StepPress(state, true);
}

BENCHMARK(BM_PressSceneFirstLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressSceneGrownLine)->Unit(benchmark::kMicrosecond);

}  // namespace
