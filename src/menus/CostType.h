// How a market item is paid for. MarketItemCostType carries the same names and values for data
// made with it; the market itself works with CostType.
#pragma once

#include <cstdint>

namespace Tarnwick {

enum class CostType : int32_t {
    Default = 0,
    Coin = 1,
    Gem = 2,
    Progress = 3,
    Ads = 4,
};

enum class MarketItemCostType : int32_t {
    Default = 0,
    Coin = 1,
    Gem = 2,
    Progress = 3,
    Ads = 4,
};

}  // namespace Tarnwick
