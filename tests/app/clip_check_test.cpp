// Every clip the scene files name has a sound recipe, and the scene check says when one lacks it.
#include "app/clip_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game_setup.h"
#include "scenes/scene_file.h"
#include "sound/sound_recipe.h"
#include "support/runtime_fixture.h"

namespace {

using ClipCheck = pwtest::RuntimeTest;

TEST_F(ClipCheck, EveryClipOfBothScenesHasARecipe) {
    app::RegisterAllComponents();
    std::string error;
    auto recipes = sound::LoadRecipes(sound::RecipesPath(), error);
    // Stops here on failure, because the loop below dereferences the result.
    ASSERT_TRUE(recipes) << error;
    for (const char* scene : {"workshop.json", "press.json"}) {
        SCOPED_TRACE(scene);
        auto names = app::SceneClipNames(scenes::ScenePath(scene), error);
        ASSERT_TRUE(names) << error;
        // Guards against an empty or nearly empty name set, with which the recipe loop would pass
        // without proving much.
        EXPECT_GE(names->size(), 6u);
        for (const std::string& name : *names) EXPECT_TRUE(recipes->contains(name)) << name;
        // The check reports a problem as text, so an empty optional means that no clip lacks a
        // recipe.
        EXPECT_EQ(app::CheckSceneClips(scenes::ScenePath(scene)), std::nullopt);
    }
    // Clips held in behaviours' fields and lists count, not only those on sources; animation
    // clips do not.
    auto workshop = *app::SceneClipNames(scenes::ScenePath("workshop.json"), error);
    EXPECT_TRUE(workshop.contains("zombie_cut_3"));
    EXPECT_TRUE(workshop.contains("music_playarea"));
    // An animation clip's name in the set would demand a sound recipe for it.
    EXPECT_FALSE(workshop.contains("Walk"));
    EXPECT_TRUE(app::SceneClipNames(scenes::ScenePath("press.json"), error)->contains("in_the_chest"));
}

TEST_F(ClipCheck, AClipWithoutARecipeIsNamed) {
    app::RegisterAllComponents();
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("pumpworks-clip-check-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Only "beep" gets a recipe, so of the two clips in the scene below just "honk" can be
    // reported.
    std::ofstream(dir / "recipes.json") << R"({"clips": {"beep": {"pitch": 880}}})";
    std::ofstream(dir / "scene.json") << R"({"objects": [{"name": "Speaker", "components": [
        {"type": "AudioSource", "fields": {"clip": {"name": "beep"}}},
        {"type": "AudioSource", "fields": {"clip": {"name": "honk", "length": 0.3}}}]}]})";
    ::setenv("PUMPWORKS_SOUNDS", dir.c_str(), 1);
    // The variable is set for this call alone. It is unset and the folder removed before the first
    // assertion, so a failure leaves neither behind for later tests.
    auto problem = app::CheckSceneClips((dir / "scene.json").string());
    ::unsetenv("PUMPWORKS_SOUNDS");
    fs::remove_all(dir);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("scene.json: no sound recipe in "), std::string::npos) << *problem;
    // "honk" has to follow the opening words directly, so a message that listed "beep" first would
    // fail too. The text between the two fragments is left unchecked.
    EXPECT_NE(problem->find("for the clip(s) \"honk\""), std::string::npos) << *problem;
}

}  // namespace
