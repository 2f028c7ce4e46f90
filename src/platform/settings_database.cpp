/*
 * Keeps settings in one SQLite file: opens and vets it, loads its rows as typed values, writes
 * changed rows back and moves an unreadable file out of the way. Open runs size check, integrity
 * check, schema check or creation, journal setup, row loading and statement preparation in that
 * order, and a step that fails leaves no connection open. Its answer separates Damaged, after
 * which the caller moves the file with SetAside and opens again, from Failed, after which the file
 * stays where it is. Write reuses the statement that Open prepared, so it works only between a
 * successful Open and the next Close.
 */
#include "platform/settings_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/log.h"

namespace pw::settings_detail {
namespace {

// Marks the file as ours in the SQLite header ("PWS1"), so that another program's database put
// at our path is set aside instead of being written into.
constexpr int64_t kApplicationId = 0x50575331;
// Stored in user_version at creation and compared on every open. A file with any other number is
// reported as Damaged, so raising this without adding a conversion sets existing stores aside.
constexpr int64_t kLayoutVersion = 1;
// A real SQLite file is at least one page of 512 bytes; anything shorter was cut off.
constexpr off_t kSmallestDatabase = 512;
// A lock held by another connection is waited on this long before SQLite returns SQLITE_BUSY,
// which IsDamage does not count, so a locked store ends as Failed and is not moved.
constexpr int kBusyTimeoutMs = 2000;

// The kind names must match KindName and the comparisons in ReadRows. The value column has no
// declared type, so SQLite stores integers and blobs exactly as bound, without conversion.
constexpr const char* kCreateTable =
    "CREATE TABLE settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'float', 'string')),"
    " value NOT NULL"
    ") WITHOUT ROWID";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?1, ?2, ?3)";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM settings";

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Int:
            return "int";
        case Kind::Float:
            return "float";
        case Kind::String:
            return "string";
    }
    return "int";
}

// Extended result codes keep the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff
// gives 11, SQLITE_CORRUPT. Busy, permission and I/O errors are not damage, which keeps a sound
// file from being set aside.
bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// Runs one statement and hands each row to `onRow`; returns the SQLite result code.
template <class F>
int Query(sqlite3* db, const char* sql, F&& onRow) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    // A failed prepare leaves the statement null, so there is nothing to finalize on this path.
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(stmt);
    sqlite3_finalize(stmt);
    // SQLITE_DONE is the normal end of stepping; it becomes SQLITE_OK so that callers have one
    // success value to test.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int QueryInt(sqlite3* db, const char* sql, int64_t& out) {
    out = 0;
    return Query(db, sql, [&](sqlite3_stmt* s) { out = sqlite3_column_int64(s, 0); });
}

// The blob pointer is fetched before the length, the order SQLite asks for, and is valid only
// until the next step, hence the copy. Taking the length from SQLite keeps embedded zero bytes;
// NULL and zero-length values both give an empty string.
std::string ColumnBytes(sqlite3_stmt* s, int col) {
    const void* p = sqlite3_column_blob(s, col);
    const int n = sqlite3_column_bytes(s, col);
    return p != nullptr && n > 0 ? std::string(static_cast<const char*>(p), static_cast<size_t>(n))
                                 : std::string();
}

// lstat does not follow links, so a dangling symbolic link still counts as a taken name.
bool PathExists(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// rename() that refuses to replace an existing file.
bool RenameNoReplace(const std::string& from, const std::string& to, int& err) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    err = errno;
    // EINVAL is what a file system without RENAME_NOREPLACE answers, and ENOSYS a kernel without
    // the call. Any other error, EEXIST included, is a real answer and goes back to the caller.
    if (err != EINVAL && err != ENOSYS) return false;
    // The file system cannot refuse atomically; we looked before, and nobody else names files
    // "*.damaged-*" in our folder.
    if (PathExists(to)) {
        err = EEXIST;
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    err = errno;
    return false;
}

// The stamp resolves to one second, so two calls within the same second return the same text;
// SetAside tells them apart with a counter.
std::string UtcStamp() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

constexpr const char* kSidecars[] = {"-wal", "-journal", "-shm"};

}  // namespace

