// Registers every component type of the engine and the game for scene files, once per process.
#pragma once

void RegisterGameComponents();
