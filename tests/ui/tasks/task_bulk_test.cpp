// Acting on many tasks: the selection bar, the bulk menu, archiving done tasks, and dragging
// rows and steps through the drag controller; with a signed-in controller whose clock the
// tests set.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/drag_controller.h"
#include "ui/kit/effects_layer.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/snackbar_host.h"
#include "ui/tasks/task_actions.h"
#include "ui/tasks/task_buttons.h"
#include "ui/tasks/task_bulk_slots.h"
#include "ui/tasks/task_drag.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/tasks/task_selection_bar.h"
#include "ui/tasks/task_tile.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Checks bulk actions from plain rules up to the real list page. After the widget-free tests come
// three fixtures, each built on the one before: a window with an anchor for bars and menus, task
// rows laid out by hand for dragging, and a page that builds its own rows. Tests seed the store,
// act through a widget, then read tasks, order and outbox back; the outbox has to be cleared first
// where it must prove that nothing was written. Bars, menus and rows get copies of tasks, so they
// are built again after a change. Drags share one process-wide controller, which has to be idle
// when a test ends.
Task taskOf(const char* id, std::optional<QString> parent = std::nullopt) {
    Task t;
    t.id = t.title = QString::fromLatin1(id);
    t.listId = QStringLiteral("L");
    t.parentId = std::move(parent);
    return t;
}

// Despite the name this returns the entries' values, such as "myday", not their visible texts.
// Dividers are left out.
QStringList enabledLabels(const QList<MenuEntry>& entries) {
    QStringList out;
    for (const MenuEntry& e : entries)
        if (!e.divider && e.row.enabled) out << e.value;
    return out;
}

}  // namespace

// --- Rules without widgets ---------------------------------------------------------------------

TEST(TaskDropRules, ZonesTakeOnlySiblingsAndFlipAtTheMiddle) {
    // Two families under one list: a has the steps sa1 and sa2, b has sb1. Being siblings depends
    // on the parent alone here, since the list is the same for each task.
    const Task a = taskOf("a"), b = taskOf("b"), sa1 = taskOf("sa1", "a"), sa2 = taskOf("sa2", "a"),
               sb1 = taskOf("sb1", "b");
    const QRectF box(0, 100, 500, 60);  // middle at y = 130
    // A comparison with NaN is false, so a test of the form "above the middle" fails and the drop
    // counts as after. The last case pins that down.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Task dragged, zone;
        bool canReorder;
        QRectF box;
        double y;
        std::optional<DropSide> side;
    };
    // The side is decided at y = 130: 129.9 is still before, 130 itself is already after. The
    // refusals use y = 110, which would give "before" if the pair were accepted.
    const QList<Case> cases = {
        {"onto itself", a, a, true, box, 110, std::nullopt},
        {"a row onto its own step", a, sa1, true, box, 110, std::nullopt},
        {"a step onto another parent's step", sa1, sb1, true, box, 110, std::nullopt},
        {"a step onto a top-level row", sa1, b, true, box, 110, std::nullopt},
        {"a row onto a step of another row", b, sa1, true, box, 110, std::nullopt},
        {"rows not reordered here", a, b, false, box, 110, std::nullopt},
        {"no laid-out box yet", a, b, true, QRectF(), 110, std::nullopt},
        {"upper half", a, b, true, box, 129.9, DropSide::before},
        {"exactly the middle", a, b, true, box, 130, DropSide::after},
        {"lower half", a, b, true, box, 159, DropSide::after},
        {"steps among themselves", sa2, sa1, true, box, 101, DropSide::before},
        {"a ratio that is not a number", a, b, true, box, nan, DropSide::after},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(taskDropZoneFor(c.dragged, c.zone, c.canReorder, c.box, QPointF(20, c.y)), c.side);
        // taskZoneAccepts sees neither box nor pointer. For the empty box it would accept a and b
        // as siblings although no side can be given, so the two answers are compared only where
        // the geometry is usable.
        if (!c.box.isEmpty() && !std::isnan(c.y)) {
            EXPECT_EQ(taskZoneAccepts(c.dragged, c.zone, c.canReorder), c.side.has_value());
        }
    }
}

TEST(TaskDropRules, TheLineSitsJustOutsideTheEdgeItMarks) {
    // The line is inset by 8 at both ends (10 + 8 = 18, 400 - 16 = 384) and 7 high. Before, it
    // starts 1.5 above the row's top at 100; after, it ends at 161.5, which is 1.5 below the
    // bottom at 160.
    const QRectF child(10, 100, 400, 60);
    EXPECT_EQ(taskDropLineRect(child, DropSide::before), QRectF(18, 98.5, 384, 7));
    EXPECT_EQ(taskDropLineRect(child, DropSide::after), QRectF(18, 154.5, 384, 7));
}

