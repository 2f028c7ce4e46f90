// Scene files as outside input: damaged, hand-edited or made to hurt. Each file of the table is
// refused with its own message naming the file and the place, and builds nothing.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/runtime.h"
#include "register_game_components.h"
#include "scenes/scene_file.h"
#include "support/runtime_fixture.h"

namespace {

using ::testing::HasSubstr;

struct Hostile {
    const char* name;
    std::string text;
    std::vector<std::string> expected;  // each must appear in the message
};

// One object carrying one component with the given fields.
std::string OneComponent(const std::string& type, const std::string& fields) {
    return R"({"objects": [{"name": "Spawner", "components": [{"type": ")" + type + R"(", "fields": )" +
           fields + "}]}]}";
}

std::string ListOf(size_t n, const std::string& item) {
    std::string out = "[";
    for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + item;
    return out + "]";
}

class HostileScenes : public pwtest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        RegisterGameComponents();
    }
    // Refused, naming the file, and nothing built.
    static void ExpectRefused(const Hostile& c, const std::string& message) {
        EXPECT_THAT(message, HasSubstr("hostile.json")) << c.name;
        for (auto& e : c.expected) EXPECT_THAT(message, HasSubstr(e)) << c.name;
        EXPECT_LT(message.size(), 600u) << c.name << ": " << message;
        EXPECT_TRUE(pw::Runtime::Get().Roots().empty()) << c.name;
    }
};

// Fields that drive a timer, a loop, a count or a size refuse values that would stall or flood
// the game; each message names object, component, field, what was expected and what was found.
TEST_F(HostileScenes, FieldBoundsRefuseStallsAndFloods) {
    const std::vector<Hostile> cases = {
        {"spawner wait 0",
         OneComponent("Spawn_Manager", R"({"Wait_Time": 0})"),
         {"object \"Spawner\", component Spawn_Manager, field Wait_Time", "expected a number above 0",
          "found a whole number 0"}},
        {"spawner wait -1",
         OneComponent("Spawn_Manager", R"({"Wait_Time": -1.0})"),
         {"field Wait_Time", "above 0", "found a number -1"}},
        {"spawn point span 0",
         OneComponent("Halvane.Pattern.SceneObjectSpawnPoint", R"({"span": 0})"),
         {"field span", "above 0"}},
        {"global bullet span negative",
         OneComponent("Halvane.Pattern.GlobalBulletSpawn", R"({"span": -0.2})"),
         {"field span", "above 0"}},
        {"huge pool",
         OneComponent("Tarnwick.PoolManager", R"({"pools": [{"poolSize": 2000000000}]})"),
         {"field pools[0].poolSize", "a whole number from 0 to 100000", "found the whole number 2000000000"}},
        {"negative pool",
         OneComponent("Tarnwick.PoolManager", R"({"pools": [{"poolSize": -5}]})"),
         {"field pools[0].poolSize", "from 0 to 100000"}},
        {"too many pools",
         OneComponent("Tarnwick.PoolManager", R"({"pools": )" + ListOf(65, "{}") + "}"),
         {"field pools", "a list of at most 64 items", "found a list of 65 items"}},
        {"blade list too long",
         OneComponent("Rotate_OBJ_Y_Knif_Manager", R"({"All_Blade_Obj": )" + ListOf(1001, "null") + "}"),
         {"field All_Blade_Obj", "at most 1000 items", "found a list of 1001 items"}},
        {"shake vibrato huge",
         OneComponent("TweenAnimation", R"({"vibrato": 2147483647})"),
         {"field vibrato", "from 0 to 1000"}},
        {"tween a year long",
         OneComponent("TweenAnimation", R"({"duration": 31536000})"),
         {"field duration", "from 0 to 3600"}},
    };
    for (const auto& c : cases) {
        auto problem = scenes::CheckSceneText(c.text, "hostile.json");
        ASSERT_TRUE(problem.has_value()) << c.name;
        ExpectRefused(c, *problem);
        std::string error;
        EXPECT_FALSE(scenes::LoadSceneText(c.text, "hostile.json", error)) << c.name;
        EXPECT_EQ(error, *problem) << c.name;
        EXPECT_TRUE(pw::Runtime::Get().Roots().empty()) << c.name;
    }
}

// The values the game itself uses sit inside the bounds.
TEST_F(HostileScenes, BoundsAcceptTheEdgesTheyState) {
    for (const char* fields : {R"({"Wait_Time": 0.001})", R"({"Wait_Time": 14})"})
        EXPECT_EQ(scenes::CheckSceneText(OneComponent("Spawn_Manager", fields), "ok.json"), std::nullopt)
            << fields;
    EXPECT_EQ(scenes::CheckSceneText(OneComponent("Tarnwick.PoolManager",
                                                  R"({"pools": [{"poolSize": 0}, {"poolSize": 100000}]})"),
                                     "ok.json"),
              std::nullopt);
}

}  // namespace
