/*
 * Loads a small menu scene from JSON text and drives it only through button presses, so that the
 * component names, object references and tab bindings are tested together with the market logic.
 * The scene holds two markets, one manager with a slot template, and two tabs. One frame starts
 * the loaded components; after that each press redraws the same slots from the other market.
 * Stored unlocks and choices are read at a redraw, so the test writes them before it presses a
 * tab.
 */
#include <gtest/gtest.h>

#include <string>

#include "menus/MarketManager.h"
#include "menus/register_components.h"
#include "platform/core/component_registry.h"
#include "platform/core/scene_object.h"
#include "platform/services/ui.h"
#include "scenes/scene_file.h"
#include "state/game_data.h"
#include "state/stored_settings2.h"
#include "support/menus_fixture.h"

namespace {

using Tarnwick::MarketManager;

// Both markets as a scene file holds them, with the two tabs bound as the menu binds them.
constexpr const char* kScene = R"({
  "objects": [
    { "name": "AvatarShop", "components": [ { "type": "Tarnwick.MarketData", "fields": {
        "marketDataName": "Avatar",
        "marketItemDataes": [ { "itemName": "cap", "sprite": "cap" },
                              { "itemName": "crown", "costType": 1, "cost": 50, "sprite": "crown" } ] } } ] },
    { "name": "ItemShop", "components": [ { "type": "Tarnwick.MarketData", "fields": {
        "marketDataName": "Item",
        "marketItemDataes": [ { "itemName": "ball" }, { "itemName": "gem ball", "costType": 2, "cost": 3 },
                              { "itemName": "ad ball", "costType": 4 } ] } } ] },
    { "name": "Market", "components": [ { "type": "Tarnwick.MarketManager", "fields": {
        "marketAvatarData": "AvatarShop", "slotTemplate": "#templates/Slot", "holder": "Market/Grid" } } ],
      "children": [
        { "name": "Grid" },
        { "name": "ItemTab", "components": [ { "type": "Button", "fields": { "onClick": [
            { "target": "ItemShop", "method": "ChangeMarket" },
            { "target": "Market", "method": "Click_ItemMarket" } ] } } ] },
        { "name": "AvatarTab", "components": [ { "type": "Button", "fields": { "onClick": [
            { "target": "Market", "method": "Click_AvatarMarket" } ] } } ] } ] }
  ],
  "templates": [
    { "name": "Slot", "components": [ { "type": "Button" }, { "type": "Tarnwick.MarketItem", "fields": {
        "costIcon": ["#templates/Slot/Cost/Coin", "#templates/Slot/Cost/Gem"],
        "textName": "#templates/Slot/Name", "textAdsFree": "#templates/Slot/AdsText",
        "selected": "#templates/Slot/Selected", "select": "#templates/Slot/Select",
        "objCost": "#templates/Slot/Cost", "objAds": "#templates/Slot/Ads",
        "imageItem": "#templates/Slot/Picture", "sliderAds": "#templates/Slot/AdsBar" } } ],
      "children": [
        { "name": "Name", "components": [ { "type": "TextLabel" } ] },
        { "name": "AdsText", "components": [ { "type": "TextLabel" } ] },
        { "name": "Picture", "components": [ { "type": "Image" } ] },
        { "name": "AdsBar", "components": [ { "type": "Image" } ] },
        { "name": "Selected" }, { "name": "Select" }, { "name": "Ads" },
        { "name": "Cost", "children": [ { "name": "Coin" }, { "name": "Gem" } ] } ] }
  ]
})";

class MarketSceneTest : public pwtest::MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        // Both registrations must come before the load: the scene text names engine types such as
        // Button as well as the Tarnwick ones, and they are made by name.
        pw::ComponentRegistry::RegisterEngineComponents();
        RegisterMenusComponents();
    }
    static bool Press(const char* path) {
        // The path must name an object that has a Button, since neither lookup is checked. Callers
        // assert the returned bool.
        return pw::SceneObject::Find(path)->GetComponent<pw::Button>()->Click();
    }
};

TEST_F(MarketSceneTest, ASceneHoldsBothMarketsAndItsTabsSwitchBetweenThem) {
    std::string error;
    ASSERT_TRUE(scenes::LoadSceneText(kScene, "market.json", error)) << error;
    // The manager draws its first market when the frame starts it, so the slots have nothing to
    // check before this.
    Frame();
    MarketManager& market = *MarketManager::Instance;
    EXPECT_EQ(market.CurrentMarket(), "Avatar");
    EXPECT_EQ(ActiveSlots(market), 2);
    EXPECT_EQ(market.Slots()[1]->UnlockKey(), "AvatarShopitem 1");
    EXPECT_EQ(market.Slots()[1]->textName->text, "crown");

    // Item 2 costs an ad and would be locked; with its key stored and its number chosen, the
    // redraw after the press can select it.
    Tarnwick::StoredSettings2::SetBool("ItemShopitem 2", true);
    Tarnwick::GameData::SelectItemNum(2);
    // This one click runs two bindings in the order listed: ItemShop's ChangeMarket, then the
    // manager's Click_ItemMarket.
    ASSERT_TRUE(Press("Market/ItemTab"));
    EXPECT_EQ(market.CurrentMarket(), "Item");
    EXPECT_EQ(ActiveSlots(market), 3);
    EXPECT_EQ(market.SelectedSlot(), market.Slots()[2].Get());
    EXPECT_EQ(market.Slots()[1]->UnlockKey(), "ItemShopitem 1");
    // Slot 1 now holds "gem ball", which has no stored key, so it is locked and shows its price.
    EXPECT_TRUE(market.Slots()[1]->objCost->activeSelf());

    ASSERT_TRUE(Press("Market/AvatarTab"));
    EXPECT_EQ(market.CurrentMarket(), "Avatar");
    EXPECT_EQ(ActiveSlots(market), 2);
    // The avatar market keeps its choice apart from the item market's number 2. None was stored,
    // so slot 0 is selected.
    EXPECT_EQ(market.SelectedSlot(), market.Slots()[0].Get());
}

}  // namespace
