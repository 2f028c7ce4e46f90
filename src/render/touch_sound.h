// A short sound for a tap the game itself answers with none (a tap on the workshop's play area,
// say): one of the game's own recipes, played through a sound source of the front end's in the
// scene, so that the game's sound switch, the listener and the master volume apply to it as to
// every other sound.
#pragma once

#include <string>

#include "platform/core/object.h"
#include "platform/services/audio.h"

namespace render {

class TouchSound {
public:
    static constexpr const char* kTapClip = "ui_click";
    static constexpr float kTapVolume = 0.5f;

    // Plays `clip` from its start (the source is made in the current scene on first use).
    void Play(const std::string& clip, float volume);

private:
    pw::Ref<pw::AudioSource> source_;
};

}  // namespace render
