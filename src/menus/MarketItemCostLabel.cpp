/*
 * Polls the slot's record on each update, so a refilled slot gets its new price without any
 * notification.
 */
#include "menus/MarketItemCostLabel.h"

#include <string>

namespace Tarnwick {

void MarketItemCostLabel::Fields(pw::FieldVisitor& v) {
    v("item", item);
    v("label", label);
}

void MarketItemCostLabel::OnUpdate() {
    if (!item || !label) return;
    const std::string text = std::to_string(item->Record().cost);
    // Writing only on a difference leaves an unchanged label untouched.
    if (label->text != text) label->text = text;
}

}  // namespace Tarnwick
