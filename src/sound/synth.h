// Makes the samples of a clip from its recipe: oscillators, envelopes, noise and filters.
// Deterministic: the same recipe gives the same samples (the noise has a fixed seed per voice).
#pragma once

#include <vector>

#include "sound/sound_recipe.h"

namespace sound {

struct Samples {
    std::vector<float> data;  // mono, -1..1
    int sampleRate = 0;
    bool loop = false;
};

Samples Synthesize(const Recipe& recipe, int sampleRate);

// Seconds the clip lasts: to the end of its last release, or for a looping one exactly the
// length of its longest sequence.
float RecipeSeconds(const Recipe& recipe);

}  // namespace sound
