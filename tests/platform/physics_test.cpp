#include "platform/services/physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/services/collider.h"
#include "platform/services/rigid_body.h"
#include "support/runtime_fixture.h"

namespace {

using pw::Vector3;

// Writes "enter:<other object>" and "exit:<other object>" for every trigger message it gets.
class ContactLog : public pw::Behaviour {
    PW_COMPONENT(ContactLog)
public:
    std::vector<std::string> lines;
    pw::Ref<pw::SceneObject> switchOffOnEnter;  // deactivated from inside the enter handler
    void OnTriggerEnter(pw::Collider& other) override {
        lines.push_back("enter:" + other.gameObject().name);
        if (auto* o = switchOffOnEnter.Get()) o->SetActive(false);
    }
    void OnTriggerExit(pw::Collider& other) override { lines.push_back("exit:" + other.gameObject().name); }
};

// Uses a handle that was never set, as a miswired scene would.
class Miswired : public pw::Behaviour {
    PW_COMPONENT(Miswired)
public:
    pw::Ref<pw::SceneObject> target;
    int reached = 0;
    void OnTriggerEnter(pw::Collider&) override {
        target->SetActive(false);
        ++reached;
    }
};

class PhysicsTest : public pwtest::RuntimeTest {
protected:
    static constexpr double kStep = 0.02;  // one frame = exactly one physics step

