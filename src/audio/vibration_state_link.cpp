#include "audio/vibration_state_link.h"

namespace vibration_link {
namespace {
pw::Ref<pw::Behaviour> panel;  // reads absent after the panel (or the whole run) is gone
Setter setter = nullptr;
}  // namespace

void RegisterPanel(pw::Behaviour* p, Setter s) {
    panel = p;
    setter = s;
}

bool SetPanelVibrationState(bool on) {
    pw::Behaviour* p = panel.Get();
    if (!p || !setter) return false;
    setter(p, on);
    return true;
}

}  // namespace vibration_link
