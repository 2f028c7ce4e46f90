// The settings panel's buttons: a sound toggle that switches the scene's audio listener, a
// vibration toggle for the press panel's device-vibration button, and link buttons.
//
// Neither toggle's choice survives a restart: the sound flag is never stored and the vibration
// flag is always stored as false, so both start a scene from their stored (false) flags.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/services/audio.h"

namespace Tarnwick {

class SettingButton : public pw::Behaviour {
    PW_COMPONENT_NAMED(SettingButton, "Tarnwick.SettingButton")
public:
    // editor-set
    pw::Ref<pw::AudioListener> audioListener;  // disabling it silences all game audio

private:
    // working
    bool isSound = true;  // the enabled value the next sound press gives the listener
    bool isVib = true;    // true when the next vibration press switches vibration on

public:
    void Fields(pw::FieldVisitor& v) override;

    void OnStart() override;

    void SoundController();
    void VibrationController();
    // Opens an http or https address in the browser; anything else is refused (one log line).
    void Golink(const std::string& link);
};

}  // namespace Tarnwick
