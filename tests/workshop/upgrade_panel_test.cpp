// The upgrade panel: first-run seeding, prices and level labels, value steps up to the cap, and
// the purchase checks (money, the tower), with the worker actions of the stand.
#include <gtest/gtest.h>

#include "platform/services/haptics.h"
#include "support/workshop_fixture.h"

namespace {

using pwtest::GameRig;
using pwtest::PanelRig;
using pwtest::StandRig;

// Checks the upgrade panel against the store: what the first run writes, what each button charges,
// and how values, labels and worker actions follow. Each upgrade has a stored value and a slot,
// which counts its purchases. The label shows slot + 1, and the next price is the base price plus
// 50 per purchase. SetUp builds the game and the panel and steps a frame, so the seeding is over
// before a test changes the store. The game rig matters too, since it owns the dialog for short
// money and the tower that can block a purchase.
class UpgradePanelTest : public pwtest::WorkshopTest {
protected:
    void SetUp() override {
        WorkshopTest::SetUp();
        {
            Scene scene;
            g = MakeGame();
            // The base prices are in the order speed, length, income, merge, and the label and
            // effect arrays use the same order.
            p = MakePanel({100, 200, 300, 400});
        }
        Frame();
    }
    static float Value(const char* name) { return pw::Settings::GetFloat(keys::Upgrade(name)); }
    static int32_t Slot(const char* name) { return pw::Settings::GetInt(keys::UpgradeSlot(name)); }

