// The two workshop behaviours the idle panel talks to: the not-enough-money dialog held by the
// workshop's `UI_Manager`, and the tap-to-speed manager `TAP_TAP_to_speedUP_Manager`.
//
// The press line does not link the workshop, so both are reached through what the engine already
// offers every scene: the dialog through the live `UI_Manager`'s editor-set field
// "Not_EnoughDialog", found by the manager's scene type name, and the tap through the method table
// that on-screen buttons use ("BT_Tap_To_Speed_Inc" is bindable to a button anyway).
#pragma once

#include "platform/component.h"

namespace Tarnwick::WorkshopLinks {

inline constexpr const char* kDialogManagerType = "UI_Manager";
inline constexpr const char* kDialogField = "Not_EnoughDialog";
inline constexpr const char* kTapMethod = "BT_Tap_To_Speed_Inc";

// Activates the live dialog manager's not-enough dialog; nothing when no manager is live or it
// has no dialog. The live manager is the latest one created, as its class-wide instance is.
void ShowNotEnoughDialog();

// One tap-to-speed tap on `manager`; one log line when it offers no such method.
void TapToSpeed(pw::Behaviour& manager);

}  // namespace Tarnwick::WorkshopLinks
