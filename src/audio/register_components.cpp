/*
 * Makes the three audio behaviours known to the component registry, so call it before loading
 * scenes that use them.
 */
#include "audio/register_components.h"

#include "audio/AudioManager.h"
#include "audio/Sound_Manager.h"
#include "audio/Sound_Music_Vibrate_Manager.h"
#include "platform/core/component_registry.h"

void RegisterAudioComponents() {
    pw::ComponentRegistry::Register<Sound_Manager>();
    pw::ComponentRegistry::Register<Sound_Music_Vibrate_Manager>();
    pw::ComponentRegistry::Register<AudioManager>();
}
