// The mixer heard offline: what the scene's sources play, rendered into buffers without a device.
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio/Sound_Music_Vibrate_Manager.h"
#include "platform/core/scene_object.h"
#include "platform/services/audio.h"
#include "register_game_components.h"
#include "scenes/scene_file.h"
#include "sound/sound_bank.h"
#include "sound/sound_recipe.h"
#include "support/runtime_fixture.h"

namespace {

constexpr int kRate = 48000;
// 48000 / 60 divides evenly into 800 samples, so 60 calls of Render make exactly kRate samples and
// sample offsets can be written as fractions of kRate.
constexpr size_t kFrame = kRate / 60;  // samples per game frame at 60 frames a second

// Reports a failed load with EXPECT_TRUE, because ASSERT_TRUE cannot be used in a function that
// returns a value. The empty book then still lets the fixture be built.
sound::RecipeBook GameRecipes() {
    std::string error;
    auto book = sound::LoadRecipes(sound::RecipesPath(), error);
    EXPECT_TRUE(book) << error;
    return book ? *book : sound::RecipeBook{};
}

// The range is [from, to), with `to` cut to the length of the buffer, so the default means up to
// the end. An empty or reversed range gives 0 instead of a division by zero.
double Rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

float Peak(const std::vector<float>& s, size_t from = 0) {
    float p = 0;
    for (size_t i = from; i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

// Amplitude-weighted mean frequency of the first 4096 samples (a plain DFT; small enough).
double SpectralCentroid(const std::vector<float>& s) {
    const size_t n = std::min<size_t>(4096, s.size());
    double weighted = 0, total = 0;
    // Bin 0, the constant offset, is left out and only the odd bins are taken, which halves the
    // work. With n = 4096 bin k lies at k * 48000 / 4096 Hz, so the bins used start near 11.7 Hz
    // and are about 23.4 Hz apart.
    for (size_t k = 1; k < n / 2; k += 2) {
        double re = 0, im = 0;
        for (size_t i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * static_cast<double>(k * i) / static_cast<double>(n);
            re += s[i] * std::cos(a);
            im -= s[i] * std::sin(a);
        }
        const double mag = std::hypot(re, im);
        weighted += mag * static_cast<double>(k) * kRate / static_cast<double>(n);
        total += mag;
    }
    // Silence has no magnitude to weight by and gives 0.
    return total > 0 ? weighted / total : 0;
}

class MixerTest : public pwtest::RuntimeTest {
protected:
    // The bank must stay declared before the mixer: members are built in the order of declaration,
    // and the mixer is constructed from the bank.
    sound::SoundBank bank{GameRecipes(), kRate};
    sound::Mixer mixer{bank};

    // Steps the game and renders one frame's worth of sound after each step.
    std::vector<float> Play(double seconds) {
        std::vector<float> out;
        // Rounded, not cut, so that a product just under a whole number does not lose a frame:
        // 0.25 s gives 15 frames, 1.0 / 60 gives one.
        const int frames = static_cast<int>(std::lround(seconds * 60));
        for (int f = 0; f < frames; ++f) {
            Frame();
            // Listen comes after the game step and before Render, so that the samples of this
            // frame reflect what the step and the test did to the sources.
            mixer.Listen();
            const size_t at = out.size();
            out.resize(at + kFrame);
            // The pointer is taken after the resize, which may have moved the buffer.
            mixer.Render(out.data() + at, kFrame);
        }
        return out;
    }

    pw::SceneObject* Ears() {
        auto* o = pw::SceneObject::Create("Ears");
        o->AddComponent<pw::AudioListener>();
        return o;
    }
    // Playing on awake is turned off so that a source sounds only once the test calls Play.
    // `length` is what the clip claims to last and need not match its recipe.
    pw::AudioSource* Source(const std::string& clip, bool loop = false, float length = 0.5f) {
        auto* s = pw::SceneObject::Create(clip)->AddComponent<pw::AudioSource>();
        s->playOnAwake = false;
        s->clip = {clip, length};
        s->loop = loop;
        return s;
    }
};

TEST_F(MixerTest, TheWorkshopIsHeardUntilItsSoundSwitchGoesOff) {
    RegisterGameComponents();
    std::string error;
    ASSERT_TRUE(scenes::LoadSceneFile(scenes::ScenePath("workshop.json"), error)) << error;
    // A fresh install: the switches' start hook turns sound on and starts the music.
    std::vector<float> on = Play(2.0);
    EXPECT_GT(Rms(on, kRate / 10), 0.005);
    EXPECT_GT(Rms(on, kRate), 0.005) << "still sounding in the second second";
    EXPECT_GE(mixer.VoiceCount(), 1);

    Sound_Music_Vibrate_Manager* switches = nullptr;
    // Once found, the component is kept and the remaining roots are no longer searched.
    for (auto& root : pw::Runtime::Get().Roots())
        if (!switches) switches = root->GetComponentInChildren<Sound_Music_Vibrate_Manager>(true);
    ASSERT_NE(switches, nullptr);
    switches->Sound_Music_ON_Off("SOUND");
    std::vector<float> off = Play(2.0);
    // The fade to silence takes a few milliseconds of the first frame; after that, nothing.
    EXPECT_EQ(Peak(off, kFrame), 0.0f);
}

TEST_F(MixerTest, ALoopingClipKeepsPlayingPastItsLengthAndAOneShotEnds) {
    Ears();
    Source("pump_air", true, 30)->Play();
    Source("button_click")->Play();
    std::vector<float> heard = Play(3.0);
    // pump_air's recipe loops every 1.2 s: the third second still hisses.
    EXPECT_GT(Rms(heard, 2 * kRate), 0.01);

    // The reset takes the pump and the listener away, so the listener is made anew and the click
    // is heard alone.
    pw::Runtime::Get().Reset();
    Ears();
    Source("button_click")->Play();
    heard = Play(1.0);
    EXPECT_GT(Peak(heard), 0.05f);
    EXPECT_EQ(Peak(heard, kRate / 4), 0.0f) << "a click is over well within a quarter second";
}

TEST_F(MixerTest, PlayingAgainRestartsTheClipFromItsBeginning) {
    Ears();
    auto* s = Source("tire_full");
    s->Play();
    std::vector<float> first = Play(1.0 / 60);
    // Twelve frames carry the play well into the clip. Had the second Play gone on from there, its
    // samples would not match those of the first.
    Play(0.2);
    s->Play();
    std::vector<float> again = Play(1.0 / 60);
    ASSERT_EQ(first.size(), again.size());
    // After the few samples where the old play fades out under the new one, sample for sample.
    for (size_t i = 300; i < first.size(); ++i) ASSERT_FLOAT_EQ(first[i], again[i]) << "sample " << i;
}

TEST_F(MixerTest, EveryWayOfSilencingASourceIsHeardAtOnce) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each gets both
        // the source and the listener's object and uses the one it needs.
        void (*silence)(pw::AudioSource&, pw::SceneObject& ears);
    };
    const Case cases[] = {
        {"stop", [](pw::AudioSource& s, pw::SceneObject&) { s.Stop(); }},
        {"mute", [](pw::AudioSource& s, pw::SceneObject&) { s.mute = true; }},
        {"volume 0", [](pw::AudioSource& s, pw::SceneObject&) { s.volume = 0; }},
        {"master volume 0", [](pw::AudioSource&, pw::SceneObject&) { pw::AudioListener::volume = 0.0f; }},
        {"listener disabled",
         [](pw::AudioSource&, pw::SceneObject& ears) {
             ears.GetComponent<pw::AudioListener>()->SetEnabled(false);
         }},
        {"source disabled", [](pw::AudioSource& s, pw::SceneObject&) { s.SetEnabled(false); }},
        {"object inactive", [](pw::AudioSource& s, pw::SceneObject&) { s.gameObject().SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The master volume is static and outlives the objects of a case. The cases after "master
        // volume 0" count on the reset to bring it back, or their check for sound would fail.
        pw::Runtime::Get().Reset();
        pw::SceneObject* ears = Ears();
        auto* s = Source("music_playarea", true, 30);
        s->Play();
        // Sound is proved first, so that the silence below can only come from the change.
        EXPECT_GT(Rms(Play(0.25)), 0.01);
        c.silence(*s, *ears);
        EXPECT_EQ(Peak(Play(0.25), kFrame), 0.0f);
    }
}

TEST_F(MixerTest, VolumesScaleWhatIsHeard) {
    Ears();
    auto* s = Source("music_playarea", true, 30);
    s->Play();
    // The tenths of a second thrown away here and after the change keep the start and the volume
    // step out of the measured halves.
    Play(0.1);
    const double full = Rms(Play(0.5));
    s->volume = 0.2f;
    pw::AudioListener::volume = 0.6f;
    Play(0.1);
    // The two volumes multiply to 0.12. The halves compared are different stretches of the music,
    // hence the wide tolerance.
    EXPECT_NEAR(Rms(Play(0.5)) / full, 0.2 * 0.6, 0.03);
}

TEST_F(MixerTest, DifferentClipsSoundDifferent) {
    sound::SoundBank b{GameRecipes(), kRate};
    const std::pair<const char*, const char*> pairs[] = {
        {"button_click", "truck_engine_1"}, {"cut", "first_press"}, {"zombie_cut_1", "tire_fit"}};
    for (auto [a, z] : pairs) {
        SCOPED_TRACE(std::string(a) + " / " + z);
        const double ca = SpectralCentroid(b.Find(a)->data), cz = SpectralCentroid(b.Find(z)->data);
        // The larger centroid is divided by the smaller, so the order within a pair does not
        // matter.
        EXPECT_GT(std::max(ca, cz) / std::min(ca, cz), 1.5) << ca << " Hz against " << cz << " Hz";
    }
}

TEST_F(MixerTest, AClipWithoutARecipeIsSilentWithOneWarning) {
    Ears();
    Source("no_such_clip")->Play();
    EXPECT_EQ(Peak(Play(0.2)), 0.0f);
    // The 0.2 s above are twelve frames, so a warning repeated per frame would be counted here.
    EXPECT_EQ(pw::Log::CountCaptured("Sound: no recipe for the clip \"no_such_clip\"; it plays silent"), 1);
}

}  // namespace
