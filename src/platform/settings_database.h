// The on-disk side of the stored settings: one SQLite file, one table of (key, kind, value).
//
// Floats are kept as the integer of their 32 bits so that every value (NaN payloads, -0.0,
// denormals) comes back exactly; strings are kept as BLOBs so that no text conversion can touch
// them. Only the settings store (settings.cpp) uses this class.
#pragma once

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

class SettingsDatabase {
public:
    enum class OpenStatus {
        Opened,   // ready; rows hold what was stored
        Damaged,  // the file is not a readable settings store: set it aside and start fresh
        Failed,   // could not be opened for another reason (permissions, locked, I/O): leave it be
    };

    SettingsDatabase() = default;
    ~SettingsDatabase();
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    // Opens or creates the file, checks that it is ours and intact, and reads every row.
    // `reason` says what went wrong when the result is not Opened.
    OpenStatus Open(const std::string& path, std::vector<LoadedRow>& rows, std::string& reason);
    // Writes the rows in one transaction; all or nothing.
    bool Write(const std::vector<PendingRow>& rows, std::string& error);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    // Moves `path` and its journal files aside to "<path>.damaged-<UTC time>[-n]", never over an
    // existing file. Returns the new name of the main file, or empty (with `error`) on failure.
    static std::string SetAside(const std::string& path, std::string& error);

private:
    OpenStatus Fail(int rc, const std::string& what, std::string& reason);
    OpenStatus CheckOrCreateSchema(std::string& reason);
    OpenStatus ReadRows(std::vector<LoadedRow>& rows, std::string& reason);
    bool Exec(const char* sql, std::string& error);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::string path_;
};

}  // namespace pw::settings_detail
