// The shortest text of a float or double that reads back to the same value, written as C++17's
// std::to_chars(first, last, value) writes it: the fewest characters in fixed or scientific form
// (fixed on a tie), among those the value closest to it; an integer in fixed form is written
// exactly ("123456792" for 123456792.0f, not "123456790"). libc++ 13 (the web build's) has no
// floating-point to_chars, so <charconv> of web/compat takes this one; scene files and labels
// depend on the text, and tests/compat compares it with libstdc++'s on millions of values.
//
// How: the fewest digits p whose correctly rounded p-digit decimal (printf's %.*e) reads back
// (strtof / strtod, correctly rounded too). At a power of two the interval that reads back
// is narrower below the value than above it, so the nearest p-digit decimal can miss while the
// next one on the other side of the value reads back: both neighbours are tried before p grows.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

namespace pw_compat {

struct FloatCharsResult {
    char* ptr;
    std::errc ec;
};

namespace detail {

template <class F>
inline F ReadBack(const char* text) {
    if constexpr (std::is_same_v<F, float>) {
        return std::strtof(text, nullptr);
    } else {
        return std::strtod(text, nullptr);
    }
}

// mantissa × 10^(exponent - digits + 1): `digits` significant digits, the first one non-zero.
struct Decimal {
    uint64_t mantissa;
    int exponent;
    int digits;
};

inline uint64_t Pow10(int n) {
    uint64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

template <class F>
inline bool ReadsBack(const Decimal& d, F value) {
    char text[48];
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(d.mantissa),
                  d.exponent - d.digits + 1);
    return ReadBack<F>(text) == value;
}

// The nearest p-digit decimal to value, or the nearest on the other side of it: whichever of them
// reads back as value (`found`).
template <class F>
inline Decimal Nearest(F value, int p, bool& found) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", p - 1, static_cast<double>(value));
    // "d.ddde[+-]x": the digits without the point, then the exponent.
    Decimal d{0, 0, p};
    const char* c = text;
    for (; *c != 'e'; ++c)
        if (*c != '.') d.mantissa = d.mantissa * 10 + static_cast<uint64_t>(*c - '0');
    d.exponent = std::atoi(c + 1);
    found = true;
    if (ReadBack<F>(text) == value) return d;
    Decimal up = d, down = d;
    if (++up.mantissa == Pow10(p)) {
        up.mantissa = Pow10(p - 1);
        ++up.exponent;
    }
    if (--down.mantissa < Pow10(p - 1)) {
        down.mantissa = Pow10(p) - 1;
        --down.exponent;
    }
    if (ReadsBack(down, value)) return down;
    if (ReadsBack(up, value)) return up;
    found = false;
    return d;
}

// Whether p digits can read back only grows with p (the nearest (p+1)-digit decimal, or its
// neighbour across the value, lies between the value and any p-digit one that reads back), so
// after the short texts most numbers have, the count is found by halving.
template <class F>
inline Decimal Shortest(F value) {                                 // value finite and above zero
    constexpr int kMaxDigits = std::is_same_v<F, float> ? 9 : 17;  // always enough
    bool found = false;
    for (int p = 1; p <= 3; ++p)
        if (Decimal d = Nearest(value, p, found); found) return d;
    int lo = 4, hi = kMaxDigits;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        Nearest(value, mid, found);
        if (found) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return Nearest(value, lo, found);
}

inline FloatCharsResult Put(char* first, char* last, const char* text, std::size_t n) {
    if (static_cast<std::size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::memcpy(first, text, n);
    return {first + n, std::errc{}};
}

}  // namespace detail

template <class F>
inline FloatCharsResult ShortestChars(char* first, char* last, F value) {
    static_assert(std::is_same_v<F, float> || std::is_same_v<F, double>);
    char out[400];  // the longest is a double's exact integer: 309 digits and a sign
    std::size_t n = 0;
    if (__builtin_signbit(value)) {
        out[n++] = '-';
        value = -value;
    }
    if (__builtin_isnan(value)) return detail::Put(first, last, n == 0 ? "nan" : "-nan", n + 3);
    if (__builtin_isinf(value)) return detail::Put(first, last, n == 0 ? "inf" : "-inf", n + 3);
    if (value == 0) {
        out[n++] = '0';
        return detail::Put(first, last, out, n);
    }

    detail::Decimal d = detail::Shortest(value);
    while (d.digits > 1 && d.mantissa % 10 == 0) {
        d.mantissa /= 10;
        --d.digits;
    }
    char digits[24];
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(d.mantissa));
    const int nd = d.digits, e = d.exponent;

    // Scientific: d[.ddd]e±XX.
    char sci[48];
    int ns = 0;
    sci[ns++] = digits[0];
    if (nd > 1) {
        sci[ns++] = '.';
        std::memcpy(sci + ns, digits + 1, static_cast<std::size_t>(nd - 1));
        ns += nd - 1;
    }
    ns += std::snprintf(sci + ns, sizeof sci - static_cast<std::size_t>(ns), "e%c%02d", e < 0 ? '-' : '+',
                        e < 0 ? -e : e);

    // Fixed: an integer exactly, else the shortest digits with the point among or before them.
    char fixed[400];
    int nf = 0;
    if (e >= nd - 1) {
        nf = std::snprintf(fixed, sizeof fixed, "%.0f", static_cast<double>(value));
    } else if (e >= 0) {
        std::memcpy(fixed, digits, static_cast<std::size_t>(e + 1));
        fixed[e + 1] = '.';
        std::memcpy(fixed + e + 2, digits + e + 1, static_cast<std::size_t>(nd - e - 1));
        nf = nd + 1;
    } else {
        fixed[nf++] = '0';
        fixed[nf++] = '.';
        for (int i = 0; i < -e - 1; ++i) fixed[nf++] = '0';
        std::memcpy(fixed + nf, digits, static_cast<std::size_t>(nd));
        nf += nd;
    }

    const char* best = nf <= ns ? fixed : sci;
    const int nb = nf <= ns ? nf : ns;
    std::memcpy(out + n, best, static_cast<std::size_t>(nb));
    return detail::Put(first, last, out, n + static_cast<std::size_t>(nb));
}

}  // namespace pw_compat
