/*
 * Checks the store's database file and its life cycle: the schema of a new file, the upgrade of
 * older ones, meta rows, change notices, disposal, wiping and file permissions. Older files are
 * built with migrateFileTo, changed through a raw connection, and then opened with
 * LocalStore::open, which runs the remaining steps. Change notices arrive through the event loop,
 * so a test has to call flushEvents before it can count them.
 */
#include "store_fixture.h"

#include "data/sqlite_db.h"

#include <sys/stat.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Sorted as SQLite sorts by bytes, because it is compared whole with the output of names(): "_"
// comes before "s", so habit_logs precedes habits. A new table must be added in its sorted place,
// and the wipe test then covers it too.
const QStringList kTables = {"achievements", "activity",      "attachments", "comments", "filters",
                             "garden_items", "habit_logs",    "habit_moments", "habits", "lists",
                             "members",      "meta",          "my_day",       "outbox",  "reminders",
                             "rewards",      "tasks",         "users"};

// Leaves out SQLite's own objects, such as the automatic indexes behind primary keys, which no
// schema step creates by name.
QStringList names(sql::Database& db, const QString& type) {
    QStringList out;
    auto s = db.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%'"
                                       " ORDER BY name"));
    s.bindAll(type);
    while (s.step()) out.append(s.text(0));
    return out;
}

// Every column of every table as "table.name type notnull default pk", in physical order.
QStringList columnsOf(sql::Database& db) {
    QStringList out;
    for (const QString& table : names(db, QStringLiteral("table"))) {
        auto s = db.prepare(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"));
        s.bindAll(table);
        // A column without a default yields NULL, written as "-".
        while (s.step())
            out.append(QStringLiteral("%1.%2 %3 %4 %5 %6")
                           .arg(table, s.text(0), s.text(1), s.text(2), s.optText(3).value_or(QStringLiteral("-")),
                                s.text(4)));
    }
    return out;
}

// Reads the number in the file header that records how many schema steps the file has been
// through.
int userVersion(sql::Database& db) {
    return static_cast<int>(db.scalar(QStringLiteral("PRAGMA user_version"))->toInteger());
}

QStringList columnNames(sql::Database& db, const QString& table) {
    QStringList out;
    auto s = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    s.bindAll(table);
    while (s.step()) out.append(s.text(0));
    return out;
}

}  // namespace

// Fixes the version, tables, indexes and column order of a new file. A new schema step has to
// update these lists together with the number 14, here and in the tests below.
TEST_F(StoreTest, FreshFileHasTheCurrentSchema) {
    auto& db = store->database();
    EXPECT_EQ(userVersion(db), 14);
    EXPECT_EQ(names(db, "table"), kTables);
    // The nine indexes of the schema steps, plus the six read indexes that every open adds.
    EXPECT_EQ(names(db, "index"),
              QStringList({"activity_list", "activity_task", "attachments_task", "comments_task", "habit_logs_habit",
                           "lists_group", "reminders_remind_at", "reminders_task", "tasks_all_order", "tasks_any_order",
                           "tasks_list", "tasks_list_counts", "tasks_open_position", "tasks_parent",
                           "tasks_parent_done"}));
    {
        // Building a file with the steps alone separates the two sources of indexes: nine are
        // here, and the other six appear only after LocalStore::open.
        TempDir stepsOnly;
        const QString path = stepsOnly.path("steps.db");
        LocalStore::migrateFileTo(path, 14);
        auto migrated = sql::Database::open(path);
        EXPECT_EQ(names(*migrated, "index"),
                  QStringList({"activity_list", "activity_task", "attachments_task", "comments_task",
                               "habit_logs_habit", "lists_group", "reminders_task", "tasks_list", "tasks_parent"}));
    }
    EXPECT_EQ(db.scalar("PRAGMA journal_mode")->toString(), "wal");
    // With foreign keys off, SQLite neither cascades a delete nor rejects a row whose parent is
    // absent, so removing dependent rows is up to the store's own code.
    EXPECT_EQ(db.scalar("PRAGMA foreign_keys")->toInteger(), 0);

    // Physical column order: version-1 columns first, then those added by later steps.
    EXPECT_EQ(columnNames(db, "tasks"),
              QStringList({"id", "list_id", "parent_id", "title", "notes", "due_date", "due_time", "recurrence",
                           "recur_from", "is_important", "assignee_id", "position", "completed_at", "completed_by",
                           "created_by", "created_at", "updated_at", "updated_by", "labels", "bucket", "start_date",
                           "series_id", "archived_at", "postponed"}));
    EXPECT_EQ(columnNames(db, "lists"),
              QStringList({"id", "name", "emoji", "color", "owner_id", "is_inbox", "created_at", "updated_at", "kind",
                           "group_id", "columns", "status", "notes", "start_date", "target_date", "kpi_current",
                           "kpi_target", "kpi_unit", "merged_into", "merge_name", "harvested_at", "no_shells"}));
    EXPECT_EQ(columnNames(db, "habits"),
              QStringList({"id", "name", "icon", "color", "kind", "period", "days_of_week", "target", "unit",
                           "checklist", "reminder_time", "started_at", "initial_started_at", "position", "archived_at",
                           "created_at", "updated_at", "area_id", "moments", "description", "end_date",
                           "end_streak"}));

    // Opening again changes nothing.
    const QStringList before = columnsOf(db);
    // The checks after this ask the store for its database again, because db was taken from the
    // connection before reopening.
    reopen();
    EXPECT_EQ(userVersion(store->database()), 14);
    EXPECT_EQ(columnsOf(store->database()), before);
}