TEST(SelectionBarRules, CountsFormsAndMenuEntries) {
    Task open = taskOf("o"), done = taskOf("d");
    done.completedAt = QDateTime(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC);
    // The first argument is the number selected, the list holds the editable tasks. The count
    // follows the first, the labels follow the second.
    EXPECT_EQ(buildSelectionBarModel(1, {open}).count, "1 seleccionada");
    EXPECT_EQ(buildSelectionBarModel(2, {open, done}).count, "2 seleccionadas");
    // Two are selected but the one editable task is done, so the button offers to reopen. A single
    // open task among the editable ones turns it back to "Hechas".
    EXPECT_EQ(selectionBarLabels(buildSelectionBarModel(2, {done})),
              QStringList({"Pendientes", "Mi día", "Mover", "Más"}));
    EXPECT_EQ(buildSelectionBarModel(2, {open, done}).completeLabel, "Hechas");
    const SelectionBarModel none = buildSelectionBarModel(3, {});
    EXPECT_FALSE(none.anyEditable);
    EXPECT_FALSE(none.allDone);  // nothing editable is not "all done"

    // The wide bar needs count + 75 + each label + 50.
    const QList<double> labels{50, 40, 45, 30};
    // The sum is 540: the labels add up to 165 and four buttons take 50 each. Exactly 540 still
    // shows the labels; half a pixel less drops them.
    const double needed = 100 + 75 + 165 + 200;
    EXPECT_FALSE(selectionBarIconOnly(needed, 100, labels));
    EXPECT_TRUE(selectionBarIconOnly(needed - 0.5, 100, labels));

    // Without an editable task only My Day can be chosen; its label follows every task.
    Task mine = open;
    mine.inMyDay = true;
    const QColor red(Qt::red);
    // bulkMenuState takes the selected tasks first and the editable ones second; the empty second
    // list stands for a user who may only view.
    const QList<MenuEntry> viewerOnly = taskBulkMenuEntries(bulkMenuState({mine}, {}), red);
    EXPECT_EQ(enabledLabels(viewerOnly), QStringList({"myday"}));
    EXPECT_EQ(viewerOnly[1].row.label, "Quitar de Mi día");
    Task starred = done;
    starred.isImportant = true;
    // Both tasks are selected but only the starred, done one is editable. Completion and
    // importance therefore offer to undo, judged by that task alone, while My Day looks at both
    // and offers to add.
    const QList<MenuEntry> all = taskBulkMenuEntries(bulkMenuState({starred, open}, {starred}), red);
    QStringList values, texts;
    for (const MenuEntry& e : all) {
        // The divider is kept as "-" so that its place before "delete" is checked too; it has no
        // text, hence eight values and seven texts.
        values << (e.divider ? QStringLiteral("-") : e.value);
        if (!e.divider) texts << e.row.label;
    }
    EXPECT_EQ(values, QStringList({"complete", "myday", "important", "today", "tomorrow", "move", "-", "delete"}));
    EXPECT_EQ(texts, QStringList({"Marcar como pendientes", "Añadir a Mi día", "Quitar importancia", "Vencen hoy",
                                  "Vencen mañana", "Mover a…", "Eliminar"}));
    EXPECT_EQ(all.last().row.color, red);

    // With nothing skipped the message is empty, so there is nothing to show.
    EXPECT_EQ(skippedTasksMessage(0), QString());
    EXPECT_EQ(skippedTasksMessage(1), "Una tarea no se ha cambiado: es de una lista que no puedes editar");
    EXPECT_EQ(skippedTasksMessage(4), "4 tareas no se han cambiado: son de listas que no puedes editar");
}

// --- With a controller -------------------------------------------------------------------------

namespace {

// The base for the menu, bar and drag tests. The window owns the anchor and the bars, and clears
// counts the calls that ask the owner to drop its selection; it is not reset within a test, so
// expected values add up.
class TaskBulkTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        clock.setLocal(QDate(2025, 3, 10), QTime(9, 0));
        cursorAtStart = QCursor::pos();
        window = std::make_unique<QWidget>();
        new AppScope(ctl, window.get());
        window->resize(1000, 700);
        anchor = new QLabel(QStringLiteral("fila"), window.get());
        anchor->setGeometry(600, 600, 100, 30);
        window->show();
        QApplication::setActiveWindow(window.get());
        flushEvents();
        // Parks the pointer in the corner, clear of the bar at (20, 20) and the anchor, so a test
        // doesn't begin with one of them hovered.
        QTest::mouseMove(window.get(), QPoint(990, 690));
        flushEvents();
    }
    void TearDown() override {
        // A failed assertion can end a test in mid-drag. The controller outlives the window, so
        // the drag is cancelled while its widgets still exist.
        if (DragController::instance().isActive()) DragController::instance().cancel();
        dismissMenus();
        window.reset();
        // The pointer goes back where it was: later tests read it (a narrow drag list follows it).
        QCursor::setPos(cursorAtStart);
        flushEvents();
    }

    // Seeds the list as usual, then lowers the role of its members straight in the database. Call
    // it before building a bar, menu or page that reads the rights.
    void seedViewerList(const QString& id) {
        seedList(id);
        store->database().exec(QStringLiteral("UPDATE members SET role = 'viewer' WHERE list_id = ?1"), id);
    }
    // Reads the tasks as they are now. A bar or menu made from the result doesn't follow later
    // changes, so tests call this again to see new labels.
    QList<Task> tasks(const QStringList& ids) {
        QList<Task> out;
        for (const QString& id : ids) out << task(id);
        return out;
    }
    // Places each bar at the same spot in the window and leaves it there, so several can be alive
    // at once. Look up buttons through the returned bar rather than through the window.
    TaskSelectionBar* bar(const QStringList& ids, int allowed = 1000, bool stacked = false) {
        auto* b = new TaskSelectionBar(window.get());
        b->setOnClear([this] { ++clears; });
        b->setStacked(stacked);
        b->setAllowedWidth(allowed);
        b->setTasks(tasks(ids));
        b->move(20, 20);
        b->show();
        flushEvents();
        return b;
    }
    TaskFlatButton* button(TaskSelectionBar* b, const QString& key) { return findByKey<TaskFlatButton>(b, key); }
    // The menu works on copies read at this moment; opening it again is what brings its labels up
    // to date.
    void openBulkMenu(const QStringList& ids) {
        showTaskBulkActions(anchor, tasks(ids), [this] { ++clears; }, anchor->mapToGlobal(QPoint(5, 5)));
        flushEvents();
    }
    // Null when no overlay is open, so a test can also tell that a dialog appeared at all.
    QWidget* topDialog() {
        Route* top = OverlayHost::of(window.get())->top();
        return top ? top->content() : nullptr;
    }
    void pressEsc() {
        // The key goes to the focused widget, as a real press would, and to the window when
        // nothing has focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key_Escape);
        flushEvents();
    }
    // Finds a button by its exact text in the topmost dialog, and returns null when there is no
    // dialog or no such button.
    QAbstractButton* dialogButton(const QString& text) {
        QWidget* dialog = topDialog();
        if (!dialog) return nullptr;
        for (auto* b : dialog->findChildren<QAbstractButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    QString snackbar() { return snackbarText(keys::snackbar()); }
    // Reports a missing action as false instead of failing, so callers wrap it in ASSERT_TRUE; the
    // click stands for pressing undo.
    bool clickSnackbarAction() {
        QWidget* action = findVisibleByKey(keys::snackbarAction());
        if (!action) return false;
        click(action);
        return true;
    }
    // Keeps the controller's order, which the drag tests compare. Steps and completed tasks are
    // left out, so the result is the order of the open top-level rows.
    QStringList openIds(const QString& listId) {
        QStringList out;
        for (const Task& t : ctl->tasksFor(ListViewRef{listId}))
            if (!t.isSubtask() && !t.isCompleted()) out << t.id;
        return out;
    }

    std::unique_ptr<QWidget> window;
    QLabel* anchor = nullptr;
    int clears = 0;
    QPoint cursorAtStart;
};

}  // namespace

