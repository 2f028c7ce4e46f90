/*
 * Reads the JSON that describes the game's sounds into a RecipeBook and works out where that file
 * lies. LoadRecipes hands the text to ParseRecipes, which goes down through ReadRecipe and
 * ReadVoice to single numbers, waves and notes. A failed check throws a Fault that names the
 * place; ParseRecipes catches it, puts the file name in front and returns nothing. One fault
 * therefore rejects the whole book.
 */
#include "sound/sound_recipe.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace sound {

namespace {

using Json = nlohmann::json;

// Carries a message from the readers up to ParseRecipes. It does not derive from std::exception,
// so a handler for that type would not catch it.
struct Fault {
    std::string message;
};

// Keeps messages short: a longer value is cut to 37 bytes plus three dots, 40 in all.
std::string Describe(const Json& j) {
    std::string s = j.dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// Both bounds are allowed values. The comparison is made in double, where 0.01f lies slightly
// below 0.01, so 0.01 in the file passes a lower bound of 0.01f.
float Number(const Json& j, const std::string& where, const char* key, float low, float high) {
    if (!j.is_number()) throw Fault{where + ": \"" + key + "\": expected a number, found " + Describe(j)};
    const double v = j.get<double>();
    if (!std::isfinite(v) || v < low || v > high) {
        std::ostringstream o;
        o << where << ": \"" << key << "\": expected a number from " << low << " to " << high << ", found "
          << Describe(j);
        throw Fault{o.str()};
    }
    return static_cast<float>(v);
}

Wave ReadWave(const Json& j, const std::string& where) {
    static const std::pair<const char*, Wave> kWaves[] = {
        {"sine", Wave::Sine},     {"soft", Wave::Soft}, {"triangle", Wave::Triangle},
        {"square", Wave::Square}, {"saw", Wave::Saw},   {"noise", Wave::Noise}};
    // A value that is not a string skips the search and ends in the same Fault as an unknown name.
    if (j.is_string())
        for (auto& [name, wave] : kWaves)
            if (j.get<std::string>() == name) return wave;
    throw Fault{where + ": \"wave\": expected one of sine, soft, triangle, square, saw, noise, found " +
                Describe(j)};
}

// Starts from the defaults of Voice and overwrites the fields that are present. An unknown key is
// a fault, so a misspelled one does not silently leave a default in place.
Voice ReadVoice(const Json& j, const std::string& where) {
    if (!j.is_object()) throw Fault{where + ": expected a voice {\"wave\": ...}, found " + Describe(j)};
    Voice v;
    for (auto& [key, value] : j.items()) {
        if (key == "wave") {
            v.wave = ReadWave(value, where);
        } else if (key == "notes") {
            if (!value.is_array() || value.empty())
                throw Fault{where + ": \"notes\": expected a list of note names or null, found " +
                            Describe(value)};
            for (size_t i = 0; i < value.size(); ++i) {
                const Json& n = value[i];
                if (n.is_null()) {
                    // A rest keeps its place in the list, because the synthesizer takes a note's
                    // start time from its index.
                    v.notes.push_back(0);
                    continue;
                }
                auto f = n.is_string() ? NoteFrequency(n.get<std::string>()) : std::nullopt;
                if (!f)
                    throw Fault{where + ": \"notes\"[" + std::to_string(i) +
                                "]: expected a note name such as \"C5\" or \"F#4\", or null, found " +
                                Describe(n)};
                v.notes.push_back(*f);
            }
        } else if (key == "pitch") {
            v.pitch = Number(value, where, "pitch", 1, 20000);
        } else if (key == "step") {
            v.step = Number(value, where, "step", 0.01f, 10);
        } else if (key == "gate") {
            v.gate = Number(value, where, "gate", 0.01f, 1);
        } else if (key == "length") {
            v.length = Number(value, where, "length", 0, 30);
        } else if (key == "slide") {
            v.slide = Number(value, where, "slide", -48, 48);
        } else if (key == "attack") {
            v.attack = Number(value, where, "attack", 0, 10);
        } else if (key == "decay") {
            v.decay = Number(value, where, "decay", 0, 10);
        } else if (key == "sustain") {
            v.sustain = Number(value, where, "sustain", 0, 1);
        } else if (key == "release") {
            v.release = Number(value, where, "release", 0, 10);
        } else if (key == "noise") {
            v.noise = Number(value, where, "noise", 0, 1);
        } else if (key == "lowpass") {
            v.lowpass = Number(value, where, "lowpass", 0, 20000);
        } else if (key == "highpass") {
            v.highpass = Number(value, where, "highpass", 0, 20000);
        } else if (key == "volume") {
            v.volume = Number(value, where, "volume", 0, 1);
        } else if (key == "start") {
            v.start = Number(value, where, "start", 0, 30);
        } else if (key == "vibrato") {
            v.vibrato = Number(value, where, "vibrato", 0, 12);
        } else if (key == "vibrato_rate") {
            // "loop" has to pass here: a recipe without layers is handed over whole, and
            // ReadRecipe has already taken that key from it.
            v.vibratoRate = Number(value, where, "vibrato_rate", 0, 50);
        } else if (key != "loop" && key != "layers") {
            throw Fault{where + ": unknown field \"" + key + "\""};
        }
    }
    return v;
}

Recipe ReadRecipe(const Json& j, const std::string& where) {
    if (!j.is_object()) throw Fault{where + ": expected a recipe {\"wave\": ...}, found " + Describe(j)};
    Recipe r;
    if (auto it = j.find("loop"); it != j.end()) {
        if (!it->is_boolean())
            throw Fault{where + ": \"loop\": expected true or false, found " + Describe(*it)};
        r.loop = it->get<bool>();
    }
    if (auto it = j.find("layers"); it != j.end()) {
        if (!it->is_array() || it->empty())
            throw Fault{where + ": \"layers\": expected a list of voices, found " + Describe(*it)};
        for (size_t i = 0; i < it->size(); ++i)
            r.layers.push_back(ReadVoice((*it)[i], where + ", layer " + std::to_string(i)));
        // The clip's own volume scales its layers.
        if (auto v = j.find("volume"); v != j.end()) r.volume = Number(*v, where, "volume", 0, 1);
        for (auto& [key, value] : j.items())
            if (key != "loop" && key != "layers" && key != "volume")
                throw Fault{where + ": \"" + key + "\" belongs in a layer when a clip has \"layers\""};
    } else {
        // The recipe object is itself the one voice. Its "volume" goes into the voice while
        // r.volume stays 1, so the synthesizer, which multiplies the two, applies it once.
        r.layers.push_back(ReadVoice(j, where));
    }
    return r;
}

}  // namespace

std::optional<float> NoteFrequency(std::string_view name) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int semitone = kSemitone[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        // This may leave the range 0 to 11, which the sum below evens out: Cb4 gives 60 - 1 = 59,
        // the same as B3.
        --semitone;
        ++i;
    }
    if (i >= name.size()) return std::nullopt;
    bool negative = name[i] == '-';
    if (negative) ++i;
    // Exactly one digit must be left, so "C10" and "C##4" are refused. The length is tested first,
    // so "C-" does not read past its end.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
    int octave = (name[i] - '0') * (negative ? -1 : 1);
    // Bb3: 11 - 1 = 10, then (3 + 1) * 12 + 10 = 58, which is 11 semitones below A4 and gives
    // about 233.1 Hz.
    int midi = (octave + 1) * 12 + semitone;  // C4 = 60, A4 = 69
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

std::optional<RecipeBook> ParseRecipes(std::string_view text, const std::string& fileName,
                                       std::string& error) {
    // The last argument turns parse exceptions off; bad text comes back as a discarded value
    // instead.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = fileName + ": not valid JSON";
        return std::nullopt;
    }
    try {
        // contains() comes before root["clips"], since operator[] would insert a missing key.
        if (!root.is_object() || !root.contains("clips") || !root["clips"].is_object())
            throw Fault{"the top level: expected {\"clips\": {name: recipe, ...}}"};
        RecipeBook book;
        for (auto& [name, recipe] : root["clips"].items())
            book.emplace(name, ReadRecipe(recipe, "clip \"" + name + "\""));
        return book;
    } catch (const Fault& f) {
        error = fileName + ": " + f.message;
        return std::nullopt;
    }
}

std::string SoundsFolder() {
    // An empty variable counts as unset. A set one is returned without checking that the folder
    // exists.
    if (const char* env = std::getenv("PUMPWORKS_SOUNDS"); env && *env) return env;
    std::error_code ec;
    // On Linux this link leads to the running program. Where it can't be read, the folder fixed at
    // build time is used. A program at /opt/game/bin/app looks in
    // /opt/game/share/pumpworks/sounds.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path installed =
            (exe.parent_path() / ".." / "share" / "pumpworks" / "sounds").lexically_normal();
        if (std::filesystem::is_directory(installed, ec)) return installed.string();
    }
    return PUMPWORKS_SOUNDS_SOURCE_DIR;
}

std::string RecipesPath() {
    return (std::filesystem::path(SoundsFolder()) / "recipes.json").string();
}

std::optional<RecipeBook> LoadRecipes(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": can not be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The path doubles as the file name that begins each parse error.
    return ParseRecipes(text.str(), path, error);
}

}  // namespace sound
