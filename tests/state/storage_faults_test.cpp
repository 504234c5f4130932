// Store failures stop at the controller: a full disk, a file that cannot be written or an I/O error
// met by an operation gives its "nothing happened" result and one message saying why nothing was
// saved, never an exception; the sync engine names a local storage cause apart from the server's
// faults and syncs again after the next change. Everything works again once the cause is gone.
#include "state/controller_fixture.h"
#include "support/faulty_vfs.h"

#include <QFile>
#include <sqlite3.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

class StorageFaultsTest : public ControllerTest {
protected:
    // The store again, this time through the faulty file layer.
    StorageFaultsTest() {
        store->dispose();
        store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")), clock);
    }

    bool hasTitle(AppController& c, const QString& title) {
        for (const Task& t : c.tasksFor(SmartViewRef{SmartView::all}))
            if (t.title == title) return true;
        return false;
    }

    FaultyVfs vfs;
};

const QString kTitle = QStringLiteral("Comprar pan de centeno & <b>miel</b> #casa 🍞");

}  // namespace

TEST_F(StorageFaultsTest, OperationsReportTheFailureOnceAndChangeNothing) {
    AppController& c = signedInAndSynced();
    const Task existing = *c.task(*c.addTask(SmartViewRef{SmartView::all}, QStringLiteral("Regar")));
    // Sent before the faults begin, so that no sync meets them.
    ASSERT_TRUE(waitUntil([&] { return !c.syncEngine()->isSyncing() && store->pendingCount() == 0; }));
    flushEvents();
    const int outbox = store->pendingCount();

    const struct Cause {
        int code;
        QString message;
    } causes[] = {
        {SQLITE_FULL, QStringLiteral("No se guardó el cambio: no queda espacio en el disco.")},
        {SQLITE_IOERR_WRITE, QStringLiteral("No se guardó el cambio: el archivo de datos no se puede escribir.")},
    };
    // Each operation's "nothing happened" answer (true when it gave it).
    const struct Operation {
        const char* name;
        std::function<bool()> call;
    } operations[] = {
        // My Day: the task and its My Day entry, two writes refused with one message.
        {"addTask", [&] { return !c.addTask(SmartViewRef{SmartView::myDay}, kTitle).has_value(); }},
        {"addSubtask", [&] { return !c.addSubtask(existing, kTitle).has_value(); }},
        {"createList", [&] { return c.createList(kTitle, std::nullopt).isEmpty(); }},
        {"createHabit", [&] { return c.createHabit(kTitle).isEmpty(); }},
        {"saveFilter", [&] { return c.saveFilter(FilterDef{}, QString(), kTitle).isEmpty(); }},
        {"setCompleted", [&] {
             c.setCompleted(existing, true);
             return !c.task(existing.id)->isCompleted();
         }},
        {"setThemeMode", [&] {
             c.setThemeMode(ThemeMode::dark);
             return c.themeMode() == ThemeMode::system;
         }},
    };
    for (const Cause& cause : causes) {
        for (const Operation& op : operations) {
            SCOPED_TRACE(std::string(op.name) + " " + std::to_string(cause.code));
            QSignalSpy said(&c, &AppController::messages);
            vfs.writeError = cause.code;
            bool nothing = false;
            EXPECT_NO_THROW(nothing = op.call());
            EXPECT_TRUE(nothing);
            EXPECT_TRUE(c.storeWriteFailed());
            vfs.writeError = 0;
            flushEvents();
            ASSERT_EQ(said.size(), 1);
            EXPECT_EQ(said.at(0).at(0).toString(), cause.message);
            EXPECT_FALSE(c.storeWriteFailed());
        }
    }
    EXPECT_FALSE(hasTitle(c, kTitle));
    EXPECT_TRUE(c.habits().isEmpty());
    EXPECT_EQ(store->pendingCount(), outbox);
    EXPECT_EQ(store->database().scalar(QStringLiteral("PRAGMA quick_check"))->toString(), QStringLiteral("ok"));

    // The cause gone, the same calls go through.
    QSignalSpy said(&c, &AppController::messages);
    const std::optional<QString> id = c.addTask(SmartViewRef{SmartView::myDay}, kTitle);
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(c.task(*id)->inMyDay);
    c.setThemeMode(ThemeMode::dark);
    EXPECT_EQ(c.themeMode(), ThemeMode::dark);
    flushEvents();
    EXPECT_EQ(said.size(), 0);
}

