/*
 * Hands the workshop's behaviour types to the component registry from a single function that keeps
 * no state of its own. The list is explicit: each behaviour header included here has one matching
 * Register call, so a new behaviour needs both lines. Button handlers take another route, as
 * classes such as UI_Manager register theirs from a static initialiser in their own source file.
 */
#include "workshop/register_components.h"

#include "platform/core/component_registry.h"
#include "workshop/AI_Zombie.h"
#include "workshop/Blade_Skin_Look.h"
#include "workshop/Break_Blast_Obj.h"
#include "workshop/Car_MovementManager.h"
#include "workshop/CoinCollider.h"
#include "workshop/ColorChange.h"
#include "workshop/Current_Weapon_Length_Power.h"
#include "workshop/ForceDestroy.h"
#include "workshop/GIF_Animation.h"
#include "workshop/GamePlayManager.h"
#include "workshop/MoneyAnim.h"
#include "workshop/Offset_Move.h"
#include "workshop/PEDestoryTimed.h"
#include "workshop/Purchase_Script.h"
#include "workshop/Rotate_OBJ_X.h"
#include "workshop/Rotate_OBJ_Y_Knif_Manager.h"
#include "workshop/Rotate_OBJ_Z.h"
#include "workshop/Rotate_Y_SubObj_Weapon.h"
#include "workshop/Spawn_Manager.h"
#include "workshop/TAP_TAP_to_speedUP_Manager.h"
#include "workshop/Tutorial_Manager.h"
#include "workshop/UI_Manager.h"
#include "workshop/Upgrade_Manage.h"
#include "workshop/VibrationManager.h"
#include "workshop/selected_rim_apply.h"

void RegisterWorkshopComponents() {
    pw::ComponentRegistry::Register<GamePlayManager>();
    pw::ComponentRegistry::Register<Rotate_OBJ_Y_Knif_Manager>();
    pw::ComponentRegistry::Register<Current_Weapon_Length_Power>();
    // This panel finds the stand and the gameplay manager at run time through their static
    // instances, so it does not rely on their being registered above it.
    pw::ComponentRegistry::Register<Upgrade_Manage>();
    pw::ComponentRegistry::Register<TAP_TAP_to_speedUP_Manager>();
    pw::ComponentRegistry::Register<Tutorial_Manager>();
    // The world around the workshop loop: truck, zombies, skin shop and scene props.
    pw::ComponentRegistry::Register<Car_MovementManager>();
    pw::ComponentRegistry::Register<selected_rim_apply>();
    pw::ComponentRegistry::Register<ForceDestroy>();
    pw::ComponentRegistry::Register<Spawn_Manager>();
    pw::ComponentRegistry::Register<AI_Zombie>();
    pw::ComponentRegistry::Register<Break_Blast_Obj>();
    pw::ComponentRegistry::Register<ColorChange>();
    pw::ComponentRegistry::Register<Purchase_Script>();
    pw::ComponentRegistry::Register<Rotate_OBJ_X>();
    pw::ComponentRegistry::Register<Rotate_OBJ_Z>();
    pw::ComponentRegistry::Register<Rotate_Y_SubObj_Weapon>();
    pw::ComponentRegistry::Register<Offset_Move>();
    pw::ComponentRegistry::Register<Blade_Skin_Look>();
    pw::ComponentRegistry::Register<GIF_Animation>();
    pw::ComponentRegistry::Register<CoinCollider>();
    pw::ComponentRegistry::Register<UI_Manager>();
    pw::ComponentRegistry::Register<PEDestoryTimed>();
    pw::ComponentRegistry::Register<MoneyAnim>();
    // The source file of this class holds nothing but the include of its header, so changes to its
    // behaviour start in the header.
    pw::ComponentRegistry::Register<VibrationManager>();
}
