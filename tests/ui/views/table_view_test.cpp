// The task table in the list page, with a real controller signed in to the test server: rows and
// their painted parts by key, the inline editors, a reader's rows and refreshes after a pull.
#include "data/local_store.h"
#include "data/sync_engine.h"
#include "records/clock.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/fake_animation_clock.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/keys.h"
#include "ui/kit/navigator.h"
#include "ui/kit/overlay_host.h"
#include "ui/signed_in_page_test.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/views/table_view.h"
#include "ui/views/view_leftovers.h"

#include <QCalendarWidget>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Fixture for a signed-in user with one window, in which a test opens one page at a time. The
// table's rows and cells are painted rather than being widgets, so tests reach them through keyed
// regions of the body.
class TableViewTest : public SignedInPageTest {
protected:
    // Signing in happens in the constructor body because the clock is a member of this class and
    // does not exist yet while the base is constructed. The table's slot is filled before a page
    // is built, so that the page has a table to show.
    TableViewTest() {
        signIn(&clock);
        fillTableViewSlot(taskListSlots());

        openWindow(QSize(1400, 780));
    }
    // Closing the window here, while this class's members are still alive, matters because the
    // page's callback captures this and uses opened and page. Those members are destroyed before
    // the base destructor runs.
    ~TableViewTest() override {
        closeWindow();
    }

    // An empty list id means the inbox. The returned task is a copy of that moment, so tests ask
    // the controller again after a change.
    Task add(const QString& title, const QString& listId = {}) {
        const std::optional<QString> id = controller->addTask(ListViewRef{listId.isEmpty() ? inbox : listId}, title);
        EXPECT_TRUE(id.has_value());
        return *controller->task(*id);
    }
    // Stores the table mode for the view before building its page, then replaces any earlier page.
    // The result is null if no table came up, which is why callers assert on it first.
    TaskTableView* openTable(const ViewRef& ref) {
        controller->setViewMode(ref, QStringLiteral("table"));
        TaskPageArgs args;
        args.ref = ref;
        // Completes the loop that the app's shell would close: the id is recorded for the test and
        // handed back to the page, which then marks that row as open.
        args.onOpenTask = [this](const QString& id) {
            opened << id;
            if (page) page->setOpenTaskId(id);
        };
        args.onOpenView = [](const ViewRef&) {};
        // The pointer is null on the first call, which delete accepts. On later calls the old page
        // must go first, or lookups by key could find two tables.
        delete page;
        page = new TaskListPage(args, root);
        root->layout()->addWidget(page);
        page->show();
        flushEvents();
        return findByKey<TaskTableView>(page, keys::tableView());
    }
    TableBody* body() { return findByKey<TableBody>(page, keys::tableBody()); }
    // Moves the pointer over a task's row.
    void hoverRow(const QString& id) {
        // 300 pixels in from the row's left edge is past the 62 pixel check column and inside the
        // title, which reaches at least 358 in the wide layout. Hovering there touches no editor.
        const QRect r = regionRect(body(), keys::tableRow(id));
        // A fatal assertion in a helper returns from the helper alone; the calling test carries
        // on.
        ASSERT_FALSE(r.isEmpty()) << id.toStdString();
        hover(body(), QPoint(r.left() + 300, r.center().y()));
    }
    QWidget* topDialog() {
        Route* top = OverlayHost::of(window.get())->top();
        return top ? top->content() : nullptr;
    }

    FakeClock clock{QDateTime(QDate(2026, 3, 3), QTime(9, 0), Qt::UTC)};
    // A QPointer turns null by itself when the page is destroyed, so the check in the callback and
    // the next openTable stay valid.
    QPointer<TaskListPage> page;
    QStringList opened;
};

}  // namespace

