// Coins lying still in the boxes fall asleep. The line must run as if they did not: every contact
// and every object the same at every frame, and every body where it would be to within a hair.
#include <gtest/gtest.h>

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

    struct Snapshot {
        std::vector<pw::Vector3> positions;  // of every object with a body, in tree order
        size_t contacts = 0, bodies = 0, objects = 0;
    };
    static void Collect(const pw::SceneObject& o, Snapshot& f) {
        if (o.GetComponent<pw::RigidBody>()) f.positions.push_back(o.transform().position());
        for (const auto& child : o.children()) Collect(*child, f);
    }

    struct Run {
        std::vector<Snapshot> frames;
        size_t mostAsleep = 0;
        bool boxWentRound = false;  // a box full of sleeping coins left: they all woke
    };

    // The grown line (sixteen plates, both sides, the fastest cutter): coins land in the boxes
    // and fall asleep there, and after a minute the first full box goes round, coins and all.
    static Run RunGrownLine(bool sleep, double seconds) {
        auto& rt = pw::Runtime::Get();
        rt.Reset();
        pw::Physics::SetSleeping(sleep);
        pw::Settings::SetInt(keys::OneTime_DefaultCoin, 100);
        Tarnwick::GameData::Gem(16);
        Tarnwick::GameData::knifeIndex(2);
        pw::Settings::SetInt(keys::UPG_SPEED_SLOT, 35);
        std::string error;
        EXPECT_TRUE(scenes::LoadSceneFile(scenes::ScenePath("press.json"), error)) << error;
        Run run;
        size_t asleep = 0;
        while (pw::Time::NowExact() < seconds) {
            Frame();
            auto& f = run.frames.emplace_back();
            for (const auto& root : rt.Roots()) Collect(*root, f);
            f.contacts = pw::Physics::ContactCount();
            f.bodies = pw::Physics::LiveBodyCount();
            f.objects = rt.LiveObjectCount();
            const size_t now = pw::Physics::SleepingBodyCount();
            if (now + 20 < asleep) run.boxWentRound = true;
            asleep = now;
            run.mostAsleep = std::max(run.mostAsleep, now);
        }
        return run;
    }
};

TEST_F(BodiesAtRestTest, TheGrownLineRunsAsWithEveryBodyStepped) {
    constexpr double kSeconds = 64;
    const Run stepped = RunGrownLine(false, kSeconds);
    EXPECT_EQ(stepped.mostAsleep, 0u);
    const Run sleeping = RunGrownLine(true, kSeconds);
    EXPECT_GT(sleeping.mostAsleep, 20u) << "coins in the boxes never fell asleep";
    EXPECT_TRUE(sleeping.boxWentRound);
    ASSERT_EQ(sleeping.frames.size(), stepped.frames.size());
    for (size_t i = 0; i < stepped.frames.size(); ++i) {
        const auto& a = stepped.frames[i];
        const auto& b = sleeping.frames[i];
        ASSERT_EQ(a.contacts, b.contacts) << "frame " << i;
        ASSERT_EQ(a.bodies, b.bodies) << "frame " << i;
        ASSERT_EQ(a.objects, b.objects) << "frame " << i;
        ASSERT_EQ(a.positions.size(), b.positions.size()) << "frame " << i;
        for (size_t k = 0; k < a.positions.size(); ++k)
            ASSERT_LT((a.positions[k] - b.positions[k]).magnitude(), 1e-3f)
                << "body " << k << " at frame " << i;
    }
}

}  // namespace
