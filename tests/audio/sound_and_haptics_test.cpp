/*
 * These tests follow the stored settings Sound_Volume and VIBRATION from the switches component to
 * what is heard and felt: listener volume, play counts on the board, icon textures and haptic
 * pulses. A test builds the components it needs through the fixture, and Frame() then runs the
 * start hook that seeds or reads the settings. After that a toggle or a direct write changes a
 * setting, and the counts show the effect. Settings, listener volume and pulse counts are global,
 * so each check depends on the steps before it.
 */
#include "audio/AudioManager.h"
#include "audio/haptic_gate.h"
#include "audio/vibration_state_link.h"
#include "platform/host/settings.h"
#include "platform/services/audio.h"
#include "platform/services/haptics.h"
#include "support/audio_fixture.h"

namespace {

using SoundAndHaptics = pwtest::AudioTest;
using pw::Settings::GetFloat;
using pw::Settings::GetInt;

// With no S_M_V_DEFAULT_ValueSET stored, the start hook writes 1 to the three settings and then
// stores 100 as the mark that seeding is done.
TEST_F(SoundAndHaptics, FirstRunSeedsTheSwitchesAndStartsTheMusic) {
    Sound_Manager* board = MakeBoard();
    EXPECT_EQ(GetFloat("Sound_Volume"), 0.0f);  // silent until the switches' start hook
    auto* sw = MakeSwitches();
    Frame();
    EXPECT_EQ(GetFloat("Sound_Volume"), 1.0f);
    EXPECT_EQ(GetFloat("VIBRATION"), 1.0f);
    EXPECT_EQ(GetFloat("Music_Volume"), 1.0f);
    EXPECT_EQ(GetInt("S_M_V_DEFAULT_ValueSET"), 100);
    EXPECT_EQ(static_cast<float>(pw::AudioListener::volume), 0.6f);
    EXPECT_TRUE(board->Playarea_BG->isPlaying());
    EXPECT_EQ(board->Playarea_BG->volume, 0.2f);
    EXPECT_EQ(sw->R_sound_Img->texture, "sound_on");
    EXPECT_EQ(sw->R_Vibrate_Img->texture, "vibrate_on");
    EXPECT_TRUE(pw::Haptics::Enabled());
}

// The mark is stored before the switches exist, so the start hook must leave both zeros alone and
// still apply them to the listener, the icons and the haptics.
TEST_F(SoundAndHaptics, SecondStartKeepsTheStoredSwitches) {
    pw::Settings::SetInt("S_M_V_DEFAULT_ValueSET", 100);
    pw::Settings::SetFloat("Sound_Volume", 0.0f);
    pw::Settings::SetFloat("VIBRATION", 0.0f);
    auto* sw = MakeSwitches();
    Frame();
    EXPECT_EQ(GetFloat("Sound_Volume"), 0.0f);
    EXPECT_EQ(static_cast<float>(pw::AudioListener::volume), 0.0f);
    EXPECT_EQ(sw->R_sound_Img->texture, "sound_off");
    EXPECT_EQ(sw->R_Vibrate_Img->texture, "vibrate_off");
    EXPECT_FALSE(pw::Haptics::Enabled());
}

TEST_F(SoundAndHaptics, SoundToggleClicksOnlyWhenGoingOffAndRestartsTheMusic) {
    Sound_Manager* board = MakeBoard();
    auto* sw = MakeSwitches();
    Frame();
    // Start-up has already played the music, so later counts are compared with this baseline and
    // not with zero.
    const int musicPlays = board->Playarea_BG->playCount();

    sw->Sound_Music_ON_Off("SOUND");  // off: the click is heard (sound was still on)
    EXPECT_EQ(board->BT_Sound->playCount(), 1);
    EXPECT_EQ(GetFloat("Sound_Volume"), 0.0f);
    EXPECT_EQ(static_cast<float>(pw::AudioListener::volume), 0.0f);
    EXPECT_EQ(sw->R_sound_Img->texture, "sound_off");
    // Switching off mutes through the listener volume and leaves the source running, so the play
    // count does not move.
    EXPECT_TRUE(board->Playarea_BG->isPlaying());  // on, silently
    EXPECT_EQ(board->Playarea_BG->playCount(), musicPlays);

    sw->Sound_Music_ON_Off("SOUND");  // on: no click, the music starts again
    // The click depends on the setting before the toggle: 1 to 0 clicks, 0 to 1 does not, so the
    // count stays at 1.
    EXPECT_EQ(board->BT_Sound->playCount(), 1);
    EXPECT_EQ(GetFloat("Sound_Volume"), 1.0f);
    EXPECT_EQ(static_cast<float>(pw::AudioListener::volume), 0.6f);
    EXPECT_EQ(board->Playarea_BG->playCount(), musicPlays + 1);
    EXPECT_EQ(board->Playarea_BG->volume, 0.2f);

    sw->Sound_Music_ON_Off("VIBRATE");  // any toggle that leaves sound on restarts the music
    EXPECT_EQ(board->Playarea_BG->playCount(), musicPlays + 2);
    sw->Sound_Music_ON_Off("other");  // changes neither switch
    EXPECT_EQ(GetFloat("Sound_Volume"), 1.0f);
    EXPECT_EQ(GetFloat("VIBRATION"), 0.0f);
}

// The start hook seeds VIBRATION to 1, so the first toggle switches it off and the second on. The
// zero count in between shows that neither start-up nor switching off pulses.
TEST_F(SoundAndHaptics, VibrationOnFiresOneTestPulse) {
    MakeHaptics();
    auto* sw = MakeSwitches();
    Frame();
    sw->Sound_Music_ON_Off("VIBRATE");  // off
    EXPECT_FALSE(pw::Haptics::Enabled());
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Vibrate), 0);
    sw->Sound_Music_ON_Off("VIBRATE");  // on, and felt at once
    EXPECT_TRUE(pw::Haptics::Enabled());
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Vibrate), 1);
}

