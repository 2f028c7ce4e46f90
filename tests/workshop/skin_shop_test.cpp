// The skin shop: first run, looking at and selecting skins, buying one.
#include <gtest/gtest.h>

#include "platform/host/settings.h"
#include "platform/services/audio.h"
#include "platform/services/haptics.h"
#include "state/keys.h"
#include "support/workshop_world_fixture.h"

namespace {

using pwtest::WorkshopWorldTest;

// Exercises the skin shop through its button methods and checks the stored ownership, the
// selection, the money and the visible widgets. Tapping a slot sets the skin being viewed. The
// stored selection follows only if that skin is owned, and the purchase button then acts on the
// viewed skin. Skins count from 1 while prices, glows and slots are arrays from 0, so skin 3 is
// index 2. Each test fills the settings, builds the rig and steps one frame before it taps.
class SkinShopTest : public WorkshopWorldTest {
protected:
    // The index is the skin number minus one: skin 2 costs 400 and skin 4 costs 1500. Skin 1 is
    // free.
    static constexpr int32_t kPrices[] = {0, 400, 900, 1500};
    ShopRig Shop() { return MakeShop({kPrices[0], kPrices[1], kPrices[2], kPrices[3]}); }
};

TEST_F(SkinShopTest, FirstRunOwnsAndSelectsSkinOne) {
    ShopRig rig = Shop();
    Frames(1);
    EXPECT_EQ(Purchase_Script::instance.Get(), rig.shop);
    EXPECT_EQ(pw::Settings::GetInt("SKIN_1_BUY"), 1);
    for (const char* key : {"SKIN_2_BUY", "SKIN_3_BUY", "SKIN_4_BUY"}) {
        // A key that was never written also reads as 0, so HasKey is what shows that the first run
        // stored these entries.
        EXPECT_TRUE(pw::Settings::HasKey(key)) << key;
        EXPECT_EQ(pw::Settings::GetInt(key), 0) << key;
    }
    EXPECT_EQ(pw::Settings::GetInt(keys::PLAYER_SELECTED_SKIN), 1);
    EXPECT_EQ(pw::Settings::GetInt(keys::FirstTime_SHOP_DEFAULT_Value_NEW), 100);
    EXPECT_EQ(rig.shop->TEMP_SELECT, 1);
    EXPECT_FALSE(rig.buy->activeSelf());
    EXPECT_EQ(OnlyActive(rig.glows), 0);
    EXPECT_EQ(rig.price->text, "0");
    EXPECT_EQ(rig.slots[3]->texture, "skin4");
}

TEST_F(SkinShopTest, LaterRunsKeepTheStoredSkins) {
    // With the marker already at 100 the first-run seeding is skipped. That is why SKIN_1_BUY,
    // which this test never writes, reads 0 below.
    pw::Settings::SetInt(keys::FirstTime_SHOP_DEFAULT_Value_NEW, 100);
    pw::Settings::SetInt("SKIN_3_BUY", 1);
    pw::Settings::SetInt(keys::PLAYER_SELECTED_SKIN, 3);
    ShopRig rig = Shop();
    Frames(1);
    EXPECT_EQ(pw::Settings::GetInt("SKIN_1_BUY"), 0);
    EXPECT_EQ(rig.shop->TEMP_SELECT, 3);
    EXPECT_EQ(OnlyActive(rig.glows), 2);
    EXPECT_EQ(rig.price->text, "900");
    EXPECT_FALSE(rig.buy->activeSelf());
}

TEST_F(SkinShopTest, TappingAnUnownedSkinShowsItButKeepsTheSelection) {
    MakeSoundBoard();
    GamePlayManager* gm = MakeGameplay(5000);
    ShopRig rig = Shop();
    Frames(1);
    rig.shop->BT_Item_Select(3);
    // Glow, price and buy button follow the viewed skin, while the stored selection stays at 1
    // because skin 3 is not owned.
    EXPECT_EQ(OnlyActive(rig.glows), 2);
    EXPECT_EQ(rig.price->text, "900");
    EXPECT_TRUE(rig.buy->activeSelf());
    EXPECT_EQ(pw::Settings::GetInt(keys::PLAYER_SELECTED_SKIN), 1);
    EXPECT_EQ(gm->LVL_UP_Effect->playCount(), 0);
    EXPECT_EQ(pw::Audio::PlayCount("BT_Sound"), 1);
    EXPECT_EQ(pw::Settings::GetInt(keys::Total_Money), 5000);
}

TEST_F(SkinShopTest, LevelUpEffectOnlyWhenTheSelectionChanges) {
    GamePlayManager* gm = MakeGameplay();
    ShopRig rig = Shop();
    Frames(1);
    // Ownership is set after the first frame, when the first-run seeding is done. The shop must
    // read it at the moment of the tap for the selection below to change.
    pw::Settings::SetInt("SKIN_2_BUY", 1);
    rig.shop->BT_Item_Select(1);  // already selected
    EXPECT_EQ(gm->LVL_UP_Effect->playCount(), 0);
    rig.shop->BT_Item_Select(2);
    EXPECT_EQ(gm->LVL_UP_Effect->playCount(), 1);
    EXPECT_EQ(pw::Settings::GetInt(keys::PLAYER_SELECTED_SKIN), 2);
    EXPECT_FALSE(rig.buy->activeSelf());
    rig.shop->BT_Item_Select(2);
    EXPECT_EQ(gm->LVL_UP_Effect->playCount(), 1);
}

struct PurchaseCase {
    int32_t money;
    bool bought;
};

TEST_F(SkinShopTest, PurchaseNeedsAtLeastThePrice) {
    // The cases sit on both sides of the price of 400: exactly 400 leaves 0, 407 leaves 7, and 399
    // is refused and stays 399.
    const PurchaseCase cases[] = {{kPrices[1], true}, {kPrices[1] + 7, true}, {kPrices[1] - 1, false}};
    for (const auto& c : cases) {
        // Every case needs a clean runtime. The last one expects SKIN_2_BUY at 0 although the
        // earlier ones bought that skin, and the play counts must start from zero.
        pw::Runtime::Get().Reset();
        pw::Log::StartCapture();
        SCOPED_TRACE(testing::Message() << "money " << c.money);
        MakeSoundBoard();
        MakeHaptics();
        GamePlayManager* gm = MakeGameplay(c.money);
        ShopRig rig = Shop();
        Frames(1);
        // The purchase method takes no argument and buys the skin viewed last, so the tap has to
        // come first.
        rig.shop->BT_Item_Select(2);
        rig.shop->BT_Knifobj_Purchase_Click();

        EXPECT_EQ(pw::Settings::GetInt("SKIN_2_BUY"), c.bought ? 1 : 0);
        EXPECT_EQ(pw::Settings::GetInt(keys::PLAYER_SELECTED_SKIN), c.bought ? 2 : 1);
        EXPECT_EQ(pw::Settings::GetInt(keys::Total_Money), c.bought ? c.money - kPrices[1] : c.money);
        EXPECT_EQ(rig.notEnough->activeSelf(), !c.bought);
        EXPECT_EQ(rig.buy->activeSelf(), !c.bought);
        // The glow is on skin 2 in both outcomes, since the tap moved it there and a refusal does
        // not move it back.
        EXPECT_EQ(OnlyActive(rig.glows), 1);
        EXPECT_EQ(rig.particle->playCount(), c.bought ? 1 : 0);
        // The single play comes from the purchase changing the selection. The earlier tap on the
        // unowned skin plays nothing.
        EXPECT_EQ(gm->LVL_UP_Effect->playCount(), c.bought ? 1 : 0);
        EXPECT_EQ(pw::Audio::PlayCount("BT_upgrade_Sound"), c.bought ? 1 : 0);
        EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Success), c.bought ? 1 : 0);
        EXPECT_EQ(pw::Log::CountCaptured("Unlock Item : SKIN_2_BUY"), c.bought ? 1 : 0);
    }
}

