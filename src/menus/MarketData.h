// A market's list of items, kept in the scene as data. The name of the object it sits on is the
// data's own name, which prefixes the storage keys of its items ("<name>item <id>"), so two
// markets need objects with distinct names.
#pragma once

#include <string>
#include <vector>

#include "menus/MarketItemData.h"
#include "platform/core/component.h"

namespace Tarnwick {

class MarketData : public pw::Component {
    PW_COMPONENT_NAMED(MarketData, "Tarnwick.MarketData")
public:
    // editor-set
    // Selections made while this is "Avatar" go to Select_Icon, all others to SelectItemNum.
    std::string marketDataName;
    std::vector<MarketItemData> marketItemDataes;  // in slot order

    void Fields(pw::FieldVisitor& v) override;

    // Bound to a market tab: fills the market's slots from this data.
    void ChangeMarket();
};

}  // namespace Tarnwick
