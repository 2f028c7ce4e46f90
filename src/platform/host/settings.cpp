#include "platform/host/settings.h"

#include <pwd.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/host/settings_database.h"
#include "platform/host/settings_flusher.h"
#include "platform/host/settings_lock.h"

namespace pw::Settings {
namespace {

using settings_detail::Kind;
using settings_detail::LoadedRow;
using settings_detail::OpenFindings;
using settings_detail::PendingRow;
using settings_detail::SaveFolderLock;
using settings_detail::SettingsDatabase;
using settings_detail::SettingsFlusher;
using settings_detail::StoredValue;

constexpr int64_t kAutosaveIntervalMs = 1000;
// After a failed save the next try waits this long, twice as long after each further failure,
// up to the longest wait.
constexpr int64_t kFirstRetryMs = 1000;
constexpr int64_t kLongestRetryMs = 60000;
constexpr const char* kFileName = "settings.db";

// Lets find() take a string_view, so reading an existing key builds no std::string.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct Entry {
    StoredValue value;
    bool dirty = false;
    bool typeWarned = false;  // a write of another type was refused and said so once
};

using Map = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

struct Store {
    Map values;
    // Nodes of `values` changed since the last save (node addresses survive rehashing).
    std::vector<Map::value_type*> dirty;
    std::vector<PendingRow> rows;  // reused by every save
    SettingsDatabase db;
    SaveFolderLock lock;  // held while a store on disk is open
    long openElsewhereBy = 0;
    std::string filePath;
    int64_t lastSaveMs = 0;
    std::function<int64_t()> autosaveClock;
    SettingsFlusher flusher;
    uint64_t emptiedAt = 0;  // saves counted when the journal was last emptied

    // Saving fails (full or read-only disk): since when, why, and when to try again.
    bool failing = false;
    std::time_t failingSince = 0;
    std::string failure;
    int64_t retryWaitMs = 0;
    int64_t nextTryMs = 0;
    bool flushFailed = false;

    ~Store() {
        // A quit that skipped Close() still keeps what was changed. No logging here: the log may
        // already be gone this late.
        if (db.IsOpen() && !dirty.empty()) {
            std::string ignored;
            Collect();
            db.Write(rows, ignored);
        }
        flusher.Stop();
        db.Close();
    }

    void Collect() {
        rows.clear();
        rows.reserve(dirty.size());
        for (Map::value_type* kv : dirty) rows.push_back({kv->first, &kv->second.value});
    }
};

Store& S() {
    static Store store;
    return store;
}

bool Attempt();
void ReportUnsaved(bool exiting);

int64_t AutosaveNow() {
    if (S().autosaveClock) return S().autosaveClock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const char* KindText(Kind k) {
    switch (k) {
        case Kind::Int:
            return "an int";
        case Kind::Float:
            return "a float";
        case Kind::String:
            return "a string";
    }
    return "a value";
}

// Pause is the last moment a phone reliably gives before it may end the process. The runtime
// keeps its pause listeners across resets, so one registration serves the whole run.
void ListenForPauseOnce() {
    static bool listening = false;
    if (listening) return;
    listening = true;
    Runtime::Get().AddPauseListener([](bool paused) {
        if (!paused) return;
        Store& s = S();
        if (s.filePath.empty()) return;
        if (!s.dirty.empty()) Attempt();
        s.flusher.FlushSoon();
        ReportUnsaved(false);
    });
}

void MarkDirty(Map::value_type& kv) {
    if (kv.second.dirty) return;
    kv.second.dirty = true;
    S().dirty.push_back(&kv);
}

// The existing entry for `key` if it has kind `k`; a new one if the key is absent; null (and one
// log line per key) if the key already holds another kind, which keeps its value.
Map::value_type* Writable(std::string_view key, Kind k) {
    Store& s = S();
    auto it = s.values.find(key);
    if (it == s.values.end()) {
        Entry e;
        e.value.kind = k;
        it = s.values.emplace(std::string(key), std::move(e)).first;
        MarkDirty(*it);
        return &*it;
    }
    if (it->second.value.kind == k) return &*it;
    if (!it->second.typeWarned) {
        it->second.typeWarned = true;
        Log::Error("Stored setting \"" + std::string(key) + "\" holds " + KindText(it->second.value.kind) +
                   "; writing " + KindText(k) + " to it was refused");
    }
    return nullptr;
}

const StoredValue* Readable(std::string_view key, Kind k) {
    const Store& s = S();
    auto it = s.values.find(key);
    if (it == s.values.end() || it->second.value.kind != k) return nullptr;
    return &it->second.value;
}

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return {};
}

}  // namespace

