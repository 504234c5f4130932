// The store under storage faults: a disk that fills up, writes that fail, a file that can only be
// read (with the side files an earlier start left behind) and damaged files. Nothing is half
// written, a damaged file is refused before it is used and left as it is, and everything works
// again once the cause is gone.
#include "data/local_store.h"
#include "records/clock.h"
#include "support/faulty_vfs.h"
#include "support/pull_fixtures.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

const QString kUser = QStringLiteral("u1");
const QString kLong = QStringLiteral("Regar las tomateras del huerto #casa & <b>ñandú</b> 🌱 ").repeated(4);

FakeClock& testClock() {
    static FakeClock c{QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC)};
    return c;
}

QJsonObject newTask(const QString& title) {
    return {{QStringLiteral("list_id"), QStringLiteral("l1")}, {QStringLiteral("title"), title}};
}

void addTask(LocalStore& store, const QString& id, const QString& title = kLong) {
    store.mutate(QStringLiteral("task"), id, QStringLiteral("upsert"), newTask(title), kUser);
}

int count(LocalStore& store, const QString& table) {
    return int(store.database().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table)->toInteger());
}

bool hasTask(LocalStore& store, const QString& id) {
    return store.database().scalar(QStringLiteral("SELECT 1 FROM tasks WHERE id = ?"), id).has_value();
}

QString quickCheck(LocalStore& store) {
    return store.database().scalar(QStringLiteral("PRAGMA quick_check"))->toString();
}

// The fault of the SqlError `body` throws; `other` when it throws nothing.
template <typename F>
sql::StorageFault faultOf(F&& body) {
    try {
        body();
    } catch (const sql::SqlError& e) {
        return e.fault();
    }
    return sql::StorageFault::other;
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// A database of `tasks` tasks in list l1 (no outbox rows), closed cleanly.
void seed(const QString& path, int tasks) {
    auto store = LocalStore::open(path, testClock());
    auto& db = store->database();
    db.execScript(QStringLiteral("BEGIN"));
    db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id) VALUES ('l1', 'Casa', 'u1')"));
    for (int i = 0; i < tasks; ++i)
        db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, created_by, created_at)"
                               " VALUES (?, 'l1', ?, 'u1', '2025-01-01T00:00:00.000Z')"),
                QStringLiteral("t%1").arg(i), kLong + QString::number(i));
    db.execScript(QStringLiteral("COMMIT"));
    store->dispose();
}

int pageSize(const QString& path) {
    const QByteArray header = readFile(path).left(18);
    const int size = (quint8(header[16]) << 8) | quint8(header[17]);
    return size == 1 ? 65536 : size;
}

// Writes `bytes` garbage bytes over the file from `offset` on.
void scribble(const QString& path, qint64 offset, qint64 bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(offset);
    f.write(QByteArray(bytes, char(0xA5)));
}

// Fills the database's room (its page limit set to what it holds) with new tasks until a write
// fails for want of space; returns how many went in.
int fillUp(LocalStore& store) {
    store.database().execScript(QStringLiteral("PRAGMA max_page_count = ") +
                                QString::number(store.database().scalar(QStringLiteral("PRAGMA page_count"))->toInteger()));
    for (int i = 0; i < 100000; ++i) {
        try {
            addTask(store, QStringLiteral("relleno-%1").arg(i));
        } catch (const sql::SqlError& e) {
            EXPECT_EQ(e.fault(), sql::StorageFault::noSpace);
            return i;
        }
    }
    ADD_FAILURE() << "the disk never filled up";
    return -1;
}

}  // namespace

TEST(StoreFaults, CausesAreNamedFromTheEnginesCodes) {
    const struct {
        int code;
        sql::StorageFault fault;
    } cases[] = {
        {SQLITE_FULL, sql::StorageFault::noSpace},
        {SQLITE_READONLY, sql::StorageFault::unwritable},
        {SQLITE_READONLY_DBMOVED, sql::StorageFault::unwritable},
        {SQLITE_IOERR_WRITE, sql::StorageFault::unwritable},
        {SQLITE_IOERR_FSYNC, sql::StorageFault::unwritable},
        {SQLITE_CANTOPEN, sql::StorageFault::unwritable},
        {SQLITE_IOERR_READ, sql::StorageFault::unreadable},
        {SQLITE_IOERR_SHORT_READ, sql::StorageFault::unreadable},
        {SQLITE_CORRUPT, sql::StorageFault::damaged},
        {SQLITE_NOTADB, sql::StorageFault::damaged},
        {SQLITE_CONSTRAINT_NOTNULL, sql::StorageFault::other},
        {SQLITE_BUSY, sql::StorageFault::other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sql::storageFaultOf(c.code), c.fault) << c.code;
        EXPECT_EQ(sql::storageFaultText(c.fault).isEmpty(), c.fault == sql::StorageFault::other) << c.code;
    }
}

