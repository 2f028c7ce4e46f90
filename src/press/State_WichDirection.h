// The conveyor side a coin object rides.
#pragma once

#include <cstdint>

namespace Tarnwick {

enum class State_WichDirection : int32_t {
    Left = 0,
    Right = 1,
};

}  // namespace Tarnwick
