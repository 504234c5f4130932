// Imported lists filed into the user's lists: targets, keys, field limits and all-or-nothing.
#include "operations_fixture.h"

#include "core/fractional_index.h"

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
