/*
 * Each event method hands its source to one of two helpers: PlayOn plays the clip already on the
 * source, PlayRandomOn first puts a drawn clip on it. Both helpers ask SoundOn first, so a muted
 * event leaves its source untouched. The play-area music does not pass that check: its start and
 * stop methods act on the source directly. Callers reach the board through instance, which
 * OnCreate claims.
 */
#include "audio/Sound_Manager.h"

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/host/settings.h"
#include "platform/services/ui.h"
#include "state/keys.h"

void Sound_Manager::Fields(pw::FieldVisitor& v) {
    v("Playarea_BG", Playarea_BG);
    v("BT_Sound", BT_Sound);
    v("BT_upgrade_Sound", BT_upgrade_Sound);
    v("Zombie_Cut", Zombie_Cut);
    v("z_cut_clip", z_cut_clip);
    v("add_worker", add_worker);
    v("merge_worker", merge_worker);
    v("tire_fill_done", tire_fill_done);
    v("tire_fit", tire_fit);
    v("car_start", car_start);
    v("car_engine_clip", car_engine_clip);
    v("pump_airfill", pump_airfill);
}

void Sound_Manager::OnCreate() {
    // Claiming instance and keeping the object across scenes belong together: without the second,
    // the reference would go absent at the next scene change.
    if (!instance) {
        instance = this;
        pw::KeepAcrossScenes(&gameObject());
    } else if (instance.Get() != this) {
        // Gone at the end of this frame step, before it could start.
        pw::Destroy(&gameObject());
    }
}

bool Sound_Manager::SoundOn() {
    // Read afresh on each call, so a flipped switch takes effect with the next sound.
    return pw::Settings::GetFloat(keys::Sound_Volume) == 1.0f;
}

void Sound_Manager::PlayOn(pw::Ref<pw::AudioSource>& source) {
    if (!SoundOn()) return;
    source->Play();
}

void Sound_Manager::PlayRandomOn(pw::Ref<pw::AudioSource>& source, const std::vector<pw::AudioClip>& clips) {
    if (!SoundOn()) return;
    // Must stay ahead of the draw, since an empty list has no valid index.
    if (clips.empty()) {
        pw::Log::Error(Describe() + ": no clips to choose from for " + std::string(source.FieldName()));
        return;
    }
    // Three clips pass 0 and 3, and the result is used unchecked, so the upper bound has to be
    // exclusive.
    int i = pw::Random::IntInRange(0, static_cast<int>(clips.size()));
    source->clip = clips[static_cast<size_t>(i)];
    source->Play();
}

void Sound_Manager::Game_PlaySound_Start() {
    Playarea_BG->Play();
    Playarea_BG->volume = 0.2f;
}

void Sound_Manager::Game_PlaySound_Stop() {
    // Only mutes: the source is not stopped, and Game_PlaySound_Start brings the volume back to
    // 0.2.
    Playarea_BG->volume = 0.0f;
}

void Sound_Manager::BT_CLICK_Sound() {
    PlayOn(BT_Sound);
}
void Sound_Manager::BT_upgrade_CLICK_Sound() {
    PlayOn(BT_upgrade_Sound);
}
void Sound_Manager::BT_Add_Worker_CLICK_Sound() {
    PlayOn(add_worker);
}
void Sound_Manager::BT_Merge_Worker_CLICK_Sound() {
    PlayOn(merge_worker);
}
void Sound_Manager::Tire_fill_done_Sound() {
    PlayOn(tire_fill_done);
}
void Sound_Manager::Tire_Fit_Sound() {
    PlayOn(tire_fit);
}
void Sound_Manager::Car_start_Sound() {
    PlayRandomOn(car_start, car_engine_clip);
}
void Sound_Manager::pump_airfill_Sound() {
    PlayOn(pump_airfill);
}
void Sound_Manager::ZombieCut_sound() {
    PlayRandomOn(Zombie_Cut, z_cut_clip);
}

namespace {
// Scene buttons can bind only names registered here. The && chain stops at the first registration
// that returns false.
const bool kButtons =
    pw::ButtonMethods::Register<Sound_Manager>("Game_PlaySound_Start",
                                               &Sound_Manager::Game_PlaySound_Start) &&
    pw::ButtonMethods::Register<Sound_Manager>("Game_PlaySound_Stop", &Sound_Manager::Game_PlaySound_Stop) &&
    pw::ButtonMethods::Register<Sound_Manager>("BT_CLICK_Sound", &Sound_Manager::BT_CLICK_Sound) &&
    pw::ButtonMethods::Register<Sound_Manager>("BT_upgrade_CLICK_Sound",
                                               &Sound_Manager::BT_upgrade_CLICK_Sound);
}  // namespace
