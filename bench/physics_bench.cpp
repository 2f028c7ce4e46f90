// Cost of one physics step and of a press machine's ray with a press line's worth of coins.
// The "allocs" counter is heap allocations per iteration (the goal for a steady step is 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/services/collider.h"
#include "platform/services/physics.h"
#include "platform/services/physics/world.h"
#include "platform/services/rigid_body.h"
#include "support/counting_allocator.h"

namespace {

using pw::Vector3;

pw::BoxCollider* Box(const std::string& name, Vector3 at, Vector3 size, bool trigger) {
    auto* o = pw::SceneObject::Create(name);
    o->transform().SetPosition(at);
    auto* c = o->AddComponent<pw::BoxCollider>();
    c->SetSize(size);
    c->isTrigger = trigger;
    return c;
}

// Two conveyors with `coins` coins in all, half of them falling onto the belts and half riding
// with gravity off; a press trigger volume every few units and a collection box at each end.
void BuildLine(int coins) {
    pw::Runtime::Get().Reset();
    for (int side = 0; side < 2; ++side) {
        float z = side == 0 ? -1.0f : 1.0f;
        Box("belt", {25, -0.5f, z}, {60, 1, 1}, false);
        for (int p = 0; p < 8; ++p) Box("press volume", {5.0f + 6.0f * p, 0.5f, z}, {0.5f, 1, 1}, true);
        Box("collect box", {56, 0.5f, z}, {2, 1, 2}, true);
    }
    for (int i = 0; i < coins; ++i) {
        float z = (i % 2) ? 1.0f : -1.0f;
        auto* c = Box("coin", {0.17f * static_cast<float>(i / 2), (i % 4 < 2) ? 0.3f : 2.0f, z},
                      {0.02f, 0.45f, 0.45f}, false);
        auto* body = c->gameObject().AddComponent<pw::RigidBody>();
        body->useGravity = (i % 4) >= 2;
    }
}

void BM_PhysicsStep(benchmark::State& state) {
    BuildLine(static_cast<int>(state.range(0)));
    for (int i = 0; i < 100; ++i) pw::Runtime::Get().Step(0.02);  // settle, warm the buffers
    long long before = pwtest::Allocations();
    for (auto _ : state) pw::PhysicsWorld::Get().Step();
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(pwtest::Allocations() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["contacts"] = static_cast<double>(pw::Physics::ContactCount());
    state.counters["asleep"] = static_cast<double>(pw::Physics::SleepingBodyCount());
}
BENCHMARK(BM_PhysicsStep)->Arg(100)->Arg(300)->Arg(600);

void BM_PressRay(benchmark::State& state) {
    BuildLine(static_cast<int>(state.range(0)));
    pw::Runtime::Get().Step(0.02);
    long long before = pwtest::Allocations();
    for (auto _ : state) {
        auto hit = pw::Physics::CastRay({11, -3, -1}, {0, 1, 0}, 25);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(pwtest::Allocations() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PressRay)->Arg(300);

// `coins` coins with gravity heaped in one open box (a floor and four walls) with a trigger
// volume around the lot: the bodies all overlap one another, which the broad phase must not pay
// for. "per_coin" is the time of one physics step divided by the coins.
void BM_HeapInOneBox(benchmark::State& state) {
    pw::Runtime::Get().Reset();
    Box("floor", {0, -0.5f, 0}, {4, 1, 4}, false);
    Box("wall", {-2.5f, 1, 0}, {1, 3, 4}, false);
    Box("wall", {2.5f, 1, 0}, {1, 3, 4}, false);
    Box("wall", {0, 1, -2.5f}, {4, 3, 1}, false);
    Box("wall", {0, 1, 2.5f}, {4, 3, 1}, false);
    Box("collect volume", {0, 1, 0}, {4, 3, 4}, true);
    const auto coins = static_cast<int>(state.range(0));
    for (int i = 0; i < coins; ++i) {
        const float x = -1.5f + 0.3f * static_cast<float>(i % 11);
        const float z = -1.5f + 0.3f * static_cast<float>((i / 11) % 11);
        const float y = 0.5f + 0.05f * static_cast<float>(i / 121);
        auto* c = Box("coin", {x, y, z}, {0.45f, 0.02f, 0.45f}, false);
        c->gameObject().AddComponent<pw::RigidBody>();
    }
    for (int i = 0; i < 200; ++i) pw::Runtime::Get().Step(0.02);  // the heap settles on the floor
    long long before = pwtest::Allocations();
    for (auto _ : state) pw::PhysicsWorld::Get().Step();
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(pwtest::Allocations() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["per_coin"] =
        benchmark::Counter(static_cast<double>(coins),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["contacts"] = static_cast<double>(pw::Physics::ContactCount());
}
BENCHMARK(BM_HeapInOneBox)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
