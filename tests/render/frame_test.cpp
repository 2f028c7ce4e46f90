// What a frame submits for the objects of a scene: what the game sets on meshes and materials is
// exactly what is drawn (blend weight, colour, texture offset, active and enabled flags), and the
// camera's projection agrees with the game's own.
#include "render/frame.h"

#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/services/animation.h"
#include "platform/services/camera.h"
#include "platform/services/render.h"
#include "support/runtime_fixture.h"

namespace {

// Gives each test a tilted main camera and one reusable frame. Tests build shapes with Part(),
// fill the frame with Collect() and read it through its batches or All().
class FrameTest : public pwtest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        auto* cam = pw::SceneObject::Create("camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<pw::Camera>();
        cam->transform().SetLocalPosition({0, 5, -10});
        cam->transform().SetLocalRotation(pw::Quaternion::Euler(25, 0, 0));
    }

    pw::Shape* Part(const char* name, pw::SceneObject* parent = nullptr, pw::Vector3 at = {}) {
        auto* o = pw::SceneObject::Create(name, parent);
        o->transform().SetLocalPosition(at);
        return o->AddComponent<pw::Shape>();
    }

    // Refills the single frame member, so a reference from an earlier call shows the newest
    // collection. The aspect is that of a portrait screen, 1080 / 1920 = 0.5625.
    const render::Frame& Collect() {
        render::CollectFrame(*camera, 1080.0f / 1920.0f, frame);
        return frame;
    }

    // Every instance of the frame, opaque and see-through.
    std::vector<render::Instance> All() const {
        // The instances are copied, so the result stays valid after the next Collect().
        std::vector<render::Instance> out;
        for (const render::Batch& b : frame.batches) {
            out.insert(out.end(), b.opaque.begin(), b.opaque.end());
            out.insert(out.end(), b.receivers.begin(), b.receivers.end());
            out.insert(out.end(), b.blended.begin(), b.blended.end());
        }
        return out;
    }

    pw::Camera* camera = nullptr;
    render::Frame frame;
};

TEST_F(FrameTest, AModelsPartsShowItsBlendWeightTintAndTextureOffset) {
    pw::Shape* tire = Part("tire");
    auto* mesh = tire->gameObject().AddComponent<pw::SkinnedMesh>();
    mesh->blendShapeNames = {"Inflate"};
    auto* paint = tire->gameObject().AddComponent<pw::Material>();
    paint->color = {1, 0.5f, 0.5f, 1};
    paint->mainTextureOffset = {0.25f, -0.5f};
    mesh->SetSharedMaterial(paint);
    // The hub has no mesh or material of its own, yet must show the weight, tint and offset set on
    // its parent. Its own green is 1 and the paint's is 0.5, so it draws with 0.5.
    Part("hub", &tire->gameObject())->color = {0.5f, 1, 1, 1};

    // Weights are percentages and are drawn as fractions held to 0..1: 37.5 gives 0.375, 130 gives
    // 1 and -5 gives 0.
    struct Case {
        float weight, drawn;
    } cases[] = {{0, 0}, {37.5f, 0.375f}, {99, 0.99f}, {100, 1}, {130, 1}, {-5, 0}};
    for (const Case& c : cases) {
        mesh->SetBlendShapeWeight(0, c.weight);
        Collect();
        std::vector<render::Instance> all = All();
        ASSERT_EQ(all.size(), 2u);
        for (const render::Instance& in : all) {
            EXPECT_FLOAT_EQ(in.params[0], c.drawn) << "weight " << c.weight;
            EXPECT_FLOAT_EQ(in.extra[0], 0.25f);
            EXPECT_FLOAT_EQ(in.extra[1], -0.5f);
        }
    }
    // The tint multiplies each part's own colour.
    EXPECT_FLOAT_EQ(All()[0].color[1] * All()[1].color[1], 0.5f * 0.5f);
}

