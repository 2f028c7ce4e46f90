#include "audio/vibration_state_link.h"

namespace vibration_link {
namespace {
pw::Ref<pw::Behaviour> panel;  // reads absent after the panel (or the whole run) is gone
Setter setter = nullptr;
Getter getter = nullptr;
}  // namespace

void RegisterPanel(pw::Behaviour* p, Setter s, Getter g) {
    panel = p;
    setter = s;
    getter = g;
}

std::optional<bool> PanelVibrationState() {
    const pw::Behaviour* p = panel.Get();
    if (!p || !getter) return std::nullopt;
    return getter(p);
}

bool SetPanelVibrationState(bool on) {
    pw::Behaviour* p = panel.Get();
    if (!p || !setter) return false;
    setter(p, on);
    return true;
}

}  // namespace vibration_link
