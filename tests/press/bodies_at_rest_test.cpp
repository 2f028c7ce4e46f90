// Coins lying still in the boxes skip their physics steps. The line must run exactly as if they
// did not: every body's pose and velocity, every contact, bit for bit, at every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/host/settings.h"
#include "platform/services/collider.h"
#include "platform/services/physics.h"
#include "platform/services/rigid_body.h"
#include "register_game_components.h"
#include "scenes/scene_file.h"
#include "state/game_data.h"
#include "state/keys.h"
#include "support/runtime_fixture.h"

namespace {

class BodiesAtRestTest : public pwtest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        RegisterGameComponents();
    }

    template <class T>
    static void Mix(uint64_t& h, const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ull;
    }
    // Every object with a body or a collider: its local and world pose, its body's velocities and,
    // when asked, what a ray straight down onto a body meets.
    static void MixTree(uint64_t& h, const pw::SceneObject& o, bool rays) {
        const pw::Transform& t = o.transform();
        const auto* body = o.GetComponent<pw::RigidBody>();
        if (body || o.GetComponent<pw::BoxCollider>()) {
            Mix(h, t.localPosition());
            Mix(h, t.localRotation());
            Mix(h, t.position());
            Mix(h, t.rotation());
            if (body) {
                Mix(h, body->velocity);
                Mix(h, body->angularVelocity);
            }
            if (rays && body && o.activeInHierarchy()) {
                if (auto hit = pw::Physics::CastRay(t.position() + pw::Vector3{0, 0.5f, 0}, {0, -1, 0}, 2)) {
                    Mix(h, hit->distance);
                    Mix(h, hit->point);
                    Mix(h, hit->normal);
                }
            }
        }
        for (const auto& child : o.children()) MixTree(h, *child, rays);
    }

    struct Run {
        std::vector<uint64_t> frames;
        size_t mostAtRest = 0;
        bool boxWentRound = false;  // a box full of coins at rest left: they all moved again
    };

    // The grown line (sixteen plates, both sides, the fastest cutter): coins land in the boxes
    // and come to rest there, and after a minute the first full box goes round, coins and all.
    static Run RunGrownLine(bool skipAtRest, double seconds) {
        auto& rt = pw::Runtime::Get();
        rt.Reset();
        pw::Physics::SetSkipBodiesAtRest(skipAtRest);
        pw::Settings::SetInt(keys::OneTime_DefaultCoin, 100);
        Tarnwick::GameData::Gem(16);
        Tarnwick::GameData::knifeIndex(2);
        pw::Settings::SetInt(keys::UPG_SPEED_SLOT, 35);
        std::string error;
        EXPECT_TRUE(scenes::LoadSceneFile(scenes::ScenePath("press.json"), error)) << error;
        Run run;
        size_t atRest = 0;
        while (pw::Time::NowExact() < seconds) {
            Frame();
            uint64_t h = 0xcbf29ce484222325ull;
            const bool rays = run.frames.size() % 10 == 0;  // every frame would make the test slow
            for (const auto& root : rt.Roots()) MixTree(h, *root, rays);
            Mix(h, pw::Physics::ContactCount());
            Mix(h, pw::Physics::LiveBodyCount());
            run.frames.push_back(h);
            const size_t now = pw::Physics::BodiesAtRestCount();
            if (now + 20 < atRest) run.boxWentRound = true;
            atRest = now;
            run.mostAtRest = std::max(run.mostAtRest, now);
        }
        return run;
    }
};

TEST_F(BodiesAtRestTest, TheGrownLineRunsBitForBitAsWithEveryBodyStepped) {
    constexpr double kSeconds = 64;
    const Run stepped = RunGrownLine(false, kSeconds);
    EXPECT_EQ(stepped.mostAtRest, 0u);
    const Run skipping = RunGrownLine(true, kSeconds);
    EXPECT_GT(skipping.mostAtRest, 20u) << "coins in the boxes never came to rest";
    EXPECT_TRUE(skipping.boxWentRound);
    ASSERT_EQ(skipping.frames.size(), stepped.frames.size());
    for (size_t i = 0; i < stepped.frames.size(); ++i)
        ASSERT_EQ(skipping.frames[i], stepped.frames[i]) << "first difference at frame " << i;
}

}  // namespace