SettingsDatabase::~SettingsDatabase() {
    Close();
}

// The statement belongs to the connection and is finalized first. Clearing both pointers makes a
// second call harmless and turns IsOpen false.
void SettingsDatabase::Close() {
    if (upsert_ != nullptr) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

SettingsDatabase::OpenStatus SettingsDatabase::Fail(int rc, const std::string& what, std::string& reason) {
    // The message is built before Close because sqlite3_errmsg reads it from the connection. A
    // failed open can still leave a handle, which Close releases.
    reason = what + ": " + (db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    Close();
    return IsDamage(rc) ? OpenStatus::Damaged : OpenStatus::Failed;
}

bool SettingsDatabase::Exec(const char* sql, std::string& error) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
    if (rc == SQLITE_OK) return true;
    error = msg != nullptr ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return false;
}

SettingsDatabase::OpenStatus SettingsDatabase::Open(const std::string& path, std::vector<LoadedRow>& rows,
                                                    std::string& reason) {
    Close();
    rows.clear();
    path_ = path;

    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            reason = "it is not a regular file";
            return OpenStatus::Failed;
        }
        // Zero bytes pass, since SQLite treats an empty file as a new database; a file of 100
        // bytes is Damaged, and a missing one is created below.
        if (st.st_size > 0 && st.st_size < kSmallestDatabase) {
            reason = "the file is cut short (" + std::to_string(st.st_size) + " bytes)";
            return OpenStatus::Damaged;
        }
    }

    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "open", reason);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    // Reads every page: a file cut short, zeroed or overwritten fails here rather than later.
    std::string check;
    // An intact file yields the single row "ok"; otherwise each row describes a problem, and the
    // first is enough for the reason.
    rc = Query(db_, "PRAGMA quick_check", [&](sqlite3_stmt* s) {
        if (check.empty()) check = ColumnBytes(s, 0);
    });
    if (rc != SQLITE_OK) return Fail(rc, "integrity check", reason);
    if (check != "ok") {
        reason = "integrity check: " + check;
        Close();
        return OpenStatus::Damaged;
    }

    // This comes before the journal mode change, which writes to the file header, so a database
    // that belongs to another program is turned away unmodified.
    if (OpenStatus s = CheckOrCreateSchema(reason); s != OpenStatus::Opened) return s;

    // A write-ahead log makes each save one append and one sync; where the file system cannot
    // share memory between connections SQLite stays on its rollback journal, which is as safe.
    std::string mode;
    rc = Query(db_, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { mode = ColumnBytes(s, 0); });
    if (rc != SQLITE_OK) return Fail(rc, "journal mode", reason);
    std::string err;
    // This setting belongs to the connection and is not stored in the file, so every Open has to
    // apply it again.
    if (!Exec("PRAGMA synchronous=FULL", err)) {
        reason = "synchronous mode: " + err;
        Close();
        return OpenStatus::Failed;
    }

    if (OpenStatus s = ReadRows(rows, reason); s != OpenStatus::Opened) return s;

    // Preparing needs the settings table, which the schema step has guaranteed by now.
    rc = sqlite3_prepare_v2(db_, kUpsert, -1, &upsert_, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "prepare", reason);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        Log::Warning("Stored settings file " + path + " is read-only: changes will not be kept");
    }
    return OpenStatus::Opened;
}