// Of the eight shapes made here three are drawn: "shown" as opaque, "floor" as a receiver and
// "ghost" as blended. The other five must not appear in any list.
TEST_F(FrameTest, OnlyActiveVisibleEnabledAndOpaqueShapesDrawAsSuch) {
    pw::Shape* shown = Part("shown");
    pw::Shape* hidden = Part("hidden");
    hidden->visible = false;
    pw::Shape* off = Part("off");
    Part("child of off", &off->gameObject());
    // Only the parent is switched off. The child's own flag is untouched, so it must drop out
    // because of its parent.
    off->gameObject().SetActive(false);
    pw::Shape* ghost = Part("ghost");
    ghost->color.a = 0.5f;
    pw::Shape* gone = Part("faded out");
    // At alpha 0 a shape is left out altogether, while the ghost's 0.5 puts it among the blended
    // ones.
    gone->color.a = 0;
    Part("floor")->castShadows = false;
    pw::Shape* unrendered = Part("disabled renderer");
    // The shape's visible flag stays as it was; the disabled Renderer beside it is what must hide
    // it.
    unrendered->gameObject().AddComponent<pw::Renderer>()->SetEnabled(false);
    (void)shown;

    Collect();
    size_t opaque = 0, receivers = 0, blended = 0;
    for (const render::Batch& b : frame.batches) {
        opaque += b.opaque.size();
        receivers += b.receivers.size();
        blended += b.blended.size();
    }
    EXPECT_EQ(opaque, 1u);
    EXPECT_EQ(receivers, 1u);  // drawn, but left out of the shadow map
    EXPECT_EQ(blended, 1u);
    EXPECT_EQ(frame.shapes, 3);
}

TEST_F(FrameTest, TheProjectionPutsAPointWhereTheGamesCameraDoes) {
    // Both size settings are given in both passes, so only the orthographic flag differs between
    // them.
    for (bool ortho : {false, true}) {
        camera->orthographic = ortho;
        camera->orthographicSize = 6;
        camera->fieldOfView = 40;
        render::FrameCamera fc = render::MakeFrameCamera(*camera, 1080.0f / 1920.0f);
        for (pw::Vector3 p : {pw::Vector3{0, 0, 0}, pw::Vector3{3, 1, 4}, pw::Vector3{-2, 2, 8}}) {
            pw::Vector3 game = camera->WorldToScreenPoint(p);
            pw::Vector3 ndc = fc.viewProjection.TransformPoint(p);
            // Maps -1..1 to pixels: an ndc.x of 0 becomes 0.5 * 1080 = 540, the middle of the
            // screen. Half a pixel of difference is allowed.
            EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * 1080, game.x, 0.5f) << ortho;
            EXPECT_NEAR((ndc.y * 0.5f + 0.5f) * 1920, game.y, 0.5f) << ortho;
            // Depth must lie strictly between the near and far limits, or the point would be
            // clipped although its x and y agree.
            EXPECT_GT(ndc.z, -1);
            EXPECT_LT(ndc.z, 1);
        }
    }
}

TEST_F(FrameTest, LimbsSwingWithTheClipAndPlayingEffectsAddSparks) {
    auto* figure = pw::SceneObject::Create("figure");
    auto* anim = figure->AddComponent<pw::Animation>();
    pw::AnimationClip walk;
    walk.name = "Walk";
    walk.wrapMode = pw::WrapMode::Loop;
    // Two equal keys one second apart: the clip itself moves nothing, so any turn of the leg comes
    // from its swing.
    walk.keys = {pw::Keyframe{0, {}, {}, pw::Vector3::one()}, pw::Keyframe{1, {}, {}, pw::Vector3::one()}};
    anim->clips = {walk};
    pw::Shape* leg = Part("leg", figure);
    leg->swing = {30, 0, 0};
    leg->center = {0, -0.5f, 0};
    anim->Play("Walk");
    RunGameSeconds(0.25);  // a quarter through: the swing is at its full 30 degrees
    Collect();
    ASSERT_EQ(All().size(), 1u);
    render::Mat4 m = All()[0].model;
    // The leg's centre hangs 0.5 below the hip, turned 30 degrees about x.
    EXPECT_NEAR(m.at(1, 3), -0.5f * std::cos(30 * pw::math::kDeg2Rad), 0.03f);
    // The sideways shift is 0.5 * sin 30 = 0.25, and the height above is about -0.433. The
    // absolute value accepts a swing to either side.
    EXPECT_NEAR(std::fabs(m.at(2, 3)), 0.5f * std::sin(30 * pw::math::kDeg2Rad), 0.03f);
    EXPECT_EQ(figure->transform().localRotation(), pw::Quaternion::identity());  // drawing only

    auto* fx = pw::SceneObject::Create("fx")->AddComponent<pw::ParticleEffect>();
    Collect();
    EXPECT_EQ(frame.particles, 0);
    fx->Play();
    // The effect gets a frame to run in before its sparks are counted.
    Frame();
    Collect();
    EXPECT_GT(frame.particles, 0);
}

}  // namespace
