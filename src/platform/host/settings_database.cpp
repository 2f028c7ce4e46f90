#include "platform/host/settings_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>

#include "platform/host/settings_journal.h"

namespace pw::settings_detail {
namespace {

// Marks the file as ours in the SQLite header ("PWS1"), so that another program's database put
// at our path is set aside instead of being written into.
constexpr int64_t kApplicationId = 0x50575331;
// 1: (key, kind, value). 2: a checksum per row.
constexpr int64_t kLayoutVersion = 2;
// A real SQLite file is at least one page of 512 bytes; anything shorter was cut off.
constexpr off_t kSmallestDatabase = 512;
constexpr int kBusyTimeoutMs = 2000;
// A save of this game holds a few hundred values of a few bytes each. Far past these it is not a
// save of this game as it was written (or it would take the game's memory): it is set aside as
// damaged, keeping the values within the bounds.
constexpr int kMostStoredBytes = 1 << 20;  // of one key or one value
constexpr size_t kMostStoredValues = 100000;

constexpr const char* kCreateTable =
    "CREATE TABLE settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'float', 'string')),"
    " value NOT NULL,"
    " checksum INTEGER"
    ") WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT OR REPLACE INTO settings (key, kind, value, checksum) VALUES (?1, ?2, ?3, ?4)";

const char* const kVfsNone = nullptr;
std::atomic<const char*> gVfs{kVfsNone};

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

// Whatever is not a passing state of the machine (a full or read-only disk, a lock, memory, I/O)
// is a fault of the file itself ("unsupported file format", a malformed schema, ...).
bool IsDamage(int rc) {
    switch (rc & 0xff) {
        case SQLITE_OK:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_PROTOCOL:
        case SQLITE_INTERRUPT:
            return false;
        default:
            return true;
    }
}

// Runs one statement and hands each row to `onRow` (which may return false to stop); returns the
// SQLite result code.
template <class F>
int Query(sqlite3* db, const char* sql, F&& onRow) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int QueryInt(sqlite3* db, const char* sql, int64_t& out) {
    out = 0;
    return Query(db, sql, [&](sqlite3_stmt* s) { out = sqlite3_column_int64(s, 0); });
}

std::string ColumnBytes(sqlite3_stmt* s, int col) {
    const void* p = sqlite3_column_blob(s, col);
    const int n = sqlite3_column_bytes(s, col);
    return p != nullptr && n > 0 ? std::string(static_cast<const char*>(p), static_cast<size_t>(n))
                                 : std::string();
}

bool PathExists(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// rename() that refuses to replace an existing file.
bool RenameNoReplace(const std::string& from, const std::string& to, int& err) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    err = errno;
    if (err != EINVAL && err != ENOSYS) return false;
#endif  // Linux only; elsewhere (the browser's file system) as when the file system cannot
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

// Copies `from` to the new file `to` (refused when `to` exists).
bool CopyNoReplace(const std::string& from, const std::string& to, int& err) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        err = errno;
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        err = errno;
        ::close(in);
        return false;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                err = w < 0 ? errno : EIO;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    if (::close(out) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (!ok) ::unlink(to.c_str());  // our own half-written copy, never the original
    return ok;
}

std::string UtcStamp() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

constexpr const char* kSidecars[] = {"-wal", "-journal", "-shm"};

// Puts `path` and its journal files under a free "<path>.damaged-<stamp>[-n]" name, moving or
// copying each with `place`. The main file goes last: a journal left behind would be replayed
// onto the fresh store.
template <class Place>
std::string PutAside(const std::string& path, std::string& error, Place&& place, const char* verb) {
    const std::string stamp = path + ".damaged-" + UtcStamp();
    for (int n = 0; n < 10000; ++n) {
        const std::string base = n == 0 ? stamp : stamp + "-" + std::to_string(n);
        bool taken = PathExists(base);
        for (const char* suffix : kSidecars) taken = taken || PathExists(base + suffix);
        if (taken) continue;

        int err = 0;
        bool clash = false;
        for (const char* suffix : kSidecars) {
            const std::string from = path + suffix;
            if (!PathExists(from)) continue;
            if (!place(from, base + suffix, err)) {
                if (err == EEXIST) {
                    clash = true;
                    break;
                }
                error = std::string("cannot ") + verb + " " + from + ": " + std::strerror(err);
                return {};
            }
        }
        if (clash) continue;
        if (!PathExists(path)) return base;  // only journals were left
        if (!place(path, base, err)) {
            if (err == EEXIST) continue;
            error = std::string("cannot ") + verb + " " + path + ": " + std::strerror(err);
            return {};
        }
        return base;
    }
    error = "no free name for " + stamp;
    return {};
}

// A file name as an SQLite URI path ("file:" + this).
std::string UriPath(const std::string& path) {
    std::string out;
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t Crc(uint32_t crc, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) crc = kCrcTable[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

uint32_t Crc32LE(uint32_t crc, uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return Crc(crc, b, 4);
}

// SQLite's check reports one problem per line; the log line shows the first few, on one line.
std::string OneLine(const std::string& text) {
    constexpr size_t kShown = 160;
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            if (!out.empty() && out.back() != ' ') out += "; ";
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            out.push_back(c);
        }
        if (out.size() > kShown) return out.substr(0, kShown) + "...";
    }
    return out;
}

}  // namespace

uint32_t RowChecksum(std::string_view key, const StoredValue& value) {
    uint32_t crc = 0xFFFFFFFFu;
    crc = Crc32LE(crc, static_cast<uint32_t>(key.size()));
    crc = Crc(crc, key.data(), key.size());
    const char* kind = KindName(value.kind);
    crc = Crc(crc, kind, std::strlen(kind));
    switch (value.kind) {
        case Kind::Int:
            crc = Crc32LE(crc, static_cast<uint32_t>(value.intValue));
            break;
        case Kind::Float:
            crc = Crc32LE(crc, std::bit_cast<uint32_t>(value.floatValue));
            break;
        case Kind::String:
            crc = Crc32LE(crc, static_cast<uint32_t>(value.stringValue.size()));
            crc = Crc(crc, value.stringValue.data(), value.stringValue.size());
            break;
    }
    return crc ^ 0xFFFFFFFFu;
}

void SettingsDatabase::SetVfs(const char* name) {
    gVfs = name;
}
const char* SettingsDatabase::Vfs() {
    return gVfs.load();
}

SettingsDatabase::~SettingsDatabase() {
    Close();
}

void SettingsDatabase::Abandon() {
    for (sqlite3_stmt** s : {&upsert_, &begin_, &commit_, &rollback_}) {
        if (*s != nullptr) sqlite3_finalize(*s);
        *s = nullptr;
    }
    // Every connection is opened with checkpoint-on-close turned off: closing writes nothing.
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
    readOnly_ = false;
}

void SettingsDatabase::Close() {
    if (db_ != nullptr && !readOnly_) {
        // At the end the wait for the disk is fine: sync, fold the journal in and let SQLite
        // remove it, so the save is one file again.
        std::string ignored;
        Exec("PRAGMA synchronous=FULL", ignored);
        if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) ==
            SQLITE_OK)
            sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    }
    Abandon();
}

