// One frame step of a scene of 1,000 behaviours that do nothing: the engine's own cost per frame.
#include <benchmark/benchmark.h>

#include "platform/runtime.h"
#include "platform/scene_object.h"

namespace {

class Idle final : public pw::Behaviour {
    PW_COMPONENT(Idle)
public:
    void OnUpdate() override {}
    void OnFixedUpdate() override {}
};

void BM_FrameStep1000Behaviours(benchmark::State& state) {
    auto& rt = pw::Runtime::Get();
    rt.Reset();
    {
        pw::Runtime::BuildScope scene;
        for (int i = 0; i < 1000; ++i) pw::SceneObject::Create("idle")->AddComponent<Idle>();
    }
    rt.Step(1.0 / 60);  // start hooks
    for (auto _ : state) rt.Step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * 1000);
    rt.Reset();
}
BENCHMARK(BM_FrameStep1000Behaviours);

}  // namespace
