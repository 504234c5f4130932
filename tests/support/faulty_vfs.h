#pragma once

#include <atomic>
#include <string>

struct sqlite3_vfs;

namespace verdanel::test {

// A SQLite file layer over the system's one that fails on demand, for storage faults without a
// full disk or root: while an object lives it is SQLite's default layer, so every connection opened
// meanwhile goes through it. Failures are SQLite result codes (SQLITE_FULL, SQLITE_IOERR_WRITE,
// SQLITE_IOERR_READ); 0 means none.
class FaultyVfs {
public:
    FaultyVfs();
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // Every write of every file (database, write-ahead log, shared memory file excluded) fails with
    // this code.
    std::atomic<int> writeError{0};
    // Reads of the database file at or after `readFromOffset` fail with this code (the header and
    // the first pages stay readable, so the file still opens).
    std::atomic<int> readError{0};
    std::atomic<long long> readFromOffset{0};
    // The database file with this name opens as the system's layer opens a file the user may not
    // write: read-only (even for root, who may write any file).
    std::string readOnlyFile;

private:
    sqlite3_vfs* m_vfs;
    sqlite3_vfs* m_previous;
};

}  // namespace verdanel::test