SettingsDatabase::OpenStatus SettingsDatabase::Fail(int rc, const std::string& what, OpenFindings& findings) {
    // SQLite calls a full disk met while it sets up its journal a plain "disk I/O error".
    const bool full = (rc & 0xff) == SQLITE_FULL || (db_ != nullptr && sqlite3_system_errno(db_) == ENOSPC);
    findings.reason = what + ": " +
                      (full ? std::string("the disk is full")
                            : std::string(db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)));
    Abandon();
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

bool SettingsDatabase::Step(sqlite3_stmt* stmt, std::string& error) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    error = sqlite3_errmsg(db_);
    return false;
}

bool SettingsDatabase::Create(const std::string& path, std::string& error) {
    // Laid out under another name and renamed into place, so that "settings.db" is either absent
    // or a whole store, whenever the process is killed.
    const std::string temp = path + "-new";
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((temp + suffix).c_str());
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, Vfs());
    if (rc == SQLITE_OK) {
        const std::string sql = std::string("BEGIN IMMEDIATE; ") + kCreateTable +
                                "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                                "; PRAGMA user_version=" + std::to_string(kLayoutVersion) +
                                "; COMMIT; PRAGMA journal_mode=WAL";
        char* msg = nullptr;
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
        if (rc != SQLITE_OK)
            error = "creating the store: " + std::string(msg != nullptr ? msg : sqlite3_errstr(rc));
        sqlite3_free(msg);
    } else {
        error = "creating the store: " + std::string(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }
    const int closed = sqlite3_close(db);
    if (rc == SQLITE_OK && closed != SQLITE_OK) {
        rc = closed;
        error = "creating the store: " + std::string(sqlite3_errstr(closed));
    }
    int err = 0;
    if (rc == SQLITE_OK && !RenameNoReplace(temp, path, err) && err != EEXIST) {
        error = "creating the store: cannot rename " + temp + ": " + std::strerror(err);
        rc = SQLITE_CANTOPEN;
    }
    if (rc != SQLITE_OK)
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((temp + suffix).c_str());
    return rc == SQLITE_OK;
}

