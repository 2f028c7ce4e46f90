/*
 * Turns a recipe into a finished buffer of samples. Synthesize sizes the buffer with
 * RecipeSeconds, lets NotesOf lay each layer out as timed notes, and runs each sample through
 * oscillator, noise, filters and envelope before adding it to the buffer. The noise starts from
 * fixed seeds, so it is the same on each run. A last pass scales the sum down if it is too loud.
 */
#include "sound/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace sound {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Second-order filter (the usual cookbook low- and high-pass, Q = 0.707).
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs. They carry over between calls, so one filter must serve one
    // signal, sample by sample in order.
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // The cutoff is held to 0.45 of the sample rate, below the half at which the formulas break
    // down: at 22050 Hz, a cutoff of 20000 becomes 9922.5. Dividing by a0 here saves a division
    // per sample.
    static Biquad Make(bool high, float cutoff, int rate) {
        Biquad f;
        const float w =
            kTwoPi * std::min(cutoff, 0.45f * static_cast<float>(rate)) / static_cast<float>(rate);
        const float alpha = std::sin(w) / (2.0f * 0.7071f);
        const float c = std::cos(w);
        const float a0 = 1 + alpha;
        if (high) {
            f.b0 = (1 + c) / 2 / a0;
            f.b1 = -(1 + c) / a0;
        } else {
            f.b0 = (1 - c) / 2 / a0;
            f.b1 = (1 - c) / a0;
        }
        f.b2 = f.b0;
        f.a1 = -2 * c / a0;
        f.a2 = (1 - alpha) / a0;
        return f;
    }
    float operator()(float x) {
        float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

struct NoiseSource {
    uint32_t state;
    float operator()() {
        // Unsigned overflow wraps, as this generator needs. The upper 24 bits fit a float exactly
        // and map to -1 up to just under 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

// Expects a phase from 0 up to but not including 1. The triangle starts at 1, reaches -1 at phase
// 0.5 and climbs back.
float Oscillator(Wave wave, float phase, NoiseSource& noise) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(kTwoPi * phase);
        case Wave::Soft:
            return 0.8f * std::sin(kTwoPi * phase) + 0.15f * std::sin(2 * kTwoPi * phase) +
                   0.05f * std::sin(3 * kTwoPi * phase);
        case Wave::Triangle:
            return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
        case Wave::Square:
            return phase < 0.5f ? 0.7f : -0.7f;  // squares are loud: matched to the others by ear
        case Wave::Saw:
            return 0.8f * (2.0f * phase - 1.0f);
        case Wave::Noise:
            return noise();
    }
    return 0;
}

// Level of a note `t` seconds after it began, held for `held` seconds.
float Envelope(const Voice& v, float t, float held) {
    auto fall = [](float from, float to, float u) {  // a soft curve from `from` to `to`, u in 0..1
        const float k = (1 - u) * (1 - u);
        return to + (from - to) * k;
    };
    float level;
    // With an attack or decay of 0 its test fails, so neither division is by zero.
    if (t < v.attack) {
        level = t / v.attack;
    } else if (t < v.attack + v.decay) {
        level = fall(1, v.sustain, (t - v.attack) / v.decay);
    } else {
        level = v.sustain;
    }
    if (t < held) return level;
    // Released: from the level the note had when let go.
    const float at = held < v.attack             ? held / std::max(v.attack, 1e-6f)
                     : held < v.attack + v.decay ? fall(1, v.sustain, (held - v.attack) / v.decay)
                                                 : v.sustain;
    // A note let go early fades from where it was: held 0.05 s with an attack of 0.1 s, it falls
    // from 0.5, not from the sustain level.
    if (v.release <= 0 || t >= held + v.release) return 0;
    return fall(at, 0, (t - held) / v.release);
}

struct Note {
    float start;  // seconds into the clip
    float held;   // seconds held
    float pitch;  // Hz
};

std::vector<Note> NotesOf(const Voice& v) {
    std::vector<Note> notes;
    if (v.notes.empty()) {
        notes.push_back({v.start, v.length, v.pitch});
        return notes;
    }
    // Rests add no note, but the index still moves on: with a step of 0.2 and a gate of 0.8, the
    // third entry starts at 0.4 s and is held 0.16 s.
    for (size_t i = 0; i < v.notes.size(); ++i)
        if (v.notes[i] > 0)
            notes.push_back({v.start + static_cast<float>(i) * v.step, v.step * v.gate, v.notes[i]});
    return notes;
}

float SequenceSeconds(const Voice& v) {
    return v.notes.empty() ? v.start + v.length : v.start + static_cast<float>(v.notes.size()) * v.step;
}

}  // namespace

