// Audio stand-ins: clips, sources, the listener and the master volume.
//
// No sound device is opened. Every play is counted per clip, with the volume it would have been
// heard at, so tests and the window can tell what sounded. Playing time is real time (seconds),
// as audio goes on at its own pace whatever the game's time scale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/class_wide.h"
#include "platform/core/component.h"

namespace pw {

// A named sound asset. An empty name is "no clip".
struct AudioClip {
    std::string name;
    float length = 1;  // real seconds

    bool empty() const { return name.empty(); }
    void Fields(FieldVisitor& v);
    friend bool operator==(const AudioClip& a, const AudioClip& b) { return a.name == b.name; }
};

class AudioSource final : public Behaviour {
    PW_COMPONENT(AudioSource)
public:
    AudioClip clip;
    float volume = 1;  // 0..1
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;  // plays `clip` whenever the source becomes enabled and active

    // Plays `clip` from its beginning (a sound still playing on this source restarts). A source
    // that is disabled or on an inactive object does not play (one warning line).
    void Play();
    void Stop();
    // Plays `c` once over whatever this source plays, without changing `clip`.
    void PlayOneShot(const AudioClip& c, float volumeScale = 1);
    // True while `clip` plays (a looping clip until stopped) or a one-shot is still sounding.
    bool isPlaying() const;
    // Real seconds into the current play of `clip`.
    float time() const;
    // What the listener would hear: volume, mute, listener and master volume together.
    float EffectiveVolume() const;

    int playCount() const { return playCount_; }  // plays of `clip` on this source since creation

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

private:
    bool playing_ = false;
    double startedAt_ = 0;      // real seconds
    double oneShotUntil_ = -1;  // real seconds
    int playCount_ = 0;
};

// The ears of the scene. A disabled listener (or none at all) hears nothing.
class AudioListener final : public Behaviour {
    PW_COMPONENT(AudioListener)
public:
    // The master volume, 0..1, over every source; back to 1 when the runtime resets.
    static inline ClassWide<float> volume{1.0f};

    // True when an enabled listener on an active object exists.
    static bool AnyListening();

    void OnEnable() override;
    void OnDisable() override;
};

namespace Audio {
struct PlayRecord {
    std::string clip;
    std::string source;  // the source's object path
    float heardVolume;   // EffectiveVolume at the moment of the play (0: silent)
    bool oneShot;
};
// Every source that is enabled on an active object, in the order they became so: what a
// mixer walks each frame to hear the scene.
const std::vector<Ref<AudioSource>>& EnabledSources();
// Plays of a clip by name (Play and PlayOneShot alike) since the last reset.
int PlayCount(std::string_view clip);
// Plays of a clip that would have been heard (effective volume above 0).
int HeardCount(std::string_view clip);
int TotalPlays();
// The latest plays, oldest first (at most the last 256).
const std::vector<PlayRecord>& RecentPlays();
void Reset();
}  // namespace Audio

}  // namespace pw