int32_t GetInt(std::string_view key, int32_t absent) {
    const StoredValue* v = Readable(key, Kind::Int);
    return v != nullptr ? v->intValue : absent;
}

float GetFloat(std::string_view key, float absent) {
    const StoredValue* v = Readable(key, Kind::Float);
    return v != nullptr ? v->floatValue : absent;
}

std::string GetString(std::string_view key, std::string_view absent) {
    const StoredValue* v = Readable(key, Kind::String);
    return v != nullptr ? v->stringValue : std::string(absent);
}

bool HasKey(std::string_view key) {
    return S().values.find(key) != S().values.end();
}

void SetInt(std::string_view key, int32_t value) {
    Map::value_type* kv = Writable(key, Kind::Int);
    if (kv == nullptr) return;
    StoredValue& v = kv->second.value;
    // An unchanged value needs no save (a new key is already marked with the default value).
    if (v.intValue == value) return;
    v.intValue = value;
    MarkDirty(*kv);
}

void SetFloat(std::string_view key, float value) {
    Map::value_type* kv = Writable(key, Kind::Float);
    if (kv == nullptr) return;
    StoredValue& v = kv->second.value;
    // Compared by bits: -0.0 after 0.0, or a NaN with another payload, is a change to keep.
    if (std::bit_cast<uint32_t>(v.floatValue) == std::bit_cast<uint32_t>(value)) return;
    v.floatValue = value;
    MarkDirty(*kv);
}

void SetString(std::string_view key, std::string_view value) {
    Map::value_type* kv = Writable(key, Kind::String);
    if (kv == nullptr) return;
    StoredValue& v = kv->second.value;
    if (v.stringValue == value) return;
    v.stringValue.assign(value);
    MarkDirty(*kv);
}

bool HasUnsavedChanges() {
    return !S().dirty.empty();
}

namespace {

std::string LocalTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

void NoteFailure(const std::string& error, bool saidAlready = false) {
    Store& s = S();
    const int64_t now = AutosaveNow();
    if (!s.failing) {
        s.failing = true;
        s.failingSince = std::time(nullptr);
        s.retryWaitMs = kFirstRetryMs;
        // Once per run of failures: the retries must not flood the log.
        if (!saidAlready)
            Log::Error("Stored settings could not be saved to " + s.filePath + " (" + error +
                       "); the changes are kept in memory and saving is retried");
    } else {
        s.retryWaitMs = std::min(s.retryWaitMs * 2, kLongestRetryMs);
    }
    s.failure = error;
    s.nextTryMs = now + s.retryWaitMs;
}

// The one line for the player when progress is not on the disk at exit or pause.
void ReportUnsaved(bool exiting) {
    Store& s = S();
    if (!s.failing || s.dirty.empty()) return;
    Log::Error(
        "Progress since " + LocalTime(s.failingSince) + " could not be saved to " + s.filePath + " (" +
        s.failure + "); " +
        (exiting ? "it is lost now that the game ends" : "it is kept in memory and saving is retried"));
}

void TakeRows(std::vector<LoadedRow>& rows, bool asChanged);
void StartFlusher();

// Back to a writable store after a read-only open, or after the store could not be opened at all.
bool Reconnect(std::string& error) {
    Store& s = S();
    OpenFindings found;
    if (s.db.Open(s.filePath, found) != SettingsDatabase::OpenStatus::Opened || s.db.IsReadOnly()) {
        error = found.reason.empty() ? "the save file or its folder is read-only" : found.reason;
        s.db.Abandon();
        return false;
    }
    TakeRows(found.rows, false);
    StartFlusher();
    return true;
}

// One try at writing what is pending, whatever the retry schedule says.
bool Attempt() {
    Store& s = S();
    s.lastSaveMs = AutosaveNow();
    if (s.dirty.empty()) return true;
    std::string error;
    if ((!s.db.IsOpen() || s.db.IsReadOnly()) && !Reconnect(error)) {
        NoteFailure(error);
        return false;
    }
    s.Collect();
    if (!s.db.Write(s.rows, error)) {
        NoteFailure(error);
        return false;
    }
    for (Map::value_type* kv : s.dirty) kv->second.dirty = false;
    s.dirty.clear();
    if (s.failing) Log::Info("Stored settings saved to " + s.filePath + " again");
    s.failing = false;
    return true;
}

}  // namespace

bool Save() {
    Store& s = S();
    // No store was ever opened (most tests): nothing to write to.
    if (s.filePath.empty()) return true;
    if (s.dirty.empty()) {
        s.lastSaveMs = AutosaveNow();
        return true;
    }
    if (s.failing && AutosaveNow() < s.nextTryMs) return false;
    return Attempt();
}

