// The coin press panel keeps its own vibration state, which the settings switches set from the
// stored switch. The panel lives in a folder above this one, so it hands itself in here when it
// is created, and the switches reach it through this link (absent once the panel is gone).
#pragma once

#include <optional>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace vibration_link {

using Setter = void (*)(pw::Behaviour* panel, bool on);
using Getter = bool (*)(const pw::Behaviour* panel);

// Called by the panel's creation hook; the latest panel wins.
void RegisterPanel(pw::Behaviour* panel, Setter setter, Getter getter = nullptr);
// Sets the live panel's vibration state; false (and nothing done) when there is none.
bool SetPanelVibrationState(bool on);
// The live panel's vibration state (for the screen to show); nothing when there is no panel.
std::optional<bool> PanelVibrationState();

}  // namespace vibration_link