// Starting at 12, steps 13 and 14 run and rev is gone; starting at 13, only step 14 runs and rev
// stays. So step 13 is the last one that drops it.
TEST_F(StoreTest, OlderFilesMigrateToTheSameSchemaAndLoseRevWhenAStepAsksForIt) {
    // The comparison includes column order, so a migrated file must match a new one in layout and
    // not just in the set of columns.
    const QStringList fresh = columnsOf(store->database());
    struct Case {
        int from;
        bool keepsRev;
    };
    for (const Case c : {Case{1, false}, Case{9, false}, Case{12, false}, Case{13, true}}) {
        SCOPED_TRACE(c.from);
        TempDir other;
        const QString path = other.path("old.db");
        LocalStore::migrateFileTo(path, c.from);
        {
            // The inner scope ends this raw connection before the store opens the same file.
            auto db = sql::Database::open(path);
            EXPECT_EQ(userVersion(*db), c.from);
            // theme is the control: a step that drops rev must leave other meta rows alone.
            db->exec("INSERT INTO meta (key, value) VALUES ('rev', '42'), ('theme', 'dark')");
        }
        auto migrated = LocalStore::open(path, clock);
        EXPECT_EQ(userVersion(migrated->database()), 14);
        EXPECT_EQ(columnsOf(migrated->database()), fresh);
        EXPECT_EQ(migrated->meta("rev"), c.keepsRev ? std::optional<QString>("42") : std::nullopt);
        EXPECT_EQ(migrated->meta("theme"), "dark");
    }
}

// Each step stands by itself: from version 9, steps 10 and 11 are kept, step 12 throws, and the
// file stays at 11 so that a later opening can resume there.
TEST_F(StoreTest, AFailedStepKeepsEarlierStepsAndTheOpenFails) {
    TempDir other;
    const QString path = other.path("broken.db");
    LocalStore::migrateFileTo(path, 9);
    {
        // A habits table that already has area_id makes step 12 fail.
        auto db = sql::Database::open(path);
        // This succeeds only because a version 9 file has no habits table yet.
        db->execScript("CREATE TABLE habits (id TEXT PRIMARY KEY, name TEXT NOT NULL, area_id TEXT)");
    }
    EXPECT_THROW(LocalStore::open(path, clock), sql::SqlError);
    // Opened raw, since LocalStore::open would run into the failing step again.
    auto db = sql::Database::open(path);
    EXPECT_EQ(userVersion(*db), 11);
    // habit_moments belongs to the full schema, so its absence shows that the upgrade stopped
    // without leaving that table behind.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'habit_moments'")->toInteger(), 0);
}

