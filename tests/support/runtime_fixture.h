// The base of every test: a clean runtime, a captured log, and a way to step frames.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"

namespace pwtest {

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        pw::Runtime::Get().Reset();
        pw::Log::StartCapture();
    }
    void TearDown() override { pw::Runtime::Get().Reset(); }

    static void Frame(double realSeconds = 1.0 / 60) { pw::Runtime::Get().Step(realSeconds); }
    static void Frames(int n, double realSeconds = 1.0 / 60) {
        for (int i = 0; i < n; ++i) Frame(realSeconds);
    }
    // Steps frames of 1/60 s until `gameSeconds` more of game time have passed.
    static void RunGameSeconds(double gameSeconds) {
        double end = pw::Time::NowExact() + gameSeconds - 1e-9;
        while (pw::Time::NowExact() < end) Frame();
    }
};

}  // namespace pwtest
