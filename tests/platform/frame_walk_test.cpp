// The frame step walks only the behaviours that override a hook and are in play, and wakes
// suspended routines from a queue: what a walk reaches when its list changes under it, and the
// order in which routines due in one frame resume.
#include <string>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "support/runtime_fixture.h"

namespace {

std::vector<std::string> calls;

// Records its frame updates; on its first update it may switch other behaviours or objects.
class Walker : public pw::Behaviour {
    PW_COMPONENT(Walker)
public:
    std::string label;
    Walker* disableOther = nullptr;
    Walker* enableOther = nullptr;
    pw::SceneObject* deactivateOther = nullptr;
    bool acted = false;
    void OnUpdate() override {
        calls.push_back(label);
        if (acted) return;
        acted = true;
        if (disableOther) disableOther->SetEnabled(false);
        if (enableOther) enableOther->SetEnabled(true);
        if (deactivateOther) deactivateOther->SetActive(false);
    }
};

Walker* MakeWalker(const std::string& label) {
    auto* w = pw::SceneObject::Create(label)->AddComponent<Walker>();
    w->label = label;
    return w;
}

using FrameWalk = pwtest::RuntimeTest;

TEST_F(FrameWalk, ChangesDuringAWalkReachItOnlyAheadOfIt) {
    struct Case {
        const char* what;
        int actor, target;  // indices among a, b, c (creation order)
        enum { Disable, Enable, Deactivate } change;
        std::vector<std::string> firstFrame, secondFrame;
    };
    const std::vector<Case> cases = {
        {"disabled ahead: skipped at once", 0, 2, Case::Disable, {"a", "b"}, {"a", "b"}},
        {"enabled ahead: reached in the same walk", 0, 2, Case::Enable, {"a", "b", "c"}, {"a", "b", "c"}},
        {"enabled behind: from the next walk on, in its place",
         2,
         0,
         Case::Enable,
         {"b", "c"},
         {"a", "b", "c"}},
        {"object deactivated ahead: skipped at once", 0, 1, Case::Deactivate, {"a", "c"}, {"a", "c"}},
    };
    for (const Case& c : cases) {
        pw::Runtime::Get().Reset();
        Walker* w[3] = {MakeWalker("a"), MakeWalker("b"), MakeWalker("c")};
        Frame();  // start hooks
        if (c.change == Case::Enable) w[c.target]->SetEnabled(false);
        for (Walker* x : w) x->acted = x != w[c.actor];
        if (c.change == Case::Disable) w[c.actor]->disableOther = w[c.target];
        if (c.change == Case::Enable) w[c.actor]->enableOther = w[c.target];
        if (c.change == Case::Deactivate) w[c.actor]->deactivateOther = &w[c.target]->gameObject();
        calls.clear();
        Frame();
        EXPECT_EQ(calls, c.firstFrame) << c.what;
        calls.clear();
        Frame();
        EXPECT_EQ(calls, c.secondFrame) << c.what;
    }
}

TEST_F(FrameWalk, ReenabledBehaviourKeepsItsPlaceInCreationOrder) {
    Walker* a = MakeWalker("a");
    MakeWalker("b");
    Frame();
    a->SetEnabled(false);
    Frame();
    a->SetEnabled(true);
    a->gameObject().SetActive(false);
    a->gameObject().SetActive(true);
    calls.clear();
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

// A class below a component type that does not declare itself: its own update must run, not
// the one of the type it derives from.
class LoudWalker : public Walker {
public:
    void OnUpdate() override { calls.push_back(label + "!"); }
};

// Another class, so that a walk meets rows of one class and changes between classes.
class Counter : public pw::Behaviour {
    PW_COMPONENT(Counter)
public:
    std::string label;
    void OnUpdate() override { calls.push_back(label); }
};

// Rows of one class and changes of class, over more changes than a walk hands on in one go.
TEST_F(FrameWalk, EachBehaviourRunsItsOwnClassesUpdateInCreationOrder) {
    std::vector<std::string> expected;
    for (int round = 0; round < 20; ++round) {
        const std::string n = std::to_string(round);
        MakeWalker("a" + n);
        MakeWalker("b" + n);
        pw::SceneObject::Create("c")->AddComponent<Counter>()->label = "c" + n;
        pw::SceneObject::Create("d")->AddComponent<LoudWalker>()->label = "d" + n;
        MakeWalker("e" + n);
        pw::SceneObject::Create("f")->AddComponent<Counter>()->label = "f" + n;
        for (const char* x : {"a", "b", "c", "d!", "e", "f"}) {
            std::string label = x;
            expected.push_back(label.insert(1, n));
        }
    }
    Frame();
    calls.clear();
    Frame();
    EXPECT_EQ(calls, expected);
}

// Starts routines that wait the given game seconds and note when they wake.
class Sleeper : public pw::Behaviour {
    PW_COMPONENT(Sleeper)
public:
    pw::Routine Sleep(std::string label, float seconds) {
        co_await pw::WaitSeconds{seconds};
        calls.push_back(label);
    }
    pw::Routine Nap(std::string label) {
        co_await pw::NextFrame{};
        calls.push_back(label);
    }
};

TEST_F(FrameWalk, RoutinesDueInOneFrameResumeInStartOrder) {
    auto* s = pw::SceneObject::Create("sleeper")->AddComponent<Sleeper>();
    Frame();
    s->StartRoutine(s->Sleep("late wake, started first", 1.0f));
    s->StartRoutine(s->Nap("next frame"));
    s->StartRoutine(s->Sleep("early wake, started last", 0.5f));
    calls.clear();
    Frame(2.0);  // one long frame: all three are due
    EXPECT_EQ(calls, (std::vector<std::string>{"late wake, started first", "next frame",
                                               "early wake, started last"}));
}

TEST_F(FrameWalk, KilledSleepersNeverWakeAndTheQueueForgetsThem) {
    auto* keep = pw::SceneObject::Create("keep")->AddComponent<Sleeper>();
    auto* gone = pw::SceneObject::Create("gone")->AddComponent<Sleeper>();
    Frame();
    for (int i = 0; i < 200; ++i) gone->StartRoutine(gone->Sleep("gone", 0.1f * static_cast<float>(i % 5)));
    keep->StartRoutine(keep->Sleep("kept", 0.25f));
    gone->gameObject().SetActive(false);
    EXPECT_EQ(gone->gameObject().liveRoutines, 0);
    calls.clear();
    RunGameSeconds(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"kept"}));
    EXPECT_EQ(keep->gameObject().liveRoutines, 0);
}

}  // namespace
