/*
 * Drives the drawing components through scene objects and reads their state back: play flags,
 * materials, blend weights, trail points and tint colours. No image is compared. Effects and
 * trails depend on time, so their tests step frames or game seconds between a change and its
 * check, while the material, blend shape and tint tests read results straight after the calls. The
 * fixture supplies the runtime and the captured log that the blend shape test counts.
 */
#include "platform/services/render.h"

#include "platform/core/runtime.h"
#include "support/runtime_fixture.h"

namespace {

using Render = pwtest::RuntimeTest;

TEST_F(Render, ParticleEffectPlaysForItsDurationAndWithItsChildren) {
    auto* root = pw::SceneObject::Create("merge_fx");
    auto* burst = root->AddComponent<pw::ParticleEffect>();
    burst->duration = 0.5f;
    auto* sparks = pw::SceneObject::Create("sparks", root)->AddComponent<pw::ParticleEffect>();
    sparks->looping = true;
    EXPECT_FALSE(burst->isPlaying());

    burst->Play();
    EXPECT_TRUE(burst->isPlaying());
    EXPECT_TRUE(sparks->isPlaying());
    // Exactly the burst's duration, so the end itself already counts as finished. The looping
    // child, started by the parent's Play, runs on past it.
    RunGameSeconds(0.5);
    EXPECT_FALSE(burst->isPlaying());
    EXPECT_TRUE(sparks->isPlaying());
    burst->Play();  // again, from the beginning
    EXPECT_EQ(burst->playCount(), 2);
    EXPECT_EQ(burst->age(), 0.0f);

    root->SetActive(false);
    EXPECT_FALSE(burst->isPlaying());
    EXPECT_FALSE(sparks->isPlaying());
    burst->Play();  // an effect on an inactive object does not play
    EXPECT_FALSE(burst->isPlaying());
}

TEST_F(Render, OwnMaterialCopiesLeaveTheSharedOneAlone) {
    auto* assets = pw::SceneObject::Create("Materials", nullptr, false);
    auto* skin = assets->AddComponent<pw::Material>();
    auto* fade = assets->AddComponent<pw::Material>();
    fade->color = {1, 1, 1, 0.5f};

    auto* a = pw::SceneObject::Create("zombie_a")->AddComponent<pw::SkinnedMesh>();
    auto* b = pw::SceneObject::Create("zombie_b")->AddComponent<pw::SkinnedMesh>();
    a->sharedMaterials = {skin, skin};
    b->sharedMaterials = {skin};

    // The fade: swap the first material, then colour every own copy.
    a->SetMaterial(0, fade);
    // Slot 0 now derives from fade and slot 1 still from skin. Writing 0.25 through these pointers
    // must leave fade at 0.5 and skin white, or b, which draws with skin, would fade too.
    for (pw::Material* m : a->materials()) m->color = {1, 1, 1, 0.25f};
    EXPECT_EQ(a->material()->color.a, 0.25f);
    EXPECT_EQ(a->materials()[1]->color.a, 0.25f);
    EXPECT_EQ(fade->color.a, 0.5f);
    EXPECT_EQ(skin->color, pw::Color::white());
    EXPECT_EQ(b->DrawColor(), pw::Color::white());
    EXPECT_EQ(a->materials().size(), 2u);  // copies are made once

    // A scroller on the shared material moves every renderer that uses it.
    skin->SetTextureOffset("_MainTex", {3.65f, 0});
    EXPECT_EQ(b->sharedMaterial()->mainTextureOffset.x, 3.65f);

    // A copy of the object brings its own copies along.
    auto* copy = pw::CreateCopy(a->gameObject())->GetComponent<pw::SkinnedMesh>();
    // If the copied object still pointed at a's own materials, painting it black would also change
    // the 0.25 alpha read from a below.
    ASSERT_NE(copy->material(), nullptr);
    copy->material()->color = pw::Color::black();
    EXPECT_EQ(a->material()->color.a, 0.25f);
}

TEST_F(Render, BlendShapesByIndexAndName) {
    auto* tire = pw::SceneObject::Create("tire")->AddComponent<pw::SkinnedMesh>();
    tire->blendShapeNames = {"inflate", "bulge"};
    tire->SetBlendShapeWeight(0, 95);
    tire->SetBlendShapeWeight(0, tire->GetBlendShapeWeight(0) + 15);
    EXPECT_EQ(tire->GetBlendShapeWeight(0), 110.0f);  // weights are not clamped
    EXPECT_EQ(tire->GetBlendShapeWeight(1), 0.0f);
    EXPECT_EQ(tire->GetBlendShapeIndex("bulge"), 1);
    EXPECT_EQ(tire->GetBlendShapeIndex("Bulge"), -1);
    EXPECT_TRUE(pw::Log::Captured().empty());
    // With two names the valid indices are 0 and 1. This write and the read at -1 each log one
    // line, which makes the two counted below; the read still returns 0.
    tire->SetBlendShapeWeight(2, 1);
    EXPECT_EQ(tire->GetBlendShapeWeight(-1), 0.0f);
    EXPECT_EQ(pw::Log::Captured().size(), 2u);
}

TEST_F(Render, TrailKeepsRecentPointsAndStartsEmptyWhenShownAgain) {
    auto* o = pw::SceneObject::Create("trail");
    auto* trail = o->AddComponent<pw::Trail>();
    trail->time = 0.1f;
    for (int i = 0; i < 30; ++i) {
        o->transform().SetPosition({static_cast<float>(i), 0, 0});
        Frame();
    }
    // 0.1 s spans 6 frame intervals, hence 7 points, at x = 23 to 29.
    EXPECT_EQ(trail->pointCount(), 7);  // the last 0.1 s at 60 frames a second, both ends included
    EXPECT_EQ(trail->point(trail->pointCount() - 1).x, 29.0f);
    o->SetActive(false);
    o->SetActive(true);
    // Checked before another frame runs, so the switch off and on must itself have dropped the old
    // points.
    EXPECT_EQ(trail->pointCount(), 0);

    trail->emitting = false;
    o->transform().SetPosition({50, 0, 0});
    Frames(3);
    EXPECT_EQ(trail->pointCount(), 0);
}

TEST_F(Render, ShapeIsTintedByItsRenderer) {
    auto* o = pw::SceneObject::Create("box");
    auto* shape = o->AddComponent<pw::Shape>();
    shape->color = {0.5f, 1, 1, 1};
    EXPECT_EQ(shape->DrawColor(), (pw::Color{0.5f, 1, 1, 1}));
    auto* mat = o->AddComponent<pw::Material>();
    mat->color = {1, 0.5f, 1, 0.5f};
    o->AddComponent<pw::Renderer>()->SetSharedMaterial(mat);
    // The tint multiplies channel by channel: 0.5*1, 1*0.5, 1*1, 1*0.5.
    EXPECT_EQ(shape->DrawColor(), (pw::Color{0.5f, 0.5f, 1, 0.5f}));
}

}  // namespace
