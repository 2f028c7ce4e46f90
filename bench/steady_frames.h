// The scene benchmarks' frame loop: one runtime step per iteration, with the heap allocations of
// each frame counted. Brings in the allocation counter, so include it in the benchmark's one
// source file only.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "frame_floor.h"
#include "platform/core/object.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "support/counting_allocator.h"

namespace pwbench {

// Counters: `allocs` (mean per frame), `quiet_all` (share of frames with none), `steady` (share of
// frames that made no new object) and `quiet` (among those, the share with none), and the game
// seconds played per real second under `rateName`. With a floor: the scene is sampled for it first
// (see frame_floor.h), and "x_floor" is the mean frame time over the floor's, both measured here;
// both in CPU time; "floor_us" is the floor's frame and "hooks", "rays", "pairs" and "colliders" what it
// touches per frame.
inline void StepFramesCountingAllocations(benchmark::State& state, double frameSeconds, const char* rateName,
                                          FrameFloor* floor = nullptr) {
    auto& rt = pw::Runtime::Get();
    if (floor) floor->Sample(frameSeconds);
    const double gameStart = pw::Time::NowExact();
    long long allocs = 0, frames = 0, steady = 0, quiet = 0, quietAll = 0;
    const double start = FrameFloor::CpuSeconds();
    for (auto _ : state) {
        const long before = pwtest::Allocations();
        const uint64_t made = pw::Object::MadeSoFar();
        rt.Step(frameSeconds);
        const long n = pwtest::Allocations() - before;
        allocs += n;
        quietAll += n == 0;
        ++frames;
        if (pw::Object::MadeSoFar() == made) {
            ++steady;
            quiet += n == 0;
        }
    }
    const double took = FrameFloor::CpuSeconds() - start;
    if (frames == 0) return;
    if (floor) {
        const double floorSeconds = floor->FrameSeconds();
        state.counters["floor_us"] = floorSeconds * 1e6;
        state.counters["x_floor"] = took / static_cast<double>(frames) / floorSeconds;
        state.counters["hooks"] = floor->Hooks();
        state.counters["rays"] = floor->Rays();
        state.counters["pairs"] = floor->Pairs();
        state.counters["colliders"] = floor->Colliders();
    }
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["quiet_all"] = static_cast<double>(quietAll) / static_cast<double>(frames);
    state.counters["steady"] = static_cast<double>(steady) / static_cast<double>(frames);
    state.counters["quiet"] = steady ? static_cast<double>(quiet) / static_cast<double>(steady) : 0.0;
    state.counters[rateName] =
        benchmark::Counter(pw::Time::NowExact() - gameStart, benchmark::Counter::kIsRate);
}

}  // namespace pwbench
