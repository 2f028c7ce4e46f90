#include "sound/mixer.h"

#include <algorithm>

#include "platform/services/audio.h"

namespace sound {

namespace {
// Volume changes, starts of silence and stops glide over this many samples (5 ms at 48 kHz):
// quick enough to be "at once", slow enough not to click.
constexpr size_t kRampSamples = 240;
}  // namespace

Mixer::Mixer(SoundBank& bank) : bank_(bank) {}

void Mixer::Listen() {
    std::vector<Wanted> wanted;
    for (const pw::Ref<pw::AudioSource>& ref : pw::Audio::EnabledSources()) {
        const pw::AudioSource& s = *ref.Get();
        if (!s.isPlaying() || s.clip.empty()) continue;
        auto clip = bank_.Find(s.clip.name);
        if (!clip) continue;
        wanted.push_back({s.InstanceId(), s.playCount(), std::move(clip), s.loop, s.EffectiveVolume()});
    }
    std::lock_guard lock(mutex_);
    wanted_.swap(wanted);
}

int Mixer::VoiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.done; }));
}

void Mixer::Render(float* out, size_t frames) {
    std::fill(out, out + frames, 0.0f);
    std::lock_guard lock(mutex_);
    // Match the voices to what the scene plays now: a new play count starts the clip afresh.
    std::vector<Voice> next;
    next.reserve(wanted_.size());
    std::vector<std::pair<Voice, float>> mixing;  // voice, gain to reach by the end of the ramp
    mixing.reserve(wanted_.size() + voices_.size());
    for (const Wanted& w : wanted_) {
        auto it = std::find_if(voices_.begin(), voices_.end(),
                               [&](const Voice& v) { return v.source == w.source; });
        if (it != voices_.end() && it->play == w.play && it->clip == w.clip) {
            Voice v = *it;
            v.loop = w.loop;
            mixing.push_back({v, w.gain});
            it->source = 0;  // taken
        } else {
            if (it != voices_.end()) {
                mixing.push_back({*it, 0.0f});  // the play it replaces fades out under it
                it->source = 0;
            }
            mixing.push_back({Voice{w.source, w.play, w.clip, w.loop, w.gain}, w.gain});
        }
    }
    // Sources that stopped, were muted by being disabled, or left the scene: out at once.
    for (const Voice& v : voices_)
        if (v.source != 0) mixing.push_back({v, 0.0f});

    for (auto& [v, target] : mixing) {
        const std::vector<float>& data = v.clip->data;
        const size_t size = data.size();
        const float from = v.gain;
        const size_t ramp = std::min(kRampSamples, frames);
        for (size_t i = 0; i < frames && !v.done; ++i) {
            if (v.at >= size) {
                if (!v.loop || size == 0) {
                    v.done = true;
                    break;
                }
                v.at = 0;
            }
            const float g =
                i < ramp ? from + (target - from) * static_cast<float>(i + 1) / static_cast<float>(ramp)
                         : target;
            if (g != 0.0f) out[i] += data[v.at] * g;
            ++v.at;
        }
        v.gain = target;
        // A faded-out voice that no source wants any more is let go; a wanted one stays, even
        // at zero volume, so that it goes on from where it is when its volume comes back.
        if (target == 0.0f && v.source != 0) {
            const auto& voice = v;  // clang 14 lets no lambda use a structured binding
            bool wanted = std::any_of(wanted_.begin(), wanted_.end(), [&](const Wanted& w) {
                return w.source == voice.source && w.play == voice.play && w.clip == voice.clip;
            });
            if (!wanted) continue;
        }
        next.push_back(v);
    }
    voices_.swap(next);
    for (size_t i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace sound
