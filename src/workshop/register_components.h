#pragma once

// Registers the tire workshop's behaviours for scene files.
void RegisterWorkshopComponents();
