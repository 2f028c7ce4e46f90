/*
 * Checks the settings keys that are assembled from parts, since a stored value is found again only
 * if its key is built the same way each time. Some results are compared with literal texts, others
 * with the named constants they must equal.
 */
#include "state/keys.h"

#include <gtest/gtest.h>

namespace {

TEST(KeysTest, CompositeKeysFollowTheirRules) {
    EXPECT_EQ(keys::Upgrade(keys::UpgradeSPEED), "UPG_SPEED");
    EXPECT_EQ(keys::UpgradeMin(keys::UpgradeSPEED), "UPG_SPEED_MIN");
    EXPECT_EQ(keys::UpgradeMax(keys::UpgradeLENGTH), "UPG_LENGTH_MAX");
    EXPECT_EQ(keys::UpgradeSlot(keys::UpgradeINCOME), keys::UPG_INCOME_SLOT);
    EXPECT_EQ(keys::UpgradeSlot(keys::UpgradeSPEED), keys::UPG_SPEED_SLOT);
    EXPECT_EQ(keys::UpgradeSlot(keys::UpgradeCOUNT), keys::UPG_COUNT_SLOT);

    EXPECT_EQ(keys::SkinBuy(1), "SKIN_1_BUY");
    EXPECT_EQ(keys::SkinBuy(12), "SKIN_12_BUY");

    const std::string tmpl = keys::MarketTemplateFor("Skins");
    EXPECT_EQ(tmpl, "Skinsitem {0}");
    // The number replaces the {0} left in the template, and the ads key appends its suffix after
    // that.
    EXPECT_EQ(keys::MarketItemKey(tmpl, 3), "Skinsitem 3");
    EXPECT_EQ(keys::MarketItemKey(keys::MarketItemTemplate, 0), "item 0");
    EXPECT_EQ(keys::MarketAdsValueKey(tmpl, 14), "Skinsitem 14adsValue");
    EXPECT_EQ(keys::knifeIndex, " knifeIndex");
}

}  // namespace
