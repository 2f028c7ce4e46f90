/*
 * Draws one market slot and handles its tap. SetList reads the unlock flag from storage, copies it
 * into the slot's data and the shared MarketData, then shows either the select mark or the price.
 * A tap on an unlocked item selects it and tells MarketManager; a tap on a locked one tries to buy
 * it, and a purchase stores the flag and redraws the slot. The item data and key template must be
 * set before SetList, as the storage key is built from them.
 */
#include "menus/MarketItem.h"

#include <string_view>

#include "menus/MarketData.h"
#include "menus/MarketManager.h"
#include "platform/core/log.h"
#include "platform/host/settings.h"
#include "state/game_data.h"
#include "state/saturating.h"
#include "state/stored_settings2.h"

namespace Tarnwick {
namespace {

// Count shown when no value is stored for the item.
constexpr int32_t kAdsValueAbsent = 3;
constexpr float kAdsNeeded = 3.0f;

// Puts the id in place of every "{0}"; other braces (an asset name may hold any) stay as written.
std::string FormatKey(const std::string& keyTemplate, int32_t id) {
    static constexpr std::string_view kPlace = "{0}";
    const std::string value = std::to_string(id);
    std::string out;
    out.reserve(keyTemplate.size() + value.size());
    // With "shopitem {0}" and id 7, the place is found at 9, "shopitem " and "7" are appended, and
    // the search resumes at 12. Inserted text is never searched again.
    size_t from = 0;
    for (size_t at = keyTemplate.find(kPlace); at != std::string::npos; at = keyTemplate.find(kPlace, from)) {
        out.append(keyTemplate, from, at - from);
        out += value;
        from = at + kPlace.size();
    }
    out.append(keyTemplate, from);
    return out;
}

}  // namespace

static const bool kButtonMethods =
    pw::ButtonMethods::Register<MarketItem>("Click_List", &MarketItem::Click_List);

void MarketItem::Fields(pw::FieldVisitor& v) {
    v("costIcon", costIcon);
    v("textCost", textCost);
    v("textName", textName);
    v("textAdsFree", textAdsFree);
    v("selected", selected);
    v("select", select);
    v("objCost", objCost);
    v("objAds", objAds);
    v("imageItem", imageItem);
    v("sliderAds", sliderAds);
}

void MarketItem::InitItem() {
    auto* button = GetComponent<pw::Button>();
    if (!button) {
        pw::Log::Warning("MarketItem on '" + gameObject().Path() + "': no button to take taps");
        return;
    }
    button->AddListener(this, [this] { Click_List(); });
}

std::string MarketItem::UnlockKey() const {
    return FormatKey(dataSaveString, marketItemData.id);
}

void MarketItem::SetList() {
    // Everything is hidden first, so each path below shows only what it needs and nothing lingers
    // from an earlier item.
    SetShown(selected, false);
    SetShown(select, false);
    SetShown(objCost, false);
    SetShown(objAds, false);
    if (textName) textName->text = marketItemData.itemName;
    // Item 0 is unlocked without a stored flag.
    const bool unlocked = marketItemData.id == 0 || StoredSettings2::GetBool(UnlockKey());
    marketItemData.isUnlock = unlocked;
    // Must follow the assignment above, as it copies that flag into the market's list.
    ShareUnlockState();
    if (imageItem) imageItem->sprite = marketItemData.sprite;
    if (unlocked) {
        SetShown(select, true);
        return;
    }
    for (const auto& icon : costIcon) SetShown(icon, false);
    switch (marketItemData.costType) {
        case CostType::Ads:
            adsvalue = pw::Settings::GetInt(UnlockKey() + "adsValue", kAdsValueAbsent);
            // The float divisor keeps fractions: 1 gives about 0.33 and 3 fills the bar.
            if (sliderAds) sliderAds->fillAmount = static_cast<float>(adsvalue) / kAdsNeeded;
            if (textAdsFree)
                textAdsFree->text =
                    "watchAd\n<color=#ffffff><size=20>" + std::to_string(adsvalue) + "/3</size></color>";
            SetShown(objAds, true);
            break;
        case CostType::Gem:
            ShowCostIcon(1);
            SetShown(objCost, true);
            break;
        case CostType::Coin:
            ShowCostIcon(0);
            SetShown(objCost, true);
            break;
        // These types show no price at all.
        case CostType::Default:
        case CostType::Progress:
            break;
    }
}

void MarketItem::Click_List() {
    if (!marketItemData.isUnlock) {
        Buy();
        return;
    }
    Select();
    // Runs on every tap of an unlocked item, even when Select returned early because it was
    // already selected.
    if (MarketManager::Instance) MarketManager::Instance->Select(marketItemData.id);
}

void MarketItem::Select() {
    // Without this, a second tap would find this slot as the manager's current one and unselect
    // it.
    if (isSelect) return;
    isSelect = true;
    MarketManager* manager = MarketManager::Instance.Get();
    if (manager && manager->currenMarketSelectedItem) {
        // The old slot must be cleared before the manager's reference is overwritten below, or two
        // slots would stay marked.
        manager->currenMarketSelectedItem->UnSelect();
    } else {
        pw::Log::Info("SELECTEDNONFOUND");
    }
    if (manager) manager->currenMarketSelectedItem = this;
    SetShown(selected, true);
    SetShown(select, false);
}

void MarketItem::UnSelect() {
    if (!isSelect) return;
    isSelect = false;
    SetShown(selected, false);
    SetShown(select, true);
}

void MarketItem::Buy() {
    const int32_t balance = marketItemData.costType == CostType::Gem ? GameData::Gem() : GameData::Coin();
    // An exact balance is enough: 100 coins buy an item costing 100 and leave 0. With too little,
    // nothing happens.
    if (balance >= marketItemData.cost) BuySuccess();
}

// Does not check the balance again, so call it only after Buy has. Types other than Gem and Coin
// deduct nothing.
void MarketItem::BuySuccess() {
    if (marketItemData.costType == CostType::Gem) {
        GameData::Gem(saturating::Sub(GameData::Gem(), marketItemData.cost));
    } else if (marketItemData.costType == CostType::Coin) {
        GameData::Coin(saturating::Sub(GameData::Coin(), marketItemData.cost));
    }
    // Stored before the redraw, because SetList reads the flag back from storage and would
    // otherwise draw the item as locked.
    ItemUnlockByID();
    SetList();
}

void MarketItem::ItemUnlockByID() {
    StoredSettings2::SetBool(UnlockKey(), true);
}

void MarketItem::ShareUnlockState() const {
    // The data may be gone or its list shorter than when the slot was filled; then only the slot's
    // own flag is kept.
    if (!source_ || sourceIndex_ >= source_->marketItemDataes.size()) return;
    source_->marketItemDataes[sourceIndex_].isUnlock = marketItemData.isUnlock;
}

void MarketItem::SetShown(const pw::Ref<pw::SceneObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

void MarketItem::ShowCostIcon(size_t index) {
    // SetList asks for 0 for coins and 1 for gems, so a slot with one icon logs a warning for a
    // gem price and still shows the cost object.
    if (index >= costIcon.size()) {
        pw::Log::Warning("MarketItem on '" + gameObject().Path() + "': no price icon " +
                         std::to_string(index));
        return;
    }
    SetShown(costIcon[index], true);
}

}  // namespace Tarnwick
