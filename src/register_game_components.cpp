/*
 * Fills the component registry in one call: the engine's types first, then each game module's
 * through its own function. A static flag makes later calls return at once.
 */
#include "register_game_components.h"

#include "audio/register_components.h"
#include "menus/register_components.h"
#include "monetisation/register_components.h"
#include "platform/core/component_registry.h"
#include "pooling/register_components.h"
#include "press/register_app_state_components.h"
#include "press/register_components.h"
#include "workshop/register_components.h"

void RegisterGameComponents() {
    static bool done = false;
    if (done) return;
    // Set before registering starts, so a nested call would return too.
    done = true;
    pw::ComponentRegistry::RegisterEngineComponents();
    RegisterAudioComponents();
    RegisterMenusComponents();
    RegisterWorkshopComponents();
    RegisterMonetisationComponents();
    RegisterPoolingComponents();
    RegisterAppStateComponents();
    RegisterPressComponents();
}
