/*
 * Hands six behaviour types to the platform's component registry in one call, each by its class
 * alone; a type added to the list also needs its header among the includes, since the call names
 * the class.
 */
#include "workshop/register_components.h"

#include "platform/component_registry.h"
#include "workshop/Current_Weapon_Length_Power.h"
#include "workshop/GamePlayManager.h"
#include "workshop/Rotate_OBJ_Y_Knif_Manager.h"
#include "workshop/TAP_TAP_to_speedUP_Manager.h"
#include "workshop/Tutorial_Manager.h"
#include "workshop/Upgrade_Manage.h"

void RegisterWorkshopComponents() {
    pw::ComponentRegistry::Register<GamePlayManager>();
    pw::ComponentRegistry::Register<Rotate_OBJ_Y_Knif_Manager>();
    pw::ComponentRegistry::Register<Current_Weapon_Length_Power>();
    pw::ComponentRegistry::Register<Upgrade_Manage>();
    pw::ComponentRegistry::Register<TAP_TAP_to_speedUP_Manager>();
    pw::ComponentRegistry::Register<Tutorial_Manager>();
}
