/*
 * Checks how the market grid draws its slots, sells items and remembers choices. A test puts
 * stored keys in place, calls Start to build an avatar market and run one frame, then taps slots
 * or switches markets and reads the result from the slots, the settings store and the log. Item
 * state lives in three places that have to agree: the slot's record, the market data and the
 * stored unlock key. Because keys and choices are read when the grid is drawn, a value stored
 * later shows only after another draw.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/MarketManager.h"
#include "platform/core/log.h"
#include "platform/host/settings.h"
#include "state/game_data.h"
#include "state/keys.h"
#include "state/stored_settings2.h"
#include "support/menus_fixture.h"

namespace {

using Tarnwick::CostType;
using Tarnwick::GameData;
using Tarnwick::MarketData;
using Tarnwick::MarketItem;
using Tarnwick::MarketManager;
using Tarnwick::StoredSettings2;

class MarketTest : public pwtest::MenusTest {
protected:
    // The avatar market ("AvatarShop", named "Avatar") with the given items, started.
    MarketManager& Start(std::vector<Tarnwick::MarketItemData> items) {
        // The helper keeps both pointers in the fixture, so a test that resets the runtime has to
        // call Start again before it uses them.
        avatar = MakeMarketData("AvatarShop", "Avatar", std::move(items));
        market = MakeMarket(avatar);
        Frame();
        return *market;
    }
    // A bad index throws from at() instead of reading past the grid; a negative one turns into a
    // huge size_t and throws too.
    MarketItem& Slot(int i) { return *market->Slots().at(static_cast<size_t>(i)); }
    // Asks for activeInHierarchy, so an icon under a hidden Cost does not count as shown even if
    // its own flag is on.
    bool Shows(int slot, const char* part) { return Part(Slot(slot), part).activeInHierarchy(); }
    // The parts of the slot that are on screen, by name.
    std::string Marks(int slot) {
        std::string out;
        // The names come out in this fixed order with single spaces between them, so a locked coin
        // item reads "Cost Cost/CoinIcon" and a slot with no mark reads "".
        for (const char* p : {"Selected", "Select", "Cost", "Ads", "Cost/CoinIcon", "Cost/GemIcon"})
            if (Shows(slot, p)) out += std::string(out.empty() ? "" : " ") + p;
        return out;
    }
    // A failed assertion here leaves only Tap; the calling test goes on and fails in its own
    // checks.
    void Tap(int slot) { ASSERT_TRUE(Slot(slot).GetComponent<pw::Button>()->Click()); }

    MarketData* avatar = nullptr;
    MarketManager* market = nullptr;
};

TEST_F(MarketTest, TheGridShowsOneSlotPerItemUpToThirty) {
    struct Case {
        int items, shown;
    };
    // 30 and 31 sit on either side of the limit, and 0 covers an empty market.
    for (Case c : {Case{12, 12}, Case{30, 30}, Case{31, 30}, Case{45, 30}, Case{0, 0}}) {
        SCOPED_TRACE(c.items);
        pw::Runtime::Get().Reset();
        Start(Items(c.items));
        // The grid holds 30 slots whatever the market's size; spare ones are hidden, not missing.
        // With 12 items, 18 slots stay inactive.
        ASSERT_EQ(market->Slots().size(), 30u);
        EXPECT_EQ(ActiveSlots(*market), c.shown);
        for (int i = 0; i < c.shown; ++i) {
            EXPECT_EQ(Slot(i).Record().id, i);
            EXPECT_EQ(Slot(i).textName->text, "item" + std::to_string(i));
            EXPECT_EQ(Slot(i).imageItem->sprite, "item" + std::to_string(i) + ".png");
        }
        // Drawing also numbers the items in the market's own data. Only the first 30 are compared,
        // so with 45 items the last 15 are left out.
        for (int i = 0; i < std::min(c.items, 30); ++i) EXPECT_EQ(avatar->marketItemDataes[i].id, i);
    }
}

TEST_F(MarketTest, AFreshInstallShowsTheFirstItemUnlockedAndSelected) {
    Start(Items(4, CostType::Coin, 5));
    EXPECT_TRUE(Slot(0).Record().isUnlock);
    EXPECT_EQ(Marks(0), "Selected");
    // No choice is stored yet, and the absent value leads to slot 0.
    EXPECT_EQ(market->SelectedSlot(), &Slot(0));
    EXPECT_EQ(Marks(1), "Cost Cost/CoinIcon");
    EXPECT_FALSE(Slot(1).Record().isUnlock);
    // Item 0 needs no stored key, and its key is not read.
    EXPECT_FALSE(pw::Settings::HasKey("AvatarShopitem 0"));
}

TEST_F(MarketTest, SwitchingToTheAvatarMarketLogsTheMissingSelectionOnce) {
    Start(Items(3));
    EXPECT_EQ(pw::Log::CountCaptured("SELECTEDNONFOUND"), 1);
    // Drops the line logged by Start, so the counts below belong to the switch alone.
    pw::Log::ClearCaptured();
    pw::Log::StartCapture();
    market->Click_AvatarMarket();
    EXPECT_EQ(pw::Log::CountCaptured("SELECTEDNONFOUND"), 1);
    EXPECT_EQ(pw::Log::Captured().size(), 1u);
    // The message does not mean an empty selection: slot 0 still ends up selected.
    EXPECT_EQ(Marks(0), "Selected");
}

TEST_F(MarketTest, TheUnlockKeyIsTheAssetNameFollowedByItemAndTheId) {
    Start({Item("free", CostType::Coin, 0), Item("a", CostType::Coin, 1), Item("b", CostType::Coin, 1),
           Item("c", CostType::Coin, 7)});
    // Called with a value, GameData::Coin sets the balance; called without one, it reads it. Seven
    // coins are exactly the price of item 3.
    GameData::Coin(7);
    EXPECT_EQ(Slot(3).UnlockKey(), "AvatarShopitem 3");
    Tap(3);
    // An unlock is stored as the integer 1. The key has no space before "item" and one after it,
    // and the two near spellings below must stay unset.
    EXPECT_EQ(pw::Settings::GetInt("AvatarShopitem 3"), 1);
    EXPECT_FALSE(StoredSettings2::GetBool("AvatarShop item 3"));
    EXPECT_FALSE(StoredSettings2::GetBool("item 3"));

    // A key stored before is read at the next draw.
    StoredSettings2::SetBool("AvatarShopitem 2", true);
    pw::Settings::SetInt("AvatarShopitem 1", 2);  // only exactly 1 unlocks
    // Switching to the market that is already shown redraws it, which is enough to pick up both
    // stored values.
    market->Click_AvatarMarket();
    EXPECT_TRUE(Slot(2).Record().isUnlock);
    EXPECT_FALSE(Slot(1).Record().isUnlock);
}

TEST_F(MarketTest, PurchasesPayInTheItemsCurrency) {
    // One purchase: the item's price and currency, the balances before the tap, and whether it
    // unlocks with which balances left. Prices are met exactly or missed by one to pin the
    // comparison.
    struct Case {
        const char* name;
        CostType type;
        int32_t cost, coins, gems;
        bool unlocked;
        int32_t coinsAfter, gemsAfter;
    };
    const std::vector<Case> cases = {
        {"coin item costing the whole balance", CostType::Coin, 25, 25, 1, true, 0, 1},
        {"coin item one coin short", CostType::Coin, 25, 24, 100, false, 24, 100},
        {"gem item without the gems, coins plenty", CostType::Gem, 5, 1000, 4, false, 1000, 4},
        {"gem item with the gems", CostType::Gem, 5, 0, 5, true, 0, 0},
        {"ad item within the coin balance costs nothing", CostType::Ads, 30, 30, 1, true, 30, 1},
        {"ad item above the coin balance", CostType::Ads, 30, 29, 1, false, 29, 1},
        {"progress item within the coin balance", CostType::Progress, 3, 3, 1, true, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case stores "AvatarShopitem 1" and the second expects it unset, so each case
        // has to begin with an empty store as well as an empty scene.
        pw::Runtime::Get().Reset();
        // The free item takes slot 0, which is unlocked from the start, so the priced item lands
        // in slot 1 and begins locked.
        Start({Item("free", CostType::Coin, 0), Item("priced", c.type, c.cost)});
        GameData::Coin(c.coins);
        GameData::Gem(c.gems);
        Tap(1);
        EXPECT_EQ(Slot(1).Record().isUnlock, c.unlocked);
        EXPECT_EQ(StoredSettings2::GetBool("AvatarShopitem 1"), c.unlocked);
        EXPECT_EQ(avatar->marketItemDataes[1].isUnlock, c.unlocked);
        EXPECT_EQ(GameData::Coin(), c.coinsAfter);
        EXPECT_EQ(GameData::Gem(), c.gemsAfter);
        // A bought item shows the select mark but is not selected by the purchase.
        EXPECT_EQ(Marks(1), c.unlocked ? "Select" : Marks(1));
        EXPECT_EQ(market->SelectedSlot(), &Slot(0));
    }
}

TEST_F(MarketTest, SlotsShowThePriceOrTheAdCounterOfLockedItems) {
    // Stored before Start because the slot reads its counter when it is drawn. The key is the
    // unlock key followed by "adsValue".
    pw::Settings::SetInt("AvatarShopitem 4adsValue", 1);
    Start({Item("free", CostType::Coin, 0), Item("coin", CostType::Coin, 9), Item("gem", CostType::Gem, 9),
           Item("ads", CostType::Ads, 9), Item("ads seen once", CostType::Ads, 9),
           Item("default", CostType::Default, 9), Item("progress", CostType::Progress, 9)});
    EXPECT_EQ(Marks(1), "Cost Cost/CoinIcon");
    EXPECT_EQ(Marks(2), "Cost Cost/GemIcon");
    EXPECT_EQ(Marks(3), "Ads");
    // With no stored counter the slot starts at 3 of 3 and a full bar; the stored 1 of the next
    // slot gives 1/3 and a bar filled to a third.
    EXPECT_EQ(Slot(3).textAdsFree->text, "watchAd\n<color=#ffffff><size=20>3/3</size></color>");
    EXPECT_FLOAT_EQ(Slot(3).sliderAds->fillAmount, 1.0f);
    EXPECT_EQ(Slot(4).AdsValue(), 1);
    EXPECT_EQ(Slot(4).textAdsFree->text, "watchAd\n<color=#ffffff><size=20>1/3</size></color>");
    EXPECT_EQ(Slot(4).sliderAds->fillAmount, 1.0f / 3.0f);
    // Default and progress items have no price icon and no ad counter, so a locked one shows no
    // mark.
    EXPECT_EQ(Marks(5), "");
    EXPECT_EQ(Marks(6), "");
    EXPECT_FALSE(pw::Settings::HasKey("AvatarShopitem 3adsValue"));  // read, never written
}

TEST_F(MarketTest, TappingAnUnlockedItemSelectsItAndStoresTheChoice) {
    StoredSettings2::SetBool("AvatarShopitem 2", true);
    Start(Items(3));
    pw::Log::ClearCaptured();
    pw::Log::StartCapture();
    Tap(2);
    EXPECT_EQ(Marks(2), "Selected");
    EXPECT_EQ(Marks(0), "Select");
    EXPECT_EQ(market->SelectedSlot(), &Slot(2));
    EXPECT_EQ(GameData::Select_Icon(), 2);
    // The avatar market writes only Select_Icon; the item market's number stays at 0.
    EXPECT_EQ(GameData::SelectItemNum(), 0);
    // A selecting tap logs the market's name and then the item's id.
    EXPECT_EQ(pw::Log::Captured(), (std::vector<std::string>{"Avatar", "2"}));

    // Again: nothing changes on screen, the same id is stored again.
    GameData::Select_Icon(9);
    Tap(2);
    EXPECT_EQ(Marks(2), "Selected");
    EXPECT_EQ(Marks(0), "Select");
    EXPECT_EQ(GameData::Select_Icon(), 2);
    EXPECT_EQ(pw::Log::CountCaptured("SELECTEDNONFOUND"), 0);
}

TEST_F(MarketTest, TheItemMarketShowsItsOwnItemsAndKeepsItsOwnChoice) {
    Start(Items(12));
    MarketData* items = MakeMarketData("ItemShop", "Item", Items(20));
    StoredSettings2::SetBool("ItemShopitem 15", true);
    GameData::SelectItemNum(15);

    items->ChangeMarket();  // as the item tab does, followed by its Click_ItemMarket
    // ChangeMarket and Click_ItemMarket are called in the order in which the item tab's bindings
    // run.
    market->Click_ItemMarket();
    EXPECT_EQ(market->CurrentMarket(), "Item");
    EXPECT_EQ(ActiveSlots(*market), 20);  // slots the smaller market hid come back
    EXPECT_EQ(Slot(15).UnlockKey(), "ItemShopitem 15");
    EXPECT_EQ(Marks(15), "Selected");
    // Item 0 is unlocked without a key in this market too.
    EXPECT_EQ(Marks(0), "Select");

    Tap(0);
    EXPECT_EQ(GameData::SelectItemNum(), 0);
    EXPECT_EQ(GameData::Select_Icon(), 0);
    // Select_Icon() also returns 0 when nothing is stored, so only the key itself can show that
    // tapping in the item market left it alone.
    EXPECT_FALSE(pw::Settings::HasKey(keys::Select_Icon));

    market->Click_AvatarMarket();
    EXPECT_EQ(ActiveSlots(*market), 12);
    EXPECT_EQ(market->SelectedSlot(), &Slot(0));
}

TEST_F(MarketTest, AStoredSelectionThatNamesNoSlotSelectsNothing) {
    // Slots run from 0 to 29, so these are the first numbers past either end.
    for (int32_t stored : {30, -1}) {
        SCOPED_TRACE(stored);
        pw::Runtime::Get().Reset();
        pw::Log::StartCapture();
        GameData::Select_Icon(stored);
        Start(Items(5));
        EXPECT_EQ(market->SelectedSlot(), nullptr);
        // Item 0 is still unlocked and offers itself for selection; it is not taken as a
        // substitute.
        EXPECT_EQ(Marks(0), "Select");
        EXPECT_EQ(pw::Log::Captured().size(), 1u);
    }
}

}  // namespace