SettingsDatabase::OpenStatus SettingsDatabase::Open(const std::string& path, OpenFindings& findings) {
    return OpenWith(path, false, findings);
}

SettingsDatabase::OpenStatus SettingsDatabase::OpenReadOnly(const std::string& path, OpenFindings& findings) {
    return OpenWith(path, true, findings);
}

SettingsDatabase::OpenStatus SettingsDatabase::OpenWith(const std::string& path, bool readOnly,
                                                        OpenFindings& findings) {
    Abandon();
    findings = OpenFindings{};
    path_ = path;

    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (readOnly) {
            findings.reason = "there is no save file";
            return OpenStatus::Failed;
        }
        std::string error;
        if (!Create(path, error)) {
            findings.reason = error;
            return OpenStatus::Failed;
        }
        if (::stat(path.c_str(), &st) != 0) {
            findings.reason = "creating the store: " + std::string(std::strerror(errno));
            return OpenStatus::Failed;
        }
    }
    if (!S_ISREG(st.st_mode)) {
        findings.reason = "it is not a regular file";
        return OpenStatus::Failed;
    }
    if (st.st_size == 0) {
        findings.empty = true;
        findings.reason = "the file is empty (0 bytes)";
        return OpenStatus::Damaged;
    }
    {
        static constexpr char kMagic[16] = "SQLite format 3";
        char head[16] = {};
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) {
            findings.reason = std::string("cannot read it: ") + std::strerror(errno);
            return OpenStatus::Failed;
        }
        const size_t n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        const bool startsLikeOurs = std::memcmp(head, kMagic, n) == 0;
        if (!startsLikeOurs || (n == sizeof head && st.st_size >= kSmallestDatabase &&
                                std::memcmp(head, kMagic, sizeof head) != 0)) {
            findings.foreign = true;
            findings.reason = "it is not an SQLite database";
            return OpenStatus::Damaged;
        }
    }
    if (st.st_size < kSmallestDatabase) {
        findings.unreadable = true;
        findings.reason = "the file is cut short (" + std::to_string(st.st_size) + " bytes)";
        return OpenStatus::Damaged;
    }

    // The journal first: SQLite would quietly drop a damaged part of it.
    const JournalCheck journal = CheckJournal(path + "-wal", path + "-shm");
    if (journal.damaged) {
        findings.journalDamage = journal.reason;
        if (!readOnly) {
            std::string error;
            findings.journalCopy = CopyAside(path, error);
            if (findings.journalCopy.empty()) {
                findings.reason = "the journal is damaged (" + journal.reason +
                                  ") and cannot be copied aside (" + error + ")";
                return OpenStatus::Failed;
            }
            if (journal.mainFileHoldsAll) {
                // Its copy is kept; the main file alone is newer than what SQLite would take from it.
                ::unlink((path + "-wal").c_str());
                ::unlink((path + "-shm").c_str());
            }
        }
    }

    const bool hadWal = PathExists(path + "-wal");
    const bool hadShm = PathExists(path + "-shm");
    const OpenStatus status = OpenConnection(path, readOnly, findings);
    if (status != OpenStatus::Opened && !readOnly) {
        // Only the empty journal files SQLite made for its look at a file that is not usable.
        struct stat js {};
        if (!hadWal && ::stat((path + "-wal").c_str(), &js) == 0 && js.st_size == 0)
            ::unlink((path + "-wal").c_str());
        if (!hadShm) ::unlink((path + "-shm").c_str());
    }
    return status;
}

