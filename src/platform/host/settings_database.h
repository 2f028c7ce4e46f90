// The on-disk side of the stored settings: one SQLite file, one table of (key, kind, value,
// checksum).
//
// Floats are kept as the integer of their 32 bits so that every value (NaN payloads, -0.0,
// denormals) comes back exactly; strings are kept as BLOBs so that no text conversion can touch
// them. Each row carries a CRC-32 over its key, kind and value, so a value changed on the disk
// is noticed and reported by its key instead of being played with.
//
// The file is in write-ahead mode and a save only hands its pages to the operating system (which
// a killed process cannot lose); SettingsFlusher syncs and folds them into the main file within
// a second. Only the settings store (settings.cpp) uses this class.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pw::settings_detail {

enum class Kind : uint8_t { Int, Float, String };

struct StoredValue {
    Kind kind = Kind::Int;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

struct LoadedRow {
    std::string key;
    StoredValue value;
};

struct PendingRow {
    std::string_view key;
    const StoredValue* value;
};

// CRC-32 over the key, the kind and the value's bytes.
uint32_t RowChecksum(std::string_view key, const StoredValue& value);

// What an open found in the file besides the rows.
struct OpenFindings {
    std::vector<LoadedRow> rows;
    std::vector<std::string> failedKeys;  // values that failed their checksum; not in `rows`
    int unnamedFailures = 0;              // rows so damaged that not even their key can be read
    std::vector<std::string> oversized;   // keys (cut short) whose key or value is past the size bound
    bool unreadable = false;              // the file's structure is damaged; `rows` is what could be read
    bool foreign = false;                 // not a save of this game (another program's file)
    bool empty = false;                   // a file of 0 bytes
    std::string reason;                   // what is wrong, when the open did not succeed
    std::string journalDamage;            // what is wrong with the journal, when it is damaged
    std::string journalCopy;              // where the damaged journal's copy is kept (with the main file's)
};

class SettingsDatabase {
public:
    enum class OpenStatus {
        Opened,   // ready; findings.rows hold what was stored
        Damaged,  // set the file aside (findings say why and hold what could be kept) and start fresh
        Failed,   // could not be opened for another reason (permissions, full disk, I/O): leave it be
    };

    SettingsDatabase() = default;
    ~SettingsDatabase();
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    // Opens or creates the file, checks that it is ours and intact, and reads every row.
    OpenStatus Open(const std::string& path, OpenFindings& findings);
    // Opens an existing file only to read it (a read-only folder or a full disk); writes fail.
    OpenStatus OpenReadOnly(const std::string& path, OpenFindings& findings);
    // Writes the rows in one transaction; all or nothing. The commit reaches the operating system
    // before this returns, the disk within a second (SettingsFlusher).
    bool Write(const std::vector<PendingRow>& rows, std::string& error);
    // Writes everything to the disk and folds the journal into the main file, then closes.
    void Close();
    // Closes without writing anything into the files (before they are set aside).
    void Abandon();
    bool IsOpen() const { return db_ != nullptr; }
    bool IsReadOnly() const { return readOnly_; }

    // Empties the journal once everything in it is in the main file (the caller knows: nothing
    // was committed since the flusher's last pass). Cheap: nothing is copied or synced.
    void EmptyJournal();

    // Saves committed so far; the flusher compares it with what it made durable.
    const std::atomic<uint64_t>& Commits() const { return commits_; }

    // Moves `path` and its journal files aside to "<path>.damaged-<UTC time>[-n]", never over an
    // existing file. Returns the new name of the main file, or empty (with `error`) on failure.
    static std::string SetAside(const std::string& path, std::string& error);
    // Copies them there instead, leaving the originals in place.
    static std::string CopyAside(const std::string& path, std::string& error);

    // The SQLite VFS every connection of the store uses (tests inject failing disks); null is the
    // default one.
    static void SetVfs(const char* name);
    static const char* Vfs();

private:
    OpenStatus OpenWith(const std::string& path, bool readOnly, OpenFindings& findings);
    OpenStatus OpenConnection(const std::string& path, bool readOnly, OpenFindings& findings);
    OpenStatus Fail(int rc, const std::string& what, OpenFindings& findings);
    OpenStatus CheckLayout(int64_t& layout, OpenFindings& findings);
    OpenStatus ReadRows(int64_t layout, OpenFindings& findings);
    OpenStatus Prepare(int64_t layout, OpenFindings& findings);
    bool Create(const std::string& path, std::string& error);
    bool Exec(const char* sql, std::string& error);
    bool Step(sqlite3_stmt* stmt, std::string& error);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::string path_;
    bool readOnly_ = false;
    std::atomic<uint64_t> commits_{0};
};

}  // namespace pw::settings_detail
