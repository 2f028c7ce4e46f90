#pragma once

// Registers the sound and haptics behaviours for scene files.
void RegisterAudioComponents();
