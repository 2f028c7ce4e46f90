// The game's one saturating arithmetic: inside the range it is the plain operation, at the ends it
// stops there, and float truncation is toward zero with NaN and the infinities pinned.
#include "state/saturating.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(SaturatingTest, IntegerOperationsStopAtTheEnds) {
    struct Case {
        int32_t a, b, sum, difference, product;
    };
    const Case cases[] = {
        {20, 35, 55, -15, 700},
        {-7, 3, -4, -10, -21},
        {kMax, 1, kMax, kMax - 1, kMax},
        {kMax, kMax, kMax, 0, kMax},
        {kMin, -1, kMin, kMin + 1, kMax},  // -(-2^31) does not fit either
        {kMin, 1, kMin + 1, kMin, kMin},
        {kMin, kMin, kMin, 0, kMax},
        {kMax, kMin, -1, kMax, kMin},
        {0, kMin, kMin, kMax, 0},
        {65536, 32768, 98304, 32768, kMax},     // 2^31: one past the top
        {-65536, 32768, -32768, -98304, kMin},  // -2^31 itself fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        EXPECT_EQ(saturating::Add(c.a, c.b), c.sum);
        EXPECT_EQ(saturating::Sub(c.a, c.b), c.difference);
        EXPECT_EQ(saturating::Mul(c.a, c.b), c.product);
    }
    EXPECT_EQ(saturating::Clamp(int64_t{kMax} + 1), kMax);
    EXPECT_EQ(saturating::Clamp(int64_t{kMin} - 1), kMin);
    EXPECT_EQ(saturating::Clamp(-5), -5);
}

TEST(SaturatingTest, FloatsTruncateTowardZeroAndStopAtTheEnds) {
    struct Case {
        float v;
        int32_t expected;
    };
    const Case cases[] = {
        {13.9f, 13},
        {-13.9f, -13},
        {-0.5f, 0},
        {2147483520.0f, 2147483520},  // the last float below 2^31
        {2147483648.0f, kMax},
        {-2147483648.0f, kMin},
        {-2147483904.0f, kMin},
        {std::numeric_limits<float>::infinity(), kMax},
        {-std::numeric_limits<float>::infinity(), kMin},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(saturating::TruncateToInt(c.v), c.expected) << c.v;
}

}  // namespace