namespace {

// What was saved replaces what memory held, except changes not yet saved anywhere: those are
// newer than the file and go into it at the next save. `asChanged` marks the rows themselves
// as still to be saved (values rescued from a damaged file, for the fresh one).
void TakeRows(std::vector<LoadedRow>& rows, bool asChanged) {
    Store& s = S();
    if (!asChanged) std::erase_if(s.values, [](const Map::value_type& kv) { return !kv.second.dirty; });
    for (LoadedRow& row : rows) {
        if (s.values.find(row.key) != s.values.end()) continue;
        Entry e;
        e.value = std::move(row.value);
        auto it = s.values.emplace(std::move(row.key), std::move(e)).first;
        if (asChanged) MarkDirty(*it);
    }
}

void StartFlusher() {
    Store& s = S();
    s.flusher.Start(s.filePath, &s.db.Commits());
    s.emptiedAt = s.db.Commits().load();
    s.flushFailed = false;
}

std::string Quoted(const std::vector<std::string>& keys) {
    std::string out;
    constexpr size_t kShown = 10;
    for (size_t i = 0; i < keys.size() && i < kShown; ++i) {
        if (i > 0) out += ", ";
        out += "\"";
        for (const char c : keys[i]) {
            const auto u = static_cast<unsigned char>(c);
            out.push_back(u < 0x20 || u == 0x7f ? '?' : c);
        }
        out += "\"";
    }
    if (keys.size() > kShown) out += " and " + std::to_string(keys.size() - kShown) + " more";
    return out;
}

// The line for a file that was set aside: what was wrong, where it went, what was kept.
std::string AsideLine(const std::string& path, const OpenFindings& f, const std::string& aside) {
    const std::string moved = "; moved it to " + aside;
    if (f.empty) return "Stored settings file " + path + " is empty (0 bytes)" + moved + " and started fresh";
    if (f.foreign)
        return "Stored settings file " + path + " is not a save of this game (" + f.reason + ")" + moved +
               " and started fresh";
    std::string line = "Stored settings file " + path;
    if (!f.unreadable && f.oversized.empty() && (!f.failedKeys.empty() || f.unnamedFailures > 0)) {
        line += " holds values that fail their checksum" + moved;
    } else {
        line += " could not be read (" + f.reason + ")" + moved;
    }
    if (f.rows.empty()) return line + " and started fresh";
    line += "; kept the " + std::to_string(f.rows.size()) + " values that could be read";
    if (!f.oversized.empty()) line += "; left out the too long " + Quoted(f.oversized);
    if (!f.failedKeys.empty()) line += "; lost " + Quoted(f.failedKeys);
    if (f.unnamedFailures > 0)
        line += (f.failedKeys.empty() ? "; lost " : " and ") + std::to_string(f.unnamedFailures) +
                " values whose keys cannot be read";
    return line;
}

}  // namespace

bool Open(const std::string& directory) {
    Store& s = S();
    Close();
    s.openElsewhereBy = 0;
    if (directory.empty()) {
        Log::Error("Stored settings: no folder to keep them in; the game runs without saving");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        Log::Error("Stored settings: cannot create the folder " + directory + " (" + ec.message() +
                   "); the game runs without saving");
        return false;
    }
    if (const long holder = s.lock.Take(directory); holder != 0) {
        s.openElsewhereBy = holder;  // the caller says so: mixing two games' progress loses both
        return false;
    }
    const std::string path = (std::filesystem::path(directory) / kFileName).string();

    s.filePath = path;
    s.failing = false;
    OpenFindings found;
    auto status = s.db.Open(path, found);
    if (!found.journalDamage.empty()) {
        Log::Error("Stored settings journal " + path + "-wal is damaged (" + found.journalDamage + ")" +
                   (found.journalCopy.empty() ? std::string()
                                              : "; a copy is kept at " + found.journalCopy + "-wal") +
                   "; the game goes on from the last save before the damage");
    }
    std::vector<LoadedRow> rescued;
    if (status == SettingsDatabase::OpenStatus::Damaged) {
        std::string error;
        const std::string aside = SettingsDatabase::SetAside(path, error);
        if (aside.empty()) {
            Log::Error("Stored settings file " + path + " could not be read (" + found.reason +
                       ") nor moved aside (" + error + "); the game runs without saving");
            s.filePath.clear();
            s.lock.Release();
            return false;
        }
        Log::Error(AsideLine(path, found, aside));
        rescued = std::move(found.rows);
        status = s.db.Open(path, found);
    }
    if (status == SettingsDatabase::OpenStatus::Failed) {
        // A full disk or a read-only folder: the save is still there to play on with.
        const std::string reason = found.reason;
        if (rescued.empty() && s.db.OpenReadOnly(path, found) == SettingsDatabase::OpenStatus::Opened) {
            Log::Warning(
                "Stored settings file " + path + " cannot be written (" + reason +
                "); it was loaded as it is, the game keeps its progress in memory and saving is retried");
            TakeRows(found.rows, false);
        } else {
            Log::Error("Stored settings file " + path + " could not be opened (" + reason +
                       "); the game keeps its progress in memory and saving is retried");
        }
        TakeRows(rescued, true);
        NoteFailure(reason, true);
        ListenForPauseOnce();
        s.lastSaveMs = AutosaveNow();
        return true;
    }
    if (status != SettingsDatabase::OpenStatus::Opened) {
        Log::Error("Stored settings file " + path + " could not be opened (" + found.reason +
                   "); the game runs without saving");
        s.filePath.clear();
        s.lock.Release();
        return false;
    }

    TakeRows(found.rows, false);
    TakeRows(rescued, true);
    StartFlusher();
    s.lastSaveMs = AutosaveNow();
    ListenForPauseOnce();
    if (!rescued.empty()) Save();
    return true;
}