TEST_F(TaskBulkTest, TheBarCountsAndOffersWhatTheRightsAllow) {
    seedList("L");
    seedViewerList("ro");
    seedTask("a", "L");
    seedTask("b", "L");
    seedTask("r1", "ro");
    seedTask("r2", "ro", {{"completed_at", "2025-03-09T08:00:00.000Z"}});

    TaskSelectionBar* one = bar({"a"});
    EXPECT_EQ(one->objectName(), keys::taskSelectionBar());
    EXPECT_EQ(one->model().count, "1 seleccionada");
    EXPECT_EQ(button(one, keys::selectionComplete())->label(), "Hechas");
    delete one;
    EXPECT_EQ(bar({"a", "b"})->model().count, "2 seleccionadas");

    // Only tasks of a list the user may view: complete and move are off, My Day and more work.
    TaskSelectionBar* viewer = bar({"r1", "r2"});
    EXPECT_FALSE(button(viewer, keys::selectionComplete())->isEnabled());
    EXPECT_FALSE(button(viewer, keys::selectionMove())->isEnabled());
    EXPECT_TRUE(button(viewer, keys::selectionMore())->isEnabled());
    // A click on a disabled button must have no effect at all: no call to clear the selection and
    // no operation in the outbox.
    click(button(viewer, keys::selectionComplete()));
    EXPECT_EQ(clears, 0);
    EXPECT_TRUE(ops().isEmpty());
    click(button(viewer, keys::selectionMyDay()));
    EXPECT_EQ(clears, 1);
    EXPECT_TRUE(task("r1").inMyDay);
    EXPECT_TRUE(task("r2").inMyDay);

    // "Más" opens the bulk menu at the button's lower left corner; with no room below it, above
    // the whole bar, inside the window.
    click(button(viewer, keys::selectionMore()));
    auto* menu = qobject_cast<QMenu*>(findVisibleByKey(keys::contextMenu()));
    ASSERT_NE(menu, nullptr);
    QWidget* more = button(viewer, keys::selectionMore());
    const QPoint corner = more->mapToGlobal(more->rect().bottomLeft());
    // Compares corners with two pixels of tolerance, which leaves room for rounding or a frame.
    EXPECT_LE((menu->geometry().topLeft() - corner).manhattanLength(), 2);
    dismissMenus();
    // This local hides the fixture's member of the same name; it is the plain pointer to the same
    // window.
    QWidget* window = viewer->window();
    // Leaves 16 pixels under the bar, too few for the menu, which forces it to open upwards.
    viewer->move(viewer->x(), window->height() - viewer->height() - 16);
    flushEvents();
    click(button(viewer, keys::selectionMore()));
    menu = qobject_cast<QMenu*>(findVisibleByKey(keys::contextMenu()));
    ASSERT_NE(menu, nullptr);
    EXPECT_LE(menu->geometry().bottom(), viewer->mapToGlobal(QPoint(0, 0)).y()) << "clear of the bar";
    EXPECT_TRUE(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).contains(menu->geometry()));
    dismissMenus();
    // Still the single call from My Day: opening and dismissing the menu twice keeps the
    // selection.
    EXPECT_EQ(clears, 1);
}

TEST_F(TaskBulkTest, TheBarCompletesAndReopensAndLeavesTheDoneOnesTheirDay) {
    seedList("L");
    seedTask("done1", "L", {{"completed_at", "2025-03-01T08:00:00.000Z"}});
    seedTask("done2", "L", {{"completed_at", "2025-03-02T08:00:00.000Z"}});
    seedTask("open", "L");

    TaskSelectionBar* reopen = bar({"done1", "done2"});
    EXPECT_EQ(button(reopen, keys::selectionComplete())->label(), "Pendientes");
    // The bar works on the tasks it was given, and both are done, so this press reopens them.
    click(button(reopen, keys::selectionComplete()));
    EXPECT_FALSE(task("done1").isCompleted());
    EXPECT_FALSE(task("done2").isCompleted());
    EXPECT_EQ(clears, 1);

    seedTask("done3", "L", {{"completed_at", "2025-03-01T08:00:00.000Z"}});
    TaskSelectionBar* complete = bar({"done3", "open"});
    EXPECT_EQ(button(complete, keys::selectionComplete())->label(), "Hechas");
    click(button(complete, keys::selectionComplete()));
    // The time can be compared exactly because the test clock stands still between the click and
    // this line.
    EXPECT_EQ(task("open").completedAt, clock.nowUtc());
    EXPECT_EQ(task("done3").completedAt, QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC)) << "kept when it was done";
    EXPECT_EQ(clears, 2);
}

TEST_F(TaskBulkTest, ACancelledMoveKeepsTheSelectionAChosenListClearsIt) {
    seedList("L");
    seedList("M");
    seedTask("a", "L");
    TaskSelectionBar* b = bar({"a"});
    click(button(b, keys::selectionMove()));
    ASSERT_NE(topDialog(), nullptr);
    pressEsc();
    EXPECT_EQ(clears, 0);
    EXPECT_EQ(task("a").listId, "L");
    // The same bar is used again: a cancelled dialog must leave it working, with the selection it
    // had.
    click(button(b, keys::selectionMove()));
    click(findByKey(topDialog(), keys::moveTarget(u"M")));
    EXPECT_EQ(task("a").listId, "M");
    EXPECT_EQ(clears, 1);
}

