// World poses are kept until something in the chain of parents changes, and ray casts reuse the
// boxes of the last physics step: both must notice every change made since.
#include <array>
#include <cmath>
#include <string>

#include "platform/core/scene_object.h"
#include "platform/services/collider.h"
#include "platform/services/physics.h"
#include "support/runtime_fixture.h"

namespace {

using pw::Vector3;
using WorldPose = pwtest::RuntimeTest;

void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST_F(WorldPose, KeptPoseFollowsEveryChangeAboveIt) {
    auto* root = pw::SceneObject::Create("root");
    auto* mid = pw::SceneObject::Create("mid", root);
    auto* leaf = pw::SceneObject::Create("leaf", mid);
    auto* other = pw::SceneObject::Create("other");
    mid->transform().SetLocalPosition({0, 0, 1});
    leaf->transform().SetLocalPosition({1, 0, 0});
    ExpectNear(leaf->transform().position(), {1, 0, 1}, "first read");

    root->transform().SetLocalPosition({10, 0, 0});
    ExpectNear(leaf->transform().position(), {11, 0, 1}, "the top moved");
    mid->transform().SetLocalScale({2, 2, 2});
    ExpectNear(leaf->transform().position(), {12, 0, 1}, "the middle grew");
    root->transform().SetLocalEulerAngles({0, 90, 0});
    ExpectNear(leaf->transform().position(), {11, 0, -2}, "the top turned");

    other->transform().SetLocalPosition({0, 5, 0});
    leaf->transform().SetParent(&other->transform(), false);
    ExpectNear(leaf->transform().position(), {1, 5, 0}, "moved to another parent");
    other->transform().SetLocalPosition({0, 6, 0});
    ExpectNear(leaf->transform().position(), {1, 6, 0}, "the new parent moved");
    root->transform().SetLocalPosition({-10, 0, 0});
    ExpectNear(leaf->transform().position(), {1, 6, 0}, "the old parent no longer counts");
}

// A shift keeps the rotations and scales below; a turn or a new scale above must still reach
// them, also when it follows a shift nobody read. Compared bit for bit with a chain made afresh.
TEST_F(WorldPose, TurnAfterAnUnreadShiftReachesBelow) {
    auto chain = [](const char* name) {
        auto* root = pw::SceneObject::Create(name);
        auto* mid = pw::SceneObject::Create("mid", root);
        auto* leaf = pw::SceneObject::Create("leaf", mid);
        mid->transform().SetLocalEulerAngles({0, 30, 0});
        leaf->transform().SetLocalPosition({1, 0, 0});
        leaf->transform().SetLocalEulerAngles({10, 0, 0});
        leaf->AddComponent<pw::BoxCollider>();
        return std::array<pw::SceneObject*, 3>{root, mid, leaf};
    };
    auto same = [](pw::Transform& a, pw::Transform& b, const char* what) {
        EXPECT_TRUE(a.position() == b.position()) << what;
        EXPECT_TRUE(a.rotation() == b.rotation()) << what;
        EXPECT_TRUE(a.lossyScale() == b.lossyScale()) << what;
        EXPECT_TRUE(a.TransformPoint({1, 2, 3}) == b.TransformPoint({1, 2, 3})) << what;
        pw::OrientedBox boxA, boxB;  // the pose the physics uses
        ASSERT_TRUE(a.gameObject().GetComponent<pw::BoxCollider>()->WorldBox(boxA)) << what;
        ASSERT_TRUE(b.gameObject().GetComponent<pw::BoxCollider>()->WorldBox(boxB)) << what;
        EXPECT_TRUE(boxA.center == boxB.center) << what;
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(boxA.axis[k] == boxB.axis[k] && boxA.half[k] == boxB.half[k]) << what;
    };
    auto kept = chain("kept");
    (void)kept[2]->transform().rotation();
    pw::OrientedBox before;
    kept[2]->GetComponent<pw::BoxCollider>()->WorldBox(before);
    kept[1]->transform().SetLocalPosition({0, 0, 4});  // a shift, not read
    kept[0]->transform().SetLocalEulerAngles({0, 0, 45});
    kept[1]->transform().SetLocalScale({2, 1, 1});
    kept[2]->transform().SetLocalPosition({3, 0, 0});  // a shift below a turn nobody read either
    auto fresh = chain("fresh");
    fresh[1]->transform().SetLocalPosition({0, 0, 4});
    fresh[0]->transform().SetLocalEulerAngles({0, 0, 45});
    fresh[1]->transform().SetLocalScale({2, 1, 1});
    fresh[2]->transform().SetLocalPosition({3, 0, 0});
    same(kept[2]->transform(), fresh[2]->transform(), "after a turn and a scale above");

    kept[0]->transform().SetLocalPosition({5, 5, 5});
    fresh[0]->transform().SetLocalPosition({5, 5, 5});
    same(kept[2]->transform(), fresh[2]->transform(), "after a shift of the top");
}

pw::BoxCollider* Box(const char* name, Vector3 at, pw::SceneObject* parent = nullptr) {
    auto* o = pw::SceneObject::Create(name, parent);
    o->transform().SetPosition(at);
    return o->AddComponent<pw::BoxCollider>();
}

// In a small world a cast looks at every box; in a large one it culls with a grid. Both must see
// the same.
TEST_F(WorldPose, RayCastSeesChangesMadeAfterThePhysicsStep) {
    for (int fillers : {0, 300}) {
        SCOPED_TRACE(fillers);
        pw::Runtime::Get().Reset();
        for (int i = 0; i < fillers; ++i) Box("filler", {3.0f + 0.5f * static_cast<float>(i), 0, 0});
        auto* carrier = pw::SceneObject::Create("carrier");
        auto* near = Box("near", {0, 2, 0}, carrier);
        Box("far", {0, 6, 0});
        Frame();  // a physics step gathers the boxes
        auto nearest = [] {
            auto hit = pw::Physics::CastRay({0, 0, 0}, Vector3::up(), 100);
            return hit ? hit->gameObject()->name : std::string("nothing");
        };
        EXPECT_EQ(nearest(), "near");
        carrier->transform().SetLocalPosition({5, 0, 0});  // moved through its parent, no step since
        EXPECT_EQ(nearest(), "far");
        near->SetSize({11, 1, 1});  // grown back into the ray's way
        EXPECT_EQ(nearest(), "near");
        near->SetEnabled(false);
        EXPECT_EQ(nearest(), "far");
        auto* late = Box("late", {0, 4, 0});  // made after the step
        EXPECT_EQ(nearest(), "late");
        pw::Runtime::Get().DestroyImmediate(&late->gameObject());
        EXPECT_EQ(nearest(), "far");
        Frame();
        EXPECT_EQ(nearest(), "far");
        near->SetEnabled(true);
        Frame();
        EXPECT_EQ(nearest(), "near");  // gathered again, at its grown size
    }
}

}  // namespace