SettingsDatabase::OpenStatus SettingsDatabase::OpenConnection(const std::string& path, bool readOnly,
                                                              OpenFindings& findings) {
    int rc;
    if (readOnly) {
        // A read-only folder or a full disk: read what is there without creating anything; if
        // even the index cannot be made, read the file as it is.
        const std::string uri = "file:" + UriPath(path);
        rc = sqlite3_open_v2((uri + "?mode=ro").c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, Vfs());
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && !IsDamage(rc)) {
            Abandon();
            rc = sqlite3_open_v2((uri + "?immutable=1").c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                 Vfs());
        }
    } else {
        rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, Vfs());
    }
    if (rc != SQLITE_OK) return Fail(rc, "open", findings);
    readOnly_ = readOnly;
    // Nothing this connection does may write into the files unasked: a damaged file must be set
    // aside exactly as it was found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    int64_t layout = 0;
    if (OpenStatus s = CheckLayout(layout, findings); s != OpenStatus::Opened) return s;
    if (OpenStatus s = ReadRows(layout, findings); s != OpenStatus::Opened) return s;
    if (readOnly) return OpenStatus::Opened;
    return Prepare(layout, findings);
}

SettingsDatabase::OpenStatus SettingsDatabase::CheckLayout(int64_t& layout, OpenFindings& findings) {
    int64_t appId = 0, objects = 0;
    int rc = QueryInt(db_, "PRAGMA application_id", appId);
    if (rc == SQLITE_OK) rc = QueryInt(db_, "PRAGMA user_version", layout);
    if (rc == SQLITE_OK) rc = QueryInt(db_, "SELECT count(*) FROM sqlite_master", objects);
    if (rc != SQLITE_OK) {
        findings.unreadable = true;
        return Fail(rc, "reading the layout", findings);
    }
    if (appId != kApplicationId) {
        findings.foreign = true;
        findings.reason = "it is not a save of this game";
        Abandon();
        return OpenStatus::Damaged;
    }
    if (layout != 1 && layout != kLayoutVersion) {
        findings.reason = "unknown layout version " + std::to_string(layout);
        Abandon();
        return OpenStatus::Damaged;
    }
    std::vector<std::string> columns;
    rc = Query(db_, "SELECT name FROM pragma_table_info('settings') ORDER BY cid",
               [&](sqlite3_stmt* s) { columns.push_back(ColumnBytes(s, 0)); });
    if (rc != SQLITE_OK) {
        findings.unreadable = true;
        return Fail(rc, "reading the layout", findings);
    }
    const std::vector<std::string> expected =
        layout == 1 ? std::vector<std::string>{"key", "kind", "value"}
                    : std::vector<std::string>{"key", "kind", "value", "checksum"};
    if (columns != expected) {
        findings.reason = "the settings table is missing or has other columns";
        Abandon();
        return OpenStatus::Damaged;
    }
    return OpenStatus::Opened;
}

namespace {
// The key as it was written, when one byte of it changed and the value did not: the one spelling
// a byte away whose checksum matches (a CRC-32 tells a one-byte change apart). Else `key` itself.
std::string KeyBeforeDamage(const std::string& key, const StoredValue& value, int64_t sum) {
    if (key.size() > 256) return key;
    std::string k = key;
    for (size_t i = 0; i < k.size(); ++i) {
        const char was = k[i];
        for (int b = 0x20; b < 0x7f; ++b) {
            if (static_cast<char>(b) == was) continue;
            k[i] = static_cast<char>(b);
            if (RowChecksum(k, value) == sum) return k;
        }
        k[i] = was;
    }
    return key;
}
}  // namespace

