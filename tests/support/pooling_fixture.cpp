/*
 * Runs pool and spawn point tests on a wall clock that is a plain number in the fixture, read anew
 * through the lambda whenever the clock is asked.
 */
#include "support/pooling_fixture.h"

#include "platform/core/wall_clock.h"

namespace pwtest {

void PoolingTest::SetUp() {
    RuntimeTest::SetUp();
    clockMs = 0;
    pw::WallClock::SetSource([this] { return clockMs; });  // the runtime's reset restores the real one
    templates = pw::SceneObject::Create("__templates", nullptr, false);
}

void PoolingTest::Tick(int64_t milliseconds) {
    clockMs += milliseconds;
    // The cast keeps the fraction: 16 ms steps a frame of 0.016 s.
    Frame(static_cast<double>(milliseconds) / 1000.0);
}

pw::SceneObject* PoolingTest::MakeTemplate(const std::string& name) {
    return pw::SceneObject::Create(name, templates);
}

std::vector<pw::SceneObject*> PoolingTest::ActiveChildren(const pw::SceneObject& parent) {
    std::vector<pw::SceneObject*> out;
    for (const auto& c : parent.children())
        if (c->activeSelf()) out.push_back(c.get());
    return out;
}

}  // namespace pwtest