TEST_F(TaskBulkTest, TheWideBarTurnsIconOnlyBelowItsWidthSumAndStacksOnNarrowWindows) {
    seedList("L");
    seedTask("a", "L");
    seedTask("b", "L");
    // 2000 is more than the labels could need, so this gives the full width to compare with.
    TaskSelectionBar* b = bar({"a", "b"}, 2000);
    EXPECT_FALSE(b->iconOnly());
    const int fullWidth = b->width();
    EXPECT_EQ(button(b, keys::selectionMyDay())->label(), "Mi día");
    EXPECT_EQ(b->height(), 56);

    // By the width rule the fixed parts alone take 75 + 4 × 50 = 275. That leaves 25 pixels for
    // the count and four labels, which is too little.
    b->setAllowedWidth(300);
    EXPECT_TRUE(b->iconOnly());
    EXPECT_LT(b->width(), fullWidth);
    TaskFlatButton* myDay = button(b, keys::selectionMyDay());
    EXPECT_TRUE(myDay->label().isEmpty());
    // Once the label is gone, the tooltip is what still names the button.
    EXPECT_EQ(myDay->toolTip(), plainToolTip("Mi día"));
    EXPECT_EQ(myDay->size(), QSize(40, 40));
    EXPECT_EQ(button(b, keys::selectionClose())->toolTip(), plainToolTip("Quitar selección (Esc)"));

    // Stacked: as wide as allowed, four equal cells with their labels under the count.
    b->setStacked(true);
    b->setAllowedWidth(400);
    // Stacking overrides the width rule: 400 pixels in one row might be too narrow, but the labels
    // get a row of their own under the count.
    EXPECT_FALSE(b->iconOnly());
    EXPECT_EQ(b->sizeHint().width(), 400);
    b->setGeometry(12, 300, 400, b->sizeHint().height());  // as the page places it
    flushEvents();
    QList<int> widths;
    for (const QString& key : {keys::selectionComplete(), keys::selectionMyDay(), keys::selectionMove(),
                               keys::selectionMore()}) {
        TaskFlatButton* cell = button(b, key);
        EXPECT_FALSE(cell->label().isEmpty());
        EXPECT_GT(cell->y(), findByKey(b, keys::selectionCount())->y());
        widths << cell->width();
    }
    // The available width need not divide by four, so cells may differ by the one leftover pixel.
    EXPECT_LE(*std::max_element(widths.begin(), widths.end()) - *std::min_element(widths.begin(), widths.end()), 1);
    EXPECT_EQ(button(b, keys::selectionClose())->toolTip(), plainToolTip("Quitar selección"));
    // The close button clears.
    click(button(b, keys::selectionClose()));
    EXPECT_EQ(clears, 1);
}

TEST_F(TaskBulkTest, TheMenuOfAViewersTasksOffersOnlyMyDayAndSaysNothingAboutSkipping) {
    seedViewerList("ro");
    seedTask("r1", "ro");
    seedTask("r2", "ro");
    openBulkMenu({"r1", "r2"});
    EXPECT_EQ(openMenuEnabledValues(), QStringList({"myday"}));
    EXPECT_EQ(openMenuTexts().at(1), "Añadir a Mi día");
    // Picking a disabled entry reports false and leaves the menu open, which is why the next pick
    // works without opening it again.
    EXPECT_FALSE(pickMenuValue("today"));
    ASSERT_TRUE(pickMenuValue("myday"));
    flushEvents();
    EXPECT_TRUE(task("r1").inMyDay);
    EXPECT_TRUE(task("r2").inMyDay);
    // My Day applies to each selected task whatever the rights, so none was skipped and there is
    // nothing to report.
    EXPECT_EQ(snackbar(), QString());
    EXPECT_EQ(clears, 1);

    // All of them in My Day: the entry takes them all out.
    openBulkMenu({"r1", "r2"});
    EXPECT_EQ(openMenuTexts().at(1), "Quitar de Mi día");
    ASSERT_TRUE(pickMenuValue("myday"));
    flushEvents();
    EXPECT_FALSE(task("r1").inMyDay);
    EXPECT_FALSE(task("r2").inMyDay);
}

TEST_F(TaskBulkTest, AMixedSelectionChangesTheEditableTasksAndSaysHowManyWereSkipped) {
    seedList("L");
    seedViewerList("ro");
    // The task has a time but no date. Setting the date to today has to leave 18:30 alone.
    seedTask("mine", "L", {{"due_time", "18:30"}});
    seedTask("r1", "ro");
    seedTask("r2", "ro");
    openBulkMenu({"mine", "r1", "r2"});
    ASSERT_TRUE(pickMenuValue("today"));
    flushEvents();
    EXPECT_EQ(task("mine").dueDate, QDate(2025, 3, 10));
    EXPECT_EQ(task("mine").dueTime, QStringLiteral("18:30"));
    EXPECT_FALSE(task("r1").dueDate.has_value());
    // Three were selected and one could be edited, so two are reported; with "mine" and "r1"
    // below, it is one and the singular form.
    EXPECT_EQ(snackbar(), "2 tareas no se han cambiado: son de listas que no puedes editar");
    EXPECT_EQ(clears, 1);

    openBulkMenu({"mine", "r1"});
    ASSERT_TRUE(pickMenuValue("important"));
    flushEvents();
    EXPECT_TRUE(task("mine").isImportant);
    EXPECT_FALSE(task("r1").isImportant);
    EXPECT_EQ(snackbar(), "Una tarea no se ha cambiado: es de una lista que no puedes editar");
    // Read again, the task is important now, so the same entry takes the importance away.
    openBulkMenu({"mine"});
    EXPECT_EQ(openMenuTexts().at(2), "Quitar importancia");
    ASSERT_TRUE(pickMenuValue("important"));
    flushEvents();
    EXPECT_FALSE(task("mine").isImportant);
}

TEST_F(TaskBulkTest, TomorrowIsTheNextCalendarDayEvenOnTheEveOfAClockChange) {
    seedList("L");
    seedTask("a", "L");
    // Madrid, 2025-03-29 at 23:30: the next day is 23 hours long, so 24 hours on is the 31st.
    clock.setLocal(QDate(2025, 3, 29), QTime(23, 30));
    // 23:30 plus 24 hours lands at 00:30 on the 31st, because one hour of the 30th doesn't exist.
    // Counting days gives the 30th.
    openBulkMenu({"a"});
    ASSERT_TRUE(pickMenuValue("tomorrow"));
    flushEvents();
    EXPECT_EQ(task("a").dueDate, QDate(2025, 3, 30));
}

TEST_F(TaskBulkTest, CancelledDeletesAndSkippingKeepTheSelection) {
    seedList("L");
    seedTask("a", "L");
    seedTask("b", "L");
    // A repeating task gets a different delete dialog, one that can also skip the current date.
    seedTask("series", "L", {{"recurrence", "FREQ=DAILY"}, {"due_date", "2025-03-10"}});

    openBulkMenu({"a", "b"});
    ASSERT_TRUE(pickMenuValue("delete"));
    flushEvents();
    // Proves that the dialog was up before Escape is sent; otherwise a delete that never asked
    // would look like a cancelled one.
    ASSERT_NE(dialogButton("Eliminar"), nullptr);
    pressEsc();
    EXPECT_EQ(clears, 0);

    openBulkMenu({"series"});
    ASSERT_TRUE(pickMenuValue("delete"));
    flushEvents();
    // Skipping moves the series from the 10th to the 11th. The task is still there, so it stays
    // selected.
    click(findByKey(topDialog(), keys::deleteSkip()));
    EXPECT_EQ(task("series").dueDate, QDate(2025, 3, 11));
    EXPECT_EQ(clears, 0);

    // A cancelled move is the same.
    openBulkMenu({"a"});
    ASSERT_TRUE(pickMenuValue("move"));
    flushEvents();
    ASSERT_NE(topDialog(), nullptr);
    pressEsc();
    EXPECT_EQ(clears, 0);

    openBulkMenu({"a", "b"});
    ASSERT_TRUE(pickMenuValue("delete"));
    flushEvents();
    click(dialogButton("Eliminar"));
    EXPECT_FALSE(store->task("a", today()).has_value());
    EXPECT_FALSE(store->task("b", today()).has_value());
    // The one clear in this test comes from the confirmed delete; the three ways of backing out
    // added none.
    EXPECT_EQ(clears, 1);
}

