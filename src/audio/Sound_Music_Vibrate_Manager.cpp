/*
 * Keeps the stored switches, the toggle pictures and the live audio and haptics state in step. A
 * toggle button changes the stored value first, then CheckSound_Music reads the settings back and
 * applies them, so that method is the one place where pictures and outputs are derived. OnStart
 * runs the same refresh once the defaults are in place.
 */
#include "audio/Sound_Music_Vibrate_Manager.h"

#include "audio/Sound_Manager.h"
#include "audio/haptic_gate.h"
#include "audio/vibration_state_link.h"
#include "platform/host/application.h"
#include "platform/host/settings.h"
#include "platform/services/audio.h"
#include "platform/services/haptics.h"
#include "state/keys.h"

void Sound_Music_Vibrate_Manager::Fields(pw::FieldVisitor& v) {
    v("R_sound_Img", R_sound_Img);
    v("R_Vibrate_Img", R_Vibrate_Img);
    v("S_ON_Img", S_ON_Img);
    v("S_Off_Img", S_Off_Img);
    v("V_ON_Img", V_ON_Img);
    v("V_Off_Img", V_Off_Img);
}

void Sound_Music_Vibrate_Manager::OnStart() {
    pw::Application::SetSleepTimeout(pw::Application::kSleepNever);
    // Any nonzero marker means the defaults were written before, so the player's own choices
    // survive later starts. The marker is written last, after the values it vouches for.
    if (pw::Settings::GetInt(keys::S_M_V_DEFAULT_ValueSET) == 0) {
        pw::Settings::SetFloat(keys::Sound_Volume, 1.0f);
        pw::Settings::SetFloat(keys::VIBRATION, 1.0f);
        pw::Settings::SetFloat(keys::Music_Volume, 1.0f);
        pw::Settings::SetInt(keys::S_M_V_DEFAULT_ValueSET, 100);
    }
    CheckSound_Music();
}

void Sound_Music_Vibrate_Manager::CheckSound_Music() {
    if (pw::Settings::GetFloat(keys::Sound_Volume) == 0.0f) {
        pw::AudioListener::volume = 0.0f;
        R_sound_Img->texture = S_Off_Img;
    } else {
        // The master volume scales every source: music at 0.2 comes out at 0.6 x 0.2 = 0.12.
        pw::AudioListener::volume = 0.6f;
        R_sound_Img->texture = S_ON_Img;
        if (Sound_Manager::instance) Sound_Manager::instance->Game_PlaySound_Start();
    }
    if (pw::Settings::GetFloat(keys::VIBRATION) == 0.0f) {
        R_Vibrate_Img->texture = V_Off_Img;
        // With no live panel this does nothing, and the returned false is ignored.
        vibration_link::SetPanelVibrationState(false);
        pw::Haptics::SetEnabled(false);
    } else {
        R_Vibrate_Img->texture = V_ON_Img;
        vibration_link::SetPanelVibrationState(true);
        pw::Haptics::SetEnabled(true);
    }
}

void Sound_Music_Vibrate_Manager::Sound_Music_ON_Off(const std::string& str) {
    // Asked for before the flip, so the click is judged by the old setting: switching sound on
    // from 0 gives no click.
    if (Sound_Manager::instance) Sound_Manager::instance->BT_CLICK_Sound();
    if (str == "SOUND") {
        pw::Settings::SetFloat(keys::Sound_Volume,
                               pw::Settings::GetFloat(keys::Sound_Volume) == 0.0f ? 1.0f : 0.0f);
    } else if (str == "VIBRATE") {
        if (pw::Settings::GetFloat(keys::VIBRATION) == 0.0f) {
            pw::Settings::SetFloat(keys::VIBRATION, 1.0f);
            // The stored value and the library's master switch must both be on before the pulse
            // below, or the confirming vibration would be blocked. CheckSound_Music would enable
            // the library too late for it.
            pw::Haptics::SetEnabled(true);
            Vibrate_Call();
        } else {
            pw::Settings::SetFloat(keys::VIBRATION, 0.0f);
        }
    }
    // Runs for an unknown string too, which then just reapplies the stored state.
    CheckSound_Music();
}

void Sound_Music_Vibrate_Manager::Vibrate_Call() {
    haptics::GatedPulse(haptics::PulseKind::Vibrate);
}

namespace {
const bool kButtons = pw::ButtonMethods::Register<Sound_Music_Vibrate_Manager>(
                          "Sound_Music_ON_Off", &Sound_Music_Vibrate_Manager::Sound_Music_ON_Off) &&
                      pw::ButtonMethods::Register<Sound_Music_Vibrate_Manager>(
                          "CheckSound_Music", &Sound_Music_Vibrate_Manager::CheckSound_Music) &&
                      pw::ButtonMethods::Register<Sound_Music_Vibrate_Manager>(
                          "Vibrate_Call", &Sound_Music_Vibrate_Manager::Vibrate_Call);
}  // namespace
