// Imported lists filed into the user's lists: targets, keys, field limits, the steps a large import
// is written in and what a refused step leaves.
#include "operations_fixture.h"

#include "core/fractional_index.h"

#include <QJsonDocument>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <sqlite3.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

using ImportOperationsTest = OperationsTest;

ImportedTask imported(const QString& title, QList<ImportedTask> subtasks = {}) {
    ImportedTask t;
    t.title = title;
    t.subtasks = std::move(subtasks);
    return t;
}

ImportedList importedList(const QString& name, QList<ImportedTask> tasks, bool isDefault = false) {
    ImportedList l;
    l.name = name;
    l.tasks = std::move(tasks);
    l.isDefault = isDefault;
    return l;
}

// The task upserts of a batch by title.
QHash<QString, PendingOp> tasksByTitle(const QList<PendingOp>& ops) {
    QHash<QString, PendingOp> out;
    for (const PendingOp& op : ops)
        if (op.entity == "task") out.insert(op.fields.value("title").toString(), op);
    return out;
}

}  // namespace

TEST_F(ImportOperationsTest, ListsAreMatchedByNameAndTasksKeepTheirOrderByKey) {
    AppController& c = ready();
    putList("lect", "lectura");
    putForeignList("ajena", "Compras", "viewer");  // not editable: not a target
    putList("area", "Jardín", "vision");            // an area never holds tasks

    const QList<ImportedList> lists{
        importedList("Tareas", {imported("En la bandeja")}, true),
        importedList("📚 Lectura", {imported("Libro 1"), imported("Libro 2", {imported("Cap 1"), imported("Cap 2"),
                                                                                  imported("Cap 3")})}),
        importedList("Vacía", {}),
        importedList("🛒 Compras", {imported("Pan")}),
        importedList("🌿 jardín", {imported("Regar")}),
    };
    EXPECT_EQ(c.applyImport(lists), 8);

    const QList<PendingOp> ops = takeOps();
    QList<PendingOp> created;
    for (const PendingOp& op : ops)
        if (op.entity == "list") created.append(op);
    ASSERT_EQ(created.size(), 2);  // only for Compras and jardín
    EXPECT_EQ(created[0].fields.value("name"), "Compras");
    EXPECT_EQ(created[0].fields.value("emoji"), "🛒");
    EXPECT_EQ(created[1].fields.value("name"), "jardín");
    EXPECT_LT(created[0].fields.value("position").toString(), created[1].fields.value("position").toString());

    const auto tasks = tasksByTitle(ops);
    ASSERT_EQ(tasks.size(), 8);
    EXPECT_EQ(tasks["En la bandeja"].fields.value("list_id"), c.inbox()->id);
    EXPECT_EQ(tasks["Pan"].fields.value("list_id"), created[0].id);
    EXPECT_EQ(tasks["Regar"].fields.value("list_id"), created[1].id);

    const QStringList keys = spreadKeys(2);
    EXPECT_EQ(tasks["Libro 1"].fields, QJsonObject({{"list_id", "lect"}, {"title", "Libro 1"}, {"position", keys[0]}}));
    EXPECT_EQ(tasks["Libro 2"].fields.value("position"), keys[1]);
    const QString parent = tasks["Libro 2"].id;
    const char* chain[] = {"V", "l", "t"};
    for (int i = 0; i < 3; ++i) {
        const PendingOp& sub = tasks[QStringLiteral("Cap %1").arg(i + 1)];
        EXPECT_EQ(sub.fields.value("parent_id"), parent);
        EXPECT_EQ(sub.fields.value("list_id"), "lect");
        EXPECT_EQ(sub.fields.value("position"), chain[i]);
    }
    EXPECT_EQ(store->subtasks(parent, "2025-03-10").size(), 3);

    EXPECT_EQ(c.applyImport({importedList("Nada", {})}), 0);
    EXPECT_TRUE(takeOps().isEmpty());
}

