// A pull answer's bytes into a store on a real SQLite file, with work of this device waiting in
// the outbox: the answer is applied whole or refused saying why, never anything else; what waits
// stays waiting; and whatever a pull stored, the next pull goes through.
//
// The first byte picks how the rest is used: as the whole answer, as one task row of an answer,
// or as the value of one column of a task row (so the fuzzer reaches odd values without first
// having to find the answer's shape). It also picks a full or an incremental answer for the last two.
#include "data/local_store.h"
#include "data/refused_answer.h"
#include "fuzz_input.h"
#include "records/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

#include <memory>

using namespace verdanel;

namespace {

const QString kUser = QStringLiteral("u1");
const QString kNext = QStringLiteral("0195a1b2-0000-7000-8000-000000000001");

const char* const kColumns[] = {"id",         "list_id",     "parent_id",  "title",        "notes",
                                "start_date", "due_date",    "due_time",   "recurrence",   "recur_from",
                                "is_important", "assignee_id", "position", "completed_at", "labels",
                                "deleted_at", "series_id",   "postponed",  "archived_at",  "updated_at"};

// The state every input starts from (written by an incremental answer over the emptied store,
// which is quicker than a full one): a list, a repeating task with a subtask and a reminder, and
// three changes of this device still to be sent (a new task, the repeating task completed, a comment).
const QByteArray kBase =
    R"({"rev":10,"lists":[{"id":"l1","name":"Casa","owner_id":"u1"}],)"
    R"("members":[{"list_id":"l1","user_id":"u1","role":"owner"}],)"
    R"("tasks":[{"id":"t1","list_id":"l1","title":"Regar #huerto","due_date":"2025-03-10","recurrence":"FREQ=DAILY",)"
    R"("created_by":"u1","created_at":"2025-03-01T10:00:00.000Z"},)"
    R"({"id":"t2","list_id":"l1","parent_id":"t1","title":"Abono","created_by":"u1","created_at":"x"}],)"
    R"("reminders":[{"id":"r1","task_id":"t1","remind_at":"2025-03-10T08:00:00.000Z","offset_minutes":60}]})";

struct Fixture {
    Fixture() {
        static int argc = 1;
        static char name[] = "fuzz_pull";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        store = LocalStore::open(dir.filePath(QStringLiteral("verdanel.db")), clock);
    }
    void reset() {
        store->wipe();
        fuzz::check(store->applyPull(kBase, kUser));
        store->mutate(QStringLiteral("task"), QStringLiteral("t3"), QStringLiteral("upsert"),
                      {{QStringLiteral("list_id"), QStringLiteral("l1")}, {QStringLiteral("title"), QStringLiteral("Podar 🌱")}},
                      kUser);
        store->mutate(QStringLiteral("task"), QStringLiteral("t1"), QStringLiteral("upsert"),
                      {{QStringLiteral("completed_at"), QStringLiteral("2025-03-10T09:00:00.000Z")},
                       {QStringLiteral("next_id"), kNext}},
                      kUser);
        store->mutate(QStringLiteral("comment"), QStringLiteral("c1"), QStringLiteral("upsert"),
                      {{QStringLiteral("task_id"), QStringLiteral("t1")}, {QStringLiteral("body"), QStringLiteral("& <b>")}},
                      kUser);
    }

    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC)};
    std::unique_ptr<QCoreApplication> app;
    // In memory where the system has a folder for it: every input commits a few transactions.
    QTemporaryDir dir{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/verdanel-fuzz-XXXXXX")
                                                                 : QDir::tempPath() + QStringLiteral("/verdanel-fuzz-XXXXXX")};
    std::unique_ptr<LocalStore> store;
};

QByteArray answerFor(const uint8_t* data, size_t size) {
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QByteArray head = QByteArray("{\"full\":") + ((data[0] >> 2) % 2 ? "true" : "false") + ",\"rev\":11,";
    switch (data[0] % 3) {
    case 0: return rest;
    case 1: return head + "\"tasks\":[" + rest + "]}";
    default: {
        const char* column = kColumns[(data[0] >> 3) % (sizeof(kColumns) / sizeof(kColumns[0]))];
        return head + R"("tasks":[{"id":"t4","list_id":"l1","title":"Tarea","created_by":"u1","created_at":"x",")" +
               column + "\":" + rest + "}]}";
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static Fixture f;
    f.reset();
    LocalStore& store = *f.store;
    const int waiting = store.pendingCount();
    const qint64 before = store.rev();

    bool applied = false;
    try {
        applied = store.applyPull(answerFor(data, size), kUser);
    } catch (const RefusedAnswer&) {
        // Refused whole, saying why: nothing of it stays.
        fuzz::check(store.rev() == before);
    }
    // Any other failure escapes and is reported with its input.
    fuzz::check(store.pendingCount() == waiting);
    if (applied) {
        // What the pull stored reads back, in the reads the screens and reminders make after a pull.
        const QString today = QStringLiteral("2025-03-10");
        QStringList ids;
        auto s = store.database().prepare(QStringLiteral("SELECT id FROM tasks LIMIT 50"));
        while (s.step()) ids << s.text(0);
        for (const QString& id : ids) {
            (void)store.task(id, today);
            (void)store.subtasks(id, today);
            (void)store.comments(id);
            (void)store.remindersFor(id);
        }
        (void)store.tasksByIds(ids, today);
        (void)store.lists(kUser);
        (void)store.smartCounts(kUser, today);
        (void)store.upcomingReminders();
        (void)store.plainTasks();
        (void)store.completedTasks(std::nullopt, today);
        (void)store.habits(true);
        (void)store.habitLogsByHabit();
        (void)store.gardenItems();
        (void)store.rewards();
        (void)store.achievements();
        (void)store.labelsInUse();
        (void)store.filters();
        (void)store.activity();
    }

    // Whatever the answer left, the next pull goes through.
    const qint64 next = store.rev() + 1;
    fuzz::check(store.applyPull(QByteArray("{\"rev\":") + QByteArray::number(next) +
                                    R"(,"tasks":[{"id":"t5","list_id":"l1","title":"Regar","created_by":"u1","created_at":"x"}]})",
                                kUser));
    fuzz::check(store.rev() == next);
    return 0;
}