TEST_F(SkinShopTest, BuyingAnOwnedSkinOpensTheDialogAndTakesNothing) {
    MakeGameplay(10000);
    ShopRig rig = Shop();
    Frames(1);
    // No tap is needed, because the first run already views skin 1. Money is ample and the price
    // is 0, so it is ownership that leads to the refusal, shown with the same dialog as a lack of
    // money.
    rig.shop->BT_Knifobj_Purchase_Click();  // skin 1, owned and free
    EXPECT_TRUE(rig.notEnough->activeSelf());
    EXPECT_EQ(pw::Settings::GetInt(keys::Total_Money), 10000);
}

TEST_F(SkinShopTest, SkinWithoutAPriceIsRefusedWithOneLine) {
    MakeGameplay(10000);
    ShopRig rig = Shop();
    Frames(1);
    rig.shop->BT_Item_Select(7);  // a miswired slot button
    rig.shop->BT_Knifobj_Purchase_Click();
    EXPECT_EQ(pw::Settings::GetInt("SKIN_7_BUY"), 0);
    EXPECT_EQ(pw::Settings::GetInt(keys::Total_Money), 10000);
    // Here -1 means that no glow is active: skin 7 would be index 6, beyond the four slots.
    EXPECT_EQ(OnlyActive(rig.glows), -1);
    EXPECT_GE(pw::Log::CountCaptured("Purchase_Script on 'Shop': no price for skin 7 (have 4)"), 1);
}

}  // namespace
