// The tire workshop scene stepping headless at 60 frames a second, as `pumpworks sim` runs it:
// the counter "game_s/s" is the game seconds simulated per real second, "allocs" the heap
// allocations of a frame on average, "steady" the share of frames that made no new object or component,
// "quiet" the share of those that allocated nothing and "quiet_all" that of all frames; "x_floor"
// the frame's time over its floor's (frame_floor.h).
//
//   FreshSave      a first run: one worker, the walkers, the truck (after the introduction)
//   BusyWorkshop   a saved game with all six workers (tiers 6 5 4 3 2 1) and the time boosted:
//                  a tire change every few seconds, most of the game paused around it
#include <benchmark/benchmark.h>

#include <string>

#include "audio/register_components.h"
#include "monetisation/register_components.h"
#include "platform/core/component_registry.h"
#include "platform/core/object_storage.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "register_game_components.h"
#include "scenes/scene_file.h"
#include "state/keys.h"
#include "steady_frames.h"
#include "support/counting_allocator.h"
#include "workshop/Spawn_Manager.h"
#include "workshop/register_components.h"

namespace {

bool LoadWorkshop(benchmark::State& state) {
    RegisterGameComponents();
    std::string error;
    if (!scenes::LoadSceneFile(scenes::ScenePath("workshop.json"), error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

void Run(benchmark::State& state, double warmUpGameSeconds) {
    auto& rt = pw::Runtime::Get();
    const double frame = 1.0 / 60;
    while (pw::Time::NowExact() < warmUpGameSeconds) rt.Step(frame);
    pwbench::FrameFloor floor;
    pwbench::StepFramesCountingAllocations(state, frame, "game_s/s", &floor);
    state.counters["objects"] = static_cast<double>(rt.LiveObjectCount());
}

void BM_WorkshopFreshSave(benchmark::State& state) {
    pw::Runtime::Get().Reset();
    if (LoadWorkshop(state)) Run(state, 30.0);
    pw::Runtime::Get().Reset();
}
BENCHMARK(BM_WorkshopFreshSave)->Unit(benchmark::kMicrosecond);

void BM_WorkshopBusyWorkshop(benchmark::State& state) {
    pw::Runtime::Get().Reset();
    // A saved game well into play: the introduction seen, every slot taken, a high level.
    pw::Settings::SetInt(keys::Show_Tutorial_Info, 1);
    pw::Settings::SetInt(keys::ZOMBIE_CURRENT_LVL, 12);
    pw::Settings::SetInt(keys::Total_Money, 50000);
    for (int slot = 1; slot <= 6; ++slot)
        pw::Settings::SetInt("Worker_Slot_" + std::to_string(slot), 7 - slot);
    if (LoadWorkshop(state)) {
        pw::Runtime::Get().Step(1.0 / 60);
        pw::Time::SetScale(1.4f);
        Run(state, 30.0);
    }
    pw::Runtime::Get().Reset();
}
BENCHMARK(BM_WorkshopBusyWorkshop)->Unit(benchmark::kMicrosecond);

// One copy of the walker template the spawners make, as they make it (then destroyed at once,
// outside the count): "allocs" is the heap allocations of one copy, "objects" its objects,
// "first_allocs" those of the first copy of the template in the run.
//   WalkerCopy       in a running game: the storage of the copy destroyed before is reused
//   WalkerFirstCopy  with no storage kept from earlier copies, as the first copy of a run
const pw::SceneObject* FindWalker(benchmark::State& state) {
    auto& rt = pw::Runtime::Get();
    rt.Reset();
    if (!LoadWorkshop(state)) return nullptr;
    rt.Step(1.0 / 60);
    for (auto& root : rt.Roots())
        for (Spawn_Manager* spawner : root->GetComponentsInChildren<Spawn_Manager>(true))
            if (spawner->Object_Template) return spawner->Object_Template.Get();
    state.SkipWithError("no spawner with a walker template");
    return nullptr;
}

void CopyWalkers(benchmark::State& state, bool keepStorage) {
    auto& rt = pw::Runtime::Get();
    const pw::SceneObject* walker = FindWalker(state);
    if (!walker) return;
    long long allocs = 0, firstAllocs = -1;
    size_t objects = 0;
    for (auto _ : state) {
        if (!keepStorage) {
            state.PauseTiming();
            pw::detail::ReleaseKeptBlocks();
            state.ResumeTiming();
        }
        const long before = pwtest::Allocations();
        const size_t live = rt.LiveObjectCount();
        pw::SceneObject* copy = pw::CreateCopy(*walker, pw::Vector3::zero(), pw::Quaternion::identity());
        allocs += pwtest::Allocations() - before;
        if (firstAllocs < 0) firstAllocs = pwtest::Allocations() - before;
        objects = rt.LiveObjectCount() - live;
        state.PauseTiming();
        rt.DestroyImmediate(copy);
        state.ResumeTiming();
    }
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["first_allocs"] = static_cast<double>(firstAllocs);
    rt.Reset();
}

void BM_WalkerCopy(benchmark::State& state) {
    CopyWalkers(state, true);
}
BENCHMARK(BM_WalkerCopy)->Unit(benchmark::kMicrosecond);

void BM_WalkerFirstCopy(benchmark::State& state) {
    CopyWalkers(state, false);
}
BENCHMARK(BM_WalkerFirstCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
