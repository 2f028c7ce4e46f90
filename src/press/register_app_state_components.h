// The press scene's app state and settings-button component types, by their scene-file names.
#pragma once

void RegisterAppStateComponents();
