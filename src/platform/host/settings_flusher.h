// The store's background thread: once a second, when anything was saved since its last pass, it
// syncs the write-ahead journal and copies it into the main file (an SQLite checkpoint on a
// connection of its own). The game's thread only hands pages to the operating system, so it
// never waits for the disk; a killed process loses nothing that was saved, and the main file is
// at most a second behind. Only the settings store uses this.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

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
    bool Running() const { return thread_.joinable(); }

    // Makes the next pass happen now (the game is being paused) instead of within the second.
    void FlushSoon();
    // Blocks until every save counted so far is in the main file, or `timeoutMs` passed.
    bool WaitUntilFlushed(int timeoutMs);

    // Saves that are in the main file and synced.
    uint64_t Flushed() const { return flushed_.load(std::memory_order_acquire); }
    // The last error of a pass, taken (emptied) by the call; reported by the game's thread.
    std::string TakeError();

private:
    void Run(const std::string& path);

    const std::atomic<uint64_t>* commits_ = nullptr;
    std::atomic<uint64_t> flushed_{0};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    bool stop_ = false;
    bool soon_ = false;
    std::string error_;
};

}  // namespace pw::settings_detail