TEST_F(TaskBulkTest, TheMenuCompletesAllOrReopensAll) {
    seedList("L");
    seedTask("open", "L");
    seedTask("done", "L", {{"completed_at", "2025-03-01T08:00:00.000Z"}});
    openBulkMenu({"open", "done"});
    // One open task is enough for the entry to complete; after that both are done, and the same
    // entry reopens both.
    EXPECT_EQ(openMenuTexts().at(0), "Marcar como hechas");
    ASSERT_TRUE(pickMenuValue("complete"));
    flushEvents();
    EXPECT_EQ(task("open").completedAt, clock.nowUtc());
    EXPECT_EQ(task("done").completedAt, QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC)) << "kept when it was done";
    openBulkMenu({"open", "done"});
    EXPECT_EQ(openMenuTexts().at(0), "Marcar como pendientes");
    ASSERT_TRUE(pickMenuValue("complete"));
    flushEvents();
    EXPECT_FALSE(task("open").isCompleted());
    EXPECT_FALSE(task("done").isCompleted());
    // Dismissed: nothing changes and the selection stays.
    clearOutbox();
    openBulkMenu({"open"});
    dismissMenus();
    EXPECT_TRUE(ops().isEmpty());
    EXPECT_EQ(clears, 2);
}

// --- Archiving done tasks ----------------------------------------------------------------------

TEST_F(TaskBulkTest, ArchivingSaysHowManyAndUndoBringsBackExactlyThose) {
    seedList("L");
    seedViewerList("ro");
    const QJsonObject doneAt{{"completed_at", "2025-03-01T08:00:00.000Z"}};
    seedTask("d1", "L", doneAt);
    seedTask("d2", "L", doneAt);
    seedTask("open", "L");
    seedTask("theirs", "ro", doneAt);
    // Sorted, because these checks are about which tasks are in the list, not their order.
    // Archived tasks drop out of what tasksFor returns.
    const auto shown = [this](const QString& listId) {
        QStringList out;
        for (const Task& t : ctl->tasksFor(ListViewRef{listId})) out << t.id;
        out.sort();
        return out;
    };

    // An optional tells three outcomes apart: the callback not called, called with false, and
    // called with true.
    std::optional<bool> answer;
    clearDoneConfirmed(anchor, tasks({"d1"}), [&](bool v) { answer = v; });
    flushEvents();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(snackbar(), "Tarea hecha archivada: sigue en el Histórico");
    EXPECT_EQ(shown("L"), QStringList({"d2", "open"}));
    ASSERT_TRUE(clickSnackbarAction());
    EXPECT_EQ(shown("L"), QStringList({"d1", "d2", "open"}));

    // Several, with tasks that are open or not the user's left alone; a task done after the
    // archive stays out of its undo.
    clearDoneConfirmed(anchor, tasks({"d1", "d2", "open", "theirs"}), [&](bool v) { answer = v; });
    flushEvents();
    EXPECT_EQ(snackbar(), "2 tareas hechas archivadas: siguen en el Histórico");
    EXPECT_EQ(shown("L"), QStringList({"open"}));
    EXPECT_EQ(shown("ro"), QStringList({"theirs"}));
    // Done and archived while the snackbar is still showing. An undo that restored whatever is
    // archived in the list would bring this one back too.
    ctl->setCompleted(task("open"), true);
    ctl->archiveTasks({"open"}, true);  // archived by another press meanwhile
    ASSERT_TRUE(clickSnackbarAction());
    EXPECT_EQ(shown("L"), QStringList({"d1", "d2"}));

    // Nothing the user may change: nothing happens and nothing shows.
    SnackbarHost::of(window.get())->dismiss();
    flushEvents();
    clearOutbox();
    answer.reset();
    clearDoneConfirmed(anchor, tasks({"theirs"}), [&](bool v) { answer = v; });
    flushEvents();
    // The callback still runs and gets false, so a caller waiting for an answer isn't left
    // hanging.
    EXPECT_EQ(answer, false);
    EXPECT_EQ(snackbar(), QString());
    EXPECT_TRUE(ops().isEmpty());
}

TEST_F(TaskBulkTest, TheClearButtonArchivesItsSectionsDoneTasks) {
    seedList("L");
    seedTask("d1", "L", {{"completed_at", "2025-03-01T08:00:00.000Z"}});
    seedTask("d2", "L", {{"completed_at", "2025-03-02T08:00:00.000Z"}});
    // The button gets its tasks when it is created, so it archives these two rather than looking
    // the section up on the click.
    auto* clearButton = new ClearDoneButton(tasks({"d1", "d2"}), window.get());
    clearButton->move(10, 300);
    clearButton->show();
    flushEvents();
    EXPECT_EQ(clearButton->objectName(), keys::clearDone());
    EXPECT_EQ(clearButton->label(), "Limpiar");
    EXPECT_EQ(clearButton->toolTip(), plainToolTip("Archivar las hechas (siguen en el Histórico)"));
    EXPECT_GE(clearButton->height(), 30);
    click(clearButton);
    EXPECT_EQ(snackbar(), "2 tareas hechas archivadas: siguen en el Histórico");
    EXPECT_TRUE(ctl->tasksFor(ListViewRef{"L"}).isEmpty());
}

// --- Dragging rows and steps -------------------------------------------------------------------

namespace {

// Adds rows laid out by hand, so a test knows where each one is and chooses the rights itself.
// Positions order siblings: a, b, c at the top level, s1 before s2 under a, and t1 alone under b.
class TaskDragTest : public TaskBulkTest {
protected:
    void SetUp() override {
        TaskBulkTest::SetUp();
        seedList("L");
        seedTask("a", "L", {{"position", "H"}});
        seedTask("b", "L", {{"position", "P"}});
        seedTask("c", "L", {{"position", "X"}});
        seedTask("s1", "L", {{"parent_id", "a"}, {"position", "H"}});
        seedTask("s2", "L", {{"parent_id", "a"}, {"position", "P"}});
        seedTask("t1", "L", {{"parent_id", "b"}, {"position", "H"}});
        rows = new QWidget(window.get());
        rows->setGeometry(0, 0, 1000, 600);
        rows->show();
    }

