/*
 * Builds clips from recipes on demand and keeps every result by name, so a clip is synthesized
 * once and later calls share the same samples.
 */
#include "sound/sound_bank.h"

#include "platform/core/log.h"

namespace sound {

SoundBank::SoundBank(RecipeBook recipes, int sampleRate)
    : recipes_(std::move(recipes)), sampleRate_(sampleRate) {}

// Drops the returned pointers, because Find() keeps the samples in made_; Find() leaves recipes_
// alone, so this loop stays valid.
void SoundBank::MakeAll() {
    for (const auto& [name, recipe] : recipes_) Find(name);
}

std::shared_ptr<const Samples> SoundBank::Find(std::string_view clip) {
    if (auto it = made_.find(clip); it != made_.end()) return it->second;
    std::shared_ptr<const Samples> samples;
    if (auto r = recipes_.find(clip); r != recipes_.end())
        samples = std::make_shared<const Samples>(Synthesize(r->second, sampleRate_));
    else
        pw::Log::Warning("Sound: no recipe for the clip \"" + std::string(clip) + "\"; it plays silent");
    made_.emplace(std::string(clip), samples);  // a missing one is remembered too: one warning
    return samples;
}

}  // namespace sound
