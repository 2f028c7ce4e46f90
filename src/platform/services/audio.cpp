/*
 * Keeps the books for sound without producing any: plays are timed against the runtime's real
 * clock and noted with the volume they would have been heard at. Play, PlayOneShot and an awake
 * play in OnEnable all end in Note, which feeds the counters and the recent list that the Audio
 * queries read. Nothing here runs per frame; isPlaying and time work out their answers from stored
 * times when asked. OnEnable and OnDisable keep the shared lists of sources and listeners, and
 * EffectiveVolume depends on the latter.
 */
#include "platform/services/audio.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace pw {

namespace {

constexpr size_t kRecentPlays = 256;

double RealNow() {
    return Runtime::Get().RealSeconds();
}

// The maps compare with std::less<> so that Lookup can search by string_view without building a
// string. A clip in heard is also in plays, with a count at least as high.
struct Record {
    std::map<std::string, int, std::less<>> plays;
    std::map<std::string, int, std::less<>> heard;
    std::vector<Audio::PlayRecord> recent;
    int total = 0;
};
Record& TheRecord() {
    static Record r;
    return r;
}

std::vector<Ref<AudioListener>>& Listeners() {
    static std::vector<Ref<AudioListener>> listeners;
    return listeners;
}

std::vector<Ref<AudioSource>>& Sources() {
    static std::vector<Ref<AudioSource>> sources;
    return sources;
}

// The object's path ("Canvas/Money") written into `out`, reusing its room.
void PathInto(const SceneObject& o, std::string& out) {
    // The recursion reaches the root first, and only there is the buffer cleared; the names are
    // then appended on the way back down.
    if (const SceneObject* p = o.parent()) {
        PathInto(*p, out);
        out += '/';
    } else {
        out.clear();
    }
    out += o.name;
}

void Note(const std::string& clip, const AudioSource& source, float heardVolume, bool oneShot) {
    Record& r = TheRecord();
    ++r.plays[clip];
    if (heardVolume > 0) ++r.heard[clip];
    ++r.total;
    // Once the list is full, the oldest entry's texts are written over in place: a sound played
    // every few frames allocates nothing.
    if (r.recent.size() >= kRecentPlays) {
        // Moves the oldest entry to the back, so both branches leave the slot to fill at back().
        std::rotate(r.recent.begin(), r.recent.begin() + 1, r.recent.end());
    } else {
        r.recent.emplace_back();
    }
    Audio::PlayRecord& e = r.recent.back();
    e.clip.assign(clip);
    PathInto(source.gameObject(), e.source);
    e.heardVolume = heardVolume;
    e.oneShot = oneShot;
}

int Lookup(const std::map<std::string, int, std::less<>>& m, std::string_view key) {
    auto it = m.find(key);
    return it == m.end() ? 0 : it->second;
}

float Clamp01(float v) {
    // A NaN volume counts as silence.
    return std::isnan(v) ? 0.0f : math::Clamp01(v);
}

}  // namespace

void AudioClip::Fields(FieldVisitor& v) {
    v("name", name);
    v("length", length);
}

// --- AudioSource ------------------------------------------------------------------------------

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source: " + Describe());
        return;
    }
    if (clip.empty()) return;
    playing_ = true;
    startedAt_ = RealNow();
    ++playCount_;
    Note(clip.name, *this, EffectiveVolume(), false);
}

void AudioSource::Stop() {
    playing_ = false;
    oneShotUntil_ = -1;
}

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source: " + Describe());
        return;
    }
    if (c.empty()) return;
    // A shorter one-shot must not cut a longer one off: 3 s started at 10 ends at 13, and 1 s
    // started at 11 ends at 12, so 13 stays.
    oneShotUntil_ = std::max(oneShotUntil_, RealNow() + static_cast<double>(c.length));
    Note(c.name, *this, EffectiveVolume() * Clamp01(volumeScale), true);
}

