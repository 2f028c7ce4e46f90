// An SQLite VFS over the real one that can turn into a full or a read-only disk on request, for
// the store's tests: the store's connections use it through Settings::UseSqliteVfsForTests.
#pragma once

namespace pwtest::faulty_disk {

enum class Mode { Healthy, Full, ReadOnly };

// Registers the VFS (once) and makes every connection of the store opened from now on use it.
void Install();
// Back to the default VFS for the store (the mode goes back to Healthy).
void Uninstall();
void SetMode(Mode mode);
// Syncs do nothing while off (for tests that open hundreds of stores and test no power cut).
void SetSyncs(bool on);
// Writes refused since the last call.
int TakeRefusedWrites();

}  // namespace pwtest::faulty_disk
