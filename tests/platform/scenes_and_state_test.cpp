/*
 * Drives scene loading, reset, seeded random numbers, tag lookup and transforms through the shared
 * pw::Runtime and checks what is left afterwards. Scene builders are registered under a name and
 * run when that name is loaded. pw::Ref handles serve as probes: they turn false once their object
 * is destroyed, while the Find calls show what has taken its place. A load asked for from an
 * update needs a stepped frame before its effect can be checked.
 */
#include "platform/core/class_wide.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "support/runtime_fixture.h"

namespace {

// Starts at 7 rather than 0, so the reset test can tell a return to the initial value from plain
// zeroing.
pw::ClassWide<int> sharedCounter{7};

class Marker : public pw::Behaviour {
    PW_COMPONENT(Marker)
public:
    // Set in OnCreate and cleared by no code here, so reading false after a reset has to come from
    // the runtime.
    static inline pw::Ref<Marker> Instance;
    int destroyed = 0;
    void OnCreate() override { Instance = this; }
};

class Loader : public pw::Behaviour {
    PW_COMPONENT(Loader)
public:
    // Asks for the load from inside an update, while the runtime is still stepping the object that
    // owns this component.
    void OnUpdate() override { pw::Runtime::Get().LoadScene("two"); }
};

using ScenesAndState = pwtest::RuntimeTest;

TEST_F(ScenesAndState, LoadReplacesTheSceneButKeepsSurvivors) {
    int builds = 0;
    pw::Runtime::Get().RegisterScene("one", [&](std::string&) {
        ++builds;
        pw::SceneObject::Create("scenery")->tag = "Player";
        return true;
    });
    pw::Runtime::Get().RegisterScene("broken", [](std::string& error) {
        error = "broken.json: expected a number";
        return false;
    });
    ASSERT_TRUE(pw::Runtime::Get().LoadScene("one"));
    auto* keep = pw::SceneObject::Create("keeper");
    pw::KeepAcrossScenes(pw::SceneObject::Create("child", keep));  // keeps its whole root
    // Holds the first build's object itself, so it goes false on reload even though the second
    // build creates another "Player".
    pw::Ref<pw::SceneObject> scenery(pw::SceneObject::FindWithTag("Player"));
    ASSERT_TRUE(scenery);

    std::string error;
    EXPECT_FALSE(pw::Runtime::Get().LoadScene("broken", &error));
    EXPECT_EQ(error, "broken.json: expected a number");
    EXPECT_TRUE(scenery);  // a failed load leaves the scene as it was
    // A name that was never registered fails the same way as a builder that returns false.
    EXPECT_FALSE(pw::Runtime::Get().LoadScene("missing", &error));

    ASSERT_TRUE(pw::Runtime::Get().LoadScene("one"));
    EXPECT_FALSE(scenery);
    EXPECT_NE(pw::SceneObject::FindWithTag("Player"), nullptr);
    EXPECT_NE(pw::SceneObject::Find("keeper/child"), nullptr);
    // Only the two successful loads of "one" ran its builder.
    EXPECT_EQ(builds, 2);
}

TEST_F(ScenesAndState, LoadAskedDuringAStepHappensAtItsEnd) {
    pw::Runtime::Get().RegisterScene("two", [](std::string&) {
        pw::SceneObject::Create("fresh");
        return true;
    });
    pw::Ref<pw::SceneObject> old(pw::SceneObject::Create("old"));
    old->AddComponent<Loader>();
    Frame();
    EXPECT_FALSE(old);
    EXPECT_NE(pw::SceneObject::Find("fresh"), nullptr);
}

TEST_F(ScenesAndState, ResetRestoresClassWideStateAndInstances) {
    sharedCounter = 42;
    pw::SceneObject::Create("m")->AddComponent<Marker>();
    EXPECT_TRUE(Marker::Instance);
    pw::Time::SetScale(0.5f);
    pw::Runtime::Get().Reset();
    EXPECT_EQ(static_cast<int>(sharedCounter), 7);
    EXPECT_FALSE(Marker::Instance);
    EXPECT_EQ(pw::Time::Scale(), 1.0f);
    EXPECT_EQ(pw::Time::Now(), 0.0f);
    EXPECT_EQ(pw::Runtime::Get().LiveObjectCount(), 0u);
}

TEST_F(ScenesAndState, SeededRandomRepeatsAndStaysInRange) {
    pw::Random::Seed(99);
    int a[20];
    for (int& v : a) v = pw::Random::IntInRange(3, 9);
    // The same seed must replay the same 20 draws in order; the upper bound is left out, so they
    // lie in 3..8.
    pw::Random::Seed(99);
    for (int v : a) {
        EXPECT_EQ(pw::Random::IntInRange(3, 9), v);
        EXPECT_GE(v, 3);
        EXPECT_LT(v, 9);
    }
    EXPECT_EQ(pw::Random::IntInRange(5, 5), 5);  // an empty range gives its start
    for (int i = 0; i < 1000; ++i) {
        float f = pw::Random::FloatInRange(800, 1000);
        ASSERT_GE(f, 800);
        // The upper end is accepted here, unlike in IntInRange.
        ASSERT_LE(f, 1000);
    }
}

TEST_F(ScenesAndState, FindByTagSkipsInactiveObjects) {
    auto* a = pw::SceneObject::Create("a");
    a->tag = "BLADE";
    auto* b = pw::SceneObject::Create("b");
    b->tag = "BLADE";
    a->SetActive(false);
    EXPECT_EQ(pw::SceneObject::FindWithTag("BLADE"), b);
    EXPECT_EQ(pw::SceneObject::FindAllWithTag("BLADE").size(), 1u);
    EXPECT_EQ(pw::SceneObject::FindWithTag("blade"), nullptr);  // tags match exactly
}

TEST_F(ScenesAndState, HierarchyKeepsWorldPoseWhenReparented) {
    auto* parent = pw::SceneObject::Create("p");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    auto* child = pw::SceneObject::Create("c");
    child->transform().SetLocalPosition({0, 0, 5});
    // True keeps the world pose: the child stays at (0, 0, 5), so under a parent at x = 10 turned
    // 90 about Y its local position becomes (-5, 0, -10).
    child->transform().SetParent(&parent->transform(), true);
    pw::Vector3 w = child->transform().position();
    EXPECT_NEAR(w.z, 5, 1e-4);
    EXPECT_NEAR(w.x, 0, 1e-4);
    child->transform().SetParent(&parent->transform(), true);  // no-op
    auto* other = pw::SceneObject::Create("o");
    child->transform().SetParent(&other->transform(), false);
    EXPECT_NEAR(child->transform().position().x, child->transform().localPosition().x, 1e-5);
    // Euler angles read back in 0..360, applied Z, then X, then Y.
    pw::Quaternion q = pw::Quaternion::Euler(30, 200, -10);
    pw::Vector3 e = q.eulerAngles();
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 200, 1e-3);
    // -10 reads back as -10 + 360 = 350.
    EXPECT_NEAR(e.z, 350, 1e-3);
    pw::Vector3 v = pw::Quaternion::Euler(0, 0, 90) * pw::Vector3::right();
    EXPECT_NEAR(v.y, 1, 1e-5);  // left-handed: +90 about Z turns +X to +Y
    pw::Vector3 f = pw::Quaternion::Euler(0, 90, 0) * pw::Vector3::forward();
    EXPECT_NEAR(f.x, 1, 1e-5);  // +90 about Y turns forward (+Z) to +X
}

}  // namespace
