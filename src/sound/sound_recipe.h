// Sound recipes: how each clip of the game is made, as data (assets/sounds/recipes.json).
//
//   { "clips": {
//       "button_click": { "wave": "sine", "pitch": 1320, "slide": -12, "length": 0.01,
//                         "attack": 0.002, "release": 0.06, "volume": 0.4 },
//       "music_playarea": { "loop": true, "layers": [
//           { "wave": "triangle", "notes": ["C5", "E5", null, "G5"], "step": 0.2, ... },
//           { "wave": "sine", "notes": ["C3", null, "G2", null], "step": 0.2 } ] } } }
//
// A clip is one voice or a list of "layers" mixed together. A voice plays one note ("pitch" in
// Hz, held "length" seconds) or a sequence ("notes": names such as "C5", "F#4", "Bb3", or null
// for a rest; each note lasts "step" seconds and sounds for "gate" of it).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sound {

enum class Wave { Sine, Soft, Triangle, Square, Saw, Noise };

struct Voice {
    Wave wave = Wave::Sine;    // "soft": a sine with a little of its second and third harmonic
    float pitch = 440;         // Hz, for a single note
    std::vector<float> notes;  // Hz per step; 0 is a rest (empty: one note of `pitch`)
    float step = 0.25f;        // seconds per note of `notes`
    float gate = 0.8f;         // part of a step the note is held
    float length = 0.1f;       // seconds a single note is held
    float slide = 0;           // semitones the pitch glides over each held note
    float attack = 0.005f;     // seconds to full level
    float decay = 0.1f;        // seconds from full level down to `sustain`
    float sustain = 1;         // level held after the decay, 0..1
    float release = 0.1f;      // seconds to silence after the note is let go
    float noise = 0;           // share of white noise in the tone, 0..1
    float lowpass = 0;         // Hz; 0: off
    float highpass = 0;        // Hz; 0: off
    float volume = 1;          // 0..1
    float start = 0;           // seconds into the clip
    float vibrato = 0;         // semitones of pitch wobble
    float vibratoRate = 5;     // Hz
};

struct Recipe {
    std::vector<Voice> layers;
    bool loop = false;  // a looping clip lasts exactly its longest sequence, tails wrapped round
    float volume = 1;
};

using RecipeBook = std::map<std::string, Recipe, std::less<>>;

// Reads the recipes of a file's text. On a fault returns nothing and `error` names the file,
// the clip, the field, what was expected and what was found.
std::optional<RecipeBook> ParseRecipes(std::string_view text, const std::string& fileName,
                                       std::string& error);

// "A4" -> 440, "C#5", "Db5", "C-1"... ; nullopt for anything else.
std::optional<float> NoteFrequency(std::string_view name);

// The folder of the recipes: $PUMPWORKS_SOUNDS when set, else
// <executable>/../share/pumpworks/sounds when it exists, else the source tree's assets/sounds.
std::string SoundsFolder();
// SoundsFolder()/recipes.json
std::string RecipesPath();
// Reads the recipes file; on a fault, nothing and `error`.
std::optional<RecipeBook> LoadRecipes(const std::string& path, std::string& error);

}  // namespace sound
