// The truck's pass (coming in, waiting, driving off, reset), its rims and the blast pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/host/settings.h"
#include "platform/services/audio.h"
#include "platform/services/rigid_body.h"
#include "state/keys.h"
#include "support/workshop_world_fixture.h"
#include "workshop/ForceDestroy.h"

namespace {

using pwtest::WorkshopWorldTest;

// Follows the truck through its pass and checks the blast push on wreck pieces. The truck drives
// until it touches the waiting marker, stands until a finished tire touches it, drives off, and at
// the reset marker returns to its start and reads the stored rim again. Some tests let physics
// find these contacts by placing markers on the road. Others call the trigger handler directly,
// with markers far above the road so that no real contact interferes. The rim in the settings
// picks which rim and fitted tire are shown.
class TruckTest : public WorkshopWorldTest {};

TEST_F(TruckTest, FullPassThroughTheFourStates) {
    MakeSoundBoard();
    pw::Settings::SetInt(keys::CURRENT_WHEEL_RIM, 0);
    TruckRig rig = MakeTruck(3);
    Tagged("Waiting_CAR_POS", {0, 0, 10});
    Tagged("VEHICLE_RESET_POS", {0, 0, 30});
    Frames(1);

    // Coming in: running, the waiting model, wheels still, no tire shown.
    EXPECT_TRUE(rig.car->IS_Running);
    EXPECT_TRUE(rig.sub->activeSelf());
    EXPECT_FALSE(rig.demo->activeSelf());
    EXPECT_FALSE(rig.wheel->enabled());
    EXPECT_EQ(OnlyActive(rig.rims), 0);
    EXPECT_EQ(OnlyActive(rig.fitTires), -1);

    // Waiting at the fitting spot.
    ASSERT_TRUE(FramesUntil([&] { return !rig.car->IS_Running; }));
    const float waitZ = rig.car->transform().position().z;
    // The truck stops on contact, about one unit short of the marker's centre at 10. The tolerance
    // covers one frame of travel, 4 / 60 or about 0.07 units.
    EXPECT_NEAR(waitZ, 9.0f, 0.1f);
    Frames(30);
    EXPECT_EQ(rig.car->transform().position().z, waitZ);
    EXPECT_TRUE(rig.sub->activeSelf());
    EXPECT_FALSE(rig.wheel->enabled());

    // The finished tire arrives: driving off with the fitted tire of rim 0 and spinning wheels.
    pw::SceneObject* tire = Tagged("NEW_TIRE_FIT", {0, 0, waitZ});
    Frames(1);
    EXPECT_TRUE(rig.car->IS_Running);
    EXPECT_FALSE(rig.sub->activeSelf());
    EXPECT_TRUE(rig.demo->activeSelf());
    EXPECT_EQ(OnlyActive(rig.fitTires), 0);
    EXPECT_TRUE(rig.wheel->enabled());
    EXPECT_EQ(pw::Audio::PlayCount("tire_fit"), 1);
    EXPECT_EQ(pw::Audio::PlayCount("car_engine"), 1);
    // Left active, it would still lie in the truck's path on the second pass, where a plain wait
    // is expected.
    tire->SetActive(false);  // its ride animation takes it away

    // The level moved on meanwhile; at the end of the road the truck comes back with rim 2.
    pw::Settings::SetInt(keys::CURRENT_WHEEL_RIM, 2);
    // The truck is past z = 9 and moving forward, so a z below 1 can only mean that the reset put
    // it back at its start.
    ASSERT_TRUE(FramesUntil([&] { return rig.car->transform().position().z < 1.0f; }));
    EXPECT_TRUE(rig.car->IS_Running);
    EXPECT_TRUE(rig.sub->activeSelf());
    EXPECT_FALSE(rig.demo->activeSelf());
    EXPECT_FALSE(rig.wheel->enabled());
    EXPECT_EQ(OnlyActive(rig.rims), 2);
    EXPECT_EQ(OnlyActive(rig.fitTires), -1);
    EXPECT_EQ(rig.car->Blank_Tire_Obj.Get(), rig.fitTires[2]);

    // And it waits again at the same spot.
    ASSERT_TRUE(FramesUntil([&] { return !rig.car->IS_Running; }));
    // Exact equality holds only if the reset restores the start position without drift, so that
    // the same frame steps add up to the same floats.
    EXPECT_EQ(rig.car->transform().position().z, waitZ);
}

TEST_F(TruckTest, SecondTireContactInOnePassIsIgnored) {
    MakeSoundBoard();
    TruckRig rig = MakeTruck(2);
    Frames(1);
    // The heights of 50, 60 and 70 keep these colliders away from the truck, so the only contacts
    // are the ones passed in below.
    pw::SceneObject* first = Tagged("NEW_TIRE_FIT", {0, 50, 0});
    pw::SceneObject* second = Tagged("NEW_TIRE_FIT", {0, 60, 0});
    pw::SceneObject* wait = Tagged("Waiting_CAR_POS", {0, 70, 0});

    rig.car->OnTriggerEnter(ColliderOf(first));
    rig.car->OnTriggerEnter(ColliderOf(wait));  // fitted already: it drives past the waiting point
    EXPECT_TRUE(rig.car->IS_Running);
    rig.car->OnTriggerEnter(ColliderOf(second));
    EXPECT_TRUE(rig.car->IS_Running);
    EXPECT_EQ(pw::Audio::PlayCount("tire_fit"), 1);
    EXPECT_EQ(pw::Audio::PlayCount("car_engine"), 1);
    EXPECT_TRUE(rig.demo->activeSelf());
}

// Local and world angles differ here: 30 degrees under a parent turned by 90 is 120 in the world.
// Restoring the world angle as a local one would give 120 instead of 30.
TEST_F(TruckTest, ResetRestoresLocalEulerAnglesUnderARotatedParent) {
    pw::SceneObject* road = Obj("Road");
    road->transform().SetEulerAngles({0, 90, 0});
    road->transform().SetPosition({5, 0, 0});
    TruckRig rig = MakeTruck(1, {5, 0, 0}, road);
    // The angle is set before the first frame, so that it is part of the start pose the truck
    // remembers.
    rig.car->transform().SetLocalEulerAngles({0, 30, 0});
    const pw::Vector3 startWorld = rig.car->transform().position();
    Frames(20);
    // Twenty frames at 4 units a second cover about 1.3 units, enough to show that the reset
    // really moves the truck back.
    ASSERT_GT(pw::Vector3::Distance(rig.car->transform().position(), startWorld), 1.0f);
    rig.car->transform().SetLocalEulerAngles({0, 75, 0});  // something turned it on the road

    rig.car->OnTriggerEnter(ColliderOf(Tagged("VEHICLE_RESET_POS", {0, 80, 0})));

    const pw::Vector3 local = rig.car->transform().localEulerAngles();
    EXPECT_NEAR(local.x, 0.0f, 1e-3f);
    EXPECT_NEAR(local.y, 30.0f, 1e-3f);
    EXPECT_NEAR(local.z, 0.0f, 1e-3f);
    const pw::Vector3 p = rig.car->transform().position();
    EXPECT_NEAR(p.x, startWorld.x, 1e-4f);
    EXPECT_NEAR(p.y, startWorld.y, 1e-4f);
    EXPECT_NEAR(p.z, startWorld.z, 1e-4f);
    EXPECT_TRUE(rig.car->IS_Running);
}

TEST_F(TruckTest, RimBeyondTheModelsKeepsThePreviousTire) {
    pw::Settings::SetInt(keys::CURRENT_WHEEL_RIM, 1);
    TruckRig rig = MakeTruck(2);
    Frames(1);
    ASSERT_EQ(rig.car->Blank_Tire_Obj.Get(), rig.fitTires[1]);

    // Two tires give the valid indices 0 and 1, so rim 2 is the first one out of range. The shown
    // rim and the fitted tire must both stay at 1.
    pw::Settings::SetInt(keys::CURRENT_WHEEL_RIM, 2);
    rig.car->OnTriggerEnter(ColliderOf(Tagged("VEHICLE_RESET_POS", {0, 80, 0})));
    EXPECT_EQ(rig.car->Blank_Tire_Obj.Get(), rig.fitTires[1]);
    EXPECT_EQ(OnlyActive(rig.rims), 1);
    EXPECT_EQ(pw::Log::CountCaptured("Car_MovementManager on 'Truck': no fitted tire for rim 2 (have 2)"), 1);

    // The lower bound matters as well: a negative index must also keep the previous models.
    pw::Settings::SetInt(keys::CURRENT_WHEEL_RIM, -1);  // a damaged save
    rig.car->OnTriggerEnter(ColliderOf(Tagged("VEHICLE_RESET_POS", {0, 90, 0})));
    EXPECT_EQ(rig.car->Blank_Tire_Obj.Get(), rig.fitTires[1]);
    EXPECT_EQ(OnlyActive(rig.rims), 1);
}

TEST_F(TruckTest, SpeedFollowsTheTimeScale) {
    TruckRig rig = MakeTruck(1);
    Frames(1);
    const float z0 = rig.car->transform().position().z;
    pw::Time::SetScale(1.4f);
    Frames(60);  // one real second
    // The base speed is 4 units a second, and 4 * 1.4 = 5.6 over sixty frames of 1/60 s.
    EXPECT_NEAR(rig.car->transform().position().z - z0, 5.6f, 1e-3f);
}

TEST_F(TruckTest, BlastForceIsAWholeNumberFrom800To999AlongTheRootUp) {
    // The fixed seed makes the draws repeatable. With 2000 draws over 200 possible values, both
    // end values are very likely to turn up.
    pw::Random::Seed(7);
    pw::SceneObject* root = Obj("Wreck");
    root->transform().SetEulerAngles({0, 0, 90});  // up is world -x
    std::vector<pw::RigidBody*> bodies;
    for (int i = 0; i < 2000; ++i) {
        // Each piece is built inactive, because the push is given when the object is switched on
        // and the body must have its settings by then.
        auto* piece = Obj("Piece", Obj("Group", root), false);
        auto* body = piece->AddComponent<pw::RigidBody>();
        body->useGravity = false;
        body->mass = 2;
        piece->AddComponent<ForceDestroy>();
        bodies.push_back(body);
        piece->SetActive(true);
    }
    Frame(0.02);  // one physics step

    std::set<int> seen;
    for (auto* body : bodies) {
        const pw::Vector3 v = body->velocity;
        EXPECT_NEAR(v.y, 0.0f, 1e-3f);
        EXPECT_LT(v.x, 0.0f);
        // This turns the velocity back into the force: v = force / mass * step. With mass 2 and a
        // step of 0.02 s, a force of 800 gives a speed of 8.
        const float n = -v.x * 2.0f / pw::Time::kFixedStepSeconds;
        const float whole = std::round(n);
        EXPECT_NEAR(n, whole, 1e-2f);
        seen.insert(static_cast<int>(whole));
    }
    EXPECT_EQ(*seen.begin(), 800);  // both ends come up, and nothing beyond them
    EXPECT_EQ(*seen.rbegin(), 999);

    // Switched off and on again, a piece is pushed again.
    bodies[0]->Stop();
    // Clearing the old velocity makes the final check measure the second push alone.
    bodies[0]->velocity = {};
    bodies[0]->gameObject().SetActive(false);
    bodies[0]->gameObject().SetActive(true);
    Frame(0.02);
    // The weakest push, 800, gives -8, so any full push passes this limit.
    EXPECT_LT(bodies[0]->velocity.x, -7.9f);
}

}  // namespace
