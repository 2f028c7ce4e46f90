// The one random generator of the game. Seed it and a run repeats itself exactly.
#pragma once

#include <cstdint>

namespace pw::Random {
void Seed(uint32_t seed);
// A whole number in min..maxExclusive-1; min itself when the range is empty.
int IntInRange(int min, int maxExclusive);
// A float in min..max, both ends included.
float FloatInRange(float min, float max);
// A float in 0..1, both ends included.
float Unit();
}  // namespace pw::Random