// The values 0.5 and 2 show that the gate tests for equality with 1, not for a threshold.
TEST_F(SoundAndHaptics, GateOpensOnlyForExactlyOneWithTheComponentPresent) {
    struct Case {
        bool stored;
        float vibration;
        bool haptics;
        bool fires;
    };
    for (Case c :
         {Case{false, 0, true, false}, Case{true, 0.0f, true, false}, Case{true, 0.5f, true, false},
          Case{true, 2.0f, true, false}, Case{true, 1.0f, false, false}, Case{true, 1.0f, true, true}}) {
        // Each case needs an empty runtime: the fifth expects no haptics component, yet the four
        // before it each made one.
        pw::Runtime::Get().Reset();
        if (c.stored) pw::Settings::SetFloat("VIBRATION", c.vibration);
        if (c.haptics) MakeHaptics();
        EXPECT_EQ(haptics::GatedPulse(haptics::PulseKind::Failure), c.fires) << c.vibration;
        EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Failure), c.fires ? 1 : 0);
    }
}

// Two switches are told apart here: the stored VIBRATION value, which the gate reads, and the
// enabled flag of pw::Haptics. A strong pulse goes out through pw::Handheld, which that flag does
// not mute.
TEST_F(SoundAndHaptics, StrongPulseIgnoresTheMasterSwitchSelectionIgnoresTheGate) {
    MakeHaptics();
    pw::Settings::SetFloat("VIBRATION", 1.0f);
    pw::Haptics::SetEnabled(false);
    EXPECT_TRUE(haptics::GatedPulse(haptics::PulseKind::Strong));
    EXPECT_EQ(pw::Handheld::VibrateCount(), 1);
    haptics::GatedPulse(haptics::PulseKind::Success);
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Success), 0);  // muted by the master switch

    pw::Settings::SetFloat("VIBRATION", 0.0f);
    pw::Haptics::SetEnabled(true);
    haptics::SelectionPulse();
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Selection), 1);
}

// The setting is read at each call, so a new value counts at once, without a frame in between.
TEST_F(SoundAndHaptics, BoardPlaysOnlyForExactlyOne) {
    Sound_Manager* board = MakeBoard();
    pw::Settings::SetFloat("Sound_Volume", 2.0f);  // not written by the game: board silent
    board->Tire_Fit_Sound();
    EXPECT_EQ(board->tire_fit->playCount(), 0);
    pw::Settings::SetFloat("Sound_Volume", 1.0f);
    board->Tire_Fit_Sound();
    board->ZombieCut_sound();
    board->ZombieCut_sound();  // restarts the source with a new random clip
    EXPECT_EQ(board->tire_fit->playCount(), 1);
    EXPECT_EQ(board->Zombie_Cut->playCount(), 2);
    const std::string clip = board->Zombie_Cut->clip.name;
    EXPECT_TRUE(clip == "cut_a" || clip == "cut_b");
}

TEST_F(SoundAndHaptics, TheFirstBoardServesTheRun) {
    Sound_Manager* first = MakeBoard();
    EXPECT_EQ(Sound_Manager::instance.Get(), first);
    EXPECT_TRUE(first->gameObject().keepAcrossScenes);
    Sound_Manager* second = MakeBoard();
    // The second board is destroyed by the end of the frame. A Ref then tests false, where the raw
    // pointer would dangle.
    pw::Ref<Sound_Manager> secondRef(second);
    Frame();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(Sound_Manager::instance.Get(), first);
}

TEST_F(SoundAndHaptics, SwitchesSetThePressPanelsVibrationState) {
    auto* panelObj = pw::SceneObject::Create("Panel");
    auto* panel = panelObj->AddComponent<pw::AudioListener>();  // any behaviour stands in for the panel
    // It starts as true so that the first false proves the callback ran, and it is static so that
    // the lambda can reach it without a capture.
    static bool lastState = true;
    vibration_link::RegisterPanel(panel, [](pw::Behaviour*, bool on) { lastState = on; });
    // Without this mark the start hook would seed VIBRATION to 1 over the zero stored next.
    pw::Settings::SetInt("S_M_V_DEFAULT_ValueSET", 100);
    pw::Settings::SetFloat("VIBRATION", 0.0f);
    auto* sw = MakeSwitches();
    Frame();
    EXPECT_FALSE(lastState);
    sw->Sound_Music_ON_Off("VIBRATE");
    EXPECT_TRUE(lastState);
    pw::Runtime::Get().DestroyImmediate(panelObj);
    EXPECT_FALSE(vibration_link::SetPanelVibrationState(false));
}

TEST_F(SoundAndHaptics, EffectsPlayerIgnoresTheSwitch) {
    // Created inactive, so that the source and clip are in place before activation sets the
    // component up.
    auto* o = pw::SceneObject::Create("Effects", nullptr, false);
    auto* fx = o->AddComponent<AudioManager>();
    fx->effectSource = Source(o, "effects");
    fx->cutEffect = {"cut", 0.3f};
    o->SetActive(true);
    EXPECT_EQ(AudioManager::Instance.Get(), fx);
    fx->CutClip();
    EXPECT_EQ(fx->effectSource->clip.name, "cut");
    EXPECT_EQ(pw::Audio::PlayCount("cut"), 1);
}

}  // namespace
