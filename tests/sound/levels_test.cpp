// The level of the clips the game makes, as their recipes render them: none clips, and the ones a
// player must hear on a phone's speaker (the press strokes, the press line's click on every
// button, the merge) carry their sound above the speaker's low cut-off, where the strokes used to
// be nearly all bass. PUMPWORKS_SOUND_DIR=DIR writes every clip there as raw 32-bit float mono at
// 48 kHz, for sox (`sox -t f32 -r 48000 -c 1 CLIP.f32 -n stats`).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "sound/sound_recipe.h"
#include "sound/synth.h"

namespace {

constexpr int kRate = 48000;

double Db(double v) {
    return 20 * std::log10(std::max(v, 1e-9));
}
double Peak(const std::vector<float>& s) {
    double peak = 0;
    for (float x : s) peak = std::max(peak, static_cast<double>(std::fabs(x)));
    return peak;
}
// RMS over the part that sounds (first to last sample above -60 dBFS), as a short clip is heard.
double SoundingRms(const std::vector<float>& s) {
    size_t first = s.size(), last = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > 0.001f) first = std::min(first, i), last = i;
    if (last < first) return 0;
    double sum = 0;
    for (size_t i = first; i <= last; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(last - first + 1));
}
// What a small speaker gives back: the clip through two high-pass poles at `hz`.
std::vector<float> Above(const std::vector<float>& s, double hz) {
    const double a = 1 / (1 + 2 * 3.14159265358979 * hz / kRate);
    std::vector<float> out(s);
    for (int pass = 0; pass < 2; ++pass) {
        double prevIn = 0, prevOut = 0;
        for (float& x : out) {
            const double y = a * (prevOut + x - prevIn);
            prevIn = x;
            prevOut = y;
            x = static_cast<float>(y);
        }
    }
    return out;
}

TEST(SoundLevels, NoClipClipsAndThePlayersCuesCarryAbovePhoneSpeakerBass) {
    std::string error;
    const auto book = sound::LoadRecipes(sound::RecipesPath(), error);
    ASSERT_TRUE(book) << error;
    const char* dir = std::getenv("PUMPWORKS_SOUND_DIR");
    std::map<std::string, std::vector<float>> clips;
    for (const auto& [name, recipe] : *book) {
        std::vector<float> s = sound::Synthesize(recipe, kRate).data;
        EXPECT_LE(Db(Peak(s)), -1.0) << name << " clips";
        if (dir && *dir) {
            std::ofstream out(std::string(dir) + "/" + name + ".f32", std::ios::binary);
            out.write(reinterpret_cast<const char*>(s.data()),
                      static_cast<std::streamsize>(s.size() * sizeof(float)));
        }
        clips[name] = std::move(s);
    }
    for (const char* name : {"first_press", "second_press", "ui_click", "worker_merge"}) {
        ASSERT_TRUE(clips.count(name)) << name;
        EXPECT_GE(Db(Peak(clips[name])), -8.0) << name;
        EXPECT_GE(Db(SoundingRms(Above(clips[name], 500))), -24.0) << name << ": too little above 500 Hz";
    }
}

// MERGE sounds unlike ADD WORKER and the other upgrades: longer, and with a thump and a sweep
// that neither has, so that the two differ sample by sample far more than they agree.
TEST(SoundLevels, TheMergeSoundsUnlikeTheOtherPurchases) {
    std::string error;
    const auto book = sound::LoadRecipes(sound::RecipesPath(), error);
    ASSERT_TRUE(book) << error;
    const std::vector<float> merge = sound::Synthesize(book->at("worker_merge"), kRate).data;
    for (const char* other : {"worker_add", "upgrade_click"}) {
        const std::vector<float> o = sound::Synthesize(book->at(other), kRate).data;
        EXPECT_GT(merge.size(), o.size() * 5 / 4) << other;
        // The envelopes in 20 ms windows: how far apart, against how loud.
        double apart = 0, loud = 0;
        const size_t w = kRate / 50;
        for (size_t i = 0; i < merge.size(); i += w) {
            double a = 0, b = 0;
            for (size_t j = i; j < std::min(i + w, merge.size()); ++j) {
                a += std::fabs(merge[j]);
                if (j < o.size()) b += std::fabs(o[j]);
            }
            apart += std::fabs(a - b);
            loud += std::max(a, b);
        }
        EXPECT_GT(apart / loud, 0.4) << other;
    }
}

}  // namespace