    static pw::BoxCollider* Box(const std::string& name, Vector3 position, Vector3 size = Vector3::one(),
                                bool trigger = false, pw::SceneObject* parent = nullptr) {
        auto* o = pw::SceneObject::Create(name, parent);
        o->transform().SetPosition(position);
        auto* c = o->AddComponent<pw::BoxCollider>();
        c->SetSize(size);
        c->isTrigger = trigger;
        return c;
    }
    static ContactLog* Log(pw::Component* c) { return c->gameObject().AddComponent<ContactLog>(); }
    static void Steps(int n) { Frames(n, kStep); }
};

using Lines = std::vector<std::string>;

TEST_F(PhysicsTest, TriggerPairEntersOnceExitsOnceAndBothSidesGetTheOtherCollider) {
    auto* volume = Box("volume", {0, 0, 0}, {2, 2, 2}, true);
    auto* mover = Box("mover", {-4, 0, 0});  // solid, no rigid body: moved by its transform alone
    auto* volumeLog = Log(volume);
    auto* moverLog = Log(mover);
    auto* moverSecond = mover->gameObject().AddComponent<ContactLog>();
    moverSecond->SetEnabled(false);  // disabled behaviours are not told

    for (int i = 0; i < 80; ++i) {
        mover->transform().Translate({0.1f, 0, 0}, pw::Space::World);
        Frame(kStep);
    }
    EXPECT_EQ(volumeLog->lines, (Lines{"enter:mover", "exit:mover"}));
    EXPECT_EQ(moverLog->lines, (Lines{"enter:volume", "exit:volume"}));
    EXPECT_TRUE(moverSecond->lines.empty());
    EXPECT_EQ(pw::Physics::ContactCount(), 0u);
}

TEST_F(PhysicsTest, SolidPairsAndOwnCollidersNeverTouch) {
    auto* a = Box("a", {0, 0, 0});
    auto* b = Box("b", {0.5f, 0, 0});  // two solids, no trigger: nothing to tell
    auto* aLog = Log(a);
    // A trigger on the same object and one under the same rigid body are part of the same thing.
    auto* own = a->gameObject().AddComponent<pw::BoxCollider>();
    own->isTrigger = true;
    auto* body = pw::SceneObject::Create("body");
    body->AddComponent<pw::RigidBody>()->isKinematic = true;
    auto* part1 = Box("part1", {5, 0, 0}, Vector3::one(), true, body);
    auto* part2 = Box("part2", {5, 0, 0}, Vector3::one(), false, body);
    auto* partLog = Log(part1);
    Log(part2);
    Steps(3);
    EXPECT_EQ(aLog->lines, (Lines{"enter:b"}));  // only the trigger on `a` touches `b`
    EXPECT_TRUE(partLog->lines.empty());
    (void)b;
}

enum class Gone { DisableCollider, DeactivateObject, DestroyObject };

TEST_F(PhysicsTest, ASideThatGoesIsForgottenWithoutAMessage) {
    for (Gone how : {Gone::DisableCollider, Gone::DeactivateObject, Gone::DestroyObject}) {
        for (bool volumeGoes : {false, true}) {
            pw::Runtime::Get().Reset();
            auto* volume = Box("volume", {0, 0, 0}, {2, 2, 2}, true);
            auto* coin = Box("coin", {0, 0, 0});
            auto* volumeLog = Log(volume);
            auto* coinLog = Log(coin);
            Steps(2);
            ASSERT_EQ(volumeLog->lines, (Lines{"enter:coin"}));
            pw::BoxCollider* going = volumeGoes ? volume : coin;
            ContactLog* stays = volumeGoes ? coinLog : volumeLog;
            switch (how) {
                case Gone::DisableCollider:
                    going->SetEnabled(false);
                    break;
                case Gone::DeactivateObject:
                    going->gameObject().SetActive(false);
                    break;
                case Gone::DestroyObject:
                    pw::Destroy(&going->gameObject());
                    break;
            }
            Steps(3);
            EXPECT_EQ(stays->lines.size(), 1u) << "case " << int(how) << (volumeGoes ? " volume" : " coin");
            EXPECT_EQ(pw::Physics::ContactCount(), 0u);
            if (how == Gone::DestroyObject) continue;
            // Back in play while still overlapping: a fresh contact.
            if (how == Gone::DisableCollider)
                going->SetEnabled(true);
            else
                going->gameObject().SetActive(true);
            Steps(1);
            EXPECT_EQ(stays->lines.back(), std::string("enter:") + (volumeGoes ? "volume" : "coin"));
        }
    }
}

TEST_F(PhysicsTest, SwitchedOffAndOnBetweenStepsCountsAsANewContact) {
    auto* volume = Box("reset point", {0, 0, 0}, {2, 2, 2}, true);
    auto* truck = Box("truck", {0, 0, 0});
    auto* log = Log(volume);
    Steps(1);
    truck->gameObject().SetActive(false);
    truck->gameObject().SetActive(true);  // restarting a model group, as the truck's reset does
    Steps(1);
    EXPECT_EQ(log->lines, (Lines{"enter:truck", "enter:truck"}));
}

TEST_F(PhysicsTest, AHandlerThatSwitchesTheOtherSideOffStopsItsMessage) {
    auto* blade = Box("blade", {0, 0, 0}, Vector3::one(), true);
    auto* zombie = Box("zombie", {0, 0, 0});
    auto* bladeLog = Log(blade);
    auto* zombieLog = Log(zombie);
    // The blade has the lower id, so it is told first and hides the zombie.
    bladeLog->switchOffOnEnter = &zombie->gameObject();
    Steps(1);
    EXPECT_EQ(bladeLog->lines, (Lines{"enter:zombie"}));
    EXPECT_TRUE(zombieLog->lines.empty());
}

TEST_F(PhysicsTest, AnAbsentHandleInAHandlerEndsOnlyThatCall) {
    auto* volume = Box("volume", {0, 0, 0}, Vector3::one(), true);
    auto* bad = volume->gameObject().AddComponent<Miswired>();
    auto* log = volume->gameObject().AddComponent<ContactLog>();
    Box("coin", {0, 0, 0});
    Steps(2);
    EXPECT_EQ(bad->reached, 0);
    EXPECT_EQ(log->lines, (Lines{"enter:coin"}));
    ASSERT_EQ(pw::Log::Captured().size(), 1u);
    EXPECT_NE(pw::Log::Captured()[0].find("OnTriggerEnter"), std::string::npos);
}

TEST_F(PhysicsTest, RotatedBoxesUseTheirOwnAxes) {
    struct Case {
        const char* what;
        Vector3 centre;
        float turnZ;
        bool overlap;
    };
    // Unit cube at the origin against a unit cube turned about z. At (1.2, 1.2) the turned cube's
    // bounds overlap the first cube but the cube itself does not; at (0.9, 0) its corner reaches in.
    const Case cases[] = {
        {"diagonal gap that bounds would miss", {1.2f, 1.2f, 0}, 45, false},
        {"the same gap unturned", {1.2f, 1.2f, 0}, 0, false},
        {"turned corner reaching in", {0.9f, 0, 0}, 45, true},
        {"the same place unturned", {1.1f, 0, 0}, 0, false},
        {"faces touching", {1.0f, 0, 0}, 0, true},
    };
    for (const Case& c : cases) {
        pw::OrientedBox a;
        a.half[0] = a.half[1] = a.half[2] = 0.5f;
        pw::OrientedBox b = a;
        b.center = c.centre;
        pw::Quaternion q = pw::Quaternion::Euler(0, 0, c.turnZ);
        for (int k = 0; k < 3; ++k) b.axis[k] = q * a.axis[k];
        EXPECT_EQ(pw::Physics::BoxesOverlap(a, b), c.overlap) << c.what;
        EXPECT_EQ(pw::Physics::BoxesOverlap(b, a), c.overlap) << c.what;
    }

    // Through the scene: the turn comes from a parent, the size from a scaled parent.
    auto* rig = pw::SceneObject::Create("rig");
    rig->transform().SetPosition({1.2f, 1.2f, 0});
    rig->transform().SetEulerAngles({0, 0, 45});
    rig->transform().SetLocalScale({2, 2, 2});
    auto* turned = Box("turned", {1.2f, 1.2f, 0}, {0.5f, 0.5f, 0.5f}, true, rig);
    auto* log = Log(turned);
    Box("cube", {0, 0, 0});
    Steps(2);
    EXPECT_TRUE(log->lines.empty());
    turned->SetCenter({-0.3f, 0, 0});  // scaled by 2: 0.6 along its own x, the diagonal towards the cube
    Steps(1);
    EXPECT_EQ(log->lines, (Lines{"enter:cube"}));
}

TEST_F(PhysicsTest, RayFromBelowHitsTheNearerBoxAndSeesTriggers) {
    auto* far = Box("far", {0, 6, 0});
    auto* near = Box("near", {0, 3, 0}, {1, 1, 1}, true);
    Box("aside", {3, 1, 0});

    auto hit = pw::Physics::CastRay({0, 0, 0}, {0, 1, 0}, 25);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.Get(), near);
    EXPECT_FLOAT_EQ(hit->distance, 2.5f);
    EXPECT_FLOAT_EQ(hit->point.y, 2.5f);
    EXPECT_FLOAT_EQ(hit->normal.y, -1.0f);
    EXPECT_EQ(hit->transform(), &near->transform());