    // Lays the rows of `ids` one under the other, every one unfolded.
    void layRows(const QStringList& ids, bool canEdit = true, bool canReorder = true) {
        // Removes the previous rows first. They show the tasks they were given and don't follow a
        // drop, so tests lay them out again before the next drag.
        qDeleteAll(tiles);
        tiles.clear();
        int y = 0;
        for (const QString& id : ids) {
            auto* tile = new TaskTile(rows);
            auto state = std::make_shared<TileState>();
            // Unfolded, so that the steps are drawn and have an area that can be pressed or
            // dropped on.
            state->expanded = true;
            tile->setState(state);
            TaskTileInputs in;
            in.task = task(id);
            in.list = ctl->listById(in.task.listId);
            in.canEdit = canEdit;
            in.canReorder = canReorder;
            // The height of 60 is just a start. The inputs are laid out at the full width of 1000,
            // and the height that gives is applied afterwards, rounded up so that nothing is cut
            // off.
            tile->setGeometry(0, y, 1000, 60);
            tile->setInputs(in);
            tile->resize(1000, int(std::ceil(tile->tileLayout().height)));
            tile->show();
            y += tile->height();
            tiles[id] = tile;
        }
        flushEvents();
    }
    // A point of a row (its left part, away from the buttons) at `fraction` of its height, in
    // the window's coordinates.
    QPoint rowPoint(const QString& id, double fraction) {
        TaskTile* t = tiles[id];
        // The fraction is of the whole tile, unfolded steps included. A small value stays on the
        // row itself, while a large one can land on a step. Rounding down keeps the point inside
        // the tile.
        return t->mapTo(window.get(), QPoint(300, int(std::floor(fraction * t->height()))));
    }
    // The step must be laid out in an unfolded tile, or there is no area to aim at. The area is in
    // the tile's own coordinates and is mapped to the window's.
    QPoint stepPoint(const QString& tileId, const QString& stepId, double fraction) {
        TaskTile* t = tiles[tileId];
        const QRectF r = t->regionRect(keys::taskStep(stepId));
        return t->mapTo(window.get(), QPoint(int(r.left() + 60), int(std::floor(r.top() + fraction * r.height()))));
    }
    // Presses at `from` and moves past the drag distance.
    bool startDrag(QPoint from) {
        // The press goes to the innermost widget at that point, as a real one would, because that
        // is the widget that starts the drag.
        QWidget* under = window->childAt(from);
        EXPECT_NE(under, nullptr);
        if (!under) return false;
        QTest::mousePress(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(window.get(), from));
        // 24 pixels is beyond Qt's default drag distance of 10, and moving sideways keeps the
        // pointer at the same height in the row.
        QTest::mouseMove(under, under->mapFrom(window.get(), from + QPoint(24, 0)));
        flushEvents();
        // False means the press didn't become a drag; the button is then still down and the caller
        // has to release it.
        return DragController::instance().isActive();
    }
    void moveTo(QPoint at) {
        // Sent to the window, not to the pressed row: once a drag runs, it has to follow the
        // pointer wherever it goes.
        QTest::mouseMove(window.get(), at);
        flushEvents();
    }
    void dropAt(QPoint at) {
        // Moves first, so that the target under the pointer is up to date when the button is
        // released.
        moveTo(at);
        QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at);
        flushEvents();
    }
    // The drop line on screen, in the rows' coordinates (empty when none shows).
    QRectF line() {
        auto* l = findByKey<TaskDropLine>(window.get(), keys::taskDropLine());
        if (!l || !l->isVisible()) return {};
        // The line belongs to another parent than the rows. Going through screen coordinates
        // brings it into theirs, so it can be compared with taskDropLineRect of a row's geometry.
        const QPoint offset = rows->mapFromGlobal(l->parentWidget()->mapToGlobal(QPoint(0, 0)));
        return l->line().translated(offset);
    }
    QRectF rowBox(const QString& id) { return QRectF(tiles[id]->geometry()); }

    QWidget* rows = nullptr;
    // The rows widget owns the tiles. Entries must be dropped together with the tiles they point
    // to.
    QHash<QString, TaskTile*> tiles;
};

}  // namespace

TEST_F(TaskDragTest, ARowDropsBeforeOrAfterItsSiblingsWithTheLineFlippingAtTheMiddle) {
    layRows({"a", "b", "c"});
    ASSERT_TRUE(startDrag(rowPoint("c", 0.3)));
    // The card at the pointer, and the source faded in its place.
    auto* card = findByKey(EffectsLayer::find(window.get()), keys::taskDragFeedback());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->property("text").toString(), "c");
    EXPECT_LE(card->width(), 260 + 12);
    // The source tile carries the id of what is being dragged, which drives the fading, and
    // empties it after the drop.
    EXPECT_EQ(tiles["c"]->draggedId(), "c");

    // Over itself: no line.
    moveTo(rowPoint("c", 0.7));
    EXPECT_TRUE(line().isEmpty());
    // Across the middle of "b": the line moves from its top edge to its bottom edge.
    const int h = tiles["b"]->height();
    moveTo(tiles["b"]->mapTo(window.get(), QPoint(300, h / 2 - 1)));
    EXPECT_EQ(line(), taskDropLineRect(rowBox("b"), DropSide::before));
    moveTo(tiles["b"]->mapTo(window.get(), QPoint(300, h / 2)));
    EXPECT_EQ(line(), taskDropLineRect(rowBox("b"), DropSide::after));

    // Upper half of the first row: first.
    dropAt(rowPoint("a", 0.2));
    EXPECT_TRUE(line().isEmpty());
    EXPECT_TRUE(tiles["c"]->draggedId().isEmpty());
    EXPECT_EQ(openIds("L"), QStringList({"c", "a", "b"}));

    // Lower half of the last row: last.
    layRows({"c", "a", "b"});
    ASSERT_TRUE(startDrag(rowPoint("c", 0.3)));
    dropAt(rowPoint("b", 0.8));
    EXPECT_EQ(openIds("L"), QStringList({"a", "b", "c"}));

    // Dropped on itself: nothing changes.
    clearOutbox();
    layRows({"a", "b", "c"});
    ASSERT_TRUE(startDrag(rowPoint("b", 0.3)));
    dropAt(rowPoint("b", 0.6));
    EXPECT_TRUE(ops().isEmpty());
}

