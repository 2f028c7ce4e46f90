/*
 * Lists an item's fields for the visitor, pairing each with its scene name.
 */
#include "menus/MarketItemData.h"

namespace Tarnwick {

void MarketItemData::Fields(pw::FieldVisitor& v) {
    v("id", id);
    v("isUnlock", isUnlock);
    v("itemName", itemName);
    v("costType", costType);
    v("cost", cost);
    v("sprite", sprite);
}

}  // namespace Tarnwick
