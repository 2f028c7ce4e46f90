// Readable money texts read back: the amount a money label or price tag shows ("$1.23K",
// "999", "$12/Coin"), for whatever looks at the screen rather than at the game (the simulated
// players, the window's affordability look).
#pragma once

#include <optional>
#include <string_view>

namespace readable {

// The amount a readable-number label shows, as the least amount that reads so: "$1.23K" is 1230,
// "999" is 999, "$12/Coin" is 12, "-40" is -40. Nothing for a text that is not an amount.
std::optional<double> ReadAmount(std::string_view text);

}  // namespace readable