TEST_F(ImportOperationsTest, FieldsAreCutAndOnlyALiveSeriesRepeats) {
    AppController& c = ready();
    putList("L", "Casa");

    ImportedTask long600 = imported(QString(600, QLatin1Char('a')));
    QStringList labels;
    for (int i = 0; i < 25; ++i) labels.append(QStringLiteral("e%1").arg(i));
    long600.labels = labels;
    long600.notes = "notas";
    long600.important = true;
    long600.dueDate = "2025-03-20";
    long600.dueTime = "18:30";
    long600.recurrence = "FREQ=WEEKLY";
    long600.reminderAt = QDateTime(QDate(2025, 3, 20), QTime(17, 0), Qt::LocalTime);

    // The 500th unit is the first half of an emoji: the cut leaves the pair out whole.
    ImportedTask emojiEdge = imported(QString(499, QLatin1Char('b')) + QStringLiteral("🌱") + "resto");

    ImportedTask done = imported("Hecha");
    done.dueDate = "2025-03-01";
    done.recurrence = "FREQ=DAILY";
    done.completedAt = "2025-03-02T08:00:00.000Z";

    ImportedTask undated = imported("Sin fecha");
    undated.recurrence = "FREQ=DAILY";
    undated.dueTime = "09:00";  // a time alone is not sent

    EXPECT_EQ(c.applyImport({importedList("casa", {long600, emojiEdge, done, undated})}), 4);
    const QList<PendingOp> ops = takeOps();
    const auto tasks = tasksByTitle(ops);

    const QJsonObject full = tasks[QString(500, QLatin1Char('a'))].fields;
    ASSERT_FALSE(full.isEmpty());
    EXPECT_EQ(full.value("labels").toArray().size(), 20);
    EXPECT_EQ(full.value("labels").toArray().last(), "e19");
    EXPECT_EQ(full.value("notes"), "notas");
    EXPECT_EQ(full.value("is_important"), true);
    EXPECT_EQ(full.value("due_date"), "2025-03-20");
    EXPECT_EQ(full.value("due_time"), "18:30");
    EXPECT_EQ(full.value("recurrence"), "FREQ=WEEKLY");
    EXPECT_TRUE(tasks.contains(QString(499, QLatin1Char('b'))));

    EXPECT_EQ(tasks["Hecha"].fields.value("completed_at"), "2025-03-02T08:00:00.000Z");
    EXPECT_FALSE(tasks["Hecha"].fields.contains("recurrence"));
    const QJsonObject plain = tasks["Sin fecha"].fields;
    EXPECT_FALSE(plain.contains("recurrence"));
    EXPECT_FALSE(plain.contains("due_time"));
    EXPECT_FALSE(plain.contains("notes"));
    EXPECT_FALSE(plain.contains("is_important"));
    EXPECT_FALSE(plain.contains("labels"));

    // The reminder follows its task as an absolute one, in UTC.
    QList<PendingOp> reminders;
    for (const PendingOp& op : ops)
        if (op.entity == "reminder") reminders.append(op);
    ASSERT_EQ(reminders.size(), 1);
    EXPECT_EQ(reminders[0].fields, QJsonObject({{"task_id", tasks[QString(500, QLatin1Char('a'))].id},
                                                {"remind_at", "2025-03-20T16:00:00.000Z"}}));
    EXPECT_EQ(c.task(reminders[0].fields.value("task_id").toString())->title.size(), 500);
}

