// The task menu, moving and deleting tasks, with a signed-in controller whose clock the tests
// set; the menus and dialogs are driven by their values and keys.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/menus.h"
#include "ui/kit/overlay_host.h"
#include "ui/tasks/task_menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Opens the task menu and the move and delete dialogs on a plain label used as the task's row, and
// picks entries by value or buttons by key. Results are read back from three sides: the stored
// task, the queued operations from ops(), and the counters or answers set by callbacks. Date
// entries depend on the controller's clock, so tests about dates set it before they open a menu.
// The label and its window are rebuilt for each test, and open menus are dismissed before the
// window goes.
class TaskMenuTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        window = std::make_unique<QWidget>();
        new AppScope(ctl, window.get());
        auto* layout = new QVBoxLayout(window.get());
        row = new QLabel(QStringLiteral("fila"), window.get());
        layout->addWidget(row);
        window->resize(900, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        flushEvents();
    }
    void TearDown() override {
        dismissMenus();
        window.reset();
        flushEvents();
    }

    // Opens the task's menu (fresh from the store) and answers its values.
    QStringList openMenu(const QString& id, bool withSubtask = false) { return openMenuOf(task(id), withSubtask); }
    // Takes the task itself rather than an id, so a test can pass one that was never stored.
    // Without withSubtask the callback stays an empty function, and the menu then leaves out
    // add_subtask.
    QStringList openMenuOf(const Task& t, bool withSubtask = false) {
        std::function<void()> add;
        if (withSubtask) add = [this] { ++addSubtaskCalls; };
        showTaskContextMenu(row, t, row->mapToGlobal(QPoint(10, 10)), [this] { ++openCalls; }, add);
        flushEvents();
        return openMenuValues();
    }
    // A failed ASSERT returns from this helper only, not from the calling test, whose later checks
    // still run.
    void choose(const QString& id, const QString& value) {
        openMenu(id);
        ASSERT_TRUE(pickMenuValue(value)) << value.toStdString();
        flushEvents();
    }

    // Null when no route is open, which is how a test proves that no dialog was shown.
    QWidget* topDialog() {
        Route* top = OverlayHost::of(window.get())->top();
        return top ? top->content() : nullptr;
    }
    // Esc as the user presses it: to the focused widget inside the dialog.
    void pressEsc() {
        // With nothing focused the key goes to the window, so keyClick is never handed a null
        // widget.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key_Escape);
        flushEvents();
    }

    std::unique_ptr<QWidget> window;
    QLabel* row = nullptr;
    int openCalls = 0;
    int addSubtaskCalls = 0;
};

// Madrid: 2025-03-30 is a Sunday and the day the clocks go forward (23 hours long).
const QDate kSaturdayEve(2025, 3, 29);
const QDate kSunday(2025, 3, 30);
const QDate kMonday(2025, 3, 31);

}  // namespace

