// The readable money text of any 32-bit float: short, never empty, and the plain whole number
// below 1000. Seeds: fuzz/corpus/readable_number (4 bytes each, a float's bits).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "state/game_utility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    float value;
    std::memcpy(&value, data, 4);
    const std::string text = Dresk::Helper::GameUtility::FormatFloatToReadableString(value);
    if (text.empty() || text.size() > 48) std::abort();
    if (value > -1000.0f && value < 1000.0f && text != std::to_string(static_cast<int32_t>(value)))
        std::abort();
    return 0;
}