// "abono" sorts before "Bancal" because case is ignored; by raw code units the capital B (66)
// would come before the a (97). The tasks are also added in the opposite order, so the sort has to
// move them.
TEST_F(TableViewTest, RowsOpenSortAndKeepTheOpenTaskHighlighted) {
    const Task b = add(QStringLiteral("Bancal"));
    const Task a = add(QStringLiteral("abono"));
    TaskTableView* view = openTable(ListViewRef{inbox});
    ASSERT_NE(view, nullptr);
    ASSERT_NE(body(), nullptr);
    EXPECT_EQ(view->footer()->text(), QStringLiteral("2 pendientes"));

    // "TAREA" sorts by title; the footer's link goes back to the view's order.
    ASSERT_TRUE(clickRegion(view->header(), keys::tableSortHeader(u"tarea")));
    EXPECT_EQ(view->model().open.first().id, a.id);
    ASSERT_TRUE(clickRegion(view->header(), keys::tableSortHeader(u"tarea")));
    EXPECT_EQ(view->model().open.first().id, b.id);
    ASSERT_TRUE(clickRegion(view->footer(), keys::tableClearSort()));
    EXPECT_EQ(view->state().sort, TableSort::manual);
    // The link exists only while a column sort is active, so its region is empty again once the
    // order is manual.
    EXPECT_TRUE(regionRect(view->footer(), keys::tableClearSort()).isEmpty());

    // A tap on the row opens the task; its row stays highlighted with the pointer elsewhere.
    ASSERT_TRUE(clickRegion(body(), keys::tableRow(a.id)));
    EXPECT_EQ(opened, QStringList{a.id});
    hoverRow(b.id);
    // Reads the view's model afresh on every call, since a refresh can replace the rows between
    // two polls of waitUntil.
    const auto selected = [&](const QString& id) {
        for (const TableRow& r : view->model().rows)
            if (r.task.id == id) return r.selected;
        return false;
    };
    EXPECT_TRUE(waitUntil([&] { return selected(a.id) && !selected(b.id); }));
    const QRect row = regionRect(body(), keys::tableRow(a.id));
    const QImage image = grab(body());
    // The sample is taken 4 pixels inside the corner, away from the row's text. The pointer rests
    // on the other row, so the colour found comes from the selection and not from hovering.
    EXPECT_EQ(image.pixelColor(row.left() + 4, row.top() + 4), TolvaTokens::of(body()).selection);
}

TEST_F(TableViewTest, TheFootersLinkAndTheDoneHeaderStayInViewWhenTheTableScrolls) {
    add(QStringLiteral("Bancal"));
    const Task done = add(QStringLiteral("Abonar los frutales #huerto"));
    controller->setCompleted(done, true);
    // The wide columns need 976 pixels even without the assignee (358 + 140 + 112 + 132 + 48 + 150
    // + 36), so a 900 pixel window forces sideways scrolling.
    window->resize(900, 780);
    flushEvents();
    TaskTableView* view = openTable(ListViewRef{inbox});
    ASSERT_NE(view, nullptr);
    // Sorting first is what makes the footer show its link; in manual order there would be no
    // region to measure.
    ASSERT_TRUE(clickRegion(view->header(), keys::tableSortHeader(u"tarea")));
    auto* sideways = view->findChild<QScrollArea*>();
    ASSERT_NE(sideways, nullptr);
    ASSERT_GT(sideways->horizontalScrollBar()->maximum(), 0) << "the table is wider than its place";
    QWidget* viewport = sideways->viewport();
    // Translates a rectangle of the widget into viewport coordinates and requires it to lie wholly
    // inside. A part cut off at either edge fails the check.
    const auto inView = [&](QWidget* w, QRect r) {
        const QRect shown(w->mapTo(viewport, r.topLeft()), r.size());
        return viewport->rect().contains(shown);
    };
    // The two extremes are the telling positions: something pinned to the table's left edge leaves
    // view at the maximum, and something pinned to its right edge is out of view at 0.
    for (int value : {0, sideways->horizontalScrollBar()->maximum()}) {
        sideways->horizontalScrollBar()->setValue(value);
        flushEvents();
        EXPECT_TRUE(inView(view->footer(), regionRect(view->footer(), keys::tableClearSort()))) << value;
        QWidget* doneRow = findVisibleByKey(keys::tableGroup(u"Hecho"));
        ASSERT_NE(doneRow, nullptr);
        EXPECT_TRUE(inView(doneRow, doneRow->rect())) << value << ": the done header and its button";
    }
}