// A disk that fills during a sync: the status names the local cause (the server is fine), nothing of
// the answer is half applied, and the next change brings the sync back once there is room.
TEST_F(StorageFaultsTest, ASyncThatCannotStoreItsAnswerNamesTheLocalCauseAndRetriesAfterTheNextChange) {
    AppController& c = signedInAndSynced();
    SyncEngine* engine = c.syncEngine();
    server.injectChange(server.anaId(), QStringLiteral("task"), QStringLiteral("0193f0c0-0000-7000-8000-00000000a001"),
                        QStringLiteral("upsert"),
                        {{QStringLiteral("list_id"), server.inboxId(server.anaId())}, {QStringLiteral("title"), kTitle}});
    vfs.writeError = SQLITE_FULL;
    awaitTask(engine->sync());
    EXPECT_EQ(engine->status(), SyncStatus::error);
    EXPECT_EQ(engine->message(),
              QStringLiteral("No se pudo guardar la sincronización en este equipo: no queda espacio en el disco"));
    EXPECT_FALSE(hasTitle(c, kTitle));

    vfs.writeError = 0;
    ASSERT_TRUE(c.addTask(SmartViewRef{SmartView::all}, QStringLiteral("Regar")).has_value());
    EXPECT_TRUE(waitUntil([&] { return engine->status() == SyncStatus::idle && hasTitle(c, kTitle); }));
    EXPECT_EQ(engine->pending(), 0);
}

