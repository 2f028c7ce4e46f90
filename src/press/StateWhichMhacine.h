// Which conversion a press machine applies to the coin objects it strokes.
#pragma once

#include <cstdint>

namespace Tarnwick {

enum class StateWhichMhacine : int32_t {
    Crude = 0,  // first press: raw blank to half-pressed
    Coin = 1,   // second press: to the finished coin
};

}  // namespace Tarnwick
