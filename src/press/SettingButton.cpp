/*
 * Links the settings buttons to their handlers by name and keeps two flags that hold what the next
 * press will do, not the present state. Both are loaded from the stored settings at start, and
 * each press acts on its flag and then flips it.
 */
#include "press/SettingButton.h"

#include "platform/core/log.h"
#include "platform/host/application.h"
#include "platform/services/ui.h"
#include "press/MyUiManager.h"
#include "state/game_data.h"

namespace Tarnwick {

// The chain stops at the first registration that returns false, leaving the later names
// unregistered.
static const bool kButtonMethods =
    pw::ButtonMethods::Register<SettingButton>("SoundController", &SettingButton::SoundController) &&
    pw::ButtonMethods::Register<SettingButton>("VibrationController", &SettingButton::VibrationController) &&
    pw::ButtonMethods::Register<SettingButton>("Golink", &SettingButton::Golink);

void SettingButton::Fields(pw::FieldVisitor& v) {
    v("audioListener", audioListener);
}

void SettingButton::OnStart() {
    isSound = GameData::SoundStatues();
    isVib = GameData::VibrationStatues();
}

void SettingButton::SoundController() {
    // The flag is applied before it flips: at false, this press disables the listener and the next
    // enables it.
    if (audioListener) audioListener->SetEnabled(isSound);
    isSound = !isSound;
}

void SettingButton::VibrationController() {
    MyUiManager* panel = MyUiManager::instance.Get();
    if (!panel)
        pw::Log::Error("SettingButton on '" + gameObject().Path() +
                       "': no press panel; its vibration button is left as it was");
    if (isVib) {
        if (panel) panel->vibrationState = VibrationState::on;
        GameData::VibrationStatues(false);
        isVib = false;
    } else {
        if (panel) panel->vibrationState = VibrationState::of;
        GameData::VibrationStatues(false);
        isVib = true;
    }
}

void SettingButton::Golink(const std::string& link) {
    pw::Application::OpenURL(link);
}

}  // namespace Tarnwick