void OpenInMemory() {
    Close();
    S().values.clear();
    S().dirty.clear();
}

void Close() {
    Store& s = S();
    if (s.filePath.empty()) return;
    // One last try, whatever the retry schedule says; what still cannot be written is said.
    if (!s.dirty.empty()) Attempt();
    ReportUnsaved(true);
    s.flusher.Stop();
    s.db.Close();
    s.lock.Release();
    s.filePath.clear();
    s.failing = false;
}

long OpenElsewhereBy() {
    return S().openElsewhereBy;
}

long OpenElsewhereIn(const std::string& directory) {
    return SaveFolderLock::HolderOf(directory);
}

bool WaitForDiskForTests(int timeoutMs) {
    Store& s = S();
    if (!s.db.IsOpen() || s.db.IsReadOnly()) return false;
    return s.flusher.WaitUntilFlushed(timeoutMs);
}

void UseSqliteVfsForTests(const char* name) {
    SettingsDatabase::SetVfs(name);
}

std::string DefaultDirectory(const std::string& overrideDir) {
    if (!overrideDir.empty()) return overrideDir;
    if (const char* dir = std::getenv("PUMPWORKS_SAVE_DIR"); dir != nullptr && *dir != '\0') return dir;
    // A relative XDG_DATA_HOME is invalid and to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return (std::filesystem::path(xdg) / "pumpworks").string();
    const std::string home = HomeDirectory();
    if (home.empty()) return {};
    return (std::filesystem::path(home) / ".local" / "share" / "pumpworks").string();
}

std::string FilePath() {
    return S().db.IsOpen() || S().failing ? S().filePath : std::string();
}

void ResetForTests() {
    Store& s = S();
    Close();
    s.values.clear();
    s.dirty.clear();
    s.rows.clear();
    s.failing = false;
    s.autosaveClock = nullptr;
}

void SetAutosaveClock(std::function<int64_t()> nowMilliseconds) {
    S().autosaveClock = std::move(nowMilliseconds);
}

void AutosaveCheck() {
    Store& s = S();
    if (s.filePath.empty()) return;
    const int64_t now = AutosaveNow();
    // A clock that went back (its source was replaced after the store opened) starts the
    // second from now rather than holding every save off until it catches up.
    if (now < s.lastSaveMs) s.lastSaveMs = now;
    if (!s.dirty.empty()) {
        if (s.failing) {
            if (now >= s.nextTryMs) Attempt();
        } else if (now - s.lastSaveMs >= kAutosaveIntervalMs) {
            Save();
        }
    }
    if (!s.db.IsOpen() || !s.flusher.Running()) return;
    s.flusher.Poll();  // the pass itself where there is no thread for it
    if (std::string e = s.flusher.TakeError(); !e.empty() && !s.flushFailed) {
        s.flushFailed = true;
        Log::Warning("Stored settings: the saves could not be synced into " + s.filePath + " (" + e +
                     "); they are in its journal and syncing is retried");
    }
    // Once the main file has everything, the journal is emptied: a journal damaged later then
    // cannot take the game back behind the main file.
    const uint64_t commits = s.db.Commits().load(std::memory_order_acquire);
    if (commits != s.emptiedAt && s.flusher.Flushed() == commits) {
        s.db.EmptyJournal();
        s.emptiedAt = commits;
        s.flushFailed = false;
    }
}

}  // namespace pw::Settings
