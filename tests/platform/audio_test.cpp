#include "platform/services/audio.h"

#include <string>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "support/runtime_fixture.h"

namespace {

pw::AudioClip Clip(std::string name, float length = 1) {
    pw::AudioClip c;
    c.name = std::move(name);
    c.length = length;
    return c;
}

class AudioTest : public pwtest::RuntimeTest {
protected:
    void SetUp() override {
        pwtest::RuntimeTest::SetUp();
        listener = pw::SceneObject::Create("Camera")->AddComponent<pw::AudioListener>();
        source = pw::SceneObject::Create("Sounds")->AddComponent<pw::AudioSource>();
        source->playOnAwake = false;
        source->clip = Clip("click", 1.0f);
    }
    pw::AudioListener* listener = nullptr;
    pw::AudioSource* source = nullptr;
};

TEST_F(AudioTest, PlayRestartsTheClipAndCountsEveryPlay) {
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Frames(30);  // half a second of real time
    EXPECT_NEAR(source->time(), 0.5f, 1e-4f);
    source->Play();  // cut short and started again
    EXPECT_EQ(source->time(), 0.0f);
    Frames(45);
    EXPECT_TRUE(source->isPlaying());  // 0.75 s into the second play
    Frames(20);
    EXPECT_FALSE(source->isPlaying());

    EXPECT_EQ(source->playCount(), 2);
    EXPECT_EQ(pw::Audio::PlayCount("click"), 2);
    EXPECT_EQ(pw::Audio::TotalPlays(), 2);
    ASSERT_EQ(pw::Audio::RecentPlays().size(), 2u);
    EXPECT_EQ(pw::Audio::RecentPlays()[0].source, "Sounds");
}

TEST_F(AudioTest, ALoopPlaysUntilStoppedAndPlaysGoOnWhileTheGameIsFrozen) {
    source->loop = true;
    pw::Time::SetScale(0);  // the settings panel stops game time, not sound
    source->Play();
    Frames(270);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);  // four and a half loops
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, TheMasterVolumeAndTheListenerDecideWhatIsHeard) {
    source->volume = 0.5f;
    pw::AudioListener::volume = 0.6f;
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.3f);
    source->Play();

    pw::AudioListener::volume = 0.0f;  // sound switched off: sources play on, silently
    source->Play();
    EXPECT_TRUE(source->isPlaying());

    pw::AudioListener::volume = 1.0f;
    listener->SetEnabled(false);  // the press line's mute
    EXPECT_EQ(source->EffectiveVolume(), 0.0f);
    source->Play();
    listener->SetEnabled(true);
    source->mute = true;
    source->Play();

    EXPECT_EQ(pw::Audio::PlayCount("click"), 4);
    EXPECT_EQ(pw::Audio::HeardCount("click"), 1);

    pw::Runtime::Get().Reset();
    EXPECT_EQ(static_cast<float>(pw::AudioListener::volume), 1.0f);
    EXPECT_EQ(pw::Audio::TotalPlays(), 0);
}

TEST_F(AudioTest, OneShotsKeepTheSourcesClipAndSoundForTheirOwnLength) {
    source->PlayOneShot(Clip("cut_2", 0.25f));
    EXPECT_EQ(source->clip.name, "click");
    EXPECT_TRUE(source->isPlaying());
    Frames(20);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(pw::Audio::PlayCount("cut_2"), 1);
    EXPECT_EQ(source->playCount(), 0);
    EXPECT_TRUE(pw::Audio::RecentPlays().back().oneShot);
}

TEST_F(AudioTest, SourcesPlayOnlyWhileEnabledAndActive) {
    auto* music = pw::SceneObject::Create("Music", nullptr, false)->AddComponent<pw::AudioSource>();
    music->clip = Clip("bg", 30);
    music->Play();  // on an inactive object: refused with a warning
    EXPECT_EQ(pw::Audio::PlayCount("bg"), 0);
    EXPECT_EQ(pw::Log::Captured().size(), 1u);

    music->gameObject().SetActive(true);  // play on awake
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(pw::Audio::PlayCount("bg"), 1);

    music->gameObject().SetActive(false);
    music->gameObject().SetActive(true);
    EXPECT_EQ(pw::Audio::PlayCount("bg"), 2);  // awake again, from the start
    music->SetEnabled(false);
    EXPECT_FALSE(music->isPlaying());
}

}  // namespace