// nullopt stands for "no row" both ways: reading a missing key returns it, and writing it deletes
// the row, so the table ends up empty and holds no null value.
TEST_F(StoreTest, MetaRowsAreWrittenReplacedAndDeletedWithoutNotice) {
    QSignalSpy spy(store.get(), &LocalStore::changed);
    EXPECT_EQ(store->meta("view_mode:list:1"), std::nullopt);
    store->setMeta("view_mode:list:1", QString("board"));
    store->setMeta("view_mode:list:1", QString("table"));
    EXPECT_EQ(store->meta("view_mode:list:1"), "table");
    store->setMeta("view_mode:list:1", std::nullopt);
    EXPECT_EQ(store->meta("view_mode:list:1"), std::nullopt);
    EXPECT_EQ(count("meta"), 0);
    flushEvents();
    EXPECT_EQ(spy.count(), 0);
}

// Changes only queue a notice, and those made before the event loop runs share one.
TEST_F(StoreTest, ChangesOfOneStretchMakeOneNotice) {
    QSignalSpy spy(store.get(), &LocalStore::changed);
    upsert("list", "l1", {{"name", "Casa"}});
    upsert("task", "t1", {{"list_id", "l1"}, {"title", "Uno"}});
    store->removeOps({1});
    EXPECT_EQ(spy.count(), 0);  // never during the work itself
    flushEvents();
    EXPECT_EQ(spy.count(), 1);

    // A change made by a listener during the notice queues a new one.
    int calls = 0;
    // Writes on the first call only; writing on every notice would queue another one each time and
    // never settle. The second notice comes after the first within the same flushEvents, which
    // gives two calls.
    QObject::connect(store.get(), &LocalStore::changed, store.get(), [&] {
        if (++calls == 1) upsert("task", "t2", {{"list_id", "l1"}, {"title", "Dos"}});
    });
    upsert("task", "t3", {{"list_id", "l1"}, {"title", "Tres"}});
    flushEvents();
    EXPECT_EQ(calls, 2);
}

// The notice is already queued when dispose runs and must not arrive afterwards. A second dispose
// does nothing, while reading from the disposed store throws.
TEST_F(StoreTest, DisposeDropsAQueuedNoticeAndClosesTheConnection) {
    QSignalSpy spy(store.get(), &LocalStore::changed);
    upsert("list", "l1", {{"name", "Casa"}});
    store->dispose();
    store->dispose();
    flushEvents();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(store->isDisposed());
    EXPECT_THROW(store->pendingCount(), sql::SqlError);
}

TEST_F(StoreTest, WipeEmptiesEveryTableButNeverReusesOutboxSequenceNumbers) {
    upsert("list", "l1", {{"name", "Casa"}});
    upsert("task", "t1", {{"list_id", "l1"}, {"title", "Uno"}});
    upsert("habit", "h1", {{"name", "Leer"}});
    store->setMeta("rev", QString("7"));
    // Read before the wipe, which empties the outbox. Three upserts fit within the limit of 10, so
    // the last op returned has the highest number.
    const qint64 lastSeq = store->pendingOps(10).last().seq;

    QSignalSpy spy(store.get(), &LocalStore::changed);
    store->wipe();
    // kTables includes meta and outbox, so stored settings and unsent changes go as well.
    for (const QString& table : kTables) EXPECT_EQ(count(table), 0) << table.toStdString();
    flushEvents();
    EXPECT_EQ(spy.count(), 1);

    upsert("list", "l2", {{"name", "Otra"}});
    // removeOps names ops by number alone, so a number used twice could point to two different
    // changes.
    EXPECT_GT(store->pendingOps(1).first().seq, lastSeq);
}

