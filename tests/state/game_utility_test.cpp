/*
 * Exercises GameUtility's static helpers in groups: number text, angles, matrices, logging, random
 * picks, geometry, nearest-point search, text and colour. Where the answer is fixed, a table of
 * inputs and expected results is walked and a failure message names the row. Where it is random,
 * the cases check what must hold for whatever is drawn, such as range, coverage and contents after
 * sorting. The logging case reads its output back through the captured lines of pw::Log.
 */
#include "state/game_utility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "support/runtime_fixture.h"

namespace {

using Dresk::Helper::GameUtility;
using pw::Vector3;

// Adds nothing to RuntimeTest; deriving from it gives these cases their own suite name.
class GameUtilityTest : public pwtest::RuntimeTest {};

TEST_F(GameUtilityTest, ReadableNumbers) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Digits are cut, not rounded: 1999 gives 1.99K and 99999 gives 99.9K. From 1000 up three
    // significant digits are kept, so the decimals shrink from two to none as the number grows
    // towards the next suffix. Finite negative values get no suffix, and -0.5 loses its sign along
    // with its fraction.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999.9f, "999"},
        {-2500, "-2500"},
        {-0.5f, "0"},
        {1000, "1.00K"},
        {1234, "1.23K"},
        {1999, "1.99K"},
        {9500, "9.50K"},
        {12345, "12.3K"},
        {99999, "99.9K"},
        {123456, "123K"},
        {999999, "999K"},
        {1000000, "1.00M"},
        {1234567, "1.23M"},
        {12345678, "12.3M"},
        {static_cast<float>(2147483647), "2.14B"},  // becomes 2147483648 as a float
        {1.5e15f, "1.50Q"},
        {2199023255552.0f, "2.19T"},  // 2^41, exact as a float
        {std::numeric_limits<float>::max(), "340Q"},
        {-3e9f, "-2147483648"},  // below the int range the text stops at the int limit
        {std::nanf(""), "NaN"},
        {inf, "Inf"},
        {-inf, "-Inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameUtility::FormatFloatToReadableString(c.value), c.text) << c.value;
}

TEST_F(GameUtilityTest, ClampAngleComparesSignedAnglesSoARangeThroughZeroWorks) {
    // Angles are compared in the signed half-turn form but returned in 0 to 360. So 300 is read as
    // -60, falls below -30, is clamped to -30 and comes back as 330; -400 is read as -40, lies
    // inside -90..90 and comes back as 320.
    const struct {
        float angle, min, max, expected;
    } cases[] = {
        {10, -30, 30, 10}, {350, -30, 30, 350}, {40, -30, 30, 30}, {300, -30, 30, 330},
        {730, 0, 90, 10},  {-45, 0, 90, 0},     {100, 0, 90, 90},  {-400, -90, 90, 320},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GameUtility::ClampAngle(c.angle, c.min, c.max), c.expected)
            << c.angle << " in " << c.min << ".." << c.max;
}

TEST_F(GameUtilityTest, FloodFillChangesTheConnectedAreaOnly) {
    // The 1 at row 2, column 2 touches the right-hand 1s only at a corner. They stay 1 in the
    // expected result, so diagonal neighbours do not count as connected.
    std::vector<std::vector<int>> m = {
        {1, 1, 0, 1},
        {0, 1, 0, 1},
        {1, 1, 1, 0},
    };
    GameUtility::FloodFillMatrix(m, 0, 0, 1, 7);
    const std::vector<std::vector<int>> expected = {
        {7, 7, 0, 1},
        {0, 7, 0, 1},
        {7, 7, 7, 0},
    };
    EXPECT_EQ(m, expected);
    GameUtility::FloodFillMatrix(m, 0, 0, 7, 7);   // same value: nothing to do, and it ends
    GameUtility::FloodFillMatrix(m, 5, -1, 0, 3);  // outside: nothing
    // Compares with the same matrix as before, so neither of the two calls above may have changed
    // a cell.
    EXPECT_EQ(m, expected);

    std::vector<std::vector<int>> big(600, std::vector<int>(600, 0));  // deeper than a call stack
    GameUtility::FloodFillMatrix(big, 300, 300, 0, 1);
    // The cells start at 0 and are filled with 1, so a sum of 2 means that the fill from the
    // middle reached both opposite corners.
    EXPECT_EQ(big[0][0] + big[599][599], 2);
}

TEST_F(GameUtilityTest, LogOperationsWriteTheirText) {
    GameUtility::PrintMatrix({{1, 2, 3}, {4, 5, 6}});
    GameUtility::Print("hello");
    // The count must hold before the entries are indexed, so this is an ASSERT. The whole matrix
    // is one entry, with rows joined by CRLF and nothing after the last number.
    ASSERT_EQ(pw::Log::Captured().size(), 2u);
    EXPECT_EQ(pw::Log::Captured()[0], "1 2 3\r\n4 5 6");
    EXPECT_EQ(pw::Log::Captured()[1], "hello");
}

TEST_F(GameUtilityTest, RandomArraysAreShuffledRunsOfIntegers) {
    // Both functions must keep the same signature, as the braced list needs a single pointer type.
    // The arguments are the first value and the count: (5, 50) yields 5 to 54 in some order.
    for (auto make : {&GameUtility::GetNonRepeatingArray, &GameUtility::GetRandomOrderedIntArray}) {
        std::vector<int> a = make(5, 50);
        std::vector<int> sorted = a;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> run(50);
        std::iota(run.begin(), run.end(), 5);
        EXPECT_EQ(sorted, run);
        EXPECT_NE(a, run);  // 50 values staying in order would be a broken shuffle
        EXPECT_TRUE(make(3, 0).empty());
    }
}

TEST_F(GameUtilityTest, RandomIntExceptNeverGivesAnExceptionAndReachesEveryOther) {
    // Leaves six allowed values, so 2000 draws give each about 333 hits and a miss by chance is
    // practically impossible. The list covers the lowest and highest results and two neighbours.
    const int excepts[] = {0, 3, 4, 9};
    std::vector<int> seen(10, 0);
    for (int i = 0; i < 2000; ++i) {
        const int r = GameUtility::RandomIntExcept(10, excepts);
        // Both bounds are ASSERTs because r indexes seen just below.
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 10);
        ++seen[static_cast<size_t>(r)];
    }
    for (int v = 0; v < 10; ++v) {
        const bool excepted = std::find(std::begin(excepts), std::end(excepts), v) != std::end(excepts);
        // Comparing the two booleans checks both directions at once: an excepted value must have
        // no hits, and another value must have at least one.
        EXPECT_EQ(seen[static_cast<size_t>(v)] == 0, excepted) << v;
    }
    int ones = 0, minus = 0;
    for (int i = 0; i < 1000; ++i) {
        const int z = GameUtility::RandomOneOrZero();
        const int s = GameUtility::RandomMinusOrPlus();
        ASSERT_TRUE(z == 0 || z == 1);
        ASSERT_TRUE(s == -1 || s == 1);
        ones += z;
        minus += s < 0;
    }
    // About 500 are expected from 1000 even draws, with a standard deviation near 16, so 400
    // leaves over six deviations of room.
    EXPECT_GT(ones, 400);
    EXPECT_GT(minus, 400);
}

