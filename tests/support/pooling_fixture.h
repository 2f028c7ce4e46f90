// Pools and spawn points: a wall clock the test moves by hand, an inactive holder for templates
// (as scene files keep them), and frames that advance both clocks together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "support/runtime_fixture.h"

namespace pwtest {

class PoolingTest : public RuntimeTest {
protected:
    void SetUp() override;

    // One frame of `milliseconds` real time; the wall clock moves by the same amount first.
    void Tick(int64_t milliseconds);
    void Ticks(int n, int64_t milliseconds) {
        for (int i = 0; i < n; ++i) Tick(milliseconds);
    }
    // Moves the wall clock only.
    void AdvanceClock(int64_t milliseconds) { clockMs += milliseconds; }

    // A template object kept under the inactive holder, so that it runs no hook itself.
    pw::SceneObject* MakeTemplate(const std::string& name);
    template <class T>
    T* MakeTemplate(const std::string& name) {
        return MakeTemplate(name)->AddComponent<T>();
    }

    // The active children of `parent`, in order.
    static std::vector<pw::SceneObject*> ActiveChildren(const pw::SceneObject& parent);

    int64_t clockMs = 0;
    pw::SceneObject* templates = nullptr;
};

}  // namespace pwtest
