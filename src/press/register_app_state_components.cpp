/*
 * Adds the app state and settings button types to the component registry, one call each.
 */
#include "press/register_app_state_components.h"

#include "platform/core/component_registry.h"
#include "press/GameManager.h"
#include "press/SettingButton.h"

void RegisterAppStateComponents() {
    pw::ComponentRegistry::Register<Tarnwick::GameManager>();
    pw::ComponentRegistry::Register<Tarnwick::SettingButton>();
}