    near->SetEnabled(false);
    hit = pw::Physics::CastRay({0, 0, 0}, {0, 2, 0}, 25);  // any length of direction
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject(), &far->gameObject());
    EXPECT_FLOAT_EQ(hit->distance, 5.5f);

    EXPECT_FALSE(pw::Physics::CastRay({0, 0, 0}, {0, 1, 0}, 5));  // out of reach
    EXPECT_FALSE(pw::Physics::CastRay({0, 0, 0}, {0, -1, 0}, 25));
    EXPECT_FALSE(pw::Physics::CastRay({0, 0, 0}, {0, 0, 0}, 25));
    // A ray that starts inside a box sees past it.
    auto housing = Box("housing", {0, 0, 0}, {2, 2, 2});
    hit = pw::Physics::CastRay({0, 0, 0}, {0, 1, 0}, 25);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.Get(), far);
    // A hit kept for later reads absent once its collider is gone.
    pw::Runtime::Get().DestroyImmediate(&far->gameObject());
    EXPECT_FALSE(hit->collider);
    EXPECT_EQ(hit->transform(), nullptr);
    (void)housing;
}

TEST_F(PhysicsTest, AFallingBodyComesToRestOnASolidBox) {
    Box("floor", {0, -0.5f, 0}, {10, 1, 10});
    Box("mist", {0, 2, 0}, {3, 0.2f, 3}, true);  // a trigger never holds a body up
    auto* coin = Box("coin", {0, 5, 0}, {1, 1, 1});
    auto* body = coin->gameObject().AddComponent<pw::RigidBody>();
    Steps(1);
    EXPECT_FLOAT_EQ(body->velocity.y, -9.81f * 0.02f);
    Steps(150);
    EXPECT_NEAR(coin->transform().position().y, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(body->velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(body->velocity.sqrMagnitude(), 0.0f);
    Steps(50);  // and stays there
    EXPECT_NEAR(coin->transform().position().y, 0.5f, 1e-3f);
}

TEST_F(PhysicsTest, ForceModesWithMassTwo) {
    struct Case {
        pw::ForceMode mode;
        float dv;  // velocity change from a push of 10
    };
    const Case cases[] = {
        {pw::ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {pw::ForceMode::Acceleration, 10.0f * 0.02f},
        {pw::ForceMode::Impulse, 10.0f / 2.0f},
        {pw::ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        pw::Runtime::Get().Reset();
        auto* o = pw::SceneObject::Create("piece");
        auto* body = o->AddComponent<pw::RigidBody>();
        body->mass = 2;
        body->useGravity = false;
        body->AddForce({0, 10, 0}, c.mode);
        EXPECT_FLOAT_EQ(body->velocity.y, 0.0f) << "a push waits for the next physics step";
        Steps(1);
        EXPECT_FLOAT_EQ(body->velocity.y, c.dv) << int(c.mode);
        EXPECT_FLOAT_EQ(o->transform().position().y, c.dv * 0.02f);
        Steps(1);
        EXPECT_FLOAT_EQ(body->velocity.y, c.dv) << "applied once";
    }
    // A body out of play drops pushes, and comes back at rest.
    auto* pooled = pw::SceneObject::Create("pooled");
    auto* coin = pooled->AddComponent<pw::RigidBody>();
    coin->useGravity = false;
    coin->AddForce({0, 0, 3}, pw::ForceMode::VelocityChange);
    Steps(1);
    pooled->SetActive(false);
    coin->AddForce({0, 0, 3}, pw::ForceMode::VelocityChange);
    pooled->SetActive(true);
    Steps(1);
    EXPECT_EQ(coin->velocity, Vector3::zero());

    // A kinematic body goes only where its transform is put.
    auto* o = pw::SceneObject::Create("kinematic");
    auto* body = o->AddComponent<pw::RigidBody>();
    body->isKinematic = true;
    body->AddForce({0, 10, 0}, pw::ForceMode::VelocityChange);
    Steps(5);
    EXPECT_EQ(o->transform().position(), Vector3::zero());
}

TEST_F(PhysicsTest, TimeScaleZeroStopsPhysics) {
    auto* o = pw::SceneObject::Create("piece");
    auto* body = o->AddComponent<pw::RigidBody>();
    Steps(5);
    const Vector3 at = o->transform().position();
    const Vector3 v = body->velocity;
    pw::Time::SetScale(0);
    body->AddForce({0, 100, 0}, pw::ForceMode::VelocityChange);
    auto* volume = Box("volume", at, {2, 2, 2}, true);
    auto* log = Log(volume);
    Frames(30);
    EXPECT_EQ(o->transform().position(), at);
    EXPECT_EQ(body->velocity, v);
    EXPECT_TRUE(log->lines.empty());
    pw::Time::SetScale(1);
    Steps(1);
    EXPECT_GT(body->velocity.y, 90.0f);  // the push waited for the step
}

TEST_F(PhysicsTest, SweepFindsEveryPairAmongHundredsOfCoins) {
    // 300 coins along x, 0.5 apart; a trigger volume over x in [10, 20] holds coins 20 to 40.
    std::vector<ContactLog*> logs;
    for (int i = 0; i < 300; ++i) {
        auto* c = Box("coin" + std::to_string(i), {0.5f * static_cast<float>(i), 0, 0}, {0.2f, 0.45f, 0.45f});
        c->gameObject().AddComponent<pw::RigidBody>()->useGravity = false;
        logs.push_back(Log(c));
    }
    auto* volume = Box("box", {15, 0, 0}, {10, 1, 1}, true);
    auto* boxLog = Log(volume);
    Steps(3);
    EXPECT_EQ(boxLog->lines.size(), 21u);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(logs[static_cast<size_t>(i)]->lines.size(), (i >= 20 && i <= 40) ? 1u : 0u) << i;
    EXPECT_EQ(pw::Physics::ContactCount(), 21u);
}

TEST_F(PhysicsTest, GravityIsSettableAndGoesBackAtReset) {
    pw::Physics::SetGravity({0, -1, 0});
    auto* body = pw::SceneObject::Create("piece")->AddComponent<pw::RigidBody>();
    Steps(1);
    EXPECT_FLOAT_EQ(body->velocity.y, -0.02f);
    pw::Runtime::Get().Reset();
    EXPECT_EQ(pw::Physics::gravity(), (Vector3{0, -9.81f, 0}));
}

// Bodies that come to rest skip their steps until something changes; nothing else may tell.
// One scripted world is run twice, with and without sleep, and compared at every step: every
// body where it would be without sleep (to within a hair: a sleeping body skips the step's push
// back onto what it rests on), the same trigger messages and the same hits of rays straight down.
class SleepTest : public PhysicsTest {
protected:
    struct World {
        std::vector<pw::RigidBody*> bodies;
        pw::SceneObject* cart = nullptr;
        pw::BoxCollider* lift = nullptr;
        pw::BoxCollider* lateChild = nullptr;
        ContactLog* volumeLog = nullptr;
    };

    static pw::RigidBody* Falling(const std::string& name, Vector3 at, Vector3 euler,
                                  pw::SceneObject* parent = nullptr) {
        auto* c = Box(name, at, {0.4f, 0.1f, 0.4f}, false, parent);
        c->transform().SetEulerAngles(euler);
        return c->gameObject().AddComponent<pw::RigidBody>();
    }

    static World Build() {
        World w;
        Box("floor", {0, -0.5f, 0}, {20, 1, 20});
        w.volumeLog = Log(Box("volume", {3, 0.2f, 0}, {2, 1, 2}, true));
        w.cart = pw::SceneObject::Create("cart");
        w.cart->transform().SetPosition({-4, 1, 0});
        Box("tray", {-4, 1, 0}, {2, 0.2f, 2}, false, w.cart);
        for (int i = 0; i < 10; ++i)
            w.bodies.push_back(Falling("b" + std::to_string(i),
                                       {-2.0f + 0.7f * static_cast<float>(i), 0.3f + 0.05f * i, 0},
                                       {0, 17.0f * static_cast<float>(i), i % 3 == 0 ? 4.0f : 0.0f}));
        for (int i = 0; i < 3; ++i)
            w.bodies.push_back(Falling("t" + std::to_string(i),
                                       {-4.5f + 0.5f * static_cast<float>(i), 1.4f, 0}, {0, 0, 0}, w.cart));
        // On a lift that is no one's parent: a plain body, a body carrying a second collider on a
        // child, and a body inside a body (the last two are never left at rest).
        w.lift = Box("lift", {5, 1, 3}, {4, 0.2f, 4});
        w.bodies.push_back(Falling("l0", {4, 1.4f, 3}, {}));
        pw::RigidBody* carrier = Falling("carrier", {5, 1.4f, 3}, {});
        Box("carried", {5, 1.6f, 3}, {0.2f, 0.2f, 0.2f}, false, &carrier->gameObject());
        w.bodies.push_back(carrier);
        pw::RigidBody* outer = Falling("outer", {6, 1.4f, 3}, {});
        w.bodies.push_back(Falling("inner", {6, 1.6f, 3}, {}, &outer->gameObject()));
        w.bodies.push_back(outer);
        // Switched on later under a body at rest.
        w.lateChild = Box("late", {-4.5f, 1.4f, 0}, {0.1f, 0.1f, 0.1f}, true, &w.bodies[10]->gameObject());
        w.lateChild->SetEnabled(false);
        return w;
    }

    static void Script(World& w, int step) {
        switch (step) {
            case 120:
                w.cart->transform().SetPosition({-4, 1.2f, 0.5f});
                break;  // the tray moves, boxes and all
            case 150:
                w.bodies[2]->AddForce({0, 30, 0}, pw::ForceMode::Impulse);
                break;
            case 170:
                w.bodies[3]->gameObject().GetComponent<pw::BoxCollider>()->SetSize({0.4f, 0.3f, 0.4f});
                break;
            case 190:
                w.bodies[4]->SetEnabled(false);
                break;
            case 191:
                w.bodies[4]->SetEnabled(true);
                break;
            case 200:
                w.bodies[5]->isKinematic = true;
                break;
            case 230:
                w.bodies[5]->isKinematic = false;
                break;
            case 240:
                w.lateChild->SetEnabled(true);
                break;
            case 260:
                w.bodies[6]->transform().SetParent(w.cart->transform().GetChild(0));
                break;
            case 280:
                w.cart->transform().SetPosition({-4, 0.9f, 0.5f});
                break;
            case 250:
                w.lift->transform().SetPosition({5, 1.01f, 3});
                break;  // pushes what lies on it
            case 300:
                pw::Physics::SetGravity({0, -5, 0});
                break;
            case 320:
                w.bodies[7]->velocity = {1, 0, 0};
                break;
            default:
                break;
        }
    }

    struct State {
        std::vector<Vector3> positions;
        std::vector<std::string> hits;  // the names of what rays straight down meet
        size_t contacts = 0, messages = 0;
    };
    static State Take(const World& w) {
        State s;
        for (const pw::RigidBody* b : w.bodies) {
            const pw::Transform& t = b->transform();
            s.positions.push_back(t.position());
            auto hit = pw::Physics::CastRay(t.position() + Vector3{0, 1, 0}, {0, -1, 0}, 3);
            s.hits.push_back(hit ? hit->gameObject()->name : "");
        }
        s.contacts = pw::Physics::ContactCount();
        s.messages = w.volumeLog->lines.size();
        return s;
    }

    static std::vector<State> Run(bool sleep, size_t& mostAsleep) {
        pw::Runtime::Get().Reset();
        pw::Physics::SetSleeping(sleep);
        World w = Build();
        std::vector<State> steps;
        mostAsleep = 0;
        for (int step = 0; step < 400; ++step) {
            Script(w, step);
            Steps(1);
            steps.push_back(Take(w));
            mostAsleep = std::max(mostAsleep, pw::Physics::SleepingBodyCount());
        }
        return steps;
    }
};

TEST_F(SleepTest, AScriptedWorldRunsAsWithEveryBodyStepped) {
    size_t asleepOff = 0, asleepOn = 0;
    const auto stepped = Run(false, asleepOff);
    const auto sleeping = Run(true, asleepOn);
    EXPECT_EQ(asleepOff, 0u);
    EXPECT_GE(asleepOn, 8u);
    ASSERT_EQ(sleeping.size(), stepped.size());
    for (size_t i = 0; i < stepped.size(); ++i) {
        const State& a = stepped[i];
        const State& b = sleeping[i];
        ASSERT_EQ(a.contacts, b.contacts) << "step " << i;
        ASSERT_EQ(a.messages, b.messages) << "step " << i;
        for (size_t k = 0; k < a.positions.size(); ++k) {
            ASSERT_LT((a.positions[k] - b.positions[k]).magnitude(), 1e-3f)
                << "body " << k << " at step " << i;
            ASSERT_EQ(a.hits[k], b.hits[k]) << "body " << k << " at step " << i;
        }
    }
}

// What wakes a sleeping body: a push, a set velocity, the gravity switch, a move of its own, and
// the solid under it moving away or going.
TEST_F(PhysicsTest, ASleepingBodyWakesWhenItsWorldChanges) {
    struct Case {
        const char* what;
        void (*change)(pw::RigidBody& coin, pw::BoxCollider& floor);
    };
    const Case cases[] = {
        {"impulse up",
         [](pw::RigidBody& c, pw::BoxCollider&) {
             c.AddForce({0, 3, 0}, pw::ForceMode::VelocityChange);
         }},
        {"velocity set",
         [](pw::RigidBody& c, pw::BoxCollider&) {
             c.velocity = {0, 3, 0};
         }},
        {"floor moves away",
         [](pw::RigidBody&, pw::BoxCollider& f) {
             f.transform().SetPosition({0, -5, 0});
         }},
        {"floor goes", [](pw::RigidBody&, pw::BoxCollider& f) { f.gameObject().SetActive(false); }},
        {"floor shrinks",
         [](pw::RigidBody&, pw::BoxCollider& f) {
             f.SetSize({4, 0.2f, 4});
         }},
        {"lifted",
         [](pw::RigidBody& c, pw::BoxCollider&) {
             c.transform().SetPosition({0, 2, 0});
         }},
    };
    for (const Case& k : cases) {
        pw::Runtime::Get().Reset();
        auto* floor = Box("floor", {0, -0.5f, 0}, {4, 1, 4});
        auto* coin =
            Box("coin", {0, 0.3f, 0}, {0.4f, 0.1f, 0.4f}, false)->gameObject().AddComponent<pw::RigidBody>();
        Steps(100);
        ASSERT_EQ(pw::Physics::SleepingBodyCount(), 1u) << k.what;
        const float restingY = coin->transform().position().y;
        EXPECT_NEAR(restingY, 0.05f, 1e-3f) << k.what;
        k.change(*coin, *floor);
        Steps(1);
        EXPECT_EQ(pw::Physics::SleepingBodyCount(), 0u) << k.what;
        Steps(5);
        EXPECT_GT(std::fabs(coin->transform().position().y - restingY), 0.01f) << k.what;
    }
}

}  // namespace
