// Checks the store's write-ahead journal (settings.db-wal) before SQLite opens it.
//
// SQLite reads a journal up to its first frame that fails its checksum and silently drops the
// rest, so a journal cut short or with a flipped bit would quietly take the game back to older
// progress. This check tells such a journal from the normal leftovers of a killed process (an
// unfinished save at its end, frames of an older round of the journal). The journal's index
// (settings.db-shm), when it is present and intact, says how many frames were committed, which
// also shows a journal cut exactly between two saves. Only the settings store uses this.
#pragma once

#include <cstdint>
#include <string>

namespace pw::settings_detail {

struct JournalCheck {
    bool damaged = false;
    std::string reason;  // what is wrong, for the log line ("frame 3 of 5 fails its checksum")
    // True when the main file already holds every save the journal held before the damage, so
    // the journal can be left out entirely (nothing newer would be lost).
    bool mainFileHoldsAll = false;
};

// Reads `walPath` and, when it exists, `shmPath`. A missing or empty journal is intact.
JournalCheck CheckJournal(const std::string& walPath, const std::string& shmPath);

}  // namespace pw::settings_detail