TEST_F(TableViewTest, PickedDueDateKeepsItsTimeAndClearingDropsBoth) {
    const Task t = add(QStringLiteral("Podar"));
    controller->setDue(t.id, QDate(2026, 3, 4), QStringLiteral("09:30"));
    TaskTableView* view = openTable(ListViewRef{inbox});
    ASSERT_NE(view, nullptr);

    // The false selects the due date rather than the start date, as the 4 March shown by the
    // picker confirms.
    ASSERT_TRUE(clickRegion(body(), keys::tableDate(false, t.id)));
    QWidget* picker = topDialog();
    ASSERT_NE(picker, nullptr);
    auto* calendar = findByKey<QCalendarWidget>(picker, keys::datePickerCalendar());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 4));
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2035, 1, 1));
    calendar->setSelectedDate(QDate(2026, 3, 10));
    click(findByKey(picker, keys::datePickerOk()));
    // Only a day was picked, so the time set earlier has to survive the change. The task is read
    // again because t still holds the values from before setDue.
    std::optional<Task> now = controller->task(t.id);
    EXPECT_EQ(now->dueDate, QDate(2026, 3, 10));
    EXPECT_EQ(now->dueTime, QStringLiteral("09:30"));

    // The clear button shows on the hovered row only; it clears the date and the time.
    flushEvents();
    // The pointer may still count as being over the body after the dialog closes. Sending Leave
    // directly makes the row unhovered at once, without waiting for the event loop.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(body(), &leave);
    EXPECT_TRUE(regionRect(body(), keys::tableClearDate(false, t.id)).isEmpty());
    hoverRow(t.id);
    ASSERT_TRUE(clickRegion(body(), keys::tableClearDate(false, t.id)));
    // The clear button belongs to the date cell, whose own tap opens the picker, so the click must
    // be taken by the button alone.
    EXPECT_EQ(topDialog(), nullptr);  // the picker did not open
    now = controller->task(t.id);
    EXPECT_FALSE(now->dueDate.has_value());
    EXPECT_FALSE(now->dueTime.has_value());
    // Several operations can be waiting for this task, such as its creation and the earlier dates.
    // Each match overwrites the previous one, which leaves the newest.
    QJsonObject last;
    for (const PendingOp& op : store->pendingOps(1000))
        if (op.entity == u"task" && op.id == t.id) last = op.fields;
    ASSERT_TRUE(last.contains(QStringLiteral("due_date")));
    // The server has to be told of the removal by an explicit null. A missing key would read as
    // undefined, for which isNull() is false, so these checks also prove that both fields are
    // being sent.
    EXPECT_TRUE(last.value(QStringLiteral("due_date")).isNull());
    EXPECT_TRUE(last.value(QStringLiteral("due_time")).isNull());
}

// The labels are written in the title as "#huerto" and "#tarde". Removing one therefore has to
// take its text out of the title as well, or the two would disagree.
TEST_F(TableViewTest, RemovingALabelByItsPillAlsoEditsTheTitle) {
    const Task t = add(QStringLiteral("Regar #huerto #tarde"));
    TaskTableView* view = openTable(ListViewRef{inbox});
    ASSERT_NE(view, nullptr);
    const QString pill = keys::tableLabel(t.id, u"huerto");
    ASSERT_TRUE(clickRegion(body(), pill, Qt::RightButton));
    EXPECT_EQ(openMenuTexts(), (QStringList{"Filtrar por #huerto", "Copiar #huerto", "Quitar de esta tarea"}));
    ASSERT_TRUE(pickMenuValue(QStringLiteral("remove")));
    const Task now = *controller->task(t.id);
    EXPECT_EQ(now.labels, QStringList{QStringLiteral("tarde")});
    EXPECT_FALSE(now.title.contains(QStringLiteral("#huerto")));

    // A pill's tap filters the view by its label.
    EXPECT_TRUE(waitUntil([&] { return !regionRect(body(), keys::tableLabel(t.id, u"tarde")).isEmpty(); }));
    ASSERT_TRUE(clickRegion(body(), keys::tableLabel(t.id, u"tarde")));
    EXPECT_EQ(controller->viewFilter(ListViewRef{inbox}).labels, QStringList{QStringLiteral("tarde")});
}