SettingsDatabase::OpenStatus SettingsDatabase::CheckOrCreateSchema(std::string& reason) {
    int64_t appId = 0, layout = 0, objects = 0;
    int rc = QueryInt(db_, "PRAGMA application_id", appId);
    if (rc == SQLITE_OK) rc = QueryInt(db_, "PRAGMA user_version", layout);
    if (rc == SQLITE_OK) rc = QueryInt(db_, "SELECT count(*) FROM sqlite_master", objects);
    if (rc != SQLITE_OK) return Fail(rc, "reading the layout", reason);

    // All three must be zero. A file with no id but one table of its own has objects == 1, falls
    // through to the id check and is reported as Damaged instead of being laid out.
    if (appId == 0 && layout == 0 && objects == 0) {
        // A new file (or one whose first transaction never finished): lay it out in one go, so
        // that a kill at any moment leaves either nothing or the whole layout.
        std::string err;
        const std::string sql = std::string("BEGIN IMMEDIATE; ") + kCreateTable +
                                "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                                "; PRAGMA user_version=" + std::to_string(kLayoutVersion) + "; COMMIT";
        if (!Exec(sql.c_str(), err)) {
            std::string ignored;
            // A failure after BEGIN leaves the transaction open. The rollback gets its own string
            // so that the first error survives in err.
            Exec("ROLLBACK", ignored);
            reason = "creating the store: " + err;
            Close();
            return OpenStatus::Failed;
        }
        return OpenStatus::Opened;
    }
    if (appId != kApplicationId) {
        reason = "it is not a settings store of this game";
        Close();
        return OpenStatus::Damaged;
    }
    if (layout != kLayoutVersion) {
        reason = "unknown layout version " + std::to_string(layout);
        Close();
        return OpenStatus::Damaged;
    }
    std::vector<std::string> columns;
    // A missing table gives no rows rather than an error, so the comparison below also catches
    // that case.
    rc = Query(db_, "SELECT name FROM pragma_table_info('settings') ORDER BY cid",
               [&](sqlite3_stmt* s) { columns.push_back(ColumnBytes(s, 0)); });
    if (rc != SQLITE_OK) return Fail(rc, "reading the layout", reason);
    if (columns != std::vector<std::string>{"key", "kind", "value"}) {
        reason = "the settings table is missing or has other columns";
        Close();
        return OpenStatus::Damaged;
    }
    return OpenStatus::Opened;
}

SettingsDatabase::OpenStatus SettingsDatabase::ReadRows(std::vector<LoadedRow>& rows, std::string& reason) {
    const int rc = Query(db_, kSelectAll, [&](sqlite3_stmt* s) {
        LoadedRow row;
        row.key = ColumnBytes(s, 0);
        const std::string kind = ColumnBytes(s, 1);
        // The type is read before any value is fetched, because SQLite leaves it undefined once a
        // fetch has converted the column.
        const int type = sqlite3_column_type(s, 2);
        const int64_t n = sqlite3_column_int64(s, 2);
        bool ok = false;
        // SQLite integers have 64 bits, so the range is checked before narrowing: 3000000000 is
        // above 2147483647 and is left out, not wrapped.
        if (kind == "int" && type == SQLITE_INTEGER && n >= std::numeric_limits<int32_t>::min() &&
            n <= std::numeric_limits<int32_t>::max()) {
            row.value.kind = Kind::Int;
            row.value.intValue = static_cast<int32_t>(n);
            ok = true;
        } else if (kind == "float" && type == SQLITE_INTEGER && n >= 0 &&
                   n <= std::numeric_limits<uint32_t>::max()) {
            row.value.kind = Kind::Float;
            // The integer is the bit pattern, not the number: 1065353216 is 0x3F800000, which
            // comes back as 1.0f.
            row.value.floatValue = std::bit_cast<float>(static_cast<uint32_t>(n));
            ok = true;
        } else if (kind == "string" && (type == SQLITE_BLOB || type == SQLITE_TEXT)) {
            row.value.kind = Kind::String;
            row.value.stringValue = ColumnBytes(s, 2);
            ok = true;
        }
        if (ok) {
            rows.push_back(std::move(row));
        } else {
            // Only a hand-edited file gets here; one odd row should not cost the player the rest.
            Log::Warning("Stored setting \"" + row.key + "\" in " + path_ + " holds no valid " + kind +
                         " value; it is left out");
        }
    });
    if (rc != SQLITE_OK) {
        // An error midway could leave some rows collected; the caller gets none rather than a
        // partial set.
        rows.clear();
        return Fail(rc, "reading the values", reason);
    }
    return OpenStatus::Opened;
}

