// Stored settings on the hot path: the game reads keys every frame and every physics step.
// "allocs/op" counts global operator new calls per operation (0 is the goal for existing keys).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/host/settings.h"
#include "support/counting_allocator.h"

namespace {

namespace S = pw::Settings;

// A store the size of a played game: the game's keys plus a hundred more.
void FillStore() {
    S::ResetForTests();
    S::SetInt("Total_Money", 300);
    S::SetInt("IS_GAMEPAUSED", 0);
    S::SetFloat("UPG_SPEED", 0.2f);
    S::SetFloat("VIBRATION", 1.0f);
    for (int i = 0; i < 100; ++i) S::SetInt("filler_key_" + std::to_string(i), i);
}

void CountAllocations(benchmark::State& state, long before) {
    state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(pwtest::Allocations() - before),
                                                     benchmark::Counter::kAvgIterations);
}

void BM_GetIntExisting(benchmark::State& state) {
    FillStore();
    const long before = pwtest::Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(S::GetInt("Total_Money"));
    CountAllocations(state, before);
}
BENCHMARK(BM_GetIntExisting);

void BM_GetFloatExisting(benchmark::State& state) {
    FillStore();
    const long before = pwtest::Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(S::GetFloat("UPG_SPEED"));
    CountAllocations(state, before);
}
BENCHMARK(BM_GetFloatExisting);

void BM_GetIntAbsent(benchmark::State& state) {
    FillStore();
    const long before = pwtest::Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(S::GetInt("ZOMBIE_CURRENT_LVL"));
    CountAllocations(state, before);
}
BENCHMARK(BM_GetIntAbsent);

void BM_SetIntExisting(benchmark::State& state) {
    FillStore();
    int32_t v = 0;
    const long before = pwtest::Allocations();
    for (auto _ : state) S::SetInt("Total_Money", ++v);
    CountAllocations(state, before);
}
BENCHMARK(BM_SetIntExisting);

// One Save() of `range(0)` changed keys to a real file, as the game's thread pays it: "Time" is
// the wall time, "CPU" this thread's CPU time (a background thread syncs the file).
void BM_SaveChangedKeys(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "pumpworks-bench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    FillStore();
    S::Open(dir);  // what was filled in memory goes into the new file
    std::vector<std::string> keys;
    for (int i = 0; i < state.range(0); ++i) keys.push_back("filler_key_" + std::to_string(i));
    int32_t v = 0;
    for (auto _ : state) {
        for (const std::string& k : keys) S::SetInt(k, ++v);
        S::Save();
        // Once a second the frame step also runs the autosave check, which empties the journal
        // once the background thread has synced it: counted here too.
        S::AutosaveCheck();
    }
    S::ResetForTests();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveChangedKeys)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