TEST_F(TableViewTest, AReaderSeesTheRowWithoutEditors) {
    // The rows are written straight into the database, because a list owned by another user cannot
    // come from the controller's own add calls. This also queues nothing for sending.
    auto& db = store->database();
    db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, created_at) VALUES ('ajena', 'Ajena', 'otra', "
                           "'2025-01-01T00:00:00.000Z')"));
    db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role, position) VALUES ('ajena', ?, 'viewer', 'V')"),
            ana);
    // The task is important and has a due date, so its star and date are painted and can be
    // clicked below.
    db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, is_important, due_date, created_by, created_at) "
                           "VALUES ('vista', 'ajena', 'Solo mirar', 1, '2026-03-05', 'otra', '2025-01-01T00:00:00.000Z')"));
    TaskTableView* view = openTable(ListViewRef{QStringLiteral("ajena")});
    ASSERT_NE(view, nullptr);
    // The baseline for the last check: a click that changed anything would queue an operation and
    // raise this count.
    const int pending = store->pendingCount();
    const QString id = QStringLiteral("vista");
    ASSERT_FALSE(view->model().rows.isEmpty());
    EXPECT_FALSE(view->model().rows[0].canEdit);
    // Hovering comes first because the trash and the clear button belong to the hovered row.
    // Without it their absence would say nothing about rights.
    hoverRow(id);

    // No hover editors, and the painted parts that show do nothing.
    EXPECT_TRUE(regionRect(body(), keys::tableTrash(id)).isEmpty());
    EXPECT_TRUE(regionRect(body(), keys::tableClearDate(false, id)).isEmpty());
    // clickRegion succeeding means that the part is there and was hit. What is tested is that the
    // hit has no effect: no dialog, no menu and no changed field.
    ASSERT_TRUE(clickRegion(body(), keys::tableCheck(id)));
    ASSERT_TRUE(clickRegion(body(), keys::tableImportant(id)));
    ASSERT_TRUE(clickRegion(body(), keys::tableDate(false, id)));
    ASSERT_TRUE(clickRegion(body(), keys::tablePhase(id)));
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_TRUE(openMenuTexts().isEmpty());
    const Task now = *controller->task(id);
    EXPECT_FALSE(now.isCompleted());
    EXPECT_TRUE(now.isImportant);
    EXPECT_EQ(store->pendingCount(), pending);
}

TEST_F(TableViewTest, PhaseMenuMovesAndTrashDeletesWithUndo) {
    const Task t = add(QStringLiteral("Sembrar"));
    TaskTableView* view = openTable(ListViewRef{inbox});
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(clickRegion(body(), keys::tablePhase(t.id)));
    EXPECT_EQ(openMenuTexts(), (QStringList{"Por hacer", "En curso"}));
    // Menu values are column positions as text, so "1" is the second entry. What the task stores
    // is the column's name, "En curso".
    ASSERT_TRUE(pickMenuValue(QStringLiteral("1")));
    EXPECT_EQ(controller->task(t.id)->bucket, QStringLiteral("En curso"));

    flushEvents();
    // The trash is painted on the hovered row, and the pointer was last used in the menu, so it
    // has to return to the row first.
    hoverRow(t.id);
    ASSERT_TRUE(clickRegion(body(), keys::tableTrash(t.id)));
    EXPECT_TRUE(waitUntil([&] { return view->model().rows.isEmpty(); }));
    EXPECT_EQ(snackbarText(keys::snackbar()), QStringLiteral("«Sembrar» eliminada"));
}

TEST_F(TableViewTest, APullOfManyChangesRefreshesTheTableOncePerSync) {
    add(QStringLiteral("Primera"));
    TaskTableView* view = openTable(ListViewRef{inbox});
    ASSERT_NE(view, nullptr);
    flushEvents();
    // Taken after the queue is drained, so refreshes from building the page and adding the task
    // are not counted.
    const int before = view->refreshCount();
    // Positions are padded to three digits, from "V000" to "V199", so that their text order
    // matches their numeric order.
    for (int i = 0; i < 200; ++i)
        server.injectChange(ana, QStringLiteral("task"), QStringLiteral("remota-%1").arg(i), QStringLiteral("upsert"),
                            {{QStringLiteral("list_id"), inbox},
                             {QStringLiteral("title"), QStringLiteral("Remota %1").arg(i)},
                             {QStringLiteral("position"), QStringLiteral("V%1").arg(i, 3, 10, QLatin1Char('0'))}});
    EXPECT_FALSE(awaitTask(controller->syncEngine()->sync()).error);
    // 201 is the 200 injected tasks plus "Primera". The flush that follows lets any refresh still
    // queued run before the count is read.
    EXPECT_TRUE(waitUntil([&] { return view->model().open.size() == 201; }));
    flushEvents();
    // Not one per change: the sync asked for here and one that the event stream may start on its
    // own meanwhile (on a loaded machine it can land in a turn of its own) each refresh once.
    EXPECT_LE(view->refreshCount() - before, 3);
}

