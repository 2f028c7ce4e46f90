#include "platform/settings.h"

#include <pwd.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/settings_database.h"

namespace pw::Settings {
namespace {

using settings_detail::Kind;
using settings_detail::LoadedRow;
using settings_detail::PendingRow;
using settings_detail::SettingsDatabase;
using settings_detail::StoredValue;

constexpr int64_t kAutosaveIntervalMs = 1000;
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
    std::string filePath;
    int64_t lastSaveMs = 0;
    std::function<int64_t()> autosaveClock;
    bool lastSaveFailed = false;

    ~Store() {
        // A quit that skipped Close() still keeps what was changed. No logging here: the log may
        // already be gone this late.
        if (db.IsOpen() && !dirty.empty()) {
            std::string ignored;
            Collect();
            db.Write(rows, ignored);
        }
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
        if (paused) Save();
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

bool Save() {
    Store& s = S();
    if (!s.db.IsOpen()) return true;
    s.lastSaveMs = AutosaveNow();
    if (s.dirty.empty()) return true;
    s.Collect();
    std::string error;
    if (!s.db.Write(s.rows, error)) {
        // Once per run of failures: the autosave retries every second and must not flood the log.
        if (!s.lastSaveFailed) {
            Log::Error("Stored settings could not be saved to " + s.filePath + " (" + error +
                       "); the changes are kept in memory and saving is retried");
        }
        s.lastSaveFailed = true;
        return false;
    }
    for (Map::value_type* kv : s.dirty) kv->second.dirty = false;
    s.dirty.clear();
    if (s.lastSaveFailed) Log::Info("Stored settings saved to " + s.filePath + " again");
    s.lastSaveFailed = false;
    return true;
}

bool Open(const std::string& directory) {
    Store& s = S();
    if (s.db.IsOpen()) Close();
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
    const std::string path = (std::filesystem::path(directory) / kFileName).string();

    std::vector<LoadedRow> rows;
    std::string reason;
    auto status = s.db.Open(path, rows, reason);
    if (status == SettingsDatabase::OpenStatus::Damaged) {
        std::string error;
        const std::string aside = SettingsDatabase::SetAside(path, error);
        if (aside.empty()) {
            Log::Error("Stored settings file " + path + " could not be read (" + reason +
                       ") nor moved aside (" + error + "); the game runs without saving");
            return false;
        }
        Log::Error("Stored settings file " + path + " could not be read (" + reason + "); moved it to " +
                   aside + " and started fresh");
        status = s.db.Open(path, rows, reason);
    }
    if (status != SettingsDatabase::OpenStatus::Opened) {
        Log::Error("Stored settings file " + path + " could not be opened (" + reason +
                   "); the game runs without saving");
        return false;
    }

    // What was saved replaces what memory held, except changes not yet saved anywhere: those are
    // newer than the file and go into it at the next save.
    std::erase_if(s.values, [](const Map::value_type& kv) { return !kv.second.dirty; });
    for (LoadedRow& row : rows) {
        if (s.values.find(row.key) != s.values.end()) continue;
        Entry e;
        e.value = std::move(row.value);
        s.values.emplace(std::move(row.key), std::move(e));
    }
    s.filePath = path;
    s.lastSaveMs = AutosaveNow();
    s.lastSaveFailed = false;
    ListenForPauseOnce();
    return true;
}

void OpenInMemory() {
    Close();
    S().values.clear();
    S().dirty.clear();
}

void Close() {
    Store& s = S();
    if (!s.db.IsOpen()) return;
    Save();
    s.db.Close();
    s.filePath.clear();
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
    return S().filePath;
}

void ResetForTests() {
    Store& s = S();
    Close();
    s.values.clear();
    s.dirty.clear();
    s.rows.clear();
    s.lastSaveFailed = false;
    s.autosaveClock = nullptr;
}

void SetAutosaveClock(std::function<int64_t()> nowMilliseconds) {
    S().autosaveClock = std::move(nowMilliseconds);
}

void AutosaveCheck() {
    Store& s = S();
    if (!s.db.IsOpen() || s.dirty.empty()) return;
    const int64_t now = AutosaveNow();
    // A clock that went back (its source was replaced after the store opened) starts the
    // second from now rather than holding every save off until it catches up.
    if (now < s.lastSaveMs) s.lastSaveMs = now;
    if (now - s.lastSaveMs < kAutosaveIntervalMs) return;
    Save();
}

}  // namespace pw::Settings
