/*
 * Puts a layer between SQLite and its default VFS that forwards calls but can refuse changes or
 * skip syncs on demand. Install registers the layer and points pw::Settings at it; SetMode and
 * SetSyncs then steer it, and TakeRefusedWrites tells how many operations were turned away. The
 * file and VFS callbacks read the shared atomics on each call, so a switch also affects files that
 * are already open.
 */
#include "support/faulty_disk.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

#include "platform/host/settings.h"

namespace pwtest::faulty_disk {
namespace {

constexpr const char* kName = "pwtest-faulty-disk";
std::atomic<Mode> gMode{Mode::Healthy};
std::atomic<int> gRefused{0};
std::atomic<bool> gSyncs{true};
// The default VFS, set by Install. The VFS callbacks use it without a check, so nothing may open a
// file through this layer before then.
sqlite3_vfs* gReal = nullptr;

// SQLite passes handles around as sqlite3_file pointers and the callbacks cast them back to File,
// so base must stay the first member.
struct File {
    sqlite3_file base;
    sqlite3_file* real;  // allocated right behind this struct
};

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

// Counts the refusal and picks the error SQLite sees: SQLITE_FULL for a full disk, otherwise
// SQLITE_READONLY.
int Refusal() {
    gRefused.fetch_add(1);
    return gMode.load() == Mode::Full ? SQLITE_FULL : SQLITE_READONLY;
}

int Close(sqlite3_file* f) {
    // Open zeroes the real handle, so its method table is null if the real open never filled it
    // in, and there is nothing to close.
    const int rc = Real(f)->pMethods != nullptr ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
    return rc;
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return Real(f)->pMethods->xRead(Real(f), buf, n, off);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    // Both faulty modes refuse before the real file is touched, so no part of the block is
    // written.
    if (gMode.load() != Mode::Healthy) return Refusal();
    return Real(f)->pMethods->xWrite(Real(f), buf, n, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    // A full disk can still shrink a file, so only ReadOnly refuses here.
    if (gMode.load() == Mode::ReadOnly) return Refusal();
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    // Reports success without syncing; the writes themselves still reach the real file.
    if (!gSyncs.load()) return SQLITE_OK;
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), off, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    return Real(f)->pMethods->xUnfetch(Real(f), off, p);
}

// The entries are matched by position and must follow the order of sqlite3_io_methods. Version 3
// tells SQLite that the shared-memory and fetch entries are present, and these forward to the same
// entries of the real file.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    // The real handle starts directly after File, inside the block SQLite allocates from szOsFile.
    // With 8-byte pointers File takes 16 bytes, so it begins at byte 16.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    std::memset(file->real, 0, static_cast<size_t>(gReal->szOsFile));
    // SQLite calls xClose only on a handle whose method table is set, so the table stays null
    // until the real open has succeeded.
    file->base.pMethods = nullptr;
    if (gMode.load() == Mode::ReadOnly && (flags & SQLITE_OPEN_READWRITE) != 0) {
        // As the real one does on a read-only file system: open for reading, or not at all.
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = gReal->xOpen(gReal, name, file->real, flags, outFlags);
    if (rc == SQLITE_OK) file->base.pMethods = &kMethods;
    return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    // Deleting needs no free space, so a full disk still lets SQLite remove its journal.
    if (gMode.load() == Mode::ReadOnly) return Refusal();
    return gReal->xDelete(gReal, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    const int rc = gReal->xAccess(gReal, name, flags, out);
    // Only the question whether the file is writable gets a changed answer; existence checks keep
    // the real one.
    if (rc == SQLITE_OK && flags == SQLITE_ACCESS_READWRITE && gMode.load() == Mode::ReadOnly) *out = 0;
    return rc;
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return gReal->xFullPathname(gReal, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return gReal->xDlOpen(gReal, name);
}
void DlError(sqlite3_vfs*, int n, char* msg) {
    gReal->xDlError(gReal, n, msg);
}
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
    return gReal->xDlSym(gReal, h, sym);
}
void DlClose(sqlite3_vfs*, void* h) {
    gReal->xDlClose(gReal, h);
}
int Randomness(sqlite3_vfs*, int n, char* out) {
    return gReal->xRandomness(gReal, n, out);
}
int Sleep(sqlite3_vfs*, int us) {
    return gReal->xSleep(gReal, us);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return gReal->xCurrentTime(gReal, out);
}
int GetLastError(sqlite3_vfs*, int n, char* out) {
    // This entry may be null in a VFS, and 0 then stands for no error.
    return gReal->xGetLastError != nullptr ? gReal->xGetLastError(gReal, n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return gReal->xCurrentTimeInt64(gReal, out);
}

// SQLite keeps the pointer it is given at registration, so this must have static lifetime.
sqlite3_vfs gVfs;

}  // namespace

void Install() {
    // The static initialiser registers once per process, however often Install is called; the
    // state below is reset on each call.
    static const bool registered = [] {
        gReal = sqlite3_vfs_find(nullptr);
        gVfs = sqlite3_vfs{};
        // Version 2 is what makes SQLite look at xCurrentTimeInt64.
        gVfs.iVersion = 2;
        // Room for File and the real handle behind it; Open relies on this sum.
        gVfs.szOsFile = static_cast<int>(sizeof(File)) + gReal->szOsFile;
        gVfs.mxPathname = gReal->mxPathname;
        gVfs.zName = kName;
        gVfs.xOpen = Open;
        gVfs.xDelete = Delete;
        gVfs.xAccess = Access;
        gVfs.xFullPathname = FullPathname;
        gVfs.xDlOpen = DlOpen;
        gVfs.xDlError = DlError;
        gVfs.xDlSym = DlSym;
        gVfs.xDlClose = DlClose;
        gVfs.xRandomness = Randomness;
        gVfs.xSleep = Sleep;
        gVfs.xCurrentTime = CurrentTime;
        gVfs.xGetLastError = GetLastError;
        gVfs.xCurrentTimeInt64 = CurrentTimeInt64;
        // The 0 keeps the layer from becoming the default, so only connections that ask for it by
        // name go through it.
        return sqlite3_vfs_register(&gVfs, 0) == SQLITE_OK;
    }();
    (void)registered;
    gMode = Mode::Healthy;
    gRefused = 0;
    gSyncs = true;
    pw::Settings::UseSqliteVfsForTests(kName);
}

// Leaves the VFS registered and the refusal count as it stands, so the count can still be taken
// afterwards, until the next Install clears it.
void Uninstall() {
    gMode = Mode::Healthy;
    gSyncs = true;
    pw::Settings::UseSqliteVfsForTests(nullptr);
}

void SetSyncs(bool on) {
    gSyncs = on;
}

void SetMode(Mode mode) {
    gMode = mode;
}

int TakeRefusedWrites() {
    // Reads and resets in one step, so a refusal arriving at the same moment is not lost. Refused
    // truncates and deletes are counted along with writes.
    return gRefused.exchange(0);
}

}  // namespace pwtest::faulty_disk
