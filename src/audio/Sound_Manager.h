// The tire workshop's sound board: one source per game event, and the play-area music. Every
// event sound plays only while the sound switch reads exactly 1.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/services/audio.h"

class Sound_Manager : public pw::Behaviour {
    PW_COMPONENT(Sound_Manager)
public:
    static inline pw::Ref<Sound_Manager> instance;

    // editor-set
    pw::Ref<pw::AudioSource> Playarea_BG;
    pw::Ref<pw::AudioSource> BT_Sound;
    pw::Ref<pw::AudioSource> BT_upgrade_Sound;
    pw::Ref<pw::AudioSource> Zombie_Cut;
    std::vector<pw::AudioClip> z_cut_clip;
    pw::Ref<pw::AudioSource> add_worker;
    pw::Ref<pw::AudioSource> merge_worker;
    pw::Ref<pw::AudioSource> tire_fill_done;
    pw::Ref<pw::AudioSource> tire_fit;
    pw::Ref<pw::AudioSource> car_start;
    std::vector<pw::AudioClip> car_engine_clip;
    pw::Ref<pw::AudioSource> pump_airfill;

    void Fields(pw::FieldVisitor& v) override;

    // The first board of the run serves the whole run; a later one removes itself.
    void OnCreate() override;

    void Game_PlaySound_Start();
    void Game_PlaySound_Stop();
    void BT_CLICK_Sound();
    void BT_upgrade_CLICK_Sound();
    void BT_Add_Worker_CLICK_Sound();
    void BT_Merge_Worker_CLICK_Sound();
    void Tire_fill_done_Sound();
    void Tire_Fit_Sound();
    void Car_start_Sound();
    void pump_airfill_Sound();
    void ZombieCut_sound();

private:
    static bool SoundOn();
    void PlayOn(pw::Ref<pw::AudioSource>& source);
    void PlayRandomOn(pw::Ref<pw::AudioSource>& source, const std::vector<pw::AudioClip>& clips);
};
