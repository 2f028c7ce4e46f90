// Reading sound recipes: note names, and the message a mistaken recipe gives.
#include <gtest/gtest.h>

#include "sound/sound_recipe.h"
#include "sound/synth.h"

namespace {

// Equal temperament puts a factor of 2^(1/12) between neighbouring semitones: C4 lies nine
// semitones below A4, so 440 * 2^(-9/12) = 261.626. C#4 and Db4 are two spellings of one pitch.
// The octave number changes at C, which makes B3 the semitone just under C4.
TEST(Recipes, NoteNamesGiveEqualTemperedPitches) {
    const std::pair<const char*, float> notes[] = {{"A4", 440.0f},    {"A5", 880.0f},    {"C4", 261.626f},
                                                   {"C#4", 277.183f}, {"Db4", 277.183f}, {"B3", 246.942f}};
    for (auto [name, hz] : notes) EXPECT_NEAR(*sound::NoteFrequency(name), hz, 0.01f) << name;
    // Refused in turn: empty text, a letter past G, a missing octave, an accidental without an
    // octave, a second octave digit, and a lower-case letter.
    for (const char* bad : {"", "H4", "A", "A#", "A44", "a4"}) EXPECT_FALSE(sound::NoteFrequency(bad)) << bad;
}

TEST(Recipes, AMistakeNamesTheClipTheFieldAndWhatWasFound) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"clips": {"pop": {"wave": "sqare"}}})",
         "r.json: clip \"pop\": \"wave\": expected one of sine, soft, triangle, square, saw, noise, found "
         "\"sqare\""},
        {R"({"clips": {"pop": {"pitch": -3}}})",
         "r.json: clip \"pop\": \"pitch\": expected a number from 1 to 20000, found -3"},
        {R"({"clips": {"tune": {"notes": ["C5", "X9"]}}})",
         "r.json: clip \"tune\": \"notes\"[1]: expected a note name such as \"C5\" or \"F#4\", or null, "
         "found \"X9\""},
        {R"({"clips": {"pop": {"pich": 3}}})", "r.json: clip \"pop\": unknown field \"pich\""},
        {R"({"clips": {"pop": {"layers": [{"wave": "sine"}, 4]}}})",
         "r.json: clip \"pop\", layer 1: expected a voice {\"wave\": ...}, found 4"},
        {R"({"sounds": {}})", "r.json: the top level: expected {\"clips\": {name: recipe, ...}}"},
        {R"({"clips": )", "r.json: not valid JSON"},
    };
    // Messages are compared whole, so any change of wording in the parser has to be repeated here.
    // Positions count from 0: "notes"[1] and layer 1 are the second entries.
    for (auto [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(sound::ParseRecipes(text, "r.json", error)) << text;
        EXPECT_EQ(error, message);
    }
}

TEST(Recipes, ALoopLastsExactlyItsSequenceAndAOneShotItsRelease) {
    std::string error;
    auto book = sound::ParseRecipes(R"({"clips": {
        "loop": {"loop": true, "notes": ["C5", null, "E5"], "step": 0.5, "release": 0.3},
        "shot": {"length": 0.1, "release": 0.2, "start": 0.05}}})",
                                    "r.json", error);
    ASSERT_TRUE(book) << error;
    // Three steps of 0.5 s make 1.5 s. The null rest takes a full step, and the 0.3 s release is
    // not added.
    EXPECT_FLOAT_EQ(sound::RecipeSeconds(book->at("loop")), 1.5f);
    // A one-shot adds start, length and release: 0.05 + 0.1 + 0.2 = 0.35 s.
    EXPECT_FLOAT_EQ(sound::RecipeSeconds(book->at("shot")), 0.35f);
    sound::Samples loop = sound::Synthesize(book->at("loop"), 1000);
    EXPECT_EQ(loop.data.size(), 1500u);
    // The last note's release wraps round into the start, so the loop joins without a gap.
    EXPECT_NE(loop.data[10], 0.0f);
}

}  // namespace