// A disk that fills up while the user types and while a pull arrives: the write that does not fit
// leaves nothing behind (neither the change nor its outbox row, nor half a pull), the file stays
// sound, and the same writes go through once there is room again.
TEST(StoreFaults, AFullDiskRefusesWholeWritesAndRecovers) {
    TempDir dir;
    auto store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")), testClock());
    addTask(*store, QStringLiteral("antes"));
    const int filled = fillUp(*store);
    ASSERT_GT(filled, 0);
    const int outbox = count(*store, QStringLiteral("outbox"));

    EXPECT_EQ(faultOf([&] { addTask(*store, QStringLiteral("tecleada")); }), sql::StorageFault::noSpace);
    EXPECT_FALSE(hasTask(*store, QStringLiteral("tecleada")));
    EXPECT_EQ(count(*store, QStringLiteral("outbox")), outbox);

    store->setMeta(QStringLiteral("rev"), QStringLiteral("5"));
    PullBuilder answer;
    answer.rev(6);
    for (int i = 0; i < 40; ++i) answer.add(QStringLiteral("tasks"), taskRow(QStringLiteral("p%1").arg(i), QStringLiteral("l1"), kLong));
    const QJsonObject pull = answer.build();
    EXPECT_EQ(faultOf([&] { store->applyPull(pull, kUser, 5); }), sql::StorageFault::noSpace);
    EXPECT_FALSE(hasTask(*store, QStringLiteral("p0")));
    EXPECT_EQ(store->meta(QStringLiteral("rev")), QStringLiteral("5"));
    EXPECT_EQ(quickCheck(*store), QStringLiteral("ok"));

    store->database().execScript(QStringLiteral("PRAGMA max_page_count = 1000000"));
    addTask(*store, QStringLiteral("tecleada"));
    EXPECT_TRUE(hasTask(*store, QStringLiteral("tecleada")));
    EXPECT_EQ(count(*store, QStringLiteral("outbox")), outbox + 1);
    EXPECT_TRUE(store->applyPull(pull, kUser, 5));
    EXPECT_TRUE(hasTask(*store, QStringLiteral("p39")));
    EXPECT_EQ(store->meta(QStringLiteral("rev")), QStringLiteral("6"));
}

// Writes that fail below SQLite (a full disk as the file layer reports it, an I/O error) roll back
// the same way, and the connection carries on once the layer works again.
TEST(StoreFaults, FailingWritesOfTheFileLayerLeaveNothingHalfWritten) {
    for (const int code : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
        SCOPED_TRACE(code);
        FaultyVfs vfs;
        TempDir dir;
        auto store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")), testClock());
        addTask(*store, QStringLiteral("antes"));
        vfs.writeError = code;
        EXPECT_EQ(faultOf([&] { addTask(*store, QStringLiteral("tecleada")); }), sql::storageFaultOf(code));
        EXPECT_EQ(faultOf([&] { store->removeOps({1}); }), sql::storageFaultOf(code));
        vfs.writeError = 0;
        EXPECT_FALSE(hasTask(*store, QStringLiteral("tecleada")));
        EXPECT_EQ(count(*store, QStringLiteral("outbox")), 1);
        addTask(*store, QStringLiteral("tecleada"));
        EXPECT_TRUE(hasTask(*store, QStringLiteral("tecleada")));
        EXPECT_EQ(quickCheck(*store), QStringLiteral("ok"));
        store->dispose();
    }
}

