/*
 * Hands the menu template's component types to the engine's registry in one call. A new menu
 * component needs its header included here and a Register line of its own to be known alongside
 * the others.
 */
#include "menus/register_components.h"

#include "menus/EventManager.h"
#include "menus/MarketData.h"
#include "menus/MarketItem.h"
#include "menus/MarketItemCostLabel.h"
#include "menus/MarketManager.h"
#include "menus/UIManager.h"
#include "platform/core/component_registry.h"

void RegisterMenusComponents() {
    pw::ComponentRegistry::Register<Tarnwick::EventManager>();
    pw::ComponentRegistry::Register<Tarnwick::UIManager>();
    pw::ComponentRegistry::Register<Tarnwick::MarketData>();
    pw::ComponentRegistry::Register<Tarnwick::MarketItem>();
    pw::ComponentRegistry::Register<Tarnwick::MarketItemCostLabel>();
    pw::ComponentRegistry::Register<Tarnwick::MarketManager>();
}
