// The mixer: hears every playing audio source of the scene and renders their sum.
//
// The main thread calls Listen() once a frame; it takes each playing source's clip, loop flag,
// play count and effective volume (source volume, mute, listener and master volume as the
// game set them). Render() may run on the audio device's thread: it starts a source's clip
// from its beginning whenever its play count moved (a play restarts), follows volume changes
// within a few milliseconds, and drops a source that stopped, so it is silent at once.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sound/sound_bank.h"

namespace sound {

class Mixer {
public:
    explicit Mixer(SoundBank& bank);

    // Main thread: takes what the scene plays now.
    void Listen();
    // Any thread: the next `frames` mono samples, -1..1, added over nothing (out is overwritten).
    void Render(float* out, size_t frames);
    // Sources heard at the latest Render.
    int VoiceCount() const;
    int sampleRate() const { return bank_.sampleRate(); }

private:
    struct Wanted {
        uint64_t source;
        int play;  // play count of the source: a new value is a fresh start
        std::shared_ptr<const Samples> clip;
        bool loop;
        float gain;
    };
    struct Voice {
        uint64_t source;
        int play;
        std::shared_ptr<const Samples> clip;
        bool loop;
        float gain;  // gain now, moving towards the wanted one
        size_t at = 0;
        bool done = false;
    };

    SoundBank& bank_;
    mutable std::mutex mutex_;
    std::vector<Wanted> wanted_;  // guarded by mutex_
    std::vector<Voice> voices_;   // guarded by mutex_
};

}  // namespace sound
