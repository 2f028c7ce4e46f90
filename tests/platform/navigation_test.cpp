/*
 * Checks an agent that walks in a straight line over the ground plane: its speed, facing, stopping
 * distance and arrival, and how game time and disabling affect it.
 */
#include "platform/services/navigation.h"

#include <cmath>

#include "support/runtime_fixture.h"

namespace {

using Navigation = pwtest::RuntimeTest;

pw::NavAgent* MakeWalker(pw::Vector3 at, float speed, float stop) {
    // Inactive until its position, speed and stopping distance are set, so it never runs with
    // other values.
    auto* o = pw::SceneObject::Create("zombie", nullptr, false);
    o->transform().SetPosition(at);
    auto* agent = o->AddComponent<pw::NavAgent>();
    agent->speed = speed;
    agent->stoppingDistance = stop;
    o->SetActive(true);
    return agent;
}

TEST_F(Navigation, WalksStraightOverTheGroundAndStopsShortOfTheDestination) {
    auto* agent = MakeWalker({0, 0.5f, 0}, 2, 1);
    EXPECT_TRUE(agent->SetDestination({6, 3, 8}));  // 10 units away in the ground plane
    EXPECT_FLOAT_EQ(agent->remainingDistance(), 10);
    RunGameSeconds(1);
    pw::Vector3 p = agent->transform().position();
    // One second at speed 2 along the direction (0.6, 0.8) gives x = 1.2 and z = 1.6.
    EXPECT_NEAR(p.x, 1.2f, 1e-3f);
    EXPECT_NEAR(p.z, 1.6f, 1e-3f);
    EXPECT_EQ(p.y, 0.5f);                                      // the height is kept
    EXPECT_NEAR(agent->transform().forward().x, 0.6f, 1e-4f);  // facing the way it walks

    RunGameSeconds(10);
    EXPECT_NEAR(agent->remainingDistance(), 1, 1e-4f);
    pw::Vector3 rest = agent->transform().position();
    RunGameSeconds(1);
    EXPECT_EQ(agent->transform().position(), rest);

    // Without a stopping distance it lands exactly on the spot.
    auto* exact = MakeWalker({0, 0, 0}, 3, 0);
    // The spot is about 0.22 away and a frame covers 0.05, so the last step has to be cut short to
    // land on it.
    exact->SetDestination({0.1f, 0, 0.2f});
    RunGameSeconds(0.5);
    EXPECT_EQ(exact->transform().position(), (pw::Vector3{0.1f, 0, 0.2f}));
}

TEST_F(Navigation, FollowsGameTimeAndOnlyWalksWhileEnabled) {
    auto* agent = MakeWalker({0, 0, 0}, 1, 0);
    agent->SetDestination({0, 0, 100});
    pw::Time::SetScale(2);
    Frames(30);  // half a real second at double speed
    EXPECT_NEAR(agent->transform().position().z, 1, 1e-3f);

    agent->SetEnabled(false);
    EXPECT_FALSE(agent->SetDestination({0, 0, -100}));
    // Disabling drops the path, so after enabling again the agent needs a new destination.
    EXPECT_FALSE(agent->hasPath());
    RunGameSeconds(1);
    EXPECT_NEAR(agent->transform().position().z, 1, 1e-3f);
    EXPECT_EQ(agent->remainingDistance(), 0);

    agent->SetEnabled(true);
    EXPECT_TRUE(agent->SetDestination({0, 0, 100}));
    // At scale 0 game time stands still, so sixty frames move nothing.
    pw::Time::SetScale(0);
    Frames(60);
    EXPECT_NEAR(agent->transform().position().z, 1, 1e-3f);
}

}  // namespace
