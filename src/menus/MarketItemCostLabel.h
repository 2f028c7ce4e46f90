// Shows a market slot's price: the cost of the item in the slot, in plain decimal, on the
// slot's price label. The market itself never writes that label (its text is the scene's), so
// the slot template carries this beside its MarketItem.
#pragma once

#include "menus/MarketItem.h"
#include "platform/core/component.h"
#include "platform/services/ui.h"

namespace Tarnwick {

class MarketItemCostLabel final : public pw::Behaviour {
    PW_COMPONENT_NAMED(MarketItemCostLabel, "Tarnwick.MarketItemCostLabel")
public:
    pw::Ref<MarketItem> item;
    pw::Ref<pw::TextLabel> label;

    void Fields(pw::FieldVisitor& v) override;
    void OnUpdate() override;
};

}  // namespace Tarnwick
