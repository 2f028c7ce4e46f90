// Whole-number arithmetic of the workshop: money and counters saturate instead of wrapping, and a
// float becomes an integer by truncation toward zero, pinned to the int range (NaN gives 0) so that
// a damaged stored value can never make the conversion undefined.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace workshop {

inline int32_t Saturate(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

inline int32_t SaturatingAdd(int32_t a, int32_t b) {
    return Saturate(int64_t{a} + int64_t{b});
}
inline int32_t SaturatingSub(int32_t a, int32_t b) {
    return Saturate(int64_t{a} - int64_t{b});
}
inline int32_t SaturatingMul(int32_t a, int32_t b) {
    return Saturate(int64_t{a} * int64_t{b});
}

inline int32_t TruncateToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace workshop