TEST_F(TaskDragTest, StepsMoveOnlyAmongTheirSiblings) {
    layRows({"a", "b"});
    // A row over its own step: nothing.
    ASSERT_TRUE(startDrag(rowPoint("a", 0.1)));
    moveTo(stepPoint("a", "s1", 0.3));
    EXPECT_TRUE(line().isEmpty());
    DragController::instance().cancel();

    // A step over a step of another parent, or over a top-level row: nothing.
    clearOutbox();
    ASSERT_TRUE(startDrag(stepPoint("a", "s2", 0.5)));
    // The tile belongs to a, but the id it reports is the step's: rows and steps share this one
    // field.
    EXPECT_EQ(tiles["a"]->draggedId(), "s2");
    EXPECT_EQ(findByKey(EffectsLayer::find(window.get()), keys::taskDragFeedback())->property("text").toString(), "s2");
    moveTo(stepPoint("b", "t1", 0.3));
    EXPECT_TRUE(line().isEmpty());
    moveTo(rowPoint("b", 0.1));
    EXPECT_TRUE(line().isEmpty());
    // Over its sibling's upper half: before it.
    moveTo(stepPoint("a", "s1", 0.3));
    QRectF s1;
    // The layout stores where a step is and its index, the model stores what it is, so the id is
    // found through the index.
    for (const PlacedStep& ps : tiles["a"]->tileLayout().steps)
        if (tiles["a"]->model().steps[ps.index].id == "s1") s1 = ps.rect;
    // Step areas are relative to their tile, so the tile's position is added before comparing with
    // the line.
    EXPECT_EQ(line(), taskDropLineRect(s1.translated(tiles["a"]->pos()), DropSide::before));
    dropAt(stepPoint("a", "s1", 0.3));
    QStringList steps;
    for (const Task& t : ctl->subtasks("a")) steps << t.id;
    EXPECT_EQ(steps, QStringList({"s2", "s1"}));
    // The drop changes the place among the siblings and leaves the parent as it was.
    EXPECT_EQ(task("s2").parentId, std::optional<QString>("a"));
}

TEST_F(TaskDragTest, RowsTakeNoDropsWhereTheOrderIsNotManualButStepsStillReorder) {
    // A sorted list, a smart view, a saved filter or an area: the page passes canReorder false.
    layRows({"a", "b", "c"}, true, false);
    // The drag still starts, since the user may edit; it is the rows that refuse to be targets.
    ASSERT_TRUE(startDrag(rowPoint("c", 0.3)));
    moveTo(rowPoint("a", 0.2));
    EXPECT_TRUE(line().isEmpty());
    dropAt(rowPoint("a", 0.2));
    EXPECT_EQ(openIds("L"), QStringList({"a", "b", "c"}));

    // canReorder speaks for rows. Steps keep their own manual order under the parent, so this drop
    // counts.
    ASSERT_TRUE(startDrag(stepPoint("a", "s2", 0.5)));
    dropAt(stepPoint("a", "s1", 0.2));
    QStringList steps;
    for (const Task& t : ctl->subtasks("a")) steps << t.id;
    EXPECT_EQ(steps, QStringList({"s2", "s1"}));
}

TEST_F(TaskDragTest, AViewerStartsNoDrag) {
    layRows({"a", "b"}, false, false);
    EXPECT_FALSE(startDrag(rowPoint("b", 0.3)));
    // No drag took the press over, so the button is released by hand before the next press.
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, rowPoint("b", 0.3));
    flushEvents();
    EXPECT_FALSE(startDrag(stepPoint("a", "s1", 0.5)));
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, stepPoint("a", "s1", 0.5));
    flushEvents();
    EXPECT_TRUE(line().isEmpty());
}

TEST_F(TaskDragTest, ADropReadsBothTasksAndTheRightsAgain) {
    // Copies from before the changes, kept on purpose: a drop may arrive with records that are out
    // of date by then.
    const Task a = task("a"), c = task("c");
    clearOutbox();
    // Fresh records: placed.
    EXPECT_TRUE(placeDroppedTask(ctl, c, a, false));
    EXPECT_EQ(openIds("L"), QStringList({"c", "a", "b"}));
    // The target gone meanwhile: nothing.
    const Task b = task("b");
    ctl->deleteTask("b");
    // The old copy of b still looks like a valid sibling, so the refusal must come from reading
    // the task again.
    EXPECT_FALSE(placeDroppedTask(ctl, c, b, true));
    // The list no longer editable: nothing.
    store->database().exec("UPDATE members SET role = 'viewer' WHERE list_id = 'L'");
    // The first placement and the delete left operations behind; they are cleared so that the
    // empty outbox speaks for the refused drop alone.
    clearOutbox();
    EXPECT_FALSE(placeDroppedTask(ctl, a, c, false));
    EXPECT_TRUE(ops().isEmpty());
}

// --- On the list page --------------------------------------------------------------------------

namespace {

// Replaces the hand-laid rows with a page that builds its own. The helpers that use tiles don't
// work here; pageTile and pagePoint take their place.
class TaskListBulkTest : public TaskDragTest {
protected:
    void SetUp() override {
        TaskDragTest::SetUp();
        // The base's rows widget would cover the page, and the window's layout needs the room.
        delete rows;
        rows = nullptr;
        // Fills the shared slot table before a page exists, so that the page finds the selection
        // bar and the bulk menu when it is built.
        fillTaskBulkSlots(taskListSlots());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new QWidget(window.get());
        host->setLayout(new QVBoxLayout);
        host->layout()->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        flushEvents();
    }
    void TearDown() override {
        // The page goes before the slots it was built from are emptied, and both before the base
        // destroys the window.
        delete page;
        taskListSlots() = {};
        TaskDragTest::TearDown();
    }
    TaskListPage* open(const ViewRef& ref) {
        // A test may open a second view; the earlier page goes first so that lookups by key can't
        // find its widgets.
        delete page;
        TaskPageArgs args;
        args.ref = ref;
        args.onOpenTask = [](const QString&) {};
        args.onOpenView = [](const ViewRef&) {};
        page = new TaskListPage(args, host);
        host->layout()->addWidget(page);
        page->show();
        flushEvents();
        return page;
    }
    TaskTile* pageTile(const QString& id) { return findByKey<TaskTile>(page, keys::taskRow(id)); }
    QPoint pagePoint(const QString& id, double fraction) {
        TaskTile* t = pageTile(id);
        return t->mapTo(window.get(), QPoint(300, int(std::floor(fraction * t->height()))));
    }
    TaskSelectionBar* pageBar() {
        auto* b = findByKey<TaskSelectionBar>(page, keys::taskSelectionBar());
        // A hidden bar counts as none, so tests needn't know whether the page deletes its bar or
        // just hides it.
        return b && b->isVisible() ? b : nullptr;
    }

