/*
 * Checks how a camera maps between screen pixels, viewport fractions and world points, which ray
 * it sends through a pixel, which camera counts as the main one, and which screen sizes are taken.
 * The fixture sets a 1000 by 500 screen, so the pixel inputs and the aspect of 2 in the expected
 * values hold for that size only. Positions for an unturned camera are worked out by hand, while a
 * turned one is compared with its own inverse mapping or with the ray.
 */
#include "platform/services/camera.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "support/runtime_fixture.h"

namespace {

using pw::Vector3;

class CameraTest : public pwtest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // Set after the base set-up, since a runtime reset puts the size back to 1080 by 1920.
        pw::Screen::SetSize(1000, 500);
    }
    static pw::Camera* MakeCamera(const char* name, const char* tag = "Untagged") {
        auto* o = pw::SceneObject::Create(name);
        o->tag = tag;
        return o->AddComponent<pw::Camera>();
    }
};

void ExpectNear(Vector3 a, Vector3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(CameraTest, ScreenPointsAtADepthOfAnUnturnedCamera) {
    auto* cam = MakeCamera("cam");  // at the origin looking along +z, 60 degrees, aspect 2
    // Half the height of the view at depth 10: 10 * tan(30°) is about 5.77, and the aspect of 2
    // makes the half width about 11.55.
    const float halfH = 10 * std::tan(30 * pw::math::kDeg2Rad);
    ExpectNear(cam->ScreenToWorldPoint({500, 250, 10}), {0, 0, 10}, 1e-5f, "centre");
    ExpectNear(cam->ScreenToWorldPoint({1000, 500, 10}), {2 * halfH, halfH, 10}, 1e-4f, "top right");
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 10}), {-2 * halfH, -halfH, 10}, 1e-4f, "bottom left");
    ExpectNear(cam->WorldToViewportPoint({0, 0, 7}), {0.5f, 0.5f, 7}, 1e-6f, "viewport centre");

    cam->orthographic = true;
    cam->orthographicSize = 5;
    // In orthographic mode the size of 5 is half the view height, so the bottom right pixel lies
    // at x = 10, y = -5 whatever its depth.
    ExpectNear(cam->ScreenToWorldPoint({1000, 0, 3}), {10, -5, 3}, 1e-5f, "orthographic corner");
}

TEST_F(CameraTest, ScreenToWorldRoundTripsWithWorldToScreen) {
    auto* cam = MakeCamera("cam");
    cam->transform().SetPosition({0.65f, 2.1f, -10.8f});
    cam->transform().SetEulerAngles({27.64137f, -7, 2.001195f});
    // Each z is a depth in front of the camera; the last point lies outside the screen and must
    // still map back.
    const Vector3 points[] = {{500, 250, 0.3f}, {0, 0, 10}, {1000, 500, 2}, {123, 456, 55}, {-50, 700, 4}};
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        for (Vector3 s : points) {
            Vector3 world = cam->ScreenToWorldPoint(s);
            Vector3 back = cam->WorldToScreenPoint(world);
            ExpectNear(back, s, 2e-3f, ortho ? "orthographic" : "perspective");
        }
    }
}

TEST_F(CameraTest, ATouchAtTheNearClipPlaneAndTheRayThroughIt) {
    auto* cam = MakeCamera("cam");
    cam->transform().SetPosition({0, 5, -5});
    cam->transform().SetEulerAngles({30, 0, 0});
    Vector3 atNear = cam->ScreenToWorldPoint({700, 100, cam->nearClipPlane});
    EXPECT_NEAR(cam->WorldToScreenPoint(atNear).z, 0.3f, 1e-5f);
    pw::Ray ray = cam->ScreenPointToRay({700, 100, 0});
    ExpectNear(ray.origin, atNear, 1e-5f, "ray starts on the near plane");
    Vector3 far = cam->ScreenToWorldPoint({700, 100, 20});
    // GetPoint takes a distance along the ray, which for a pixel off the centre is longer than the
    // difference in depth.
    float along = pw::Vector3::Distance(ray.origin, far);
    ExpectNear(ray.GetPoint(along), far, 1e-3f, "ray passes the same screen point further in");
}

TEST_F(CameraTest, MainPrefersTheTaggedCameraAndSkipsDisabledOnes) {
    EXPECT_EQ(pw::Camera::main(), nullptr);
    auto* first = MakeCamera("first");
    auto* tagged = MakeCamera("tagged", "MainCamera");
    EXPECT_EQ(pw::Camera::main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(pw::Camera::main(), first);
    first->gameObject().SetActive(false);
    EXPECT_EQ(pw::Camera::main(), nullptr);
    tagged->SetEnabled(true);
    EXPECT_EQ(pw::Camera::main(), tagged);
    pw::Runtime::Get().DestroyImmediate(&tagged->gameObject());
    EXPECT_EQ(pw::Camera::main(), nullptr);
}

TEST_F(CameraTest, AScreenWithoutPixelsIsRefusedAndAResetRestoresTheDefault) {
    // One zero side refuses the whole call: the height of 300 is dropped as well, and one log
    // entry is left.
    pw::Screen::SetSize(0, 300);
    EXPECT_EQ(pw::Screen::width(), 1000);
    EXPECT_EQ(pw::Screen::height(), 500);
    EXPECT_EQ(pw::Log::Captured().size(), 1u);
    EXPECT_FLOAT_EQ(MakeCamera("cam")->aspect(), 2.0f);
    pw::Runtime::Get().Reset();
    EXPECT_EQ(pw::Screen::width(), 1080);
    EXPECT_EQ(pw::Screen::height(), 1920);
}

}  // namespace
