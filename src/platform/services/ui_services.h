// Installs the presentation-side engine services (widgets, audio, haptics): their reset and their
// component types by name.
#pragma once

namespace pw {
// Adds the system that resets these services when the runtime resets. Called once from
// InstallEngineServices.
void InstallPresentationServices();
// Registers Canvas, TextLabel, Image, RawImage, Button, Dropdown, RectPlacement, AudioSource,
// AudioListener and HapticController. Called from ComponentRegistry::RegisterEngineComponents.
void RegisterPresentationComponents();
}  // namespace pw