// A file that can only be read is refused with its cause rather than opened read-only (where every
// edit would fail), and the attempt leaves no side files behind. Side files an earlier start left
// read-only get the database's user-only read-write mode again, so the waiting changes can be
// written and sent. (The file is read-only by its mode and, for root, who may write it all the same,
// by the test layer.)
TEST(StoreFaults, AFileThatCannotBeWrittenIsRefusedAndLeftoverSideFilesAreRepaired) {
    TempDir dir;
    const QString path = dir.path(QStringLiteral("verdanel.db"));
    seed(path, 3);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0400), 0);
    std::optional<FaultyVfs> vfs;
    if (::geteuid() == 0) {
        vfs.emplace();
        vfs->readOnlyFile = QFile::encodeName(QFileInfo(path).canonicalFilePath()).toStdString();
    }
    try {
        LocalStore::open(path, testClock());
        ADD_FAILURE() << "a read-only file was opened";
    } catch (const sql::SqlError& e) {
        EXPECT_EQ(e.code(), SQLITE_READONLY);
        EXPECT_EQ(e.fault(), sql::StorageFault::unwritable);
    }
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    vfs.reset();
    EXPECT_EQ(count(*LocalStore::open(path, testClock()), QStringLiteral("tasks")), 3);

    // What a start on the read-only file used to leave: the log and the shared memory file with the
    // database's read-only mode, next to a database that is writable again. Made here from a copy of
    // a running store's files, with a change still waiting.
    const QString copy = dir.path(QStringLiteral("copia.db"));
    {
        auto running = LocalStore::open(path, testClock());
        addTask(*running, QStringLiteral("pendiente"));
        for (const char* suffix : {"", "-wal", "-shm"})
            ASSERT_TRUE(QFile::copy(path + QLatin1String(suffix), copy + QLatin1String(suffix))) << suffix;
        running->dispose();
    }
    for (const char* suffix : {"-wal", "-shm"})
        ASSERT_EQ(::chmod(QFile::encodeName(copy + QLatin1String(suffix)).constData(), 0400), 0);

    auto store = LocalStore::open(copy, testClock());
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(modeOf(copy + QLatin1String(suffix)), 0600u) << suffix;
    EXPECT_TRUE(hasTask(*store, QStringLiteral("pendiente")));
    addTask(*store, QStringLiteral("nueva"));
    const QList<PendingOp> waiting = store->pendingOps(10);
    ASSERT_EQ(waiting.size(), 2);
    store->removeOps({waiting[0].seq, waiting[1].seq});
    EXPECT_EQ(store->pendingCount(), 0);
}

