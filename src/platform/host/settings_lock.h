// One game per save folder: the store holds an advisory lock on the file settings.lock in its
// folder while it is open. The kernel drops the lock when the holding process ends in any way, a
// kill included, so a lock is never left behind. Where the folder's file system has no locks
// (the browser's storage, some network mounts) saving goes on unlocked: a failing lock call is
// taken as "no lock support", never as "locked".
#pragma once

#include <string>

namespace pw::settings_detail {

class SaveFolderLock {
public:
    SaveFolderLock() = default;
    ~SaveFolderLock() { Release(); }
    SaveFolderLock(const SaveFolderLock&) = delete;
    SaveFolderLock& operator=(const SaveFolderLock&) = delete;

    // Takes the lock of `folder` (an existing folder). Returns 0 when this process holds it now
    // (or locks are not supported there), else the id of the process that holds it (-1 when
    // another holds it but its id is not known).
    long Take(const std::string& folder);
    void Release();

    // The id of another process holding the lock of `folder`, or 0 when none does (or when
    // locks are not supported there). Takes nothing.
    static long HolderOf(const std::string& folder);

private:
    [[maybe_unused]] int fd_ = -1;  // the browser's build takes no lock
};

}  // namespace pw::settings_detail
