/*
 * Draws whole numbers and fractions from one shared Mersenne Twister, so each draw moves the same
 * sequence on for the next caller.
 */
#include "platform/core/random.h"

#include <random>

namespace pw::Random {
namespace {
std::mt19937& Gen() {
    static std::mt19937 gen(12345u);
    return gen;
}
}  // namespace

void Seed(uint32_t seed) {
    Gen().seed(seed);
}

int IntInRange(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Scales 32 random bits without a modulo: 2^31 with range 10 gives 5.
    uint64_t r = (static_cast<uint64_t>(Gen()()) * range) >> 32;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r));
}

float Unit() {
    return static_cast<float>(Gen()() >> 8) * (1.0f / 16777215.0f);
}

float FloatInRange(float min, float max) {
    return min + (max - min) * Unit();
}

}  // namespace pw::Random
