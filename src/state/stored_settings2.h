// StoredSettings2: bools under arbitrary keys (the market's unlock flags), kept as the ints 1 and 0.
#pragma once

#include <string_view>

namespace Tarnwick {

class StoredSettings2 {
public:
    // True only when the key holds exactly 1 (absent, 0, 2, ... read false).
    static bool GetBool(std::string_view key);
    static void SetBool(std::string_view key, bool value);
};

}  // namespace Tarnwick