TEST_F(ImportOperationsTest, AFailureHalfwayLeavesNothingBehind) {
    AppController& c = ready();
    // The reminder of the second list's task cannot be written.
    store->database().execScript("DROP TABLE reminders");
    ImportedTask withReminder = imported("Con aviso");
    withReminder.reminderAt = QDateTime(QDate(2025, 3, 20), QTime(9, 0), Qt::UTC);
    const QList<ImportedList> lists{importedList("Primera", {imported("Uno"), imported("Dos")}),
                                    importedList("Segunda", {withReminder})};
    const int listsBefore = int(c.lists().size());

    // The failure stops at the controller: nothing imported, one message, no exception.
    QSignalSpy said(&c, &AppController::messages);
    EXPECT_EQ(c.applyImport(lists), 0);
    flushEvents();
    EXPECT_EQ(said.size(), 1);
    EXPECT_EQ(store->pendingCount(), 0);
    EXPECT_EQ(taskCount(), 0);
    EXPECT_EQ(c.lists().size(), listsBefore);
}

namespace {

// `n` top-level tasks with realistic titles, every fourth with two subtasks and every seventh with
// a reminder; `count` of the list is then n + 2 * ceil(n / 4).
QList<ImportedTask> manyTasks(const QString& prefix, int n) {
    QList<ImportedTask> out;
    for (int i = 0; i < n; ++i) {
        ImportedTask t = imported(QStringLiteral("%1 %2 #casa <b>&</b> 🌱").arg(prefix).arg(i));
        if (i % 4 == 0) t.subtasks = {imported(QStringLiteral("Paso %1.a").arg(i)), imported(QStringLiteral("Paso %1.b #huerta").arg(i))};
        if (i % 7 == 0) t.reminderAt = QDateTime(QDate(2025, 4, 1), QTime(9, 0), Qt::UTC);
        if (i % 3 == 0) t.labels = {QStringLiteral("compra")};
        out.append(t);
    }
    return out;
}

// The mutations with every id replaced by its rank of first appearance, so that two imports of the
// same lists compare equal whatever ids they drew.
QStringList shapes(const QList<PendingOp>& ops) {
    QHash<QString, QString> rank;
    const auto named = [&](const QString& id) {
        if (!isUuid7(id)) return id;
        if (!rank.contains(id)) rank.insert(id, QStringLiteral("#%1").arg(rank.size()));
        return rank.value(id);
    };
    QStringList out;
    for (const PendingOp& op : ops) {
        QJsonObject fields = op.fields;
        for (const char* key : {"list_id", "parent_id", "task_id"})
            if (fields.value(key).isString()) fields.insert(key, named(fields.value(key).toString()));
        out << op.entity + ' ' + op.op + ' ' + named(op.id) + ' ' +
                   QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
    }
    return out;
}

// Counts the statements the connection runs while `body` does, and the transactions among them.
struct StatementCount {
    int statements = 0;
    int commits = 0;
};
StatementCount countStatements(sql::Database& db, const std::function<void()>& body) {
    StatementCount count;
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void*, void* x) {
            auto* c = static_cast<StatementCount*>(ctx);
            const QString sql = QString::fromUtf8(static_cast<const char*>(x)).trimmed();
            if (sql.startsWith("--")) return 0;  // a trigger's own statements
            ++c->statements;
            if (sql.startsWith("COMMIT", Qt::CaseInsensitive) || sql.startsWith("RELEASE", Qt::CaseInsensitive)) ++c->commits;
            return 0;
        },
        &count);
    body();
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    return count;
}

}  // namespace

