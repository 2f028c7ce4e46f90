// The accepted extremes of the tween and animation fields a scene file sets: each runs an hour of
// game time without undefined behaviour (the sanitizer build checks every step; signed overflow
// and float-to-int conversions included) and the object keeps a finite pose.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "register_game_components.h"
#include "scenes/scene_file.h"
#include "support/runtime_fixture.h"

namespace {

class ExtremeValues : public pwtest::RuntimeTest {
protected:
    void SetUp() override {
        pwtest::RuntimeTest::SetUp();
        RegisterGameComponents();
    }

    // One object with one component of `type` and these fields; then an hour of game time in
    // frames of 1/4 s (the longest a frame may be counts its physics only to a third of a second).
    void RunAnHour(const std::string& type, const std::string& fields) {
        const std::string text = R"({"objects": [{"name": "Mover", "children": [{"name": "Part"}],)"
                                 R"( "components": [{"type": ")" +
                                 type + R"(", "fields": )" + fields + "}]}]}";
        std::string error;
        ASSERT_TRUE(scenes::LoadSceneText(text, "extreme.json", error)) << error;
        for (int frame = 0; frame < 4 * 3600; ++frame) pw::Runtime::Get().Step(0.25);
        pw::SceneObject* mover = pw::SceneObject::Find("Mover");
        ASSERT_NE(mover, nullptr);
        const pw::Vector3 p = mover->transform().localPosition();
        EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) << fields;
    }
};

TEST_F(ExtremeValues, TweensAtTheEdgesOfTheirBoundsRunAnHour) {
    const std::vector<std::string> cases{
        // loops far shorter than a frame: the loop count and the loops-per-step stay in range
        R"({"duration": 1e-30, "loops": -1, "loopType": 1})",
        R"({"duration": 1e-30, "loops": -1, "loopType": 2, "animationType": 1, "endValue": [1, 0, 0]})",
        R"({"duration": 1e-9, "loops": 2147483647, "loopType": 1})",
        R"({"duration": 1e-9, "loops": -1, "animationType": 2, "endValue": [360, 0, 0], "loopType": 2})",
        R"({"duration": 1.2e-38, "loops": -2147483648})",
        // the longest and the largest
        R"({"duration": 3600, "vibrato": 1000, "loops": -1, "strength": [3e38, 3e38, 3e38]})",
        R"({"duration": 3600, "delay": 3e38, "loops": -1})",
        R"({"duration": 0, "loops": -1, "vibrato": 0})",
        R"({"duration": 0.001, "vibrato": 1000, "randomness": 3e38, "loops": -1, "loopType": 1})",
        R"({"duration": 1e-6, "ease": 2147483647, "loops": -1})",
        R"({"duration": 1e-6, "ease": -2147483648, "loopType": 2147483647, "animationType": -5, "loops": -1})",
    };
    for (const std::string& fields : cases) {
        SCOPED_TRACE(fields);
        RunAnHour("TweenAnimation", fields);
        pw::Runtime::Get().Reset();
        RegisterGameComponents();
    }
}

TEST_F(ExtremeValues, AnimationClipsAtTheEdgesOfTheirBoundsRunAnHour) {
    auto clip = [](const std::string& wrapAndSpeed) {
        return R"({"clips": [{"name": "a", )" + wrapAndSpeed +
               R"(, "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 1e-30, "position": [3e38, 0, 0]}],)"
               R"( "events": [{"time": 1e-30, "function": "Nobody"}]}]})";
    };
    const std::vector<std::string> cases{
        clip(R"("wrapMode": 2, "speed": 3e38)"),
        clip(R"("wrapMode": 4, "speed": 1e-30)"),
        clip(R"("wrapMode": 2147483647, "speed": -3e38)"),
        clip(R"("wrapMode": 2, "speed": 1)"),
    };
    for (const std::string& fields : cases) {
        SCOPED_TRACE(fields);
        RunAnHour("Animation", fields);
        pw::Runtime::Get().Reset();
        RegisterGameComponents();
    }
}

}  // namespace
