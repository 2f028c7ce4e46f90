#include "platform/host/settings_lock.h"

#include <filesystem>

#ifndef __EMSCRIPTEN__
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pw::settings_detail {
namespace {

#ifndef __EMSCRIPTEN__
constexpr const char* kLockFileName = "settings.lock";

std::string LockPath(const std::string& folder) {
    return (std::filesystem::path(folder) / kLockFileName).string();
}

// A record lock on the whole file: it belongs to the process, the kernel releases it when the
// process ends, and F_GETLK names the holder.
struct flock WholeFile(short type) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0;
    return l;
}

// The holder of the lock on `fd`'s file as another process sees it: 0 when free.
long Holder(int fd) {
    struct flock l = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_GETLK, &l) != 0 || l.l_type == F_UNLCK) return 0;
    return l.l_pid > 0 ? static_cast<long>(l.l_pid) : -1;
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// One page, one game: the browser's storage has no locks to take.
long SaveFolderLock::Take(const std::string&) {
    return 0;
}
void SaveFolderLock::Release() {}
long SaveFolderLock::HolderOf(const std::string&) {
    return 0;
}
#else
long SaveFolderLock::Take(const std::string& folder) {
    Release();
    const int fd = ::open(LockPath(folder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return 0;  // a read-only folder: nothing can be saved there to mix up
    struct flock l = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_SETLK, &l) == 0) {
        fd_ = fd;
        return 0;
    }
    const int error = errno;
    long holder = 0;
    if (error == EACCES || error == EAGAIN) {
        holder = Holder(fd);
        if (holder == 0 && ::fcntl(fd, F_SETLK, &l) == 0) {  // the holder ended in between
            fd_ = fd;
            return 0;
        }
        if (holder == 0) holder = -1;
    }
    ::close(fd);
    return holder;  // 0 for any other failure: no lock support there
}

void SaveFolderLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing drops the process's lock on the file
    fd_ = -1;
}

long SaveFolderLock::HolderOf(const std::string& folder) {
    const int fd = ::open(LockPath(folder).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const long holder = Holder(fd);
    ::close(fd);
    return holder;
}
#endif

}  // namespace pw::settings_detail