    GameRig g;
    PanelRig p;
};

TEST_F(UpgradePanelTest, FirstRunSeedsTheUpgradesAndShowsLevelOne) {
    EXPECT_EQ(Value("SPEED"), 0.2f);
    EXPECT_EQ(pw::Settings::GetFloat("UPG_SPEED_MAX"), 1.3f);
    EXPECT_EQ(Value("LENGTH"), 1.0f);
    EXPECT_EQ(pw::Settings::GetFloat("UPG_LENGTH_MAX"), 3.0f);
    EXPECT_EQ(pw::Settings::GetFloat("UPG_INCOME_MAX"), 60.0f);
    EXPECT_EQ(pw::Settings::GetFloat("UPG_MERGE_MIN"), 1.0f);
    EXPECT_EQ(pw::Settings::GetInt(keys::UPG_DEFAULT_VALUE_NEW_4), 100);
    const char* prices[] = {"$100", "$200", "$300", "$400"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(p.levels[k]->text, "LVL 1");
        EXPECT_EQ(p.prices[k]->text, prices[k]);
    }
}

TEST_F(UpgradePanelTest, SecondStartKeepsTheStoredUpgrades) {
    pw::Settings::SetFloat(keys::UPG_SPEED, 0.9f);
    pw::Settings::SetInt(keys::UPG_SPEED_SLOT, 7);  // also what a press-line speed purchase raises
    // The second panel starts on a store whose first-run marker is already set, so 0.9 must
    // survive instead of going back to 0.2.
    PanelRig again = MakePanel({1000, 200, 300, 400});
    Frame();
    EXPECT_EQ(Value("SPEED"), 0.9f);
    EXPECT_EQ(again.levels[0]->text, "LVL 8");
    EXPECT_EQ(again.prices[0]->text, "$1.35K");  // 1000 + 7 * 50
}

TEST_F(UpgradePanelTest, ValueStepsUpToTheCapInFloats) {
    // This is close to the int32 limit of 2147483647 but below it, and it is enough that none of
    // the four loops runs short.
    pw::Settings::SetInt(keys::Total_Money, 2000000000);
    // One step is the range divided by the number of steps: speed (1.3 - 0.2) / 15 = 0.0733,
    // length 2 / 15 = 0.1333, income 59 / 120 = 0.4917, merge 59 / 15 = 3.9333. The last column is
    // the repeated float sum, so it misses the round maximum slightly.
    const struct {
        const char* name;
        void (*buy)(Upgrade_Manage&);
        int cap;
        float afterOne;
        float afterLast;
    } cases[] = {
        {"SPEED", [](Upgrade_Manage& m) { m.BT_UPGRADE_Speed(); }, 15, 0.27333334f, 1.3000002f},
        {"LENGTH", [](Upgrade_Manage& m) { m.BT_UPGRADE_Length(); }, 15, 1.1333333f, 3.0000007f},
        {"INCOME", [](Upgrade_Manage& m) { m.BT_UPGRADE_Income(); }, 120, 1.4916667f, 59.999905f},
        {"MERGE", [](Upgrade_Manage& m) { m.BT_UPG_MERGE_Blade(); }, 15, 4.9333334f, 60.00001f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.buy(*p.panel);
        EXPECT_EQ(Value(c.name), c.afterOne);
        for (int i = 1; i < c.cap; ++i) c.buy(*p.panel);
        EXPECT_EQ(Value(c.name), c.afterLast);
        // Income stops at 59.999905, just under 60. A plain comparison of the value with the
        // maximum would let a 121st step through, so the stop must come after 120 steps.
        c.buy(*p.panel);  // past the cap: level and price only
        EXPECT_EQ(Value(c.name), c.afterLast);
        EXPECT_EQ(Slot(c.name), c.cap + 1);
    }
}

TEST_F(UpgradePanelTest, SixteenthSpeedPurchaseCostsBasePlusSevenHundredFifty) {
    pw::Settings::SetInt(keys::Total_Money, 1000000);
    for (int i = 0; i < 15; ++i) p.panel->BT_UPGRADE_Speed();
    // Fifteen purchases raise the price to 100 + 15 * 50 = 850. The label shows the price of the
    // next purchase, which is then the amount charged.
    EXPECT_EQ(p.prices[0]->text, "$850");
    const int32_t before = Money();
    p.panel->BT_UPGRADE_Speed();
    EXPECT_EQ(before - Money(), 850);
    EXPECT_EQ(p.levels[0]->text, "LVL 17");
    // The sixteenth purchase is still paid for and counted, but the value stays where the
    // fifteenth left it.
    EXPECT_EQ(Value("SPEED"), 1.3000002f);
    EXPECT_EQ(p.effects[0]->playCount(), 16);
}

TEST_F(UpgradePanelTest, MoneyExactlyEqualToThePriceIsEnough) {
    pw::Settings::SetInt(keys::Total_Money, 300);
    p.panel->BT_UPGRADE_Income();
    EXPECT_EQ(Money(), 0);
    EXPECT_EQ(Slot("INCOME"), 1);
    EXPECT_FALSE(g.dialog->activeSelf());
    EXPECT_EQ(p.prices[2]->text, "$350");
}

TEST_F(UpgradePanelTest, ShortMoneyShowsTheDialogAndChangesNothing) {
    // This is one short of the merge price of 400.
    pw::Settings::SetInt(keys::Total_Money, 399);
    p.panel->BT_UPG_MERGE_Blade();
    EXPECT_TRUE(g.dialog->activeSelf());
    EXPECT_EQ(Money(), 399);
    EXPECT_EQ(Slot("MERGE"), 0);
    EXPECT_EQ(Value("MERGE"), 1.0f);
    EXPECT_EQ(p.effects[3]->playCount(), 0);
}

TEST_F(UpgradePanelTest, APurchaseWhileTheTowerIsDownOnlyRefreshesTheLabels) {
    pw::Settings::SetInt(keys::Total_Money, 100000);
    g.game->TowerHealth_Deduction(150);
    // The slot is changed behind the panel's back, so a refresh becomes visible: 4 gives level 5
    // and 300 + 4 * 50 = 500.
    pw::Settings::SetInt(keys::UPG_INCOME_SLOT, 4);  // raised elsewhere meanwhile
    p.panel->BT_UPGRADE_Speed();
    EXPECT_EQ(Money(), 100000);
    EXPECT_EQ(Slot("SPEED"), 0);
    // Money is ample, so the refusal comes from the tower and must not claim a lack of money.
    EXPECT_FALSE(g.dialog->activeSelf());
    EXPECT_EQ(p.levels[2]->text, "LVL 5");
    EXPECT_EQ(p.prices[2]->text, "$500");
}

TEST_F(UpgradePanelTest, AddingWorkersAdvancesTheLengthUpgrade) {
    // No switches are built here to store these on a first start, so the test sets them itself for
    // the sound and vibration checks.
    pw::Settings::SetFloat(keys::Sound_Volume, 1.0f);
    pw::Settings::SetFloat(keys::VIBRATION, 1.0f);
    Sound_Manager* board = MakeBoard();
    MakeHaptics();
    StandRig s = MakeStand({{"Slot0", true, 1}, {"Slot1"}, {"Slot2"}}, {20});
    Frame();
    pw::Settings::SetInt(keys::Total_Money, 1000);
    // Adding a worker is charged at the length price and counts as a length purchase. From 1000
    // the money goes to 800, then 550 after the second worker at 250, then 150 after the merge at
    // 400.
    p.panel->BT_UPG_AddBlade();
    EXPECT_TRUE(s.slots[1]->activeSelf());
    EXPECT_EQ(Money(), 800);
    EXPECT_EQ(p.levels[1]->text, "LVL 2");
    EXPECT_EQ(p.prices[1]->text, "$250") << "the length button would charge the same";
    EXPECT_EQ(Value("LENGTH"), 1.1333333f);
    EXPECT_EQ(p.panel->Total_Blade_Count, 2);
    EXPECT_TRUE(p.addButton->interactable);
    EXPECT_TRUE(p.mergeButton->interactable);
    EXPECT_EQ(board->add_worker->playCount(), 1);
    EXPECT_EQ(pw::Haptics::Count(pw::HapticPulse::Vibrate), 1);

    p.panel->BT_UPG_AddBlade();
    EXPECT_EQ(Money(), 550);
    EXPECT_FALSE(p.addButton->interactable) << "every slot is taken";

    p.panel->BT_UPG_MERGE_Blade();
    EXPECT_EQ(Money(), 150);
    EXPECT_EQ(board->merge_worker->playCount(), 1);
    EXPECT_FALSE(p.mergeButton->interactable);
    // The merge takes game time. After 0.7 s the worker in Slot0 has Weapon_ID 2 and a slot is
    // free again, so adding is offered once more.
    RunGameSeconds(0.7);
    EXPECT_EQ(s.workers[0]->Weapon_ID, 2);
    EXPECT_TRUE(p.addButton->interactable);
}

TEST_F(UpgradePanelTest, SpeedPurchaseReachesTheWorkers) {
    StandRig s = MakeStand({{"Slot0", true, 1}}, {20});
    Frame();
    pw::Settings::SetInt(keys::Total_Money, 100000);
    // Five purchases give 0.2 + 5 * 0.0733 = 0.5667, and the clip runs 0.15 faster. After four the
    // value would be 0.4933, below the 0.5 floor of the animation speed, and the clip would not
    // show the change.
    for (int i = 0; i < 5; ++i) p.panel->BT_UPGRADE_Speed();
    EXPECT_EQ(s.stand->Value, 0.56666666f);
    EXPECT_EQ(s.people[0]->clip("pump")->speed, 0.7166667f);
}

}  // namespace
