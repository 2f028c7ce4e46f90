/*
 * Checks the two things scene files need from the menu components: each can be created by its
 * registered name, and a market's item list survives being copied field by field. Registration has
 * to run before creation by name.
 */
#include <gtest/gtest.h>

#include "menus/MarketData.h"
#include "menus/register_components.h"
#include "platform/core/component_registry.h"
#include "platform/core/runtime.h"
#include "support/menus_fixture.h"

namespace {

using Tarnwick::CostType;

class MenusRegistrationTest : public pwtest::MenusTest {};

TEST_F(MenusRegistrationTest, SceneFilesCanNameEveryMenuComponent) {
    RegisterMenusComponents();
    for (const char* name : {"Tarnwick.EventManager", "Tarnwick.UIManager", "Tarnwick.MarketData",
                             "Tarnwick.MarketItem", "Tarnwick.MarketManager"}) {
        SCOPED_TRACE(name);
        auto made = pw::ComponentRegistry::Create(name);
        // Stops at the first missing name, since the next line reads through the pointer.
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->TypeName(), name);
    }
}

// A market's items are editor-set: whatever the scene holds survives the trip through the
// field list (the copy goes through the same list as the scene reader).
TEST_F(MenusRegistrationTest, AMarketsItemsAreSceneData) {
    auto* data = MakeMarketData("AvatarShop", "Avatar",
                                {Item("hat", CostType::Gem, 40), Item("cape", CostType::Ads, 3)});
    // Neither value is what a new item at index 1 would get, so finding them in the copy shows
    // that they were carried over.
    data->marketItemDataes[1].id = 7;
    data->marketItemDataes[1].isUnlock = true;
    auto* copy = pw::CreateCopy(data->gameObject())->GetComponent<Tarnwick::MarketData>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->marketDataName, "Avatar");
    // The size is asserted first because the checks below index into the list.
    ASSERT_EQ(copy->marketItemDataes.size(), 2u);
    const auto& hat = copy->marketItemDataes[0];
    EXPECT_EQ(hat.itemName, "hat");
    EXPECT_EQ(hat.costType, CostType::Gem);
    EXPECT_EQ(hat.cost, 40);
    EXPECT_EQ(hat.sprite, "hat.png");
    EXPECT_EQ(copy->marketItemDataes[1].costType, CostType::Ads);
    EXPECT_EQ(copy->marketItemDataes[1].id, 7);
    EXPECT_TRUE(copy->marketItemDataes[1].isUnlock);
}

}  // namespace
