/*
 * Compares the main connection's save counter with the count last made durable and, when they
 * differ, runs a passive SQLite checkpoint on a second connection. With threads, Run() sleeps on
 * wake_, calls Pass() with the mutex released, then signals done_ for WaitUntilFlushed(); without
 * them, Poll() and its siblings call Pass() directly. Either way flushed_ moves only after a
 * complete checkpoint, so a failed or partial one is tried again on a later pass.
 */
#include "platform/host/settings_flusher.h"

#include <sqlite3.h>

#include <chrono>

#include "platform/host/settings_database.h"

namespace pw::settings_detail {
namespace {
constexpr auto kInterval = std::chrono::milliseconds(1000);
}

#if PW_SETTINGS_FLUSHER_THREAD
void SettingsFlusher::Start(const std::string& path, const std::atomic<uint64_t>* commits) {
    // The old thread must be joined first: it reads commits_, and assigning over a joinable
    // std::thread terminates the program.
    Stop();
    commits_ = commits;
    flushed_ = commits->load(std::memory_order_acquire);
    stop_ = false;
    soon_ = false;
    thread_ = std::thread([this, path] { Run(path); });
}

// Makes no last pass: stop_ wins over a pending soon_, so call WaitUntilFlushed() first if the
// saves must reach the main file.
void SettingsFlusher::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SettingsFlusher::FlushSoon() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        soon_ = true;
    }
    wake_.notify_all();
}

bool SettingsFlusher::WaitUntilFlushed(int timeoutMs) {
    if (!thread_.joinable() || commits_ == nullptr) return false;
    const uint64_t target = commits_->load(std::memory_order_acquire);
    FlushSoon();
    std::unique_lock<std::mutex> lock(mutex_);
    return done_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return Flushed() >= target; });
}

void SettingsFlusher::Run(const std::string& path) {
    sqlite3* db = nullptr;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, kInterval, [&] { return stop_ || soon_; });
        if (stop_) break;
        soon_ = false;
        if (commits_->load(std::memory_order_acquire) == Flushed()) continue;
        // The disk work runs unlocked so FlushSoon() and TakeError() never wait for it; a soon_
        // set meanwhile makes the next wait return at once.
        lock.unlock();

        std::string error;
        Pass(path, db, error);

        lock.lock();
        if (!error.empty()) error_ = error;
        done_.notify_all();
    }
    lock.unlock();
    if (db != nullptr) sqlite3_close_v2(db);
}
#else
namespace {
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void SettingsFlusher::Start(const std::string& path, const std::atomic<uint64_t>* commits) {
    Stop();
    commits_ = commits;
    flushed_ = commits->load(std::memory_order_acquire);
    path_ = path;
    lastPassMs_ = NowMs();
    running_ = true;
}

void SettingsFlusher::Stop() {
    if (!running_) return;
    running_ = false;
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SettingsFlusher::PassNow() {
    lastPassMs_ = NowMs();
    if (commits_->load(std::memory_order_acquire) == Flushed()) return;
    std::string error;
    Pass(path_, db_, error);
    if (!error.empty()) error_ = error;
}

void SettingsFlusher::Poll() {
    if (running_ && NowMs() - lastPassMs_ >= kInterval.count()) PassNow();
}

void SettingsFlusher::FlushSoon() {
    if (running_) PassNow();
}

bool SettingsFlusher::WaitUntilFlushed(int) {
    if (!running_ || commits_ == nullptr) return false;
    PassNow();
    return Flushed() >= commits_->load(std::memory_order_acquire);
}
#endif

std::string SettingsFlusher::TakeError() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string e;
    e.swap(error_);
    return e;
}

void SettingsFlusher::Pass(const std::string& path, sqlite3*& db, std::string& error) {
    // Read before the checkpoint, so a save landing during it is not counted: with target 7 and
    // save 8 arriving midway, flushed_ becomes 7 and the next pass still sees a difference.
    const uint64_t target = commits_->load(std::memory_order_acquire);
    if (db == nullptr) {
        const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, SettingsDatabase::Vfs());
        if (rc == SQLITE_OK) {
            // Otherwise closing this connection, if it were the last, would checkpoint and delete
            // the journal.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_busy_timeout(db, 1000);
            // The checkpoint syncs the journal before it copies it, and the main file after.
            sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
            // A first read opens the journal, which the checkpoint works on.
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        } else {
            error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            // SQLite usually hands back a handle even when opening fails; it must be closed, and
            // the null makes the next pass reopen.
            sqlite3_close_v2(db);
            db = nullptr;
        }
    }
    if (db != nullptr) {
        int inJournal = 0, copied = 0;
        const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &inJournal, &copied);
        // A passive checkpoint can succeed yet stop early because of a reader: 9 of 12 frames
        // copied leaves flushed_ alone.
        if (rc == SQLITE_OK && copied >= inJournal) {
            flushed_.store(target, std::memory_order_release);
        } else if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
            error = sqlite3_errmsg(db);
        }
    }
}

}  // namespace pw::settings_detail
