// The stored settings: the whole saved game, a store of 32-bit ints, 32-bit floats and strings
// under exact, case-sensitive keys (a leading blank is part of the key).
//
// Reads and writes are in memory and allocate nothing for a key that exists. Persistence is an
// SQLite database written in one transaction of the changed keys at Save(), when the game is
// paused or quits, and at most once a second of real time while anything is unsaved. A save hands
// its pages to the operating system and returns (a killed process loses nothing saved); a
// background thread syncs them into the main file within a second, so the game's thread never
// waits for the disk. Every stored value carries a checksum (docs/architecture.md).
//
// Each key keeps the type of its first write: a read of another type yields the absent value, and
// a write of another type is refused (one log line per key). Real time for the autosave comes
// from WallClock::NowMilliseconds(), so tests move it with WallClock::SetSource.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pw::Settings {

int32_t GetInt(std::string_view key, int32_t absent = 0);
float GetFloat(std::string_view key, float absent = 0.0f);
std::string GetString(std::string_view key, std::string_view absent = {});
bool HasKey(std::string_view key);

void SetInt(std::string_view key, int32_t value);
void SetFloat(std::string_view key, float value);
void SetString(std::string_view key, std::string_view value);

// A value is held only in memory so far (written since the last save that reached the disk).
bool HasUnsavedChanges();

// Writes everything pending to persistent storage now. True when it was written (it survives a
// killed process at once and is synced within a second), or there is no disk store open, as in
// most tests. False while the disk refuses (full, read-only): the changes stay in memory and are
// retried at growing intervals, and a call between two tries does not touch the disk.
bool Save();

// Opens (or creates) the store, the file settings.db in `directory`, and loads it. A file that cannot be
// read, or holds values that fail their checksum, is moved aside with its journal files under a new name,
// one line says what happened, and the game goes on with every sound value (or as a fresh install). A
// damaged journal is copied aside. On a full or read-only disk the save is loaded as it is and saving is
// retried. Returns false only when no store could be opened at all (then the game runs in memory).
bool Open(const std::string& directory);
// One game per save: while a store on disk is open, its folder is locked (settings.lock), and an
// Open of that folder from another process returns false and sets OpenElsewhereBy() to the
// holder's process id (-1 when it cannot be known); any other outcome of Open sets it to 0. A kill
// of the holder frees the folder at once. Where the file system has no locks, nothing is locked.
long OpenElsewhereBy();
// The id of another process that has the save in `directory` open (-1: one does, id unknown), or 0.
long OpenElsewhereIn(const std::string& directory);
// An empty store kept in memory only, nothing read or written on disk (an open store is saved and
// closed first).
void OpenInMemory();
// Saves, then closes. The values stay readable in memory (a later Open replaces them with what the
// file holds, keeping only changes that were never saved).
void Close();
// The folder: the given override, else $PUMPWORKS_SAVE_DIR, else $XDG_DATA_HOME/pumpworks,
// else ~/.local/share/pumpworks.
std::string DefaultDirectory(const std::string& overrideDir = {});
std::string FilePath();  // of the open store, empty when in memory

// Tests: blocks until every save so far is synced into the main file (false after `timeoutMs`).
bool WaitForDiskForTests(int timeoutMs = 5000);
// Tests: every SQLite connection of the store opened from now on uses this VFS (null: the default).
void UseSqliteVfsForTests(const char* name);

// The clock of the once-a-second autosave, in milliseconds: real time on the machine by default
// (a headless run that simulates hours in seconds must not write to disk hundreds of times a
// second). Tests inject their own; an empty function restores the default.
void SetAutosaveClock(std::function<int64_t()> nowMilliseconds);

// Back to an empty in-memory store with nothing open (the runtime's reset calls it, so each new
// run or test starts from an empty store: open the store after the reset); an open store is saved
// and closed first.
void ResetForTests();
// Engine side: the once-a-second autosave check, run at the end of each frame step. Open() also
// registers a pause listener with the runtime: pausing the application saves.
void AutosaveCheck();
}  // namespace pw::Settings
