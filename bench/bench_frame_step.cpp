// The engine's own cost per frame step:
//   FrameStepBehaviours/N   N behaviours with empty frame and physics-step updates
//   FrameStepMixed/N        the same, of four classes taking turns (no two neighbours in a walk
//                           share a class, so each costs a call of its own)
//   FrameStepNoHooks/N      N behaviours that override no walked hook (they cost nothing)
//   FrameStepSleepers/N     N suspended routines of which none is due
// "per_behaviour" is the step's time divided by N.
#include <benchmark/benchmark.h>

#include "platform/core/routine.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace {

class Idle final : public pw::Behaviour {
    PW_COMPONENT(Idle)
public:
    void OnUpdate() override {}
    void OnFixedUpdate() override {}
};

template <int K>
class IdleOf final : public pw::Behaviour {
    PW_COMPONENT(IdleOf)
public:
    void OnUpdate() override {}
    void OnFixedUpdate() override {}
};

class Quiet final : public pw::Behaviour {
    PW_COMPONENT(Quiet)
};

class Sleeper final : public pw::Behaviour {
    PW_COMPONENT(Sleeper)
public:
    pw::Routine Sleep() { co_await pw::WaitSeconds{1e6f}; }
};

template <class... B>
void StepOver(benchmark::State& state) {
    auto& rt = pw::Runtime::Get();
    rt.Reset();
    const auto n = static_cast<int>(state.range(0));
    {
        pw::Runtime::BuildScope scene;
        for (int i = 0; i < n;)
            ((i < n ? (pw::SceneObject::Create("idle")->AddComponent<B>(), ++i) : 0), ...);
    }
    rt.Step(1.0 / 60);  // start hooks
    for (auto _ : state) rt.Step(1.0 / 60);
    state.counters["per_behaviour"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    rt.Reset();
}

void BM_FrameStepBehaviours(benchmark::State& state) {
    StepOver<Idle>(state);
}
BENCHMARK(BM_FrameStepBehaviours)->Arg(1000)->Arg(100000);

void BM_FrameStepMixed(benchmark::State& state) {
    StepOver<IdleOf<0>, IdleOf<1>, IdleOf<2>, IdleOf<3>>(state);
}
BENCHMARK(BM_FrameStepMixed)->Arg(1000)->Arg(100000);

void BM_FrameStepNoHooks(benchmark::State& state) {
    StepOver<Quiet>(state);
}
BENCHMARK(BM_FrameStepNoHooks)->Arg(1000)->Arg(100000);

void BM_FrameStepSleepers(benchmark::State& state) {
    auto& rt = pw::Runtime::Get();
    rt.Reset();
    auto* s = pw::SceneObject::Create("sleepers")->AddComponent<Sleeper>();
    rt.Step(1.0 / 60);
    for (int64_t i = 0; i < state.range(0); ++i) s->StartRoutine(s->Sleep());
    rt.Step(1.0 / 60);
    for (auto _ : state) rt.Step(1.0 / 60);
    rt.Reset();
}
BENCHMARK(BM_FrameStepSleepers)->Arg(100000);

}  // namespace
