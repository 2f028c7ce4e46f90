// The store's background thread: once a second, when anything was saved since its last pass, it
// syncs the write-ahead journal and copies it into the main file (an SQLite checkpoint on a
// connection of its own). The game's thread only hands pages to the operating system, so it
// never waits for the disk; a killed process loses nothing that was saved, and the main file is
// at most a second behind. Only the settings store uses this.
//
// Where there are no threads (the browser build), the same passes run on the game's thread:
// Poll(), called every frame, makes one when a second has passed, and FlushSoon() and
// WaitUntilFlushed() make one at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define PW_SETTINGS_FLUSHER_THREAD 0
#else
#define PW_SETTINGS_FLUSHER_THREAD 1
#endif

struct sqlite3;

namespace pw::settings_detail {

class SettingsFlusher {
public:
    SettingsFlusher() = default;
    ~SettingsFlusher() { Stop(); }
    SettingsFlusher(const SettingsFlusher&) = delete;
    SettingsFlusher& operator=(const SettingsFlusher&) = delete;

    // Starts the thread for the file at `path`; `commits` counts the saves of the main
    // connection and must outlive Stop().
    void Start(const std::string& path, const std::atomic<uint64_t>* commits);
    void Stop();
#if PW_SETTINGS_FLUSHER_THREAD
    bool Running() const {
        return thread_.joinable();
    }
    void Poll() {}
#else
    bool Running() const {
        return running_;
    }
    // The once-a-second pass, from the game's thread.
    void Poll();
#endif

    // Makes the next pass happen now (the game is being paused) instead of within the second.
    void FlushSoon();
    // Blocks until every save counted so far is in the main file, or `timeoutMs` passed.
    bool WaitUntilFlushed(int timeoutMs);

    // Saves that are in the main file and synced.
    uint64_t Flushed() const {
        return flushed_.load(std::memory_order_acquire);
    }
    // The last error of a pass, taken (emptied) by the call; reported by the game's thread.
    std::string TakeError();

private:
    // One pass: sync and copy the journal when anything was saved since the last; the connection
    // is opened on the first. Says what failed in `error`.
    void Pass(const std::string& path, sqlite3*& db, std::string& error);

    const std::atomic<uint64_t>* commits_ = nullptr;
    std::atomic<uint64_t> flushed_{0};
    std::mutex mutex_;
    std::string error_;
#if PW_SETTINGS_FLUSHER_THREAD
    void Run(const std::string& path);

    std::thread thread_;
    std::condition_variable wake_;
    std::condition_variable done_;
    bool stop_ = false;
    bool soon_ = false;
#else
    void PassNow();

    bool running_ = false;
    std::string path_;
    sqlite3* db_ = nullptr;
    int64_t lastPassMs_ = 0;
#endif
};

}  // namespace pw::settings_detail
