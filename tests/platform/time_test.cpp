/*
 * Checks how game time, physics steps and the wall clock relate when the time scale changes or a
 * frame runs long. Each test but the arithmetic one puts a Counter on an object created inactive,
 * activates it, runs one frame so that its start hook is done, and then drives frames by hand. The
 * expected numbers rest on 60 frames to a real second and a physics step of 0.02 game seconds.
 */
#include "platform/core/time.h"

#include <cmath>

#include "platform/core/routine.h"
#include "platform/core/runtime.h"
#include "platform/core/wall_clock.h"
#include "support/runtime_fixture.h"

namespace {

class Counter : public pw::Behaviour {
    PW_COMPONENT(Counter)
public:
    int fixedSteps = 0;
    // Stays at -1 until WaitOne resumes, which is how a test tells that the wait is still pending.
    float resumedAtReal = -1;
    void OnFixedUpdate() override { ++fixedSteps; }
    pw::Routine WaitOne() {
        co_await pw::WaitSeconds{1.0f};
        resumedAtReal = pw::Time::RealNow();
    }
};

using TimeTest = pwtest::RuntimeTest;

TEST_F(TimeTest, FixedStepsPerRealSecond) {
    struct Case {
        float scale;
        int steps;
    };
    // Expected steps are one real second times the scale, over 0.02: at 1.4 that is 1.4 / 0.02 =
    // 70.
    for (Case c : {Case{0.0f, 0}, Case{0.5f, 25}, Case{1.0f, 50}, Case{1.4f, 70}}) {
        pw::Runtime::Get().Reset();
        auto* o = pw::SceneObject::Create("c", nullptr, false);
        auto* k = o->AddComponent<Counter>();
        o->SetActive(true);
        Frame(0);  // start hook
        pw::Time::SetScale(c.scale);
        Frames(60);
        EXPECT_EQ(k->fixedSteps, c.steps) << "scale " << c.scale;
    }
}

TEST_F(TimeTest, WaitInGameTimeFollowsTheScale) {
    auto* o = pw::SceneObject::Create("c", nullptr, false);
    auto* k = o->AddComponent<Counter>();
    o->SetActive(true);
    Frame();
    pw::Time::SetScale(1.4f);
    float start = pw::Time::RealNow();
    k->StartRoutine(k->WaitOne());
    Frames(60);
    ASSERT_GT(k->resumedAtReal, 0);
    // One game second lasts 1 / 1.4 = 0.714 real seconds; the wait ends on a frame boundary, hence
    // one frame of tolerance.
    EXPECT_NEAR(k->resumedAtReal - start, 1.0 / 1.4, 1.0 / 60 + 1e-4);
}

TEST_F(TimeTest, ScaleZeroStopsGameTimeButNotTheWallClock) {
    int64_t fakeMs = 0;
    pw::WallClock::SetSource([&] { return fakeMs; });
    auto* o = pw::SceneObject::Create("c", nullptr, false);
    auto* k = o->AddComponent<Counter>();
    o->SetActive(true);
    Frame();
    pw::Time::SetScale(0);
    k->StartRoutine(k->WaitOne());
    bool fired = false;
    pw::WallClock::After(500, [&] { fired = true; });
    float gameBefore = pw::Time::Now();
    for (int i = 0; i < 60; ++i) {
        fakeMs += 16;
        Frame();
        if (i == 30) {
            EXPECT_FALSE(fired);  // 496 ms
        }
        if (i == 31) {
            EXPECT_TRUE(fired);  // 512 ms: the first step after the delay
        }
    }
    EXPECT_EQ(pw::Time::Now(), gameBefore);
    EXPECT_EQ(k->resumedAtReal, -1);
    EXPECT_EQ(k->fixedSteps, 0);
}

TEST_F(TimeTest, ScaleArithmeticIsFloat) {
    pw::Time::SetScale(1.0f);
    for (int i = 0; i < 4; ++i) pw::Time::SetScale(pw::Time::Scale() + 0.1f);
    EXPECT_EQ(pw::Time::Scale(), 1.4000001f);
    for (int i = 0; i < 4; ++i) pw::Time::SetScale(pw::Time::Scale() + -0.1f);
    EXPECT_EQ(pw::Time::Scale(), 1.0f);
}

}  // namespace

namespace {
TEST_F(TimeTest, LongFrameAdvancesGameTimeButCapsPhysics) {
    auto* o = pw::SceneObject::Create("c", nullptr, false);
    auto* k = o->AddComponent<Counter>();
    o->SetActive(true);
    Frame(0);
    Frame(2.0);  // a stall
    EXPECT_EQ(pw::Time::FrameSeconds(), 2.0f);
    EXPECT_EQ(k->fixedSteps, 16);  // a third of a second of physics, the rest skipped
    Frame(0.02);
    // The skipped time is not owed: 0.02 s more adds one step, not a backlog.
    EXPECT_EQ(k->fixedSteps, 17);
}
}  // namespace
