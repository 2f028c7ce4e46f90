// What scene files and spawners rely on for the world around the workshop: the behaviours by name,
// their editor-set fields through a copy, and the methods buttons bind to.
#include <gtest/gtest.h>

#include "platform/core/component_registry.h"
#include "platform/core/runtime.h"
#include "platform/services/ui.h"
#include "support/workshop_world_fixture.h"
#include "workshop/Spawn_Manager.h"
#include "workshop/register_components.h"

namespace {

using pwtest::WorkshopWorldTest;

// Looks behaviours and button methods up by string, then lets a live spawner clone a walker and
// checks that the clone's references lead into its own object tree.
class WorldRegistrationTest : public WorkshopWorldTest {};

TEST_F(WorldRegistrationTest, EveryBehaviourIsKnownByItsName) {
    RegisterWorkshopComponents();
    for (const char* name :
         {"Car_MovementManager", "selected_rim_apply", "ForceDestroy", "Spawn_Manager", "AI_Zombie",
          "Break_Blast_Obj", "ColorChange", "Purchase_Script", "Rotate_OBJ_X", "Rotate_OBJ_Z",
          "Rotate_Y_SubObj_Weapon", "Offset_Move", "GIF_Animation", "CoinCollider", "UI_Manager",
          "PEDestoryTimed", "MoneyAnim", "VibrationManager"}) {
        // The name that comes back is compared too, so a behaviour registered under another one's
        // name fails here even though something was created.
        auto made = pw::ComponentRegistry::Create(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->TypeName(), name);
    }
    for (const char* method :
         {"BT_Item_Select", "BT_Knifobj_Purchase_Click", "BT_Button_Click_Sound", "BT_Setting"})
        EXPECT_TRUE(pw::ButtonMethods::Known(method)) << method;
}

TEST_F(WorldRegistrationTest, SpawnedZombieWearsItsOwnModels) {
    MakeTower({50, 0, 0});
    ZombieRig original = MakeZombie(2);
    original.zombie->Base_Income = 21;
    // The point stays inactive until the spawner's fields are set, so it does not run with its
    // template and timing still unset.
    auto* point = Obj("SpawnPoint", nullptr, false);
    auto* spawner = point->AddComponent<Spawn_Manager>();
    spawner->Object_Template = &original.zombie->gameObject();
    // With a wait of 100 seconds, the copy that two frames must produce comes from IS_OneTime and
    // not from the timer.
    spawner->Wait_Time = 100;
    spawner->IS_OneTime = true;
    point->SetActive(true);
    Frames(2);

    AI_Zombie* copy = nullptr;
    // The copy is found among the top-level objects as a walker whose object is not the template.
    for (auto& root : pw::Runtime::Get().Roots())
        if (root.get() != &original.zombie->gameObject())
            if (auto* z = root->GetComponent<AI_Zombie>()) copy = z;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Base_Income, 21.0f);
    ASSERT_EQ(copy->all_Zombie_Walk.size(), 2u);
    // A reference copied as it stands would still have the template as its parent; each model must
    // hang directly below the copy.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(copy->all_Zombie_Walk[i]->parent(), &copy->gameObject());
        EXPECT_EQ(copy->all_Zombie_Cut[i]->parent(), &copy->gameObject());
    }
    EXPECT_EQ(copy->Blood_Effect->gameObject().parent(), &copy->gameObject());
    EXPECT_EQ(&copy->Anim_Obj->gameObject().parent()->transform(), &copy->transform());
}

}  // namespace
