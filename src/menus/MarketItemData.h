// One item of a market, edited inside the market's data.
#pragma once

#include <cstdint>
#include <string>

#include "menus/CostType.h"
#include "platform/core/fields.h"
#include "platform/services/ui.h"

namespace Tarnwick {

struct MarketItemData {
    // editor-set
    int32_t id = 0;         // set to the item's index whenever the market is filled
    bool isUnlock = false;  // refreshed from the store whenever its slot is drawn
    std::string itemName;
    CostType costType = CostType::Default;
    int32_t cost = 0;
    pw::SpriteName sprite;

    void Fields(pw::FieldVisitor& v);
};

}  // namespace Tarnwick
