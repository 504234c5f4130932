/*
 * Puts a SQLite file layer of its own in front of the system's one and forwards calls to it,
 * except where the living FaultyVfs asks for a failure. The constructor publishes the object in
 * `g_faults` and makes the layer the default; `xOpen` then gives each opened file the `kMethods`
 * table, whose reads and writes look at `g_faults` on each call. Error codes can therefore be
 * switched on and off under an open connection, while `readOnlyFile` counts only at the moment of
 * opening. The destructor clears `g_faults` and restores the earlier default.
 */
#include "support/faulty_vfs.h"

#include <cstring>
#include <sqlite3.h>
#include <stdexcept>

namespace verdanel::test {

namespace {

// Null while no FaultyVfs lives, so each use tests it first.
FaultyVfs* g_faults = nullptr;
// Set in `faultyLayer` before the layer is registered, so the callbacks use it without a check.
sqlite3_vfs* g_real = nullptr;

// Our file: the real layer's file follows it in the same allocation.
struct File {
    // Has to stay the first member: SQLite only knows a sqlite3_file*, and the casts to File* need
    // both at the same address.
    sqlite3_file base;
    sqlite3_file* real;
    bool mainDb;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int xClose(sqlite3_file* f) {
    sqlite3_file* r = real(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    const File* file = reinterpret_cast<File*>(f);
    // Only the start of a read is compared: with `readFromOffset` 8192, a read at 4096 passes and
    // one at 8192 fails.
    if (g_faults && file->mainDb && g_faults->readError && offset >= g_faults->readFromOffset)
        return g_faults->readError;
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    // `mainDb` is not asked, so journal and log writes fail too, and nothing reaches the real
    // file.
    if (g_faults && g_faults->writeError) return g_faults->writeError;
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int xSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int xUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }

// Version 2 includes the shared memory calls that write-ahead logging needs. The two null entries
// belong to version 3 (memory-mapped pages), so SQLite does not use them and page reads keep
// coming through `xRead`.
const sqlite3_io_methods kMethods = {
    2,           xClose,      xRead,     xWrite,         xTruncate, xSync,    xFileSize,
    xLock,       xUnlock,     xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
    xShmMap,     xShmLock,    xShmBarrier, xShmUnmap,     nullptr,   nullptr,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    // The real layer's file starts right after ours, in the extra bytes that `szOsFile` asks
    // SQLite to allocate.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    // SQLite looks at this even after a failed open and calls `xClose` when it is set, so it stays
    // null until the real open succeeds.
    file->base.pMethods = nullptr;
    // Temporary files come without a name. SQLite passes the full path here, so `readOnlyFile`
    // must hold the full path as well.
    if (g_faults && file->mainDb && name && !g_faults->readOnlyFile.empty() && g_faults->readOnlyFile == name &&
        (flags & SQLITE_OPEN_READWRITE)) {
        // The create flag goes too, as it is only valid together with read-write.
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    // Tells SQLite which mode it really got, so that it treats the database as read-only.
    if (rc == SQLITE_OK && outFlags && (flags & SQLITE_OPEN_READONLY)) *outFlags = flags;
    if (rc == SQLITE_OK && file->real->pMethods) file->base.pMethods = &kMethods;
    return rc;
}
// These calls hand over `g_real` instead of the layer they were called on, since the real one may
// read its own structure.
int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void xDlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_real->xDlSym(g_real, handle, symbol); }
void xDlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int xSleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int xCurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int xGetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

// Registered once and never removed: a connection opened through it may outlive the object that
// switched the faults on, and then simply passes through.
sqlite3_vfs* faultyLayer() {
    static sqlite3_vfs* vfs = [] {
        // Our layer is not registered yet, so this finds the system's default and forwarding
        // cannot loop back.
        g_real = sqlite3_vfs_find(nullptr);
        auto* v = new sqlite3_vfs{};
        v->iVersion = 2;
        v->szOsFile = int(sizeof(File)) + g_real->szOsFile;
        v->mxPathname = g_real->mxPathname;
        v->zName = "verdanel-faulty";
        v->xOpen = xOpen;
        v->xDelete = xDelete;
        v->xAccess = xAccess;
        v->xFullPathname = xFullPathname;
        v->xDlOpen = xDlOpen;
        v->xDlError = xDlError;
        v->xDlSym = xDlSym;
        v->xDlClose = xDlClose;
        v->xRandomness = xRandomness;
        v->xSleep = xSleep;
        v->xCurrentTime = xCurrentTime;
        v->xGetLastError = xGetLastError;
        v->xCurrentTimeInt64 = xCurrentTimeInt64;
        // Registered without becoming the default; the constructor does that.
        sqlite3_vfs_register(v, 0);
        return v;
    }();
    return vfs;
}

}  // namespace

FaultyVfs::FaultyVfs() : m_vfs(faultyLayer()), m_previous(sqlite3_vfs_find(nullptr)) {
    // Thrown before any shared state changes, and no destructor runs for this object, so the first
    // one keeps its faults and stays the default.
    if (g_faults) throw std::logic_error("one FaultyVfs at a time");
    g_faults = this;
    // Registering a known layer again just moves it to the default place.
    sqlite3_vfs_register(m_vfs, 1);
}

FaultyVfs::~FaultyVfs() {
    g_faults = nullptr;
    sqlite3_vfs_register(m_previous, 1);
}

}  // namespace verdanel::test
