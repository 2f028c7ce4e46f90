// Stored money and SavePlayerSpec levels change with saturation: a damaged or edited save must not wrap a
// balance or a price around into a negative number.
#pragma once

#include <cstdint>
#include <limits>

namespace Tarnwick::menus {

inline int32_t ClampToInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
inline int32_t AddSaturated(int32_t a, int32_t b) {
    return ClampToInt32(int64_t{a} + int64_t{b});
}
inline int32_t SubSaturated(int32_t a, int32_t b) {
    return ClampToInt32(int64_t{a} - int64_t{b});
}

}  // namespace Tarnwick::menus