TEST_F(StoreTest, HashtagsOfTitlesBecomeLabelsWhenTheLabelsColumnIsMadeNotAtEveryOpening) {
    // A file from before labels existed: the step that adds them derives them from every title.
    TempDir other;
    const QString path = other.path("v1.db");
    // Version 1 has no labels column, so the rows inserted below cannot carry labels of their own.
    LocalStore::migrateFileTo(path, 1);
    {
        auto db = sql::Database::open(path);
        // Plain SQL leaves the titles unprocessed. Row b holds two near misses: the "#" of "C#"
        // and the digits-only "#2024".
        db->exec("INSERT INTO tasks (id, list_id, title, created_by, created_at) VALUES"
                 " ('a', 'l', 'Comprar #Pan y #fruta', 'u1', 'x'),"
                 " ('b', 'l', 'C# sin etiqueta #2024', 'u1', 'x'),"
                 " ('c', 'l', 'Nada que ver', 'u1', 'x')");
    }
    auto migrated = LocalStore::open(path, clock);
    // The spy is attached after opening, but a notice queued during the opening would still reach
    // it in the flush.
    QSignalSpy spy(migrated.get(), &LocalStore::changed);
    flushEvents();
    EXPECT_EQ(spy.count(), 0);
    auto labels = [&](const char* id) {
        return migrated->database().scalar("SELECT labels FROM tasks WHERE id = ?", QString(id))->toString();
    };
    // Tags come out in lower case and in the order of the title.
    EXPECT_EQ(labels("a"), "[\"pan\",\"fruta\"]");
    EXPECT_EQ(labels("b"), "[]");
    EXPECT_EQ(labels("c"), "[]");
    // Labels derived by a step are not queued as changes to send.
    EXPECT_EQ(migrated->pendingCount(), 0);

    // A current file is not scanned again at opening: every writer derives the labels of what it writes.
    migrated->database().exec("INSERT INTO tasks (id, list_id, title, created_by, created_at) VALUES"
                              " ('d', 'l', 'Escrita a mano #pan', 'u1', 'x')");
    migrated->dispose();
    migrated = LocalStore::open(path, clock);
    // "[]" here is the column's default: the hand-written "#pan" was never turned into a label.
    EXPECT_EQ(migrated->database().scalar("SELECT labels FROM tasks WHERE id = 'd'")->toString(), "[]");
    migrated->dispose();
}

// Does without the store fixture, as it needs its own umask in place before the file is created.
TEST(StoreFiles, DatabaseAndItsWalAndShmAreUserOnlyWhateverTheUmask) {
    // Under 022 a new file would normally be readable by everyone, so 0600 can only come from the
    // store. The umask belongs to the whole process and is put back at the end.
    const mode_t previous = ::umask(022);
    TempDir dir;
    const QString path = dir.path(QStringLiteral("verdanel.db"));
    // Returns -1 for a file that is absent, which never equals 0600, so a missing side file fails
    // the check.
    const auto modeOf = [](const QString& file) -> int {
        struct stat st {};
        if (::stat(QFile::encodeName(file).constData(), &st) != 0) return -1;
        return int(st.st_mode & 0777);
    };
    const QStringList files = {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
    {
        FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC)};
        auto store = LocalStore::open(path, clock);
        // A write makes sure that the write-ahead log and its shared-memory file exist before
        // their modes are read.
        store->mutate(QStringLiteral("task"), QStringLiteral("t1"), QStringLiteral("upsert"),
                      {{QStringLiteral("list_id"), QStringLiteral("L")}, {QStringLiteral("title"), QStringLiteral("Regar")}},
                      QStringLiteral("u1"));
        for (const QString& f : files) EXPECT_EQ(modeOf(f), 0600) << f.toStdString();

        // Files an earlier start left readable by others are closed again by the next opening.
        for (const QString& f : files) ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0644), 0);
        // The first store stays open meanwhile, because SQLite deletes the -wal and -shm files
        // when the last connection closes properly.
        auto second = LocalStore::open(path, clock);
        for (const QString& f : files) EXPECT_EQ(modeOf(f), 0600) << f.toStdString();
        second->dispose();
        store->dispose();
    }
    ::umask(previous);
}
