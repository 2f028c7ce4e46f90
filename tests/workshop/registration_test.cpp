// What scene files rely on: the workshop's behaviours by name, their editor-set fields (through a
// deep copy) and the methods buttons bind to.
#include <gtest/gtest.h>

#include "monetisation/analytics_lvl_data_sent_manager.h"
#include "platform/core/component_registry.h"
#include "support/workshop_fixture.h"
#include "workshop/register_components.h"

namespace {

using pwtest::StandRig;

// Checks the names that tie scene data to the workshop code. Component type names must create the
// right class, button method names must reach live components, and a copied object must refer to
// its own children. Objects come from the fixture's helpers, and checks that depend on running
// behaviours follow a stepped frame. The last test drives real level-ups to show that the
// analytics hook leaves the game state alone.
class WorkshopRegistrationTest : public pwtest::WorkshopTest {};

TEST_F(WorkshopRegistrationTest, EveryBehaviourIsKnownByItsName) {
    RegisterWorkshopComponents();
    for (const char* name : {"GamePlayManager", "Rotate_OBJ_Y_Knif_Manager", "Current_Weapon_Length_Power",
                             "Upgrade_Manage", "TAP_TAP_to_speedUP_Manager", "Tutorial_Manager"}) {
        auto made = pw::ComponentRegistry::Create(name);
        // This has to be an assert, because the next line dereferences the created component.
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->TypeName(), name);
    }
}

TEST_F(WorkshopRegistrationTest, ButtonsReachTheTapAndUpgradeMethods) {
    auto* tapper = MakeTapManager(0).tap;
    auto* button = pw::SceneObject::Create("TapButton")->AddComponent<pw::Button>();
    pw::UiBinding binding;
    // The binding holds an object and a method name rather than a function pointer. A scale of 1.0
    // plus one 0.1 step proves that the click arrived exactly once.
    binding.target = &tapper->gameObject();
    binding.method = "BT_Tap_To_Speed_Inc";
    button->onClick.push_back(binding);
    Frame();
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(pw::Time::Scale(), 1.1f);
    for (const char* method : {"BT_UPGRADE_Speed", "BT_UPGRADE_Length", "BT_UPG_AddBlade",
                               "BT_UPGRADE_Income", "BT_UPG_MERGE_Blade", "BT_TEST_Coin_BTN"})
        EXPECT_TRUE(pw::ButtonMethods::Known(method)) << method;
}

TEST_F(WorkshopRegistrationTest, ACopiedSlotKeepsItsWorkerAndItsOwnModels) {
    StandRig s = MakeStand({{"Slot0", true, 2}}, {20});
    Frame();
    pw::SceneObject* copy = pw::CreateCopy(*s.slots[0]);
    auto* worker = copy->GetComponent<Current_Weapon_Length_Power>();
    ASSERT_NE(worker, nullptr);
    EXPECT_TRUE(worker->IS_Default);
    EXPECT_EQ(worker->Weapon_ID, 2);
    ASSERT_EQ(worker->All_Weapon.size(), 4u);
    // References inside the copied object must move to the copy's own children. If they still
    // pointed at the source, the copied worker would switch the models of Slot0.
    EXPECT_EQ(worker->All_Weapon[1]->parent(), copy);
    EXPECT_EQ(worker->People_anim_obj->gameObject().parent(), copy);
}

TEST_F(WorkshopRegistrationTest, LevelStartsReachTheLatestAnalyticsHookAndChangeNothing) {
    auto* first = pw::SceneObject::Create("Analytics")->AddComponent<Analytics_LVL_Data_sent_Manager>();
    EXPECT_EQ(Analytics_LVL_Data_sent_Manager::Instance.Get(), first);
    auto* second = pw::SceneObject::Create("Analytics2")->AddComponent<Analytics_LVL_Data_sent_Manager>();
    // The newest hook takes over Instance, so creation order matters here.
    EXPECT_EQ(Analytics_LVL_Data_sent_Manager::Instance.Get(), second);

    auto g = MakeGame({0, 0, 1, 3, 3});  // every unit of progress a level-up, each reported
    Frame();
    // One unit fills each level, so five calls take level 1 to level 6.
    for (int i = 0; i < 5; ++i) g.game->LVL_Kill_Data_Increase();
    EXPECT_EQ(Level(), 6);
    // Even a nonsensical level number must leave the level at 6 and log nothing.
    second->Corvel_LVL_Start_Data_Sent(-7);
    EXPECT_EQ(Level(), 6);
    EXPECT_TRUE(pw::Log::Captured().empty());
}

}  // namespace
