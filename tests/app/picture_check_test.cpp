// Every picture a scene names must have its SVG source; `scene check` says which one is missing.
#include "app/picture_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/command_line.h"
#include "game_setup.h"
#include "platform/core/runtime.h"
#include "scenes/scene_file.h"
#include "support/runtime_fixture.h"

namespace {

// Runs the picture check at three depths: on the game's two scene files, on scene text built in
// the test, and through `app::Main` as the `scene check` command. The direct calls hand back an
// optional message, where no value means every named picture was found, and the command turns that
// into exit status 1 with the message on the error stream, or 0 with "ok". The tests that call the
// check directly need the components registered first, which their fixture does; the command tests
// rely on `app::Main` alone.
std::string SceneFile(const char* name) {
    return scenes::ScenePath(name);
}

// The pictures are checked on the scene check's own reading, which makes the components.
class PictureCheck : public ::testing::Test {
protected:
    void SetUp() override { app::RegisterAllComponents(); }
};

TEST_F(PictureCheck, BothGameScenesNameOnlyPicturesThatExist) {
    for (const char* scene : {"workshop.json", "press.json"}) {
        EXPECT_EQ(app::CheckScenePictureFile(SceneFile(scene)), std::nullopt) << scene;
    }
}

// Each picture field, one missing name each: one line, naming the object, component and field.
TEST_F(PictureCheck, AMissingPictureIsOneLineNamingObjectAndField) {
    struct Case {
        const char* component;
        const char* expectedWhere;
    };
    // The two list cases put a name that passes at index 0 and the missing one at index 1, so the
    // expected `[1]` shows both that indices count from 0 and that the check goes on past a good
    // entry.
    const Case cases[] = {
        {R"({"type": "RawImage", "fields": {"texture": "no_such_picture"}})",
         "object 'Canvas/Icon', component RawImage, field 'texture'"},
        {R"({"type": "Image", "fields": {"sprite": "no_such_picture"}})",
         "object 'Canvas/Icon', component Image, field 'sprite'"},
        {R"({"type": "GIF_Animation", "fields": {"All_Img": ["hand_0", "no_such_picture"]}})",
         "object 'Canvas/Icon', component GIF_Animation, field 'All_Img[1]'"},
        {R"({"type": "Tarnwick.MarketData", "fields": {"marketItemDataes": [{"sprite": "coin"},
             {"itemName": "x", "sprite": "no_such_picture"}]}})",
         "object 'Canvas/Icon', component Tarnwick.MarketData, field 'marketItemDataes[1].sprite'"},
    };
    for (const Case& c : cases) {
        // The wrapper puts the component on Icon, a child of Canvas, hence the path 'Canvas/Icon'
        // in every expected message. The tail closes, in order, the component list, Icon, the
        // children, Canvas, the objects and the scene.
        const std::string text = std::string(R"({"scene": "t", "objects": [{"name": "Canvas", "children": [
            {"name": "Icon", "components": [)") +
                                 c.component + "]}]}]}";
        auto problem = app::CheckScenePictures(text, "t.json", app::PictureSourcesFolder());
        ASSERT_TRUE(problem.has_value()) << c.component;
        EXPECT_EQ(problem->find('\n'), std::string::npos) << *problem;
        EXPECT_NE(problem->find(std::string("t.json: ") + c.expectedWhere + ": no picture 'no_such_picture'"),
                  std::string::npos)
            << *problem;
    }
}

TEST_F(PictureCheck, EmptyNamesPassNamesInTemplatesAndPathsDoNot) {
    // Plain's empty sprite comes before the bad one, yet the message must name the template's
    // picture. The name `coin` passes in other cases here, so it is the path around it that is
    // refused.
    const std::string text = R"({"scene": "t",
        "objects": [{"name": "Plain", "components": [{"type": "Image", "fields": {"sprite": ""}}]}],
        "templates": [{"name": "Slot", "children": [{"name": "Pic",
            "components": [{"type": "Image", "fields": {"sprite": "../pictures/coin"}}]}]}]})";
    auto problem = app::CheckScenePictures(text, "t.json", app::PictureSourcesFolder());
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("object '#templates/Slot/Pic', component Image, field 'sprite': no picture "
                            "'../pictures/coin'"),
              std::string::npos)
        << *problem;
}

class SceneCheckCommand : public pwtest::RuntimeTest {};

TEST_F(SceneCheckCommand, ReportsTheMissingPictureAndFails) {
    const auto path = std::filesystem::temp_directory_path() / "pumpworks-picture-check-test.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(path) << R"({"scene": "t", "objects": [{"name": "Toggle",
        "components": [{"type": "RectPlacement"}, {"type": "RawImage", "fields": {"texture": "sound_onn"}}]}]})";
    std::ostringstream out, err;
    // `argv` keeps only the pointer from `c_str()`, so the string needs a name that outlives the
    // call to `app::Main`.
    std::string file = path.string();
    const char* argv[] = {"pumpworks", "scene", "check", file.c_str()};
    EXPECT_EQ(app::Main(4, const_cast<char**>(argv), out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("object 'Toggle', component RawImage, field 'texture': no picture 'sound_onn'"),
              std::string::npos)
        << err.str();
    // Reached even when a check above fails, since `EXPECT_*` carries on where `ASSERT_*` would
    // return and leave the file behind.
    std::filesystem::remove(path);

    std::ostringstream out2, err2;
    std::string workshop = SceneFile("workshop.json");
    const char* argv2[] = {"pumpworks", "scene", "check", workshop.c_str()};
    EXPECT_EQ(app::Main(4, const_cast<char**>(argv2), out2, err2), 0) << err2.str();
    EXPECT_EQ(out2.str(), "ok\n");
}

// The check reads the file once with the scene reader's own rules (comments included) and builds
// nothing: a pool of 100,000 copies made at start costs the check no copy at all.
TEST_F(SceneCheckCommand, AFileWithCommentsAndABigPoolIsCheckedWithoutBuildingIt) {
    const auto path = std::filesystem::temp_directory_path() / "pumpworks-comment-check-test.json";
    // Both comment styles appear, before the root object and inside it; strict JSON allows
    // neither.
    std::ofstream(path) << R"(// a hand-written scene
{ /* the line */ "scene": "t",
  "objects": [{"name": "Pools", "components": [{"type": "Tarnwick.PoolManager", // many copies
      "fields": {"pools": [{"poolSize": 100000, "objectTemplate": "#templates/Coin"}]}}]}],
  "templates": [{"name": "Coin", "components": [{"type": "Image", "fields": {"sprite": "coin"}}]}]})";
    std::ostringstream out, err;
    std::string file = path.string();
    const char* argv[] = {"pumpworks", "scene", "check", file.c_str()};
    EXPECT_EQ(app::Main(4, const_cast<char**>(argv), out, err), 0) << err.str();
    EXPECT_EQ(out.str(), "ok\n");
    // Building the scene would have left its Pools object among the runtime's roots.
    EXPECT_TRUE(pw::Runtime::Get().Roots().empty());
    std::filesystem::remove(path);
}

}  // namespace
