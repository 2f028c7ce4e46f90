/*
 * Builds the sound board, the switches and the haptics component as small object trees. The board
 * and the switches are put together on an inactive object and activated last, so hooks that run on
 * activation find the references already set.
 */
#include "support/audio_fixture.h"

namespace pwtest {

// The source's object becomes a child of `parent`, so under a board that is still inactive it is
// not active in the scene until the board is.
pw::AudioSource* AudioTest::Source(pw::SceneObject* parent, const std::string& name) {
    auto* o = pw::SceneObject::Create(name, parent);
    auto* s = o->AddComponent<pw::AudioSource>();
    // Turned off so that activating the object does not start the sound, which would otherwise mix
    // with what a case triggers.
    s->playOnAwake = false;
    s->clip.name = name;
    return s;
}

Sound_Manager* AudioTest::MakeBoard() {
    auto* o = pw::SceneObject::Create("Sound_Manager", nullptr, false);
    auto* b = o->AddComponent<Sound_Manager>();
    b->Playarea_BG = Source(o, "Playarea_BG");
    b->BT_Sound = Source(o, "BT_Sound");
    b->BT_upgrade_Sound = Source(o, "BT_upgrade_Sound");
    b->Zombie_Cut = Source(o, "Zombie_Cut");
    b->z_cut_clip = {{"cut_a", 1}, {"cut_b", 1}};
    b->add_worker = Source(o, "add_worker");
    b->merge_worker = Source(o, "merge_worker");
    b->tire_fill_done = Source(o, "tire_fill_done");
    b->tire_fit = Source(o, "tire_fit");
    b->car_start = Source(o, "car_start");
    b->car_engine_clip = {{"engine_a", 1}};
    b->pump_airfill = Source(o, "pump_airfill");
    o->SetActive(true);
    return b;
}

Sound_Music_Vibrate_Manager* AudioTest::MakeSwitches() {
    auto* o = pw::SceneObject::Create("Switches", nullptr, false);
    auto* m = o->AddComponent<Sound_Music_Vibrate_Manager>();
    m->R_sound_Img = pw::SceneObject::Create("SoundToggle", o)->AddComponent<pw::RawImage>();
    m->R_Vibrate_Img = pw::SceneObject::Create("VibrateToggle", o)->AddComponent<pw::RawImage>();
    m->S_ON_Img = "sound_on";
    m->S_Off_Img = "sound_off";
    m->V_ON_Img = "vibrate_on";
    m->V_Off_Img = "vibrate_off";
    o->SetActive(true);
    return m;
}

pw::HapticController* AudioTest::MakeHaptics() {
    return pw::SceneObject::Create("Haptics")->AddComponent<pw::HapticController>();
}

}  // namespace pwtest