// Damage met by an operation's own reads, before it writes anything: the quick-add field's call
// reports it like a refused write and gives nothing, so the field keeps what was typed.
TEST_F(StorageFaultsTest, AnOperationWhoseReadsMeetADamagedFileGivesNothingWithOneMessage) {
    signedInAndSynced();
    const QString inbox = server.inboxId(server.anaId());
    const qint64 root =
        store->database().scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'lists'"))->toInteger();
    controller->dispose();
    controller.reset();
    flushEvents();
    store->dispose();
    {
        // The page of the lists broken on disk after a clean close: the next start does not check it.
        QFile file(dir.path(QStringLiteral("verdanel.db")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek((root - 1) * 4096);
        file.write(QByteArray(4096, char(0xA5)));
    }
    store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")), clock);
    AppController& c = make();
    ASSERT_FALSE(awaitTask(c.start()).error);
    ASSERT_EQ(c.phase(), AppPhase::signedIn);

    QSignalSpy said(&c, &AppController::messages);
    std::optional<QString> id;
    EXPECT_NO_THROW(id = c.addTask(ListViewRef{inbox}, kTitle));
    EXPECT_FALSE(id.has_value());
    flushEvents();
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(), QStringLiteral("No se guardó el cambio: el archivo de datos está dañado."));
    EXPECT_TRUE(LocalStore::needsCheck(dir.path(QStringLiteral("verdanel.db"))));
}

// Damage met by the reads of any operation, apart from its writes: every root page of the tables and
// indexes (pages in the middle of the file) broken on disk after a clean close. Each operation gives
// its "nothing happened" result with one message and the application goes on; the file is marked for
// the check. Once the file is whole again the next start checks it, finds everything as it was and
// the same operations work.
TEST_F(StorageFaultsTest, OperationsWhoseReadsMeetADamagedFileGiveNothingAndWorkOnceItIsWhole) {
    AppController& c = signedInAndSynced();
    const QString inbox = server.inboxId(server.anaId());
    const QString listId = c.createList(QStringLiteral("Lecturas"), std::nullopt);
    const Task first = *c.task(*c.addTask(ListViewRef{inbox}, QStringLiteral("Regar")));
    const Task second = *c.task(*c.addTask(ListViewRef{inbox}, kTitle));
    c.createHabit(QStringLiteral("Leer"));
    const Habit habit = c.habits().value(0);
    c.setAutoReminderOffset(30);
    ASSERT_TRUE(waitUntil([&] { return !c.syncEngine()->isSyncing() && store->pendingCount() == 0; }));
    flushEvents();

    const QString path = dir.path(QStringLiteral("verdanel.db"));
    QList<qint64> roots;
    {
        auto s = store->database().prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE rootpage > 1"));
        while (s.step()) roots.append(s.int64(0));
    }
    ASSERT_GT(roots.size(), 10);
    controller->dispose();
    controller.reset();
    flushEvents();
    store->dispose();
    QHash<qint64, QByteArray> whole;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        for (qint64 root : roots) {
            file.seek((root - 1) * 4096);
            whole.insert(root, file.read(4096));
            file.seek((root - 1) * 4096);
            file.write(QByteArray(4096, char(0xA5)));
        }
    }
    store = LocalStore::open(path, clock);  // closed cleanly: nothing asks for a check
    AppController& damaged = make();
    ASSERT_FALSE(awaitTask(damaged.start()).error);
    ASSERT_EQ(damaged.phase(), AppPhase::signedIn);
    flushEvents();

    // Each call's "nothing happened" answer (true for an operation that answers nothing).
    const struct Operation {
        const char* name;
        std::function<bool()> call;
    } operations[] = {
        {"createList", [&] { return damaged.createList(kTitle, std::nullopt).isEmpty(); }},
        {"updateList", [&] { return damaged.updateList(listId, kTitle), true; }},
        {"mergeList", [&] { return damaged.mergeList(listId, inbox) == 0; }},
        {"placeTask", [&] { return !damaged.placeTask(second, first, false); }},
        {"reparentTask", [&] { return !damaged.reparentTask(second, first); }},
        {"moveTask", [&] { return damaged.moveTask(first, listId), true; }},
        {"moveListBefore", [&] { return damaged.moveListBefore(listId, inbox), true; }},
        {"addToMyDay", [&] { return damaged.addToMyDay(first.id), true; }},
        {"setLabels", [&] { return damaged.setLabels(first.id, {QStringLiteral("casa")}), true; }},
        {"setDue", [&] { return damaged.setDue(first.id, QDate(2025, 3, 12)), true; }},
        {"convertTaskToHabit", [&] { return damaged.convertTaskToHabit(first).isEmpty(); }},
        {"toggleHabit", [&] { return damaged.toggleHabit(habit), true; }},
        {"saveHabitMoment", [&] { return damaged.saveHabitMoment(kTitle, QString(), 600, 660).isEmpty(); }},
        {"buildObra", [&] { return !damaged.buildObra(0, 0, QStringLiteral("muelle"), 1); }},
        {"reorderSidebarTop", [&] { return damaged.reorderSidebarTop(QStringLiteral("all"), QStringLiteral("myDay")), true; }},
        {"toggleSidebarSection", [&] { return damaged.toggleSidebarSection(QStringLiteral("lists")), true; }},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        QSignalSpy said(&damaged, &AppController::messages);
        bool nothing = false;
        EXPECT_NO_THROW(nothing = op.call());
        EXPECT_TRUE(nothing);
        flushEvents();
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said.at(0).at(0).toString(), QStringLiteral("No se guardó el cambio: el archivo de datos está dañado."));
    }
    EXPECT_TRUE(LocalStore::needsCheck(path));

    // The file whole again: the next start checks it and finds it as it was before the damage.
    damaged.dispose();
    controller.reset();
    flushEvents();
    store->dispose();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        for (auto it = whole.cbegin(); it != whole.cend(); ++it) {
            file.seek((it.key() - 1) * 4096);
            file.write(it.value());
        }
    }
    store = LocalStore::open(path, clock);
    EXPECT_FALSE(QFile::exists(sql::Database::checkMarkerPath(path)));
    AppController& again = make();
    ASSERT_FALSE(awaitTask(again.start()).error);
    EXPECT_EQ(store->pendingCount(), 0);
    EXPECT_EQ(again.listById(listId)->name, QStringLiteral("Lecturas"));
    const Task stored = *again.task(first.id);
    EXPECT_EQ(stored.listId, inbox);
    EXPECT_FALSE(stored.inMyDay);
    EXPECT_FALSE(stored.dueDate.has_value());
    EXPECT_TRUE(stored.labels.isEmpty());
    EXPECT_FALSE(again.task(second.id)->parentId.has_value());
    EXPECT_EQ(again.habits().size(), 1);
    EXPECT_TRUE(again.sidebarCollapsed().isEmpty());

    QSignalSpy said(&again, &AppController::messages);
    EXPECT_FALSE(again.createList(kTitle, std::nullopt).isEmpty());
    again.addToMyDay(first.id);
    EXPECT_TRUE(again.task(first.id)->inMyDay);
    again.toggleSidebarSection(QStringLiteral("lists"));
    EXPECT_TRUE(again.sidebarCollapsed().contains(QStringLiteral("lists")));
    flushEvents();
    EXPECT_EQ(said.size(), 0);
}
