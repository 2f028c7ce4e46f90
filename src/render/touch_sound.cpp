/*
 * Plays a clip through one sound source, made in the scene when there is none to use, with clip
 * and volume set afresh before each play.
 */
#include "render/touch_sound.h"

#include "platform/core/scene_object.h"

namespace render {

void TouchSound::Play(const std::string& clip, float volume) {
    if (!source_) {
        pw::SceneObject* o = pw::SceneObject::Create("FrontEndSounds");
        if (!o) return;
        auto* source = o->AddComponent<pw::AudioSource>();
        source->playOnAwake = false;
        source_ = pw::Ref<pw::AudioSource>(source);
    }
    pw::AudioSource& s = *source_.Get();
    s.clip = {clip, 0.3f};
    s.volume = volume;
    s.Play();
}

}  // namespace render
