// Whether the panel's device-vibration button vibrates.
#pragma once

#include <cstdint>

namespace Tarnwick {

enum class VibrationState : int32_t {
    on = 0,
    of = 1,
};

}  // namespace Tarnwick
