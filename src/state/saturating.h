// Whole-number arithmetic of the game's money, prices and counters: sums, differences and products
// stop at the ends of the 32-bit range instead of wrapping (a damaged or very old save must never
// turn a balance negative), and a float becomes an integer by truncation toward zero, pinned to the
// range, NaN giving 0 (C++ leaves the plain conversion undefined out there).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace saturating {

inline int32_t Clamp(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

inline int32_t Add(int32_t a, int32_t b) {
    return Clamp(int64_t{a} + int64_t{b});
}
inline int32_t Sub(int32_t a, int32_t b) {
    return Clamp(int64_t{a} - int64_t{b});
}
inline int32_t Mul(int32_t a, int32_t b) {
    return Clamp(int64_t{a} * int64_t{b});
}

inline int32_t TruncateToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();  // 2^31, the first float past the range
    if (v < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace saturating