TEST_F(TaskMenuTest, EntriesFollowTheTaskAndTheDates) {
    clock.setLocal(kMonday, QTime(10, 0));
    // The clock stands on a Monday, so the next Monday is a week on, 7 April, and not the day
    // itself.
    const QString monday = isoDate(kMonday), nextMonday = isoDate(kMonday.addDays(7));
    seedList("L");
    seedTask("plain", "L");
    seedTask("dueToday", "L", {{"due_date", monday}});
    seedTask("dueNextMonday", "L", {{"due_date", nextMonday}});
    seedTask("series", "L", {{"recurrence", "FREQ=DAILY"}, {"due_date", monday}});
    // A repeating subtask: it can be skipped, but unlike its top-level parent it is not offered
    // to_habit.
    seedTask("child", "L", {{"parent_id", "series"}, {"recurrence", "FREQ=DAILY"}});
    seedTask("doneSeries", "L", {{"recurrence", "FREQ=DAILY"}, {"completed_at", "2025-03-31T08:00:00.000Z"}});

    const QStringList head{"open", "complete", "myday", "important", "-"};
    const QStringList tail{"move", "copy", "-", "delete"};
    struct Case {
        const char* id;
        bool withSubtask;
        QStringList middle;
    };
    // A date entry is left out when the task already has that date: dueToday loses today,
    // dueNextMonday loses next_week. no_date needs a due date to remove, add_subtask needs the
    // callback, and a completed series loses skip but keeps to_habit.
    const QList<Case> cases = {
        {"plain", true, {"add_subtask", "today", "tomorrow", "next_week"}},
        {"dueToday", false, {"tomorrow", "next_week", "no_date"}},
        {"dueNextMonday", false, {"today", "tomorrow", "no_date"}},
        {"series", true, {"add_subtask", "tomorrow", "next_week", "no_date", "skip", "to_habit"}},
        {"child", true, {"today", "tomorrow", "next_week", "skip"}},
        {"doneSeries", false, {"today", "tomorrow", "next_week", "to_habit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(openMenu(c.id, c.withSubtask), head + c.middle + tail);
        dismissMenus();
    }
    // The labels that depend on the task's state.
    seedTask("starred", "L", {{"is_important", true}, {"completed_at", "2025-03-31T08:00:00.000Z"}});
    openMenu("starred");
    // The values stay the same in both states, so only the texts show that completing and starring
    // are now offered as their opposites.
    const QStringList texts = openMenuTexts();
    EXPECT_TRUE(texts.contains("Marcar como pendiente"));
    EXPECT_TRUE(texts.contains("Quitar importancia"));
    dismissMenus();
}

TEST_F(TaskMenuTest, AViewersTaskOrOneWithoutItsListOffersOnlyOpenAndCopy) {
    seedList("shared");
    // The role is changed in the local table directly; this queues no operation, so the final
    // check on ops() sees only what the menu did.
    store->database().exec("UPDATE members SET role = 'viewer' WHERE list_id = 'shared'");
    seedTask("theirs", "shared", {{"due_date", "2025-03-31"}, {"recurrence", "FREQ=DAILY"}});
    // A task whose list is not in the store (a row kept from before its list went away).
    Task orphan;
    orphan.id = orphan.title = QStringLiteral("orphan");
    orphan.listId = QStringLiteral("gone");
    orphan.dueDate = QDate(2025, 3, 31);
    for (const Task& t : {task("theirs"), orphan}) {
        SCOPED_TRACE(t.id.toStdString());
        // The subtask callback is passed and both tasks have a due date, yet nothing that edits
        // appears: the right to edit is decided before the task's own state.
        EXPECT_EQ(openMenuOf(t, true), QStringList({"open", "copy"}));
        EXPECT_EQ(openMenuTexts(), QStringList({"Abrir", "Copiar el título"}));
        ASSERT_TRUE(pickMenuValue("copy"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), t.title);
    }
    EXPECT_TRUE(ops().isEmpty());
}

TEST_F(TaskMenuTest, DatesAreCalendarDaysFromTheControllersClock) {
    struct Case {
        const char* name;
        QDate day;
        QTime time;
        const char* value;
        QDate expected;
    };
    // Adding 24 hours would fail here: Saturday 23:30 plus 24 hours is Monday 00:30, because
    // Sunday has only 23, while tomorrow must be Sunday. Sunday 00:15 in Madrid is still Saturday
    // 23:15 in UTC, so the day has to be taken in local time.
    const QList<Case> cases = {
        {"sunday: next monday is tomorrow", kSunday, QTime(12, 0), "next_week", kMonday},
        {"monday: next monday is a week on", kMonday, QTime(9, 0), "next_week", kMonday.addDays(7)},
        {"eve of the clock change: tomorrow", kSaturdayEve, QTime(23, 30), "tomorrow", kSunday},
        {"eve of the clock change: next monday", kSaturdayEve, QTime(23, 30), "next_week", kMonday},
        {"late on the short day: tomorrow", kSunday, QTime(23, 45), "tomorrow", kMonday},
        {"today", kSunday, QTime(0, 15), "today", kSunday},
    };
    seedList("L");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.setLocal(c.day, c.time);
        // A new id per case, so each starts from the old date in 2024 and no choice is hidden for
        // matching the due date.
        const QString id = QStringLiteral("t%1").arg(n++);
        seedTask(id, "L", {{"due_date", "2024-01-01"}, {"due_time", "18:30"}});
        choose(id, c.value);
        const Task t = task(id);
        EXPECT_EQ(t.dueDate, c.expected);
        EXPECT_EQ(t.dueTime, QStringLiteral("18:30"));  // the time stays with the new date
    }
    // "Quitar la fecha" takes the time with it.
    choose("t0", "no_date");
    // The first case left t0 due on Monday with its time, so there was a date to remove.
    EXPECT_FALSE(task("t0").dueDate.has_value());
    EXPECT_FALSE(task("t0").dueTime.has_value());
}

TEST_F(TaskMenuTest, ChoicesReachTheControllerAndTheCallbacks) {
    clock.setLocal(kMonday, QTime(9, 0));
    seedList("L");
    seedTask("a", "L");
    choose("a", "open");
    EXPECT_EQ(openCalls, 1);
    // Opened directly because choose() passes no subtask callback, and the entry would be missing.
    openMenu("a", true);
    ASSERT_TRUE(pickMenuValue("add_subtask"));
    EXPECT_EQ(addSubtaskCalls, 1);
    choose("a", "complete");
    EXPECT_TRUE(task("a").isCompleted());
    choose("a", "myday");
    EXPECT_TRUE(task("a").inMyDay);
    // The same value works as a switch: the second choice takes the task out of My Day again.
    choose("a", "myday");
    EXPECT_FALSE(task("a").inMyDay);
    choose("a", "important");
    EXPECT_TRUE(task("a").isImportant);

    // Skipping moves a series on and says where to; the snackbar shows the short date.
    seedTask("s", "L", {{"recurrence", "FREQ=DAILY"}, {"due_date", isoDate(kMonday)}});
    choose("s", "skip");
    EXPECT_EQ(task("s").dueDate, kMonday.addDays(1));
    EXPECT_EQ(snackbarText(keys::snackbar()), QStringLiteral("Saltada: ahora toca el 1 abr"));

    // A dismissed menu changes nothing.
    clearOutbox();
    // The choices above queued operations, so the empty list proves something only because the
    // outbox was cleared first.
    openMenu("a");
    dismissMenus();
    EXPECT_TRUE(ops().isEmpty());
}

TEST_F(TaskMenuTest, AChoiceAfterTheRowWentAwayDoesNothing) {
    seedList("L");
    seedTask("a", "L");
    openMenu("a");
    auto* menu = qobject_cast<QMenu*>(findVisibleByKey(keys::contextMenu()));
    ASSERT_NE(menu, nullptr);
    // Deleting the row would delete its child menu too, so the menu is detached first. Keeping the
    // window flags keeps it a popup, and since setParent hides a widget it has to be shown again.
    menu->setParent(nullptr, menu->windowFlags());  // the menu outlives the row, as a popup may
    // With no parent left to own it, the menu frees itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->show();
    delete row;
    row = nullptr;
    flushEvents();
    ASSERT_TRUE(pickMenuValue("complete"));
    // The pick itself succeeds, so the entry's handler must notice that the row is gone and leave
    // the task alone.
    EXPECT_FALSE(task("a").isCompleted());
    EXPECT_TRUE(ops().isEmpty());
}

TEST_F(TaskMenuTest, MoveOffersEditableListsWithACheckOnTheSharedOne) {
    seedList("L");
    seedList("M");
    seedList("area", {{"kind", "group"}});
    seedList("ro");
    store->database().exec("UPDATE members SET role = 'viewer' WHERE list_id = 'ro'");
    seedTask("a", "L");
    seedTask("b", "M");
    seedTask("m1", "M");
    seedTask("m2", "M", {{"parent_id", "m1"}});

    // Optional, so that a callback that never ran differs from one that answered false: an empty
    // value equals neither true nor false.
    std::optional<bool> answer;
    moveTasksTo(row, {task("a")}, [&](bool v) { answer = v; });
    flushEvents();
    QWidget* dialog = topDialog();
    ASSERT_NE(dialog, nullptr);
    QStringList titles;
    for (auto* l : dialog->findChildren<QLabel*>()) titles << l->text();
    EXPECT_TRUE(titles.contains("Mover a"));
    EXPECT_NE(findByKey(dialog, keys::moveTarget(inbox)), nullptr);
    EXPECT_NE(findByKey(dialog, keys::moveTarget(u"M")), nullptr);
    EXPECT_EQ(findByKey(dialog, keys::moveTarget(u"area")), nullptr);
    EXPECT_EQ(findByKey(dialog, keys::moveTarget(u"ro")), nullptr);
    QWidget* check = findByKey(dialog, keys::moveTargetCheck());
    ASSERT_NE(check, nullptr);
    // The check sits inside the row of L, the list the task is already in; M and the inbox are
    // offered without one.
    EXPECT_EQ(check->parentWidget(), findByKey(dialog, keys::moveTarget(u"L")));
    // Dismissed: false, nothing moved.
    pressEsc();
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(ops().isEmpty());

    // Tasks of two lists: no check; the chosen list's own tasks keep their place.
    answer.reset();
    // m2 is already in M and is a subtask there. Choosing M must move only a; moving m2 as well
    // could cut it from its parent m1.
    moveTasksTo(row, {task("a"), task("m2")}, [&](bool v) { answer = v; });
    flushEvents();
    dialog = topDialog();
    ASSERT_NE(dialog, nullptr);
    titles.clear();
    for (auto* l : dialog->findChildren<QLabel*>()) titles << l->text();
    EXPECT_TRUE(titles.contains("Mover 2 tareas a"));
    EXPECT_EQ(findByKey(dialog, keys::moveTargetCheck()), nullptr);
    click(findByKey(dialog, keys::moveTarget(u"M")));
    flushEvents();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(task("a").listId, "M");
    EXPECT_EQ(task("m2").parentId, std::optional<QString>("m1"));
}

TEST_F(TaskMenuTest, MoveTaskToMovesTheOneTaskFirstIntoTheChosenList) {
    seedList("L");
    seedList("M");
    seedTask("a", "L");
    seedTask("m1", "M", {{"position", "V"}});
    std::optional<bool> answer;
    moveTaskTo(row, task("a"), [&](bool v) { answer = v; });
    flushEvents();
    QWidget* dialog = topDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(findByKey(dialog, keys::moveTargetCheck())->parentWidget(), findByKey(dialog, keys::moveTarget(u"L")));
    click(findByKey(dialog, keys::moveTarget(u"M")));
    flushEvents();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(task("a").listId, "M");
    // Positions are compared as text, so a must get one that sorts before "V" to come first in M.
    EXPECT_LT(task("a").position, task("m1").position);
}

TEST_F(TaskMenuTest, DeletingARecurringTaskSkipsOrDeletesTheSeries) {
    clock.setLocal(kMonday, QTime(9, 0));
    seedList("L");
    enum class Way { cancel, skip, series };
    struct Case {
        const char* name;
        Way way;
        // The answer tells whether the task was deleted, not whether something changed: skipping
        // moves the date on and still answers false.
        bool answer;
    };
    const QList<Case> cases = {{"cancel", Way::cancel, false}, {"skip", Way::skip, false}, {"series", Way::series, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString::fromLatin1(c.name);
        seedTask(id, "L", {{"recurrence", "FREQ=DAILY"}, {"due_date", isoDate(kMonday)}});
        std::optional<bool> answer;
        deleteTasksConfirmed(row, {task(id)}, [&](bool v) { answer = v; });
        flushEvents();
        QWidget* dialog = topDialog();
        ASSERT_NE(dialog, nullptr);
        QStringList texts;
        for (auto* l : dialog->findChildren<QLabel*>()) texts << l->text();
        EXPECT_TRUE(texts.contains("Esta tarea se repite"));
        EXPECT_TRUE(texts.contains(QStringLiteral("«%1»: ¿saltar solo esta vez o eliminar la serie? Las repeticiones "
                                                  "ya hechas se quedan en el Histórico.")
                                       .arg(id)));
        switch (c.way) {
        case Way::cancel: pressEsc(); break;
        case Way::skip: click(findByKey(dialog, keys::deleteSkip())); break;
        case Way::series: click(findByKey(dialog, keys::deleteSeries())); break;
        }
        flushEvents();
        EXPECT_EQ(answer, c.answer);
        // Read as an optional because the series case expects the task to be gone; the other two
        // cases read its date.
        const std::optional<Task> after = store->task(id, today());
        switch (c.way) {
        case Way::cancel: EXPECT_EQ(after->dueDate, kMonday); break;
        case Way::skip: EXPECT_EQ(after->dueDate, kMonday.addDays(1)); break;
        case Way::series: EXPECT_FALSE(after.has_value()); break;
        }
    }
}

TEST_F(TaskMenuTest, PlainConfirmationForADoneSeriesOrSeveralTasks) {
    seedList("L");
    seedList("ro");
    store->database().exec("UPDATE members SET role = 'viewer' WHERE list_id = 'ro'");
    seedTask("done", "L", {{"recurrence", "FREQ=DAILY"}, {"completed_at", "2025-03-09T08:00:00.000Z"}});
    seedTask("x", "L", {{"recurrence", "FREQ=DAILY"}});
    seedTask("y", "L", {{"recurrence", "FREQ=WEEKLY"}});
    // Only a viewer's task, so both cases below must leave it in place; the second one uses it
    // again.
    seedTask("theirs", "ro");

    struct Case {
        QStringList ids;
        QString title, message;
    };
    // Tasks that can't be edited are dropped before the wording is chosen: two ids give the
    // singular title with the name, three give "2 tareas". A completed series, or several series
    // at once, gets no choice to skip.
    const QList<Case> cases = {
        {{"done", "theirs"}, "Eliminar tarea", "«done» se eliminará para todas las personas de la lista."},
        {{"x", "y", "theirs"}, "Eliminar 2 tareas", "Se eliminarán para todas las personas de sus listas."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QList<Task> tasks;
        for (const QString& id : c.ids) tasks << task(id);
        std::optional<bool> answer;
        deleteTasksConfirmed(row, tasks, [&](bool v) { answer = v; });
        flushEvents();
        QWidget* dialog = topDialog();
        ASSERT_NE(dialog, nullptr);
        QStringList texts;
        for (auto* l : dialog->findChildren<QLabel*>()) texts << l->text();
        EXPECT_TRUE(texts.contains(c.title));
        EXPECT_TRUE(texts.contains(c.message));
        EXPECT_EQ(findByKey(dialog, keys::deleteSkip()), nullptr);
        // Found by its text, since this dialog has neither of the series buttons' keys to look
        // for.
        QAbstractButton* ok = nullptr;
        for (auto* b : dialog->findChildren<QAbstractButton*>())
            if (b->text() == "Eliminar") ok = b;
        ASSERT_NE(ok, nullptr);
        click(ok);
        flushEvents();
        EXPECT_EQ(answer, true);
        for (const QString& id : c.ids)
            EXPECT_EQ(store->task(id, today()).has_value(), id == "theirs") << id.toStdString();
    }
    // Nothing editable: no dialog, false.
    std::optional<bool> answer;
    deleteTasksConfirmed(row, {task("theirs")}, [&](bool v) { answer = v; });
    flushEvents();
    // The callback still runs when nothing can be deleted, so a caller waiting for an answer gets
    // one.
    EXPECT_EQ(answer, false);
    EXPECT_EQ(topDialog(), nullptr);
}
