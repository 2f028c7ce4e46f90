/*
 * Fills one set of copied slots with the items of the market being shown. OnStart makes the copies
 * and opens the avatar market, which clears the old selection, hands each slot its record and
 * selects the slot whose index is stored in GameData. A slot's position in marketItems is also its
 * item's index and id, so the order must stay as created.
 */
#include "menus/MarketManager.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "state/game_data.h"

namespace Tarnwick {

static const bool kButtonMethods =
    pw::ButtonMethods::Register<MarketManager>("Click_AvatarMarket", &MarketManager::Click_AvatarMarket) &&
    pw::ButtonMethods::Register<MarketManager>("Click_ItemMarket", &MarketManager::Click_ItemMarket) &&
    pw::ButtonMethods::Register<MarketManager>("Select", &MarketManager::Select);

void MarketManager::Fields(pw::FieldVisitor& v) {
    v("marketAvatarData", marketAvatarData);
    v("slotTemplate", slotTemplate);
    v("holder", holder);
}

void MarketManager::OnCreate() {
    Instance = this;
}

void MarketManager::OnStart() {
    marketItems.clear();
    if (!slotTemplate || !holder) {
        pw::Log::Error("MarketManager on '" + gameObject().Path() + "': " +
                       (slotTemplate ? "no holder" : "no slot template") + "; the market has no slots");
    } else {
        marketItems.reserve(kSlotCount);
        for (int32_t i = 0; i < kSlotCount; ++i) {
            pw::SceneObject* copy = pw::CreateCopy(slotTemplate->gameObject(), &holder->gameObject());
            if (!copy) break;  // refused (too many live objects): the market has fewer slots
            auto* slot = copy->GetComponent<MarketItem>();
            // A copy without a MarketItem still takes its place as a null entry, so the slots
            // after it keep their index; code that walks the list has to check for null.
            marketItems.emplace_back(slot);
            if (slot) slot->InitItem();
        }
    }
    Click_AvatarMarket();
}

void MarketManager::Click_AvatarMarket() {
    ClearSelection();
    if (marketAvatarData) {
        ChangeMarket(*marketAvatarData);
    } else {
        pw::Log::Error("MarketManager on '" + gameObject().Path() + "': no avatar market data");
    }
    SelectStored(GameData::Select_Icon(), "Select_Icon");
}

void MarketManager::Click_ItemMarket() {
    ClearSelection();
    SelectStored(GameData::SelectItemNum(), "SelectItemNum");
}

void MarketManager::ChangeMarket(MarketData& marketData) {
    currenMarket = marketData.marketDataName;
    auto& items = marketData.marketItemDataes;
    // With 12 items, slots 0 to 11 are filled and 12 to 29 hidden. Items beyond the last slot get
    // neither an id nor a slot.
    for (size_t i = 0; i < marketItems.size() && i < static_cast<size_t>(kSlotCount); ++i) {
        MarketItem* slot = marketItems[i].Get();
        if (!slot) continue;
        if (i < items.size()) {
            items[i].id = static_cast<int32_t>(i);
            // The data's name keeps the stored keys of two markets apart: for data named "Shop",
            // item 4 becomes "Shopitem 4".
            slot->dataSaveString = marketData.name() + "item {0}";
            slot->marketItemData = items[i];
            slot->source_ = &marketData;
            slot->sourceIndex_ = i;
            // A slot hidden by a smaller market shown before comes back for this one.
            slot->gameObject().SetActive(true);
            slot->SetList();
        } else {
            slot->gameObject().SetActive(false);
        }
    }
}

void MarketManager::Select(int32_t id) {
    pw::Log::Info(currenMarket);
    // The match is exact and case-sensitive; under any other market name, the empty one included,
    // the id goes to SelectItemNum.
    if (currenMarket == "Avatar") {
        GameData::Select_Icon(id);
        pw::Log::Info(std::to_string(id));
    } else {
        GameData::SelectItemNum(id);
    }
}

void MarketManager::ClearSelection() {
    if (currenMarketSelectedItem) currenMarketSelectedItem->UnSelect();
    currenMarketSelectedItem = nullptr;
}

void MarketManager::SelectStored(int32_t index, const char* what) {
    // The negative test comes first because the cast would turn -1 into a huge index. With 30
    // slots, 29 is the last index accepted.
    if (index < 0 || static_cast<size_t>(index) >= marketItems.size() || !marketItems[index]) {
        pw::Log::Warning(std::string("MarketManager: stored ") + what + " " + std::to_string(index) +
                         " names no market slot; nothing selected");
        return;
    }
    marketItems[index]->Select();
}

}  // namespace Tarnwick