SettingsDatabase::OpenStatus SettingsDatabase::ReadRows(int64_t layout, OpenFindings& findings) {
    std::map<std::string, LoadedRow> byKey;
    size_t seen = 0;
    auto onRow = [&](sqlite3_stmt* s) {
        if (++seen > kMostStoredValues) {
            if (seen == kMostStoredValues + 1) {
                findings.unreadable = true;
                findings.reason = "it holds more than " + std::to_string(kMostStoredValues) +
                                  " values, far more than a save of this game";
            }
            return;
        }
        if (sqlite3_column_bytes(s, 0) > kMostStoredBytes || sqlite3_column_bytes(s, 2) > kMostStoredBytes) {
            findings.oversized.push_back(std::string(ColumnBytes(s, 0), 0, 60));
            return;
        }
        LoadedRow row;
        row.key = ColumnBytes(s, 0);
        if (byKey.count(row.key) != 0) return;
        if (row.key.empty() && sqlite3_column_type(s, 0) != SQLITE_TEXT) {
            ++findings.unnamedFailures;  // not even the key can be read
            return;
        }
        const std::string kind = ColumnBytes(s, 1);
        const int type = sqlite3_column_type(s, 2);
        const int64_t n = sqlite3_column_int64(s, 2);
        bool ok = false;
        if (kind == "int" && type == SQLITE_INTEGER && n >= std::numeric_limits<int32_t>::min() &&
            n <= std::numeric_limits<int32_t>::max()) {
            row.value.kind = Kind::Int;
            row.value.intValue = static_cast<int32_t>(n);
            ok = true;
        } else if (kind == "float" && type == SQLITE_INTEGER && n >= 0 &&
                   n <= std::numeric_limits<uint32_t>::max()) {
            row.value.kind = Kind::Float;
            row.value.floatValue = std::bit_cast<float>(static_cast<uint32_t>(n));
            ok = true;
        } else if (kind == "string" && (type == SQLITE_BLOB || type == SQLITE_TEXT)) {
            row.value.kind = Kind::String;
            row.value.stringValue = ColumnBytes(s, 2);
            ok = true;
        }
        if (ok && layout >= 2) {
            const int sumType = sqlite3_column_type(s, 3);
            const int64_t sum = sqlite3_column_int64(s, 3);
            ok = sumType == SQLITE_INTEGER && sum == RowChecksum(row.key, row.value);
            // A key whose spelling took the damage: the line names the key that is missing.
            if (!ok && sumType == SQLITE_INTEGER) row.key = KeyBeforeDamage(row.key, row.value, sum);
        }
        if (ok) {
            byKey.emplace(row.key, std::move(row));
        } else {
            findings.failedKeys.push_back(row.key);
        }
    };
    const char* forward = layout >= 2 ? "SELECT key, kind, value, checksum FROM settings ORDER BY key"
                                      : "SELECT key, kind, value FROM settings ORDER BY key";
    const char* backward = layout >= 2 ? "SELECT key, kind, value, checksum FROM settings ORDER BY key DESC"
                                       : "SELECT key, kind, value FROM settings ORDER BY key DESC";
    int rc = Query(db_, forward, onRow);
    if (rc != SQLITE_OK && IsDamage(rc)) {
        // A damaged page stops the scan: read from the other end too, to keep what lies beyond.
        findings.unreadable = true;
        findings.reason = "reading the values: " + std::string(sqlite3_errmsg(db_));
        Query(db_, backward, onRow);
    } else if (rc != SQLITE_OK) {
        return Fail(rc, "reading the values", findings);
    }
    if (!findings.unreadable) {
        // Every page, not only those the rows live on: damage elsewhere would fail later writes.
        std::string check;
        rc = Query(db_, "PRAGMA quick_check", [&](sqlite3_stmt* s) {
            if (check.empty()) check = ColumnBytes(s, 0);
        });
        if (rc != SQLITE_OK && !IsDamage(rc)) return Fail(rc, "integrity check", findings);
        if (rc != SQLITE_OK || check != "ok") {
            findings.unreadable = true;
            findings.reason =
                "integrity check: " + (rc != SQLITE_OK ? std::string(sqlite3_errmsg(db_)) : OneLine(check));
        }
    }
    // A key read twice (once before a damaged spot, once after) counts as read.
    std::erase_if(findings.failedKeys, [&](const std::string& k) { return byKey.count(k) != 0; });
    for (auto& [key, row] : byKey) findings.rows.push_back(std::move(row));
    if (!findings.oversized.empty() && findings.reason.empty())
        findings.reason = "the values of " + std::to_string(findings.oversized.size()) +
                          " keys are longer than " + std::to_string(kMostStoredBytes >> 20) +
                          " MiB, far more than a save of this game holds";
    if (findings.unreadable || !findings.failedKeys.empty() || !findings.oversized.empty()) {
        if (findings.reason.empty()) findings.reason = "some values fail their checksum";
        Abandon();
        return OpenStatus::Damaged;
    }
    return OpenStatus::Opened;
}

