// The market grid: 30 slots made once from a template and reused for every market shown, and
// the current selection. Unlocks and selections live in the stored settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "menus/MarketData.h"
#include "menus/MarketItem.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace Tarnwick {

class MarketManager : public pw::Behaviour {
    PW_COMPONENT_NAMED(MarketManager, "Tarnwick.MarketManager")
public:
    static constexpr int32_t kSlotCount = 30;

    // editor-set
    pw::Ref<MarketData> marketAvatarData;
    static inline pw::Ref<MarketManager> Instance;

private:
    // working
    pw::Ref<MarketItem> currenMarketSelectedItem;

public:
    // editor-set
    pw::Ref<MarketItem> slotTemplate;
    pw::Ref<pw::Transform> holder;  // the grid the slots are made under

private:
    // working
    std::vector<pw::Ref<MarketItem>> marketItems;  // in creation order
    std::string currenMarket;                      // marketDataName of the market shown

public:
    void Fields(pw::FieldVisitor& v) override;

    void OnCreate() override;
    void OnStart() override;

    void Click_AvatarMarket();
    void Click_ItemMarket();
    void ChangeMarket(MarketData& marketData);
    void Select(int32_t id);

    const std::vector<pw::Ref<MarketItem>>& Slots() const { return marketItems; }
    MarketItem* SelectedSlot() const { return currenMarketSelectedItem.Get(); }
    const std::string& CurrentMarket() const { return currenMarket; }

private:
    friend class MarketItem;

    void ClearSelection();
    // Selects the slot at a stored index; an index that names no slot is logged and skipped.
    void SelectStored(int32_t index, const char* what);
};

}  // namespace Tarnwick
