// Reading and checking scene files grows linearly with their size: flat lists of objects, objects
// whose spawners name each other, and one object with very many components. Run in the release
// build; "bytes/s" is the reading speed, and the complexity fit reports the growth.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/runtime.h"
#include "register_game_components.h"
#include "scenes/scene_file.h"

namespace {

// n top-level objects with nothing but a name: {"name": "o123"}
std::string FlatObjects(size_t n) {
    std::string text = "{\"objects\": [";
    for (size_t i = 0; i < n; ++i)
        text += (i ? ",{\"name\":\"o" : "{\"name\":\"o") + std::to_string(i) + "\"}";
    return text + "]}";
}

// n objects, each with a spawner that names the object before it (a path found per reference).
std::string LinkedObjects(size_t n) {
    std::string text = "{\"objects\": [";
    for (size_t i = 0; i < n; ++i) {
        text += i ? "," : "";
        text += "{\"name\":\"o" + std::to_string(i) +
                "\",\"components\":[{\"type\":\"Spawn_Manager\",\"fields\":{\"Wait_Time\":5,\"Object_"
                "Template\":\"o" +
                std::to_string(i == 0 ? 0 : i - 1) + "\"}}]}";
    }
    return text + "]}";
}

// One object with n components.
std::string ManyComponents(size_t n) {
    std::string text = "{\"objects\": [{\"name\": \"Crowded\", \"components\": [";
    for (size_t i = 0; i < n; ++i) text += i ? ",{\"type\":\"Shape\"}" : "{\"type\":\"Shape\"}";
    return text + "]}]}";
}

// About `megabytes` MB of rows of spawners, each row an object of 100 children that name the child
// before them: the shape of a big scene near the size limit (16 MiB), within every other limit.
std::string NearTheLimit(size_t megabytes) {
    std::string text = "{\"objects\": [";
    for (size_t row = 0; text.size() < megabytes * 1000000 - 20000; ++row) {
        text += (row ? ",{\"name\":\"row" : "{\"name\":\"row") + std::to_string(row) + "\",\"children\":[";
        for (size_t i = 0; i < 100; ++i) {
            text += i ? "," : "";
            text += "{\"name\":\"o" + std::to_string(i) +
                    "\",\"components\":[{\"type\":\"Spawn_Manager\",\"fields\":{\"Wait_Time\":5,\"Object_"
                    "Template\":\"row" +
                    std::to_string(row) + "/o" + std::to_string(i == 0 ? 0 : i - 1) + "\"}}]}";
        }
        text += "]}";
    }
    return text + "]}";
}

std::string FileText(const char* name) {
    std::ifstream in(scenes::ScenePath(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Check(benchmark::State& state, const std::string& text) {
    RegisterGameComponents();
    for (auto _ : state) {
        auto problem = scenes::CheckSceneText(text, "bench.json");
        if (problem) state.SkipWithError(problem->c_str());
        benchmark::DoNotOptimize(problem);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["file MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_CheckFlatObjects(benchmark::State& state) {
    Check(state, FlatObjects(static_cast<size_t>(state.range(0))));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckFlatObjects)  // the top-level list holds at most 100,000 items
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_CheckLinkedObjects(benchmark::State& state) {
    Check(state, LinkedObjects(static_cast<size_t>(state.range(0))));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckLinkedObjects)  // 100,000 of them make an 11 MB file
    ->Arg(6'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_CheckComponentsOnOneObject(benchmark::State& state) {
    Check(state, ManyComponents(static_cast<size_t>(state.range(0))));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckComponentsOnOneObject)  // an object holds at most 10,000
    ->Arg(1'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A file near the size limit: reading and checking it stays within the limits' promise (bytes/s
// as for the small files, memory within 8 times the file and 32 MiB: see the hostile-file test).
void BM_CheckNearTheSizeLimit(benchmark::State& state) {
    Check(state, NearTheLimit(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_CheckNearTheSizeLimit)->Arg(16)->Unit(benchmark::kMillisecond);

// The game's own scenes, as `scene check` and a load read them.
void BM_CheckGameScene(benchmark::State& state, const char* name) {
    Check(state, FileText(name));
}
BENCHMARK_CAPTURE(BM_CheckGameScene, workshop, "workshop.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CheckGameScene, press, "press.json")->Unit(benchmark::kMillisecond);

// Reading, checking and building: the objects are made and their hooks run.
void BM_LoadLinkedObjects(benchmark::State& state) {
    RegisterGameComponents();
    const std::string text = LinkedObjects(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::string error;
        if (!scenes::LoadSceneText(text, "bench.json", error)) state.SkipWithError(error.c_str());
        state.PauseTiming();
        pw::Runtime::Get().Reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadLinkedObjects)
    ->Arg(6'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