SettingsDatabase::OpenStatus SettingsDatabase::Prepare(int64_t layout, OpenFindings& findings) {
    std::string err;
    if (sqlite3_db_readonly(db_, "main") == 1) {
        // Writable on the disk, yet SQLite will not write it: its header asks for a newer SQLite,
        // which no version of this game wrote. Its values were read; they go into a fresh file.
        int writable = 0;
        sqlite3_vfs* vfs = sqlite3_vfs_find(Vfs());
        if (vfs != nullptr &&
            vfs->xAccess(vfs, path_.c_str(), SQLITE_ACCESS_READWRITE, &writable) == SQLITE_OK &&
            writable != 0) {
            findings.unreadable = true;
            findings.reason = "its header is damaged: SQLite would only read it";
            Abandon();
            return OpenStatus::Damaged;
        }
        readOnly_ = true;
        return OpenStatus::Opened;
    }
    if (layout == 1) {
        // A save from before the checksums: give every row its checksum, in one transaction.
        if (!Exec("BEGIN IMMEDIATE; ALTER TABLE settings ADD COLUMN checksum INTEGER", err)) {
            Exec("ROLLBACK", err);
            findings.reason = "adding the checksums: " + err;
            Abandon();
            return OpenStatus::Failed;
        }
        sqlite3_stmt* update = nullptr;
        int rc =
            sqlite3_prepare_v2(db_, "UPDATE settings SET checksum = ?1 WHERE key = ?2", -1, &update, nullptr);
        for (const LoadedRow& row : findings.rows) {
            if (rc != SQLITE_OK) break;
            sqlite3_bind_int64(update, 1, RowChecksum(row.key, row.value));
            sqlite3_bind_text(update, 2, row.key.data(), static_cast<int>(row.key.size()), SQLITE_STATIC);
            rc = sqlite3_step(update);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
            sqlite3_reset(update);
        }
        sqlite3_finalize(update);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db_, "PRAGMA user_version=2; COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            findings.reason = "adding the checksums: " + std::string(sqlite3_errmsg(db_));
            Exec("ROLLBACK", err);
            Abandon();
            return OpenStatus::Failed;
        }
    }

    // The write-ahead journal makes a save one append; the main connection never syncs (the
    // flusher does, on its own thread) and never copies the journal into the main file itself.
    std::string mode;
    int rc = Query(db_, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { mode = ColumnBytes(s, 0); });
    if (rc != SQLITE_OK) return Fail(rc, "journal mode", findings);
    if (!Exec("PRAGMA synchronous=OFF; PRAGMA wal_autocheckpoint=0", err)) {
        findings.reason = "journal settings: " + err;
        Abandon();
        return OpenStatus::Failed;
    }
    for (auto [stmt, sql] : {std::pair{&upsert_, kUpsert}, std::pair{&begin_, "BEGIN IMMEDIATE"},
                             std::pair{&commit_, "COMMIT"}, std::pair{&rollback_, "ROLLBACK"}}) {
        rc = sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, "prepare", findings);
    }
    return OpenStatus::Opened;
}

bool SettingsDatabase::Write(const std::vector<PendingRow>& rows, std::string& error) {
    if (db_ == nullptr) {
        error = "the store is not open";
        return false;
    }
    if (readOnly_ || upsert_ == nullptr) {
        error = "the save file or its folder is read-only";
        return false;
    }
    if (!Step(begin_, error)) return false;
    for (const PendingRow& row : rows) {
        const StoredValue& v = *row.value;
        // An empty view may carry a null pointer, which SQLite would bind as NULL.
        const char* key = row.key.empty() ? "" : row.key.data();
        sqlite3_bind_text(upsert_, 1, key, static_cast<int>(row.key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert_, 2, KindName(v.kind), -1, SQLITE_STATIC);
        switch (v.kind) {
            case Kind::Int:
                sqlite3_bind_int64(upsert_, 3, v.intValue);
                break;
            case Kind::Float:
                sqlite3_bind_int64(upsert_, 3, std::bit_cast<uint32_t>(v.floatValue));
                break;
            case Kind::String:
                sqlite3_bind_blob(upsert_, 3, v.stringValue.data(), static_cast<int>(v.stringValue.size()),
                                  SQLITE_STATIC);
                break;
        }
        sqlite3_bind_int64(upsert_, 4, RowChecksum(row.key, v));
        const bool ok = Step(upsert_, error);
        sqlite3_clear_bindings(upsert_);
        if (!ok) {
            std::string ignored;
            Step(rollback_, ignored);
            return false;
        }
    }
    if (!Step(commit_, error)) {
        std::string ignored;
        Step(rollback_, ignored);
        return false;
    }
    commits_.fetch_add(1, std::memory_order_release);
    return true;
}

void SettingsDatabase::EmptyJournal() {
    if (db_ == nullptr || readOnly_) return;
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

std::string SettingsDatabase::SetAside(const std::string& path, std::string& error) {
    return PutAside(path, error, RenameNoReplace, "move");
}

std::string SettingsDatabase::CopyAside(const std::string& path, std::string& error) {
    return PutAside(path, error, CopyNoReplace, "copy");
}

}  // namespace pw::settings_detail
