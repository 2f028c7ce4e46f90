// The web build's floating-point to_chars (libc++ 13 has none) against the text the native
// build writes. Natively both run and must agree on every value; in the web build only the
// fill-in runs, and its digest of a sweep must be the one libstdc++'s text gives here.
#include "float_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

template <class F>
std::string FillIn(F v) {
    char buf[400];
    const auto r = pw_compat::ShortestChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc{});
    return std::string(buf, r.ptr);
}

#if !defined(_LIBCPP_VERSION) || _LIBCPP_VERSION >= 14000
#define PW_HAS_LIBRARY_TO_CHARS 1
template <class F>
std::string Library(F v) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
#endif

// Every 2053rd float bit pattern (2.1 million, both signs, NaNs and infinities among them), the
// powers of two and their neighbours, small decimals and integers, and random doubles with the
// floats nearest them.
struct Sweep {
    std::vector<float> floats;
    std::vector<double> doubles;
};

const Sweep& Values() {
    static const Sweep s = [] {
        Sweep w;
        for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 2053)
            w.floats.push_back(std::bit_cast<float>(static_cast<uint32_t>(bits)));
        for (int e = -149; e < 128; ++e) {
            const float p = std::ldexp(1.0f, e);
            w.floats.insert(w.floats.end(),
                            {p, std::nextafter(p, 0.0f), std::nextafter(p, __builtin_inff())});
        }
        for (int i = 0; i < 100000; ++i) w.floats.push_back(static_cast<float>(i) / 100.0f);
        for (int i = 0; i < 100000; ++i) w.floats.push_back(static_cast<float>(i) * 1013.0f);
        uint64_t x = 0x9E3779B97F4A7C15u;
        for (int i = 0; i < 500000; ++i) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            const double d = std::bit_cast<double>(x);
            w.doubles.push_back(d);
            w.doubles.push_back(
                static_cast<double>(static_cast<float>(d)));  // floats' neighbours, as scene files write them
        }
        for (int e = -1074; e < 1024; ++e) {
            const double p = std::ldexp(1.0, e);
            w.doubles.insert(w.doubles.end(),
                             {p, std::nextafter(p, 0.0), std::nextafter(p, __builtin_inf())});
        }
        for (int i = 0; i < 200000; ++i) w.doubles.push_back(static_cast<double>(i) / 1000.0);
        for (double v :
             {1e15, 1e16, 1e17, 1e21, 1e22, 1e23, 9007199254740993.0, 123456789012345678.0, 5e-324})
            w.doubles.push_back(v);
        return w;
    }();
    return s;
}

// FNV-1a over every text with a separator: the two builds' answers in one number.
uint64_t Digest(uint64_t h, const std::string& text) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211u;
    return (h ^ '|') * 1099511628211u;
}

// The digest of libstdc++'s texts of the sweep (the native run prints it when it differs).
constexpr uint64_t kLibstdcxxDigest = 0x9e05e44ddbab86d9;

TEST(FloatCharsTest, WorkedTexts) {
    const struct {
        double value;
        bool isFloat;
        const char* text;
    } cases[] = {
        {0.1, true, "0.1"},
        {123456792.0, true, "123456792"},
        {1e20, false, "1e+20"},
        {3e10, true, "3e+10"},
        {1.5e-5, true, "1.5e-05"},
        {0.0001, true, "1e-04"},
        {-0.0, true, "-0"},
        {100.0, true, "100"},
        {1.2e7, true, "1.2e+07"},
        {16777216.0, true, "16777216"},
        {123456789012345678.0, false, "123456789012345680"},
        {0.30000000000000004, false, "0.30000000000000004"},
        {5e-324, false, "5e-324"},
        {1e23, false, "1e+23"},
        {-2.5, true, "-2.5"},
        {1e11, true, "1e+11"},
    };
    for (const auto& c : cases) {
        const std::string got = c.isFloat ? FillIn(static_cast<float>(c.value)) : FillIn(c.value);
        EXPECT_EQ(got, c.text) << c.value;
    }
    EXPECT_EQ(FillIn(__builtin_inff()), "inf");
    EXPECT_EQ(FillIn(-__builtin_inf()), "-inf");
    EXPECT_EQ(FillIn(__builtin_nanf("")), "nan");
    char small[3];
    EXPECT_EQ(pw_compat::ShortestChars(small, small + sizeof small, 0.125f).ec, std::errc::value_too_large);
}

// Natively the fill-in's text of every value is compared with the library's; both builds then
// check the digest of the fill-in's texts against libstdc++'s.
TEST(FloatCharsTest, SameTextAsLibstdcxxOnMillionsOfValues) {
    uint64_t h = 14695981039346656037u;
    int wrong = 0;
    const auto check = [&](auto v, const std::string& text) {
        h = Digest(h, text);
#ifdef PW_HAS_LIBRARY_TO_CHARS
        if (const std::string lib = Library(v); text != lib && ++wrong <= 20)
            ADD_FAILURE() << "value " << std::hexfloat << v << ": " << text << " instead of " << lib;
#else
        (void)v;
#endif
    };
    for (float f : Values().floats) check(f, FillIn(f));
    for (double d : Values().doubles) check(d, FillIn(d));
    EXPECT_EQ(wrong, 0) << "of " << Values().floats.size() << " floats and " << Values().doubles.size()
                        << " doubles";
    EXPECT_EQ(h, kLibstdcxxDigest) << "the digest: 0x" << std::hex << h;
}

}  // namespace
