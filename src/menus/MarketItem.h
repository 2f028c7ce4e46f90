// One slot of the market grid: shows an item's name and picture and either its price, its
// ad-view counter or a select mark once unlocked. A tap buys a locked item or selects an
// unlocked one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "menus/MarketItemData.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/services/ui.h"

namespace Tarnwick {

class MarketData;
class MarketManager;

class MarketItem : public pw::Behaviour {
    PW_COMPONENT_NAMED(MarketItem, "Tarnwick.MarketItem")
public:
    // editor-set
    std::vector<pw::Ref<pw::SceneObject>> costIcon;  // 0: coin icon, 1: gem icon
    pw::Ref<pw::TextLabel> textCost;                 // set in the scene; never written here
    pw::Ref<pw::TextLabel> textName;
    pw::Ref<pw::TextLabel> textAdsFree;

private:
    // working
    bool isSelect = false;

public:
    // editor-set
    pw::Ref<pw::SceneObject> selected;  // shown while this slot is the selected one
    pw::Ref<pw::SceneObject> select;    // shown while unlocked but not selected
    pw::Ref<pw::SceneObject> objCost;   // price group of a locked coin or gem item
    pw::Ref<pw::SceneObject> objAds;    // ad group of a locked ad item
    pw::Ref<pw::Image> imageItem;
    pw::Ref<pw::Image> sliderAds;  // ad-view progress, count / 3

private:
    // working
    MarketItemData marketItemData;
    int32_t adsvalue = 0;
    // "{0}" becomes the item's id; the market puts the data's name in front.
    std::string dataSaveString = "item {0}";
    pw::Ref<MarketData> source_;  // the data the record came from, and its index there
    size_t sourceIndex_ = 0;

public:
    void Fields(pw::FieldVisitor& v) override;

    void InitItem();
    void SetList();
    void Click_List();
    void Select();
    void UnSelect();
    void BuySuccess();

    bool IsSelected() const { return isSelect; }
    const MarketItemData& Record() const { return marketItemData; }
    int32_t AdsValue() const { return adsvalue; }
    // The stored unlock flag's key for the item shown; its ad-view count is this + "adsValue".
    std::string UnlockKey() const;

private:
    friend class MarketManager;

    void Buy();
    void ItemUnlockByID();
    // The slot draws from its own copy of the record; the unlock state it reads also goes back
    // to the record in the market's data, as the data's own view of the item.
    void ShareUnlockState() const;
    static void SetShown(const pw::Ref<pw::SceneObject>& object, bool shown);
    void ShowCostIcon(size_t index);
};

}  // namespace Tarnwick