TEST_F(ImportOperationsTest, ALargeImportIsWrittenInStepsOfWholeTasksWithFewStatementsEach) {
    AppController& c = ready();
    putList("lect", "Lectura");
    const QList<ImportedList> lists{importedList("📚 Lectura", manyTasks("Libro", 900)),
                                    importedList("Tareas", manyTasks("Recado", 300), true)};
    const int total = lists[0].count() + lists[1].count();
    ASSERT_EQ(total, 1800);
    const int reminders = 129 + 43;

    int created = 0;
    const StatementCount count = countStatements(store->database(), [&] { created = c.applyImport(lists); });
    EXPECT_EQ(created, total);
    // About one transaction per step, and per task its row, its outbox row and a look for a stored row
    // (plus the parent's list for a subtask): no reading back of the whole task.
    EXPECT_GE(count.commits, total / AppController::kImportStep);
    EXPECT_LE(count.commits, total / AppController::kImportStep + 2);
    EXPECT_LE(count.statements, 3 * total + 600 /* a subtask's parent list */ + 3 * reminders + 40);

    const QList<PendingOp> ops = takeOps();
    EXPECT_EQ(ops.size(), total + reminders);
    EXPECT_EQ(taskCount(), total);
    // Every subtask follows its parent, in the same step.
    QSet<QString> seen;
    for (const PendingOp& op : ops) {
        if (op.entity != "task") continue;
        if (op.fields.contains("parent_id")) EXPECT_TRUE(seen.contains(op.fields.value("parent_id").toString()));
        seen.insert(op.id);
    }
}

TEST_F(ImportOperationsTest, AnImportInStepsLetsTheEventLoopRunAndQueuesWhatTheWholeImportQueues) {
    AppController& c = ready();
    putList("lect", "Lectura");
    const QList<ImportedList> lists{importedList("📚 Lectura", manyTasks("Libro", 700)),
                                    importedList("Vacía", {}),
                                    importedList("Tareas", manyTasks("Recado", 200), true)};
    const int total = lists[0].count() + lists[2].count();

    ASSERT_EQ(c.applyImport(lists), total);
    const QStringList whole = shapes(takeOps());

    // The same lists again, in steps: a timer of the event loop fires between the steps, and the
    // progress grows to the total, one step at a time.
    QList<std::pair<int, int>> heard;
    int turns = 0, turnsAtFirst = -1;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { ++turns; });
    ticks.start(0);
    const auto done = awaitTask(c.applyImportInSteps(lists, [&](int n, int all) {
        if (heard.isEmpty()) turnsAtFirst = turns;
        heard.append({n, all});
    }));
    ticks.stop();
    ASSERT_TRUE(done.done);
    EXPECT_EQ(*done.value, total);
    ASSERT_GE(heard.size(), 3);
    EXPECT_EQ(heard.last(), std::make_pair(total, total));
    for (qsizetype i = 1; i < heard.size(); ++i) EXPECT_GT(heard[i].first, heard[i - 1].first);
    EXPECT_GE(turns - turnsAtFirst, int(heard.size()) - 1);

    EXPECT_EQ(shapes(takeOps()), whole);
}

TEST_F(ImportOperationsTest, AStepTheStoreRefusesEndsTheImportWithTheStepsBeforeItWhole) {
    AppController& c = ready();
    putList("lect", "Lectura");
    QList<ImportedTask> tasks = manyTasks("Libro", 600);  // 900 tasks with subtasks: two steps
    tasks[450].title = "Roto";
    store->database().execScript("CREATE TEMP TRIGGER roto BEFORE INSERT ON tasks "
                                 "WHEN NEW.title = 'Roto' BEGIN SELECT RAISE(ABORT, 'roto'); END;");
    QSignalSpy said(&c, &AppController::messages);
    int heard = 0;
    const auto done = awaitTask(c.applyImportInSteps({importedList("Lectura", tasks)}, [&](int, int) { ++heard; }));
    ASSERT_TRUE(done.done);
    flushEvents();

    // The first step stays, whole: each task with its outbox row, each subtask with its parent.
    const int first = *done.value;
    EXPECT_GE(first, AppController::kImportStep);
    EXPECT_LT(first, 900);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(taskCount(), first);
    const QList<PendingOp> ops = takeOps();
    int queued = 0;
    for (const PendingOp& op : ops) queued += op.entity == "task";
    EXPECT_EQ(queued, first);
    EXPECT_EQ(store->subtasks(ops.first().id, "2025-03-10").size(), 2);
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(),
              QStringLiteral("Se importaron %1 de 900 tareas; el resto no se guardó.").arg(first));
}