    QWidget* host = nullptr;
    // Turns null when the page is deleted by its parent, so deleting it in open() or TearDown
    // can't hit a dead pointer.
    QPointer<TaskListPage> page;
};

}  // namespace

TEST_F(TaskListBulkTest, ThePageShowsTheBarWhileSelectingAndARightClickOpensTheBulkMenu) {
    open(ListViewRef{"L"});
    EXPECT_EQ(pageBar(), nullptr);
    page->selection()->toggle("a");
    page->selection()->toggle("c");
    flushEvents();
    TaskSelectionBar* b = pageBar();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->stacked());
    EXPECT_EQ(b->model().count, "2 seleccionadas");
    // QRect::bottom() is one less than the real edge, hence the + 1; the bar ends 20 pixels above
    // the bottom of the page.
    EXPECT_EQ(b->geometry().bottom() + 1, page->height() - 20);
    // One more: the new count keeps the bar centred where it was.
    const int centre = b->geometry().center().x();
    page->selection()->toggle("b");
    flushEvents();
    EXPECT_EQ(pageBar()->model().count, "3 seleccionadas");
    // The new count may change the bar's width by an odd number, which shifts the rounded centre
    // by one pixel.
    EXPECT_LE(std::abs(pageBar()->geometry().center().x() - centre), 1);

    // A right click on a selected row opens the bulk menu; on another row, the row's own menu.
    page->selection()->toggle("b");
    flushEvents();
    QTest::mouseClick(pageTile("a"), Qt::RightButton, Qt::NoModifier, QPoint(300, 20));
    flushEvents();
    EXPECT_EQ(openMenuValues(),
              QStringList({"complete", "myday", "important", "today", "tomorrow", "move", "-", "delete"}));
    ASSERT_TRUE(pickMenuValue("important"));
    flushEvents();
    EXPECT_TRUE(task("a").isImportant);
    EXPECT_TRUE(task("c").isImportant);
    // The bulk action was applied to both selected tasks, and its clear callback reached the
    // page's selection.
    EXPECT_TRUE(page->selection()->isEmpty());
    // The selection empties at once but the bar may take a moment to leave, so this waits instead
    // of checking directly.
    EXPECT_TRUE(waitUntil([&] { return pageBar() == nullptr; }));

    // The bar's close button clears the selection.
    page->selection()->toggle("a");
    flushEvents();
    click(findByKey(pageBar(), keys::selectionClose()));
    EXPECT_TRUE(page->selection()->isEmpty());
}

TEST_F(TaskListBulkTest, TheDoneSectionOffersLimpiarOnlyForTasksTheUserMayChange) {
    const QJsonObject doneAt{{"completed_at", "2025-03-09T08:00:00.000Z"}};
    seedTask("d1", "L", doneAt);
    seedTask("d2", "L", doneAt);
    seedViewerList("ro");
    seedTask("r1", "ro");
    seedTask("rd", "ro", doneAt);
    open(ListViewRef{"ro"});
    // The list has a done task, rd, so the section itself isn't what is missing: the button is
    // left out for lack of rights.
    EXPECT_EQ(findByKey(page, keys::clearDone()), nullptr);

    open(ListViewRef{"L"});
    auto* clear = findByKey<ClearDoneButton>(page, keys::clearDone());
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->doneTasks().size(), 2);
    click(clear);
    EXPECT_EQ(snackbar(), "2 tareas hechas archivadas: siguen en el Histórico");
    EXPECT_TRUE(waitUntil([&] { return findByKey(page, keys::clearDone()) == nullptr; }));
    // Undo brings back the two tasks and with them the section and its button, which the menu
    // check below needs.
    ASSERT_TRUE(clickSnackbarAction());
    EXPECT_TRUE(waitUntil([&] { return findByKey(page, keys::clearDone()) != nullptr; }));

    // The header's menu offers the same as "Limpiar las hechas".
    auto* header = findByKey(page, keys::taskListDoneHeader());
    ASSERT_NE(header, nullptr);
    auto* headerButton = header->findChild<GroupHeaderButton*>();
    ASSERT_NE(headerButton, nullptr);
    // Builds the context menu request directly, with the same point in the button's and in screen
    // coordinates, as the menu opens at the latter.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10), headerButton->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(headerButton, &menuEvent);
    flushEvents();
    EXPECT_TRUE(openMenuTexts().contains("Limpiar las hechas"));
    ASSERT_TRUE(pickMenuValue("clear"));
    flushEvents();
    EXPECT_EQ(snackbar(), "2 tareas hechas archivadas: siguen en el Histórico");
    // With both done tasks archived nothing is left under the header, so it goes as well.
    EXPECT_TRUE(waitUntil([&] { return findByKey(page, keys::taskListDoneHeader()) == nullptr; }));
}

TEST_F(TaskListBulkTest, RowsOfAHandSortedListAreDraggedOnThePage) {
    open(ListViewRef{"L"});
    ASSERT_TRUE(startDrag(pagePoint("c", 0.3)));
    dropAt(pagePoint("a", 0.2));
    EXPECT_EQ(openIds("L"), QStringList({"c", "a", "b"}));

    // Sorted by anything else: no drops on rows.
    ctl->setSortMode(ListViewRef{"L"}, QStringLiteral("title"));
    flushEvents();
    // The row can still be picked up under another sorting; what changes is that no row accepts
    // it.
    ASSERT_TRUE(startDrag(pagePoint("b", 0.3)));
    moveTo(pagePoint("a", 0.2));
    // Looks for the line whether visible or not, so one left hidden by the first drag would fail
    // here too.
    EXPECT_EQ(findByKey(window.get(), keys::taskDropLine()), nullptr);
    dropAt(pagePoint("a", 0.2));
    // tasksFor still gives the manual order while the page sorts by title, so c, a, b shows that
    // the positions were not rewritten.
    EXPECT_EQ(openIds("L"), QStringList({"c", "a", "b"}));
}
