// The spawner's rhythm, the blast of pieces and the fade of a cut zombie's model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/services/render.h"
#include "platform/services/rigid_body.h"
#include "support/workshop_world_fixture.h"
#include "workshop/Break_Blast_Obj.h"
#include "workshop/ColorChange.h"
#include "workshop/Spawn_Manager.h"

namespace {

using pwtest::WorkshopWorldTest;

// Runs the workshop's spawner, blast and fade components in simulated game time and checks what
// they leave in the scene. The helpers build an object inactive, add the component, fill in its
// fields and activate it last, so it starts with its settings in place. Tests then advance frames
// or seconds to just before and just after an expected moment. Cases that loop over settings reset
// the runtime first, so objects from one case do not affect the next.
class BlastAndFadeTest : public WorkshopWorldTest {
protected:
    // A spawner with an active template parked under an inactive holder.
    Spawn_Manager* MakeSpawner(float wait, bool oneTime, bool tutorial) {
        // The inactive holder keeps the template out of play and out of the tag count, while the
        // template's own active flag stays on, so a copy placed outside the holder is live at
        // once.
        auto* templates = Obj("Templates", nullptr, false);
        auto* zombie = Obj("Zombie", templates);
        zombie->tag = "Enemy";
        auto* point = Obj("SpawnPoint", nullptr, false);
        // A position and turn unlike the defaults show that a copy takes its place from the spawn
        // point.
        point->transform().SetPosition({3, 0, 7});
        point->transform().SetEulerAngles({0, 45, 0});
        auto* s = point->AddComponent<Spawn_Manager>();
        s->Object_Template = zombie;
        s->Wait_Time = wait;
        s->IS_OneTime = oneTime;
        s->IS_Tutorial = tutorial;
        point->SetActive(true);
        return s;
    }
    static size_t Spawned() { return pw::SceneObject::FindAllWithTag("Enemy").size(); }
};

TEST_F(BlastAndFadeTest, TutorialSpawnerSpawnsAtStartAndOnceAfterItsWait) {
    MakeSpawner(2.0f, true, true);
    Frames(1);
    ASSERT_EQ(Spawned(), 1u);
    pw::SceneObject* first = pw::SceneObject::FindWithTag("Enemy");
    // The copy must stand at the root; under the template's inactive holder it would be inactive
    // too.
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_NEAR(first->transform().position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(first->transform().position().z, 7.0f, 1e-5f);
    EXPECT_NEAR(first->transform().eulerAngles().y, 45.0f, 1e-3f);
    // Stops just short of the 2 s wait; the next 0.2 s passes it, and the 10 s after that show
    // that the spawner does not repeat.
    RunGameSeconds(1.9);
    EXPECT_EQ(Spawned(), 1u);
    RunGameSeconds(0.2);
    EXPECT_EQ(Spawned(), 2u);
    RunGameSeconds(10);
    EXPECT_EQ(Spawned(), 2u);
}

TEST_F(BlastAndFadeTest, RepeatingSpawnerSpawnsEveryWait) {
    MakeSpawner(1.5f, false, false);
    Frames(1);
    EXPECT_EQ(Spawned(), 0u);
    // Spawns are due at 1.5, 3.0 and 4.5 s, so about 1.55 s gives one and about 4.55 s gives
    // three.
    RunGameSeconds(1.55);
    EXPECT_EQ(Spawned(), 1u);
    RunGameSeconds(3.0);
    EXPECT_EQ(Spawned(), 3u);
}

TEST_F(BlastAndFadeTest, SpawnerWithoutTemplateDoesNothing) {
    auto* s = MakeSpawner(0.5f, true, false);
    // Removed after activation but before the first frame; the 2 s that follow cover four waits of
    // 0.5 s.
    s->Object_Template = nullptr;
    RunGameSeconds(2);
    EXPECT_EQ(Spawned(), 0u);
}

// One combination of flags with the push and lifetime expected from it.
struct BlastCase {
    bool house, glass, cut;
    int lo, hi;      // strength range, both ends included
    bool backwards;  // along the blast object's -forward instead of world forward
    bool selfDestroy;
};

TEST_F(BlastAndFadeTest, BlastStrengthsAndFlagPrecedence) {
    // House outranks glass, and glass outranks cut, in choosing the strength range. The cut flag
    // alone decides the direction and whether the object stays, so house with cut gives 5 to 9,
    // backwards, and no removal.
    const BlastCase cases[] = {
        {false, false, false, 5, 9, false, true},    {true, false, false, 5, 9, false, true},
        {false, true, false, 150, 179, false, true}, {false, false, true, 5, 59, true, false},
        {true, true, false, 5, 9, false, true},  // house wins over glass
        {true, false, true, 5, 9, true, false},  // house strengths, but a cut zombie's way
        {false, true, true, 150, 179, true, false},
    };
    for (const auto& c : cases) {
        pw::Runtime::Get().Reset();
        SCOPED_TRACE(testing::Message() << "house " << c.house << " glass " << c.glass << " cut " << c.cut);
        auto* blastObj = Obj("Blast", nullptr, false);
        blastObj->transform().SetEulerAngles({0, 90, 0});  // its forward is world +x
        auto* blast = blastObj->AddComponent<Break_Blast_Obj>();
        blast->IS_House = c.house;
        blast->IS_Glass = c.glass;
        blast->IS_CUT_ZOMBIE = c.cut;
        std::vector<pw::RigidBody*> pieces;
        // Both ends of the random range must turn up. For the widest range, 5 to 59, 600 evenly
        // spread draws miss a given end only about once in 60,000 runs.
        for (int i = 0; i < 600; ++i) {
            // Each body sits below a chunk of its own, so the blast has to search deeper than its
            // direct children.
            auto* body = Obj("Piece", Obj("Chunk", blastObj))->AddComponent<pw::RigidBody>();
            body->useGravity = false;
            body->mass = 5;  // accelerations ignore it
            pieces.push_back(body);
        }
        // An inactive piece must be left out of the list and get no push.
        auto* hidden = Obj("Hidden", blastObj, false)->AddComponent<pw::RigidBody>();
        hidden->useGravity = false;
        blastObj->SetActive(true);
        EXPECT_EQ(blast->child_Obj.size(), pieces.size());

        Frame(0.02);  // one physics step
        // Both start outside the expected ranges, so the first piece replaces them.
        int lo = 1000, hi = -1;
        for (auto* body : pieces) {
            const pw::Vector3 v = body->velocity;
            // One step adds acceleration times step length, so dividing by the step gives back the
            // strength drawn. It must be a whole number.
            const float s = v.y / pw::Time::kFixedStepSeconds;
            ASSERT_NEAR(s, std::round(s), 1e-3f);
            lo = std::min(lo, static_cast<int>(std::round(s)));
            hi = std::max(hi, static_cast<int>(std::round(s)));
            // The upward and horizontal parts are equally strong. The object's forward is +x, so
            // backwards means v.x equals -v.y; otherwise the push follows world +z and v.z equals
            // v.y.
            if (c.backwards) {
                ASSERT_NEAR(v.x, -v.y, 1e-4f);
                ASSERT_NEAR(v.z, 0.0f, 1e-4f);
            } else {
                ASSERT_NEAR(v.z, v.y, 1e-4f);
                ASSERT_NEAR(v.x, 0.0f, 1e-4f);
            }
        }
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
        EXPECT_EQ(hidden->velocity, pw::Vector3{});

        // The handle turns false once the object is destroyed, which a raw pointer could not show.
        // Removal must fall between about 3.42 and 3.62 s.
        pw::Ref<pw::SceneObject> handle(blastObj);
        RunGameSeconds(3.4);
        EXPECT_TRUE(handle);
        RunGameSeconds(0.2);
        EXPECT_EQ(static_cast<bool>(handle), !c.selfDestroy);
    }
}

TEST_F(BlastAndFadeTest, SwitchingTheBlastBackOnPushesThePiecesAgain) {
    auto* blastObj = Obj("Glass", nullptr, false);
    auto* blast = blastObj->AddComponent<Break_Blast_Obj>();
    blast->IS_Glass = true;
    blast->IS_CUT_ZOMBIE = true;  // stays in the scene
    auto* body = Obj("Shard", blastObj)->AddComponent<pw::RigidBody>();
    body->useGravity = false;
    blastObj->SetActive(true);
    Frame(0.02);
    const float first = body->velocity.y;
    ASSERT_GE(first, 150 * pw::Time::kFixedStepSeconds - 1e-4f);
    // With gravity off, the speed gained after this switch comes from the second push alone, so
    // the difference from the first speed must again lie in the glass range.
    blast->SetEnabled(false);
    blast->SetEnabled(true);  // the shard is in play this time
    Frame(0.02);
    EXPECT_GE(body->velocity.y - first, 150 * pw::Time::kFixedStepSeconds - 1e-4f);
    EXPECT_LE(body->velocity.y - first, 179 * pw::Time::kFixedStepSeconds + 1e-4f);
}

class FadeTest : public BlastAndFadeTest {
protected:
    struct Rig {
        ColorChange* fade;
        pw::SkinnedMesh* mesh;
        pw::Material* fadeMat;
    };
    Rig MakeFade(float delay, float duration) {
        auto* o = Obj("ZombieBody", nullptr, false);
        auto* mesh = o->AddComponent<pw::SkinnedMesh>();
        auto* materials = Obj("Materials", nullptr, false);
        auto* skin = materials->AddComponent<pw::Material>();
        auto* eyes = materials->AddComponent<pw::Material>();
        // The texture offset serves as a mark: the renderer hands out copies, so pointers would
        // not tell which material sits in a slot.
        eyes->mainTextureOffset = {1, 1};
        mesh->sharedMaterials = {skin, eyes};
        auto* fadeMat = materials->AddComponent<pw::Material>();
        fadeMat->mainTextureOffset = {7, 7};  // to know it again in the renderer's list
        auto* fade = o->AddComponent<ColorChange>();
        fade->delay_Time = delay;
        fade->duration = duration;
        fade->New_fade_Mat = fadeMat;
        o->SetActive(true);
        return {fade, mesh, fadeMat};
    }
};

TEST_F(FadeTest, FadeStartsAfterItsDelayAndStopsAfterOneAndAHalfSeconds) {
    Rig rig = MakeFade(0.5f, 3.0f);
    // Ends just before the 0.5 s delay; the next 0.1 s passes it.
    RunGameSeconds(0.45);
    EXPECT_FALSE(rig.fade->IS_CALL_START);
    EXPECT_EQ(rig.mesh->materials()[0]->color, pw::Color::white());

    RunGameSeconds(0.1);
    ASSERT_TRUE(rig.fade->IS_CALL_START);
    std::vector<pw::Material*> mats = rig.mesh->materials();
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_EQ(mats[0]->mainTextureOffset, (pw::Vector2{7, 7}));  // the fade material, as an own copy
    EXPECT_EQ(mats[1]->mainTextureOffset, (pw::Vector2{1, 1}));

    // The fade began at about 0.5 s and this runs to about 2.05 s, just past its one and a half
    // seconds.
    RunGameSeconds(1.5);
    EXPECT_FALSE(rig.fade->IS_CALL_START);
    // With a 3 s duration the fade stops about half-way and stays there.
    const pw::Color reached = rig.mesh->materials()[0]->color;
    // 1.5 s of a 3 s fade takes alpha from 1 to about 0.5, while red stays at 1.
    EXPECT_NEAR(reached.a, 0.5f, 0.02f);
    EXPECT_EQ(reached.r, 1.0f);
    // The second material is not swapped for the fade material, yet its colour follows the same
    // fade.
    EXPECT_EQ(rig.mesh->materials()[1]->color, reached);
    RunGameSeconds(2);
    EXPECT_EQ(rig.mesh->materials()[0]->color, reached);
    EXPECT_EQ(rig.fadeMat->color, pw::Color::white());  // the shared material is untouched
}

TEST_F(FadeTest, ShortDurationEndsFullyTransparent) {
    // A 1 s fade finishes within the one and a half seconds allowed. A duration of 0 must also end
    // at exactly alpha 0.
    for (float duration : {1.0f, 0.0f}) {
        pw::Runtime::Get().Reset();
        Rig rig = MakeFade(0.0f, duration);
        RunGameSeconds(2);
        EXPECT_EQ(rig.mesh->materials()[0]->color, (pw::Color{1, 1, 1, 0})) << duration;
    }
}

}  // namespace