bool SettingsDatabase::Write(const std::vector<PendingRow>& rows, std::string& error) {
    if (db_ == nullptr || upsert_ == nullptr) {
        error = "the store is not open";
        return false;
    }
    // IMMEDIATE takes the write lock at once, so a busy store fails here before any row is
    // written.
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    for (const PendingRow& row : rows) {
        const StoredValue& v = *row.value;
        // An empty view may carry a null pointer, which SQLite would bind as NULL.
        const char* key = row.key.empty() ? "" : row.key.data();
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so the key and value behind
        // each row must stay unchanged until the step below has run.
        sqlite3_bind_text(upsert_, 1, key, static_cast<int>(row.key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert_, 2, KindName(v.kind), -1, SQLITE_STATIC);
        switch (v.kind) {
            case Kind::Int:
                sqlite3_bind_int64(upsert_, 3, v.intValue);
                break;
            case Kind::Float:
                // The bits pass through an unsigned type, so the stored integer is never negative:
                // -0.0f becomes 2147483648, within the range ReadRows accepts.
                sqlite3_bind_int64(upsert_, 3, std::bit_cast<uint32_t>(v.floatValue));
                break;
            case Kind::String:
                sqlite3_bind_blob(upsert_, 3, v.stringValue.data(), static_cast<int>(v.stringValue.size()),
                                  SQLITE_STATIC);
                break;
        }
        const int rc = sqlite3_step(upsert_);
        // The statement must be reset before it can be bound again for the next row; the step's
        // result is already held in rc.
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (rc != SQLITE_DONE) {
            // The message is copied before the rollback, which would replace it on the connection.
            error = sqlite3_errmsg(db_);
            std::string ignored;
            Exec("ROLLBACK", ignored);
            return false;
        }
    }
    if (!Exec("COMMIT", error)) {
        std::string ignored;
        // A COMMIT refused because of a lock leaves the transaction open, and the next BEGIN would
        // then fail.
        Exec("ROLLBACK", ignored);
        return false;
    }
    return true;
}

// Expects the store to be closed, as Open leaves it after Damaged. The first candidate is the bare
// stamp, then the stamp with "-1", "-2" and so on while names are taken.
std::string SettingsDatabase::SetAside(const std::string& path, std::string& error) {
    const std::string stamp = path + ".damaged-" + UtcStamp();
    for (int n = 0; n < 10000; ++n) {
        const std::string base = n == 0 ? stamp : stamp + "-" + std::to_string(n);
        bool taken = PathExists(base);
        // A candidate is used only if its journal names are free too, so that the main file and
        // its journals keep matching names.
        for (const char* suffix : kSidecars) taken = taken || PathExists(base + suffix);
        if (taken) continue;

        // Journals first: a journal left behind would be replayed onto the fresh store.
        int err = 0;
        bool clash = false;
        for (const char* suffix : kSidecars) {
            const std::string from = path + suffix;
            if (!PathExists(from)) continue;
            if (!RenameNoReplace(from, base + suffix, err)) {
                if (err == EEXIST) {
                    clash = true;
                    break;
                }
                error = "cannot move " + from + ": " + std::strerror(err);
                return {};
            }
        }
        if (clash) continue;
        if (!RenameNoReplace(path, base, err)) {
            // The name was taken after the check above, so the next number is tried; any other
            // error ends the attempt.
            if (err == EEXIST) continue;
            error = "cannot move " + path + ": " + std::strerror(err);
            return {};
        }
        return base;
    }
    error = "no free name for " + stamp;
    return {};
}

}  // namespace pw::settings_detail