// Damaged files made here: a broken header, pages broken in the middle of a file whose last run
// ended without closing it (its log is still there), and a file cut short. Each is refused at open
// with its cause, nothing is written into it, and a fresh file opens in its place.
TEST(StoreFaults, ADamagedFileIsRefusedAtOpenAndLeftAsItIs) {
    const struct Case {
        const char* name;
        std::function<void(const QString& path)> damage;
    } cases[] = {
        {"header", [](const QString& path) { scribble(path, 0, 100); }},
        {"pages in the middle after a crash",
         [](const QString& path) {
             // A copy of a running store's files is what a crash leaves; the pages in the middle of
             // the file are read from it, not from the log.
             const QString running = path + QStringLiteral(".running");
             seed(running, 2000);
             auto store = LocalStore::open(running, testClock());
             addTask(*store, QStringLiteral("pendiente"), QStringLiteral("Pendiente"));
             for (const char* suffix : {"", "-wal", "-shm"})
                 ASSERT_TRUE(QFile::copy(running + QLatin1String(suffix), path + QLatin1String(suffix)));
             store->dispose();
             const qint64 size = QFileInfo(path).size();
             const int page = pageSize(path);
             scribble(path, (size / page / 2) * page, 3 * page);
         }},
        {"truncated",
         [](const QString& path) {
             seed(path, 2000);
             ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() / 2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.path(QStringLiteral("verdanel.db"));
        c.damage(path);
        const QByteArray before = readFile(path);
        const QByteArray logBefore = readFile(path + QStringLiteral("-wal"));
        EXPECT_EQ(faultOf([&] { LocalStore::open(path, testClock()); }), sql::StorageFault::damaged);
        EXPECT_EQ(faultOf([&] { LocalStore::open(path, testClock()); }), sql::StorageFault::damaged) << "a second start";
        EXPECT_EQ(readFile(path), before);
        EXPECT_EQ(readFile(path + QStringLiteral("-wal")), logBefore);

        // Moved aside by the user: the next start begins with a new file.
        ASSERT_TRUE(QFile::rename(path, dir.path(QStringLiteral("dañado.db"))));
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        auto fresh = LocalStore::open(path, testClock());
        EXPECT_EQ(count(*fresh, QStringLiteral("tasks")), 0);
    }
}

// A file that is there with no byte in it is refused as damaged when the caller knows a store
// was made in it (a signed-in device), without a byte or a side file written; otherwise, and for a
// missing file or a store with data, opening goes on as always.
TEST(StoreFaults, AnEmptyFileIsRefusedAsDamagedOnlyWhenAskedAndLeftAsItIs) {
    using Empty = LocalStore::EmptyFile;
    TempDir dir;
    const QString empty = dir.path(QStringLiteral("vacio.db"));
    writeFile(empty, QByteArray());
    EXPECT_TRUE(LocalStore::isEmptyFile(empty));
    EXPECT_EQ(faultOf([&] { LocalStore::open(empty, testClock(), Empty::Refuse); }), sql::StorageFault::damaged);
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    for (const char* suffix : {"-wal", "-shm", "-journal", "-check"})
        EXPECT_FALSE(QFile::exists(empty + QLatin1String(suffix))) << suffix;

    const QString missing = dir.path(QStringLiteral("nuevo.db"));
    const QString seeded = dir.path(QStringLiteral("lleno.db"));
    seed(seeded, 20);
    for (const QString& path : {empty, missing, seeded}) {
        SCOPED_TRACE(path.toStdString());
        auto store = LocalStore::open(path, testClock(), path == empty ? Empty::Use : Empty::Refuse);
        EXPECT_EQ(count(*store, QStringLiteral("tasks")), path == seeded ? 20 : 0);
        store->dispose();
        EXPECT_FALSE(LocalStore::isEmptyFile(path));
    }
}

// A file closed cleanly is not checked at open (the check reads every page). Damage met later is
// reported as such, and from then on the file is checked, and refused, at every open.
TEST(StoreFaults, DamageMetWhileReadingMarksTheFileForTheCheck) {
    TempDir dir;
    const QString path = dir.path(QStringLiteral("verdanel.db"));
    seed(path, 2000);
    EXPECT_FALSE(LocalStore::needsCheck(path));
    qint64 root = 0;
    {
        auto store = LocalStore::open(path, testClock());
        root = store->database().scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'tasks'"))->toInteger();
        store->dispose();
    }
    const int page = pageSize(path);
    scribble(path, (root - 1) * page, page);
    const QByteArray before = readFile(path);

    auto store = LocalStore::open(path, testClock());
    EXPECT_EQ(faultOf([&] { store->plainTasks(); }), sql::StorageFault::damaged);
    EXPECT_TRUE(LocalStore::needsCheck(path));
    store->dispose();
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(faultOf([&] { LocalStore::open(path, testClock()); }), sql::StorageFault::damaged);
    EXPECT_EQ(readFile(path), before);
}

TEST(StoreFaults, TheCheckRunsAfterARunThatDidNotCloseTheFile) {
    TempDir dir;
    const QString path = dir.path(QStringLiteral("verdanel.db"));
    auto running = LocalStore::open(path, testClock());
    addTask(*running, QStringLiteral("t1"));
    EXPECT_TRUE(LocalStore::needsCheck(path));
    running->dispose();
    EXPECT_FALSE(LocalStore::needsCheck(path));
    // A sound file marked by an earlier report passes the check and loses the mark.
    ASSERT_TRUE(writeFile(sql::Database::checkMarkerPath(path), QByteArray()));
    EXPECT_TRUE(LocalStore::needsCheck(path));
    LocalStore::open(path, testClock())->dispose();
    EXPECT_FALSE(QFile::exists(sql::Database::checkMarkerPath(path)));
}

// A read that fails below SQLite is reported as an unreadable file, not as damage: the file is not
// marked for the check, and the same read works once the layer does.
TEST(StoreFaults, AFailingReadIsReportedAsUnreadableWithoutMarkingTheFile) {
    TempDir dir;
    const QString path = dir.path(QStringLiteral("verdanel.db"));
    seed(path, 2000);
    FaultyVfs vfs;
    // The tasks lie past the schema's first pages, which the open reads.
    vfs.readFromOffset = QFileInfo(path).size() / 2;
    vfs.readError = SQLITE_IOERR_READ;
    auto store = LocalStore::open(path, testClock());
    EXPECT_EQ(faultOf([&] { store->plainTasks(); }), sql::StorageFault::unreadable);
    EXPECT_FALSE(QFile::exists(sql::Database::checkMarkerPath(path)));
    vfs.readError = 0;
    EXPECT_EQ(store->plainTasks().size(), 2000);
    store->dispose();
}