bool AudioSource::isPlaying() const {
    if (!isActiveAndEnabled()) return false;
    const double now = RealNow();
    if (now < oneShotUntil_) return true;
    if (!playing_ || clip.empty()) return false;
    // playing_ stays true after a clip has run out; its end is recognised by the elapsed time
    // alone.
    return loop || now - startedAt_ < static_cast<double>(clip.length);
}

float AudioSource::time() const {
    // The negated test also turns away a NaN length; a zero length would make fmod return NaN.
    if (!playing_ || clip.empty() || !(clip.length > 0)) return 0;
    const double elapsed = RealNow() - startedAt_;
    const double length = clip.length;
    // Five seconds into a 2 s clip this gives 1; without loop the result stays at 2.
    if (loop) return static_cast<float>(std::fmod(elapsed, length));
    return static_cast<float>(std::min(elapsed, length));
}

float AudioSource::EffectiveVolume() const {
    if (mute || !AudioListener::AnyListening()) return 0;
    return Clamp01(volume) * Clamp01(AudioListener::volume);
}

void AudioSource::OnEnable() {
    auto& sources = Sources();
    if (std::find(sources.begin(), sources.end(), Ref<AudioSource>(this)) == sources.end())
        sources.emplace_back(this);
    // An awake play needs no warning check: the source has just become active and enabled.
    if (playOnAwake && !clip.empty()) {
        playing_ = true;
        startedAt_ = RealNow();
        ++playCount_;
        Note(clip.name, *this, EffectiveVolume(), false);
    }
}

void AudioSource::OnDisable() {
    // Ends one-shots too, so nothing resumes at the next enable; only playOnAwake starts the clip
    // anew.
    Stop();
    auto& sources = Sources();
    sources.erase(std::remove(sources.begin(), sources.end(), Ref<AudioSource>(this)), sources.end());
}

void AudioSource::Fields(FieldVisitor& v) {
    v("clip", clip);
    v("volume", volume);
    v("loop", loop);
    v("mute", mute);
    v("playOnAwake", playOnAwake);
}

// --- AudioListener ----------------------------------------------------------------------------

bool AudioListener::AnyListening() {
    auto& ls = Listeners();
    // Handles gone absent are dropped first, since the test below dereferences each one.
    ls.erase(std::remove_if(ls.begin(), ls.end(), [](const Ref<AudioListener>& r) { return !r; }), ls.end());
    return std::any_of(ls.begin(), ls.end(),
                       [](const Ref<AudioListener>& r) { return r->isActiveAndEnabled(); });
}

void AudioListener::OnEnable() {
    auto& ls = Listeners();
    if (std::find(ls.begin(), ls.end(), Ref<AudioListener>(this)) == ls.end()) ls.emplace_back(this);
}

void AudioListener::OnDisable() {
    auto& ls = Listeners();
    ls.erase(std::remove(ls.begin(), ls.end(), Ref<AudioListener>(this)), ls.end());
}

// --- Record -----------------------------------------------------------------------------------

namespace Audio {
const std::vector<Ref<AudioSource>>& EnabledSources() {
    auto& sources = Sources();
    // A destroyed source has had its OnDisable; this only guards against a handle gone absent.
    sources.erase(
        std::remove_if(sources.begin(), sources.end(), [](const Ref<AudioSource>& r) { return !r; }),
        sources.end());
    // This is the live list, not a copy: enabling or disabling a source during a walk changes it.
    return sources;
}
int PlayCount(std::string_view clip) {
    return Lookup(TheRecord().plays, clip);
}
int HeardCount(std::string_view clip) {
    return Lookup(TheRecord().heard, clip);
}
int TotalPlays() {
    return TheRecord().total;
}
const std::vector<PlayRecord>& RecentPlays() {
    return TheRecord().recent;
}
void Reset() {
    TheRecord() = Record{};
    // Components still enabled at this point are not listed again until their next OnEnable.
    Listeners().clear();
    Sources().clear();
}
}  // namespace Audio

}  // namespace pw