// A loop leaves the release out so that it repeats in time: four steps of 0.25 s last 1 s whatever
// the tails. Other clips get room for the release.
float RecipeSeconds(const Recipe& recipe) {
    float seconds = 0;
    for (const Voice& v : recipe.layers)
        seconds = std::max(seconds, recipe.loop ? SequenceSeconds(v) : SequenceSeconds(v) + v.release);
    return seconds;
}

Samples Synthesize(const Recipe& recipe, int sampleRate) {
    Samples out;
    out.sampleRate = sampleRate;
    out.loop = recipe.loop;
    const float rate = static_cast<float>(sampleRate);
    const size_t total = static_cast<size_t>(std::ceil(RecipeSeconds(recipe) * rate));
    // At least one sample, or the modulo below would divide by zero for an empty loop.
    out.data.assign(std::max<size_t>(total, 1), 0.0f);
    uint32_t seed = 12345;
    for (const Voice& v : recipe.layers) {
        // Each layer gets its own seed, so two noise layers do not produce the same sequence.
        NoiseSource noise{seed += 7919};
        Biquad low = Biquad::Make(false, v.lowpass, sampleRate);
        Biquad high = Biquad::Make(true, v.highpass, sampleRate);
        for (const Note& n : NotesOf(v)) {
            const size_t first = static_cast<size_t>(n.start * rate);
            const size_t count = static_cast<size_t>((n.held + v.release) * rate);
            float phase = 0;
            for (size_t i = 0; i < count; ++i) {
                const float t = static_cast<float>(i) / rate;
                // The slide is complete when the note is let go and holds through the release. The
                // small minimum avoids 0 / 0 for a length of 0.
                const float glide = std::min(t / std::max(n.held, 1e-6f), 1.0f);
                float semis = v.slide * glide;
                if (v.vibrato > 0) semis += v.vibrato * std::sin(kTwoPi * v.vibratoRate * t);
                const float hz = n.pitch * std::exp2(semis / 12.0f);
                // Phase is added up sample by sample, not computed from t, so a changing pitch
                // bends the wave without jumps. A shift of 12 semitones doubles hz.
                phase += hz / rate;
                phase -= std::floor(phase);
                float s = Oscillator(v.wave, phase, noise);
                if (v.noise > 0) s = s * (1 - v.noise) + noise() * v.noise;
                if (v.lowpass > 0) s = low(s);
                if (v.highpass > 0) s = high(s);
                s *= Envelope(v, t, n.held) * v.volume * recipe.volume;
                size_t at = first + i;
                if (at >= out.data.size()) {
                    if (!recipe.loop) break;
                    at %= out.data.size();  // a looping clip's tails wrap round to its start
                }
                out.data[at] += s;
            }
        }
    }
    // Layers may add up beyond full scale: bring the peak back without changing the shape.
    float peak = 0;
    // A peak of 1.96 scales each sample by 0.5. Quieter clips are not raised.
    for (float s : out.data) peak = std::max(peak, std::fabs(s));
    if (peak > 0.98f)
        for (float& s : out.data) s *= 0.98f / peak;
    return out;
}

}  // namespace sound
