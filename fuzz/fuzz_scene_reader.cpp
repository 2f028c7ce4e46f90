// The scene reader on any text: it answers "it would load" or one message, and never crashes,
// hangs or reads out of bounds. Seeds: fuzz/corpus/scene_reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/runtime.h"
#include "register_game_components.h"
#include "scenes/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        RegisterGameComponents();
        return true;
    }();
    (void)registered;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)scenes::CheckSceneText(text, "fuzz.json");
    return 0;
}
