/*
 * Hands the press line's behaviour types to the component registry, one Register call per type,
 * with the type as the template argument and no name given here. RegisterGameComponents runs this
 * as its last step, after the engine's own types. The once-only flag is kept in that caller, so a
 * direct call from elsewhere would register these types again.
 */
#include "press/register_components.h"

#include "platform/core/component_registry.h"
#include "press/AnimationController.h"
#include "press/CamAnim.h"
#include "press/Change_Coin_Fix_Manager.h"
#include "press/Coin.h"
#include "press/CoinController.h"
#include "press/CollectBox.h"
#include "press/EarnMoney.h"
#include "press/Knife.h"
#include "press/MyUiManager.h"
#include "press/PoolManager.h"
#include "press/PressMachine.h"
#include "press/UpgradeController.h"

void RegisterPressComponents() {
    pw::ComponentRegistry::Register<Tarnwick::PressMachine>();
    pw::ComponentRegistry::Register<Tarnwick::Coin>();
    pw::ComponentRegistry::Register<Tarnwick::Change_Coin_Fix_Manager>();
    pw::ComponentRegistry::Register<Tarnwick::PoolManager>();
    pw::ComponentRegistry::Register<Tarnwick::CoinController>();
    pw::ComponentRegistry::Register<Tarnwick::CollectBox>();
    pw::ComponentRegistry::Register<Tarnwick::MyUiManager>();
    pw::ComponentRegistry::Register<Tarnwick::EarnMoney>();
    pw::ComponentRegistry::Register<Tarnwick::UpgradeController>();
    pw::ComponentRegistry::Register<Tarnwick::CamAnim>();
    pw::ComponentRegistry::Register<Tarnwick::Knife>();
    pw::ComponentRegistry::Register<Tarnwick::AnimationController>();
}