TEST_F(TableViewTest, TheFoldCaretTurnsIn120Ms) {
    // Created before the page so that the caret's animation follows this clock, and time passes
    // only through advance().
    FakeAnimationClock motion;
    const Task t = add(QStringLiteral("Preparar la huerta #casa"));
    // A task needs a subtask for its row to have a fold caret.
    ASSERT_TRUE(controller->addSubtask(t, QStringLiteral("Comprar semillas")).has_value());
    openTable(ListViewRef{inbox});
    body()->grab();
    EXPECT_EQ(body()->caretTurn(t.id), 0);
    ASSERT_TRUE(clickRegion(body(), keys::tableFold(t.id)));
    // grab() paints the body at once. No animation time has passed since the click, so the caret
    // is still at its folded angle of 0.
    body()->grab();
    EXPECT_EQ(body()->caretTurn(t.id), 0);
    motion.advance(60);
    // 60 ms is half of the 120 ms turn. The check accepts any angle strictly between 0 and 90,
    // which leaves the easing curve free; the exact value is required at the end.
    EXPECT_GT(body()->caretTurn(t.id), 0);
    EXPECT_LT(body()->caretTurn(t.id), 90);
    motion.advance(60);
    EXPECT_EQ(body()->caretTurn(t.id), 90);
}

// A row dragged to a new place in the list, then the table: one row per task, painted once,
// and nothing of the list's drag (a row, a press, a lifted copy) shows over it.
TEST_F(TableViewTest, AfterADragInTheListTheTableShowsEachTaskOnce) {
    QStringList ids;
    for (const char* title : {"Regar #casa", "Podar <b>rosales</b> & setos", "Abonar 🌱"})
        ids << add(QString::fromUtf8(title)).id;
    // Starts in list mode, so openTable does not serve here. The page built below is kept through
    // the switch, which is how leftovers of the list could show over the table.
    controller->setViewMode(ListViewRef{inbox}, QStringLiteral("list"));
    TaskPageArgs args;
    args.ref = ListViewRef{inbox};
    args.onOpenTask = [](const QString&) {};
    args.onOpenView = [](const ViewRef&) {};
    page = new TaskListPage(args, root);
    root->layout()->addWidget(page);
    page->show();
    flushEvents();
    // The order is read from the page rather than assumed from the order of adding, since the drag
    // is defined by first and last place.
    const QStringList order = page->model().visibleOrder;
    ASSERT_EQ(order.size(), 3);
    // Gives a point in window coordinates, a third of the way across the tile and at the given
    // fraction of its height. The tile is looked up on each call because a refresh may have
    // replaced it.
    const auto pointOf = [&](const QString& id, double fraction) {
        TaskTile* t = visibleTiles(page, id).value(0);
        EXPECT_NE(t, nullptr);
        return t ? t->mapTo(window.get(), QPoint(t->width() / 3, int(fraction * t->height()))) : QPoint();
    };
    const QPoint from = pointOf(order[2], 0.4);
    // The press goes to the deepest widget under the point, as a real pointer's would, so its
    // position is converted to that widget's coordinates.
    QWidget* under = window->childAt(from);
    ASSERT_NE(under, nullptr);
    QTest::mousePress(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(window.get(), from));
    // A move of 24 pixels is enough to turn the press into a drag, which the assertion below
    // confirms before the test goes on.
    QTest::mouseMove(under, under->mapFrom(window.get(), from + QPoint(24, 0)));
    flushEvents();
    ASSERT_TRUE(DragController::instance().isActive());
    // A fifth of the way down is in the upper half of the first tile, so the drop lands before it
    // and the last task becomes the first.
    const QPoint to = pointOf(order[0], 0.2);
    QTest::mouseMove(window.get(), to);
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, to);
    flushEvents();
    EXPECT_EQ(page->model().visibleOrder.value(0), order[2]);
    EXPECT_TRUE(nothingLeftBehind(page, ids));

    controller->setViewMode(ListViewRef{inbox}, QStringLiteral("table"));
    flushEvents();
    processFor(20);
    ASSERT_NE(body(), nullptr);
    ASSERT_TRUE(body()->isVisible());
    // The list's tiles may live on as hidden children of the page, and findChildren returns those
    // too. They are allowed to exist, but not to be visible or to keep a pressed state.
    for (TaskTile* t : page->findChildren<TaskTile*>()) {
        EXPECT_FALSE(t->isVisible()) << t->objectName().toStdString();
        EXPECT_FALSE(t->pressActive());
    }
    for (const QString& id : ids) {
        int rows = 0;
        // Walks the rows until rowRect is invalid, with 50 as a bound. The comparison adds 1 for
        // every region that carries the task's row key, so a row painted twice gives 2 and a lost
        // one gives 0.
        for (int i = 0; body()->rowRect(i).isValid() && i < 50; ++i)
            for (const TableRegion& r : body()->rowRegions(i)) rows += r.key == keys::tableRow(id);
        EXPECT_EQ(rows, 1) << id.toStdString();
    }
    EXPECT_TRUE(nothingLeftBehind(body(), {}));
}
