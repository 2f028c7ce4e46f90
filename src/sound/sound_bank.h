// The game's clips, made from their recipes the first time each is asked for.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "sound/sound_recipe.h"
#include "sound/synth.h"

namespace sound {

class SoundBank {
public:
    explicit SoundBank(RecipeBook recipes, int sampleRate = 48000);

    int sampleRate() const { return sampleRate_; }
    bool Has(std::string_view clip) const { return recipes_.find(clip) != recipes_.end(); }
    const RecipeBook& recipes() const { return recipes_; }
    // Makes every clip now (a few tens of milliseconds), so that no first play waits for one.
    void MakeAll();
    // The clip's samples, or null when it has no recipe. Main thread only.
    std::shared_ptr<const Samples> Find(std::string_view clip);

private:
    RecipeBook recipes_;
    int sampleRate_;
    std::map<std::string, std::shared_ptr<const Samples>, std::less<>> made_;
};

}  // namespace sound