TEST_F(GameUtilityTest, GeometryHelpers) {
    // The heights 5 and -9 play no part: the x and z differences of 3 and 4 give 5.
    EXPECT_FLOAT_EQ(GameUtility::DistanceXZ({0, 5, 0}, {3, -9, 4}), 5.0f);
    const Vector3 path[] = {{0, 0, 0}, {3, 4, 0}, {3, 4, 2}};
    // The segments measure 5 and 2. A single point has no segment, hence the exact 0 below.
    EXPECT_FLOAT_EQ(GameUtility::CalculateLengthOfPath(path), 7.0f);
    EXPECT_EQ(GameUtility::CalculateLengthOfPath(std::span(path, 1)), 0.0f);
    EXPECT_FLOAT_EQ(GameUtility::DirectionToAngle({0, 1}), 90.0f);
    EXPECT_FLOAT_EQ(GameUtility::DirectionToAngle({-1, 0}), 180.0f);
    // Uses x and z only: from (1, 1) to (1, 3) the direction is (0, 2), which is 90 degrees
    // counted from the x axis.
    EXPECT_FLOAT_EQ(GameUtility::GetAngleFromTwoPoints({1, 0, 1}, {1, 9, 3}), 90.0f);
    const Vector3 d = GameUtility::DegreeToVector3(90);
    // The cosine of a rounded quarter turn is not exactly zero, so x needs an absolute tolerance.
    EXPECT_NEAR(d.x, 0.0f, 1e-6f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_FLOAT_EQ(d.z, 1.0f);
    // 10 + 0.25 * 20 is 15, and the next line inverts it: 5 / 20 is 0.25.
    EXPECT_FLOAT_EQ(GameUtility::GetValueFromRatio(0.25f, 10, 30), 15.0f);
    EXPECT_FLOAT_EQ(GameUtility::GetRatioFromValue(15, 10, 30), 0.25f);
    const Vector3 look = GameUtility::GetLookAtEulerAngles({1, 0, 1}, {5, 0, 1});
    // Looking along +x is a yaw of 90, so this angle counts from +z, unlike DirectionToAngle,
    // which counts from x.
    EXPECT_NEAR(look.y, 90.0f, 1e-3f);
    EXPECT_EQ(GameUtility::GetDetailedVector3String({0.1f, -2, 1e-10f}), "0.1 -2 1e-10");
}

TEST_F(GameUtilityTest, NearestAndFarthest) {
    std::vector<Vector3> points = {{5, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {-9, 0, 0}};
    // The result points into the caller's container, so addresses are compared; an equal point
    // elsewhere would not do.
    EXPECT_EQ(GameUtility::GetNearest(Vector3{}, points), &points[1]);  // first of a tie
    EXPECT_EQ(GameUtility::GetFarthest(Vector3{}, points), &points[3]);
    std::vector<Vector3> none;
    EXPECT_EQ(GameUtility::GetNearest(Vector3{}, none), nullptr);

    struct Walker {
        int id;
        Vector3 at;
    };
    Walker walkers[] = {{1, {0, 0, 10}}, {2, {0, 0, 2}}};
    // For element types other than Vector3 the callable supplies the position. The nearer walker
    // is second, so returning the first element would fail.
    auto* near = GameUtility::GetNearest(Vector3{}, walkers, [](const Walker& w) { return w.at; });
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->id, 2);
}

TEST_F(GameUtilityTest, TextAndColourTests) {
    const struct {
        const char* text;
        bool letter;
    } cases[] = {{"a", true},    {"Z", true},   {"abc", true}, {"", true},
                 {"ab1", false}, {"ba", false}, {"é", false}};
    for (const auto& c : cases)
        EXPECT_EQ(GameUtility::IsStringLetter(c.text), c.letter) << '"' << c.text << '"';

    // Two channels differing by 0.01 pass with 3 as the last argument; below, a gap of 0.1 in
    // alpha alone fails, so alpha counts too.
    EXPECT_TRUE(GameUtility::ApproximatelyColor({1, 0.5f, 0, 1}, {0.99f, 0.51f, 0, 1}, 3));
    EXPECT_FALSE(GameUtility::ApproximatelyColor({1, 0.5f, 0, 1}, {1, 0.5f, 0, 0.9f}, 3));

    std::vector<int> items = {1, 2, 3, 4, 5, 6, 7, 8};
    GameUtility::Shuffle(items);
    EXPECT_TRUE(GameUtility::ArrayContains(items, 8));
    EXPECT_FALSE(GameUtility::ArrayContains(items, 9));
    // Sorting back shows that the shuffle lost and doubled nothing. The shuffled order itself is
    // not checked, as it may by chance equal the original.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
