// Task rows with a real controller signed in to the test server: completion and delete with
// their undo snackbars, swipes, rights, and the list of rows that builds only what shows.
#include "data/local_store.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/demo_account.h"
#include "support/fake_animation_clock.h"
#include "support/fake_time.h"
#include "support/signed_in_test.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/ui_driver.h"
#include "ui/harness.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/theme.h"
#include "ui/tasks/label_pill.h"
#include "ui/tasks/task_rows.h"
#include "ui/tasks/task_tile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Signs in, then gives each test a shown host widget with an AppScope, through which the rows
// reach the controller. Tests add tasks, place tiles over the host and compare with what the
// controller reads back.
class TaskTileTest : public SignedInTest {
protected:
    TaskTileTest() {
        // Comes first because the AppScope below takes the controller.
        signIn();

        host = std::make_unique<QWidget>();
        // Owned by the host as its child, so it goes when the host does.
        new AppScope(controller.get(), host.get());
        host->resize(1200, 780);
        host->show();
        flushEvents();
        // The pointer away from the rows, which are laid at the top.
        QTest::mouseMove(host.get(), QPoint(1190, 770));
        flushEvents();
    }
    ~TaskTileTest() override {
        // The host goes first, with its tiles and snackbar, while the controller they use is still
        // signed in.
        host.reset();
        dismissMenus();
        signOff();
    }

    Task add(const QString& title) {
        // Goes to the inbox through the controller. The returned task is a snapshot: after any
        // action the tests read it again to see the change.
        const std::optional<QString> id = controller->addTask(ListViewRef{inbox}, title);
        EXPECT_TRUE(id.has_value());
        return *controller->task(*id);
    }
    // A task that is gone comes back as a default one, so tests about deletion ask the controller
    // directly instead.
    Task reread(const Task& t) { return controller->task(t.id).value_or(Task{}); }
    // The sequence number of the last queued mutation.
    qint64 lastSeq() {
        // Serves as a mark: a test notes the number, acts, and asks for the operations queued
        // after it. An empty queue gives 0.
        const QList<PendingOp> ops = store->pendingOps(100000);
        return ops.isEmpty() ? 0 : ops.last().seq;
    }
    // The tile as tall as its layout (a page's layout does this for its rows).
    static void fit(TaskTile* tile) {
        // Rounded up, because a fractional height cut to an integer would leave the bottom of the
        // row outside the widget, out of reach of clicks.
        tile->resize(tile->width(), int(std::ceil(tile->tileLayout().height)));
        flushEvents();
    }

    // A standalone row of the task, as a page lays it out, 1200 wide (or `width`).
    TaskTile* tileOf(const Task& t, bool canEdit = true, int width = 1200) {
        // Owned by the host and placed at the same corner each time, so a newer tile lies over the
        // older ones.
        auto* tile = new TaskTile(host.get());
        tile->setGeometry(0, 0, width, 60);
        refreshTile(tile, t, canEdit);
        tile->show();
        flushEvents();
        return tile;
    }
    // Does a page's part after a change: hands the tile a fresh copy of the task with its list and
    // rights, then fits the height. Tests call it between two actions on one tile so that the
    // second starts from the current state.
    void refreshTile(TaskTile* tile, const Task& t, bool canEdit = true, bool selectionEmpty = true) {
        TaskTileInputs in;
        in.task = t;
        in.list = controller->listById(t.listId);
        in.canEdit = canEdit;
        in.selectionEmpty = selectionEmpty;
        tile->setInputs(in);
        fit(tile);
    }

    // Press, move and release with the left button held (a swipe), in `w`'s coordinates.
    static void drag(QWidget* w, QPoint from, QPoint to) {
        // Sends straight to the widget, so the tile receives the drag even when another one covers
        // it.
        const auto send = [w](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        };
        // The press names its button and counts it as held; the moves name none but keep it held;
        // the release names it with none held.
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // Six equal stretches, the last one ending at the target: for 200 pixels, about 33 each.
        for (int i = 1; i <= 6; ++i)
            send(QEvent::MouseMove, from + (to - from) * i / 6, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        flushEvents();
    }

    // Empty when no snackbar is up. A key tells apart the delete snackbars of two tasks, since it
    // contains the task's id.
    QString snackbarKey() {
        Snackbar* bar = SnackbarHost::of(host.get())->current();
        return bar ? bar->key() : QString();
    }
    QString snackbar() { return snackbarText(keys::snackbar()); }
    // A failed assertion here leaves this helper only; the calling test carries on with its next
    // line.
    void clickSnackbarAction() {
        Snackbar* bar = SnackbarHost::of(host.get())->current();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->actionButton(), nullptr);
        click(bar->actionButton());
    }

    // A list of someone else that Ana may only view, with one task.
    Task viewerTask() {
        // Written straight into the database, as the account may not create tasks in this list. Of
        // the two tasks, "vista" is important and "vista-2" is not, which the star checks in a
        // viewer's row depend on.
        auto& db = store->database();
        db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id) VALUES ('ajena', 'Ajena', 'otra')"));
        db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role) VALUES ('ajena', ?, 'viewer')"), ana);
        db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, is_important, created_by, created_at) VALUES "
                               "('vista', 'ajena', 'Solo mirar', 1, 'otra', '2025-01-01T00:00:00.000Z')"));
        db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, created_by, created_at) VALUES "
                               "('vista-2', 'ajena', 'Otra', 'otra', '2025-01-01T00:00:00.000Z')"));
        return *controller->task(QStringLiteral("vista"));
    }

    // Tiles, areas and the AppScope are all its children, so resetting it clears the whole screen.
    std::unique_ptr<QWidget> host;
};

}  // namespace

// Undo must act on the task as it is when pressed, not as it was when the snackbar appeared. The
// test completes tasks, changes them behind the snackbar's back and checks both the task and the
// queue.
TEST_F(TaskTileTest, CompletionSnackbarIsReplacedAndItsUndoReadsTheTaskAgain) {
    const Task a = add(QStringLiteral("Regar el huerto"));
    const Task b = add(QStringLiteral("Podar"));
    TaskTile* ta = tileOf(a);
    ASSERT_TRUE(clickRegion(ta, keys::taskCheck()));
    EXPECT_TRUE(reread(a).isCompleted());
    EXPECT_EQ(snackbar(), QStringLiteral("Hecha: Regar el huerto"));

    TaskTile* tb = tileOf(b);
    ASSERT_TRUE(clickRegion(tb, keys::taskCheck()));
    EXPECT_EQ(snackbar(), QStringLiteral("Hecha: Podar"));

    // Reopened meanwhile (from its row, which shows no snackbar of its own): "Deshacer" has
    // nothing left to do and queues nothing.
    refreshTile(tb, reread(b));
    // The refresh above gave the tile the completed copy, so this click reopens the task.
    ASSERT_TRUE(clickRegion(tb, keys::taskCheck()));
    EXPECT_FALSE(reread(b).isCompleted());
    EXPECT_EQ(snackbar(), QStringLiteral("Hecha: Podar"));
    // Taken after the reopening, so any operation queued later could only come from the undo.
    const qint64 queued = lastSeq();
    clickSnackbarAction();
    EXPECT_TRUE(store->pendingOps(100000, queued).isEmpty());
    EXPECT_TRUE(snackbar().isEmpty());

    // Undo right away reopens the task.
    refreshTile(ta, reread(a));
    const Task d = add(QStringLiteral("Tender"));
    ASSERT_TRUE(clickRegion(tileOf(d), keys::taskCheck()));
    clickSnackbarAction();
    EXPECT_FALSE(reread(d).isCompleted());

    // Deleted meanwhile: nothing to undo, nothing breaks.
    const Task c = add(QStringLiteral("Barrer"));
    TaskTile* tc = tileOf(c);
    ASSERT_TRUE(clickRegion(tc, keys::taskCheck()));
    controller->deleteTask(c.id);
    // Taken after the delete, whose own operation must not count against the undo.
    const qint64 afterDelete = lastSeq();
    clickSnackbarAction();
    EXPECT_FALSE(controller->task(c.id).has_value());
    EXPECT_TRUE(store->pendingOps(100000, afterDelete).isEmpty());
}

// Completing a recurring task or a step has to work like any other completion and still leave the
// snackbar area empty.
TEST_F(TaskTileTest, NoSnackbarForRecurringTasksOrSteps) {
    const Task r = add(QStringLiteral("Regar"));
    controller->setRecurrence(r, QStringLiteral("FREQ=DAILY"));
    const Task parent = add(QStringLiteral("Huerto"));
    ASSERT_TRUE(controller->addSubtask(parent, QStringLiteral("Comprar semillas")).has_value());

    // Read again, as the copy held since the task was added lacks the recurrence.
    TaskTile* tr = tileOf(reread(r));
    ASSERT_TRUE(clickRegion(tr, keys::taskCheck()));
    EXPECT_TRUE(reread(r).isCompleted());
    EXPECT_TRUE(snackbar().isEmpty());

    TaskTile* tp = tileOf(reread(parent));
    ASSERT_TRUE(clickRegion(tp, keys::taskStepsChip()));
    // The chip unfolded the steps below the old height, so the tile has to grow before a step's
    // checkbox can be clicked.
    fit(tp);
    const QList<Task> steps = controller->subtasks(parent.id);
    ASSERT_EQ(steps.size(), 1);
    ASSERT_TRUE(clickRegion(tp, keys::taskStepCheck(steps[0].id)));
    EXPECT_TRUE(reread(steps[0]).isCompleted());
    EXPECT_TRUE(snackbar().isEmpty());
}

// Runs one row through swipes in both directions, twice each, and one too short. The tile is
// refreshed after each change, because what a swipe does depends on the task it was last given.
TEST_F(TaskTileTest, SwipesActAndTheRowReturns) {
    host->resize(600, 780);  // narrow
    Task t = add(QStringLiteral("Leer"));
    TaskTile* tile = tileOf(t, true, 600);
    const QRect row = regionRect(tile, keys::taskSwipe(t.id));
    ASSERT_FALSE(row.isEmpty());
    const QPoint mid = row.center();

    drag(tile, mid - QPoint(100, 0), mid + QPoint(100, 0));  // right, 200 of 600 > 0.28
    EXPECT_TRUE(reread(t).inMyDay);
    // The offset is back to zero once the swipe ends, even though it acted.
    EXPECT_EQ(tile->swipeOffset(), 0);
    refreshTile(tile, reread(t));
    drag(tile, mid - QPoint(100, 0), mid + QPoint(100, 0));  // right again: out of My Day
    EXPECT_FALSE(reread(t).inMyDay);

    refreshTile(tile, reread(t));
    drag(tile, mid + QPoint(100, 0), mid - QPoint(100, 0));  // left: done
    EXPECT_TRUE(reread(t).isCompleted());
    EXPECT_EQ(snackbar(), QStringLiteral("Hecha: Leer"));
    refreshTile(tile, reread(t));
    drag(tile, mid + QPoint(100, 0), mid - QPoint(100, 0));  // left on a done task: reopened
    EXPECT_FALSE(reread(t).isCompleted());

    refreshTile(tile, reread(t));
    // 60 of 600 is 0.10, under the 0.28 needed.
    drag(tile, mid, mid + QPoint(60, 0));  // short of the threshold: nothing
    EXPECT_FALSE(reread(t).inMyDay);
    EXPECT_EQ(tile->swipeOffset(), 0);
    // The widget itself has not moved from where it was placed.
    EXPECT_EQ(tile->geometry().topLeft(), QPoint(0, 0));
}

// A swipe is refused in two separate ways, by a selection in progress and by missing rights; in
// both the swipe region is gone and a full-length drag changes nothing.
TEST_F(TaskTileTest, ASelectionOrAViewerBlocksSwiping) {
    host->resize(600, 780);
    const Task t = add(QStringLiteral("Leer"));
    TaskTile* tile = tileOf(t, true, 600);
    refreshTile(tile, t, true, /*selectionEmpty=*/false);
    EXPECT_TRUE(regionRect(tile, keys::taskSwipe(t.id)).isEmpty());
    // Taken from the tile, as there is no swipe region to measure here; the drag is the same
    // length as one that does act.
    const QPoint mid = tile->rect().center();
    drag(tile, mid - QPoint(100, 0), mid + QPoint(100, 0));
    EXPECT_FALSE(reread(t).inMyDay);

    const Task v = viewerTask();
    TaskTile* tv = tileOf(v, false, 600);
    EXPECT_TRUE(regionRect(tv, keys::taskSwipe(v.id)).isEmpty());
    drag(tv, mid + QPoint(100, 0), mid - QPoint(100, 0));
    EXPECT_FALSE(reread(v).isCompleted());
}

// A delete waits behind its snackbar. Trashing a second task replaces that snackbar, which commits
// the first delete, so the undo then brings back the second task alone.
TEST_F(TaskTileTest, ASecondTrashCommitsTheFirst) {
    const Task a = add(QStringLiteral("Primera"));
    const Task b = add(QStringLiteral("Segunda"));
    TaskTile* ta = tileOf(a);
    EXPECT_TRUE(regionRect(ta, keys::taskTrash(a.id)).isEmpty()) << "the trash shows only while hovered";
    hover(ta);
    ASSERT_TRUE(clickRegion(ta, keys::taskTrash(a.id)));
    EXPECT_EQ(snackbarKey(), keys::taskDeletedSnackbar(a.id));
    EXPECT_EQ(snackbar(), QStringLiteral("«Primera» eliminada"));
    // The task has left the list already, though its delete can still be undone.
    for (const Task& t : controller->tasksFor(ListViewRef{inbox})) EXPECT_NE(t.id, a.id) << "pending: left out";

    TaskTile* tb = tileOf(b);
    hover(tb);
    ASSERT_TRUE(clickRegion(tb, keys::taskTrash(b.id)));
    EXPECT_EQ(snackbarKey(), keys::taskDeletedSnackbar(b.id));
    EXPECT_FALSE(controller->task(a.id).has_value()) << "the first delete was committed";

    clickSnackbarAction();
    EXPECT_TRUE(controller->task(b.id).has_value());
    bool shown = false;
    for (const Task& t : controller->tasksFor(ListViewRef{inbox})) shown = shown || t.id == b.id;
    EXPECT_TRUE(shown);
    // Undoing the second delete does not bring back the first.
    EXPECT_FALSE(controller->task(a.id).has_value());
}

TEST_F(TaskTileTest, TheDeleteUndoLastsFiveSecondsToTheMillisecond) {
    FakeTime time;
    // Set before any snackbar appears, so that both countdowns below run on the fake clock.
    SnackbarHost::of(host.get())->setTimers(time.factory());
    const Task a = add(QStringLiteral("Pagar el alquiler #casa"));
    const Task b = add(QStringLiteral("Llamar a Begoña 📞"));

    TaskTile* ta = tileOf(a);
    hover(ta);
    ASSERT_TRUE(clickRegion(ta, keys::taskTrash(a.id)));
    time.advance(4900);
    EXPECT_EQ(snackbarKey(), keys::taskDeletedSnackbar(a.id)) << "still offered at 4.9 s";
    // Undone in time: the task must survive, also after the second countdown below has run out.
    clickSnackbarAction();
    EXPECT_TRUE(controller->task(a.id).has_value());

    TaskTile* tb = tileOf(b);
    hover(tb);
    ASSERT_TRUE(clickRegion(tb, keys::taskTrash(b.id)));
    time.advance(4999);
    EXPECT_EQ(snackbarKey(), keys::taskDeletedSnackbar(b.id));
    // 4999 + 101 makes 5100 ms since the second delete, past the five seconds.
    time.advance(101);
    EXPECT_EQ(SnackbarHost::of(host.get())->current(), nullptr) << "gone at 5.1 s";
    EXPECT_FALSE(controller->task(b.id).has_value()) << "the delete was committed";
    EXPECT_TRUE(controller->task(a.id).has_value());
}

// A viewer sees the state of a task without being able to change it: the row is hovered and
// clicked in each place that would act for an editor, and the stored task must stay as it was.
TEST_F(TaskTileTest, AViewersRow) {
    const Task v = viewerTask();
    const Task plainOne = *controller->task(QStringLiteral("vista-2"));
    TaskTile* tile = tileOf(v, false);
    hover(tile);
    EXPECT_TRUE(tile->isHovered());
    EXPECT_FALSE(tile->model().checkEnabled);
    const QStringList regions = tile->regionKeys();
    EXPECT_FALSE(regions.contains(keys::taskTrash(v.id)));
    EXPECT_FALSE(regions.contains(keys::taskMyDay()));
    EXPECT_TRUE(regions.contains(keys::taskStar())) << "important: the star shows, disabled";
    // The click finds the checkbox and the star, as both are drawn; that they do nothing is what
    // the next checks show.
    ASSERT_TRUE(clickRegion(tile, keys::taskCheck()));
    ASSERT_TRUE(clickRegion(tile, keys::taskStar()));
    EXPECT_FALSE(reread(v).isCompleted());
    EXPECT_TRUE(reread(v).isImportant);
    // Not important and not hovered: no star at all.
    QTest::mouseMove(host.get(), QPoint(1190, 770));
    TaskTile* other = tileOf(plainOne, false);
    EXPECT_FALSE(other->regionKeys().contains(keys::taskStar()));
    // No step link, even unfolded and hovered.
    other->state().expanded = true;
    // The state was changed in place, without a click, so the tile is told to build itself again
    // from it.
    other->rebuild();
    fit(other);
    EXPECT_FALSE(other->regionKeys().contains(keys::taskAddStep()));
    EXPECT_TRUE(snackbar().isEmpty());
}

// Return has two meanings in the composer: with text it files a step and stays open for another,
// with none it closes.
TEST_F(TaskTileTest, StepComposerFilesStepsAndClosesWhenEmpty) {
    const Task t = add(QStringLiteral("Huerto"));
    TaskTile* tile = tileOf(t);
    tile->openComposer();
    flushEvents();
    ASSERT_NE(tile->composer(), nullptr);
    EXPECT_EQ(tile->composer()->objectName(), keys::taskStepComposer());
    // The spaces around the word are dropped when the step is filed.
    typeText(tile->composer(), QStringLiteral("  Abonar  "));
    QTest::keyClick(tile->composer(), Qt::Key_Return);
    flushEvents();
    const QList<Task> steps = controller->subtasks(t.id);
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps[0].title, QStringLiteral("Abonar"));
    ASSERT_NE(tile->composer(), nullptr) << "stays open for the next step";
    EXPECT_TRUE(tile->composer()->text().isEmpty());

    // The draft lives in the row's state: a refresh keeps it.
    typeText(tile->composer(), QStringLiteral("Regar"));
    // New inputs arrive while the user is typing, as after a sync; the composer and its text have
    // to survive them.
    refreshTile(tile, reread(t));
    ASSERT_NE(tile->composer(), nullptr);
    EXPECT_EQ(tile->composer()->text(), QStringLiteral("Regar"));
    tile->composer()->clear();
    QTest::keyClick(tile->composer(), Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(tile->composer(), nullptr);
}

// A step is drawn inside its parent's tile, so a right click has to find the step under the
// pointer and open a menu that acts on it and not on the row's task.
TEST_F(TaskTileTest, ARightClickOnAStepOpensTheStepsOwnMenu) {
    const Task parent = add(QStringLiteral("Preparar el huerto #casa"));
    ASSERT_TRUE(controller->addSubtask(parent, QStringLiteral("Comprar semillas 🌱")).has_value());
    const Task step = controller->subtasks(parent.id).value(0);
    TaskTile* tile = tileOf(reread(parent));
    ASSERT_TRUE(clickRegion(tile, keys::taskStepsChip()));
    // The steps lie below the folded height until the tile is resized.
    fit(tile);
    ASSERT_FALSE(regionRect(tile, keys::taskStep(step.id)).isEmpty());

    ASSERT_TRUE(clickRegion(tile, keys::taskStep(step.id), Qt::RightButton));
    const QStringList texts = openMenuTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Marcar como importante")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Añadir subtarea"))) << "a step has a parent";
    ASSERT_TRUE(pickMenuValue(QStringLiteral("important")));
    flushEvents();
    EXPECT_TRUE(reread(step).isImportant);
    EXPECT_FALSE(reread(parent).isImportant) << "the row's task is left alone";
}

// With 300 rows, just the tiles near the visible part may exist. They are reused when rows change
// or scroll, and what belongs to a task, such as a draft, is kept by its id outside the tile.
TEST_F(TaskTileTest, RowsBuildOnlyWhatShowsAndKeepTheirTilesAcrossRefreshes) {
    // Built in memory, without the controller: the rows show the inputs they are given.
    QList<Task> tasks;
    for (int i = 0; i < 300; ++i) {
        Task t;
        t.id = QStringLiteral("r%1").arg(i);
        t.listId = inbox;
        t.title = QStringLiteral("Tarea %1").arg(i);
        tasks << t;
    }
    auto inputs = [&](const QList<Task>& ts) {
        QList<TaskTileInputs> out;
        for (const Task& t : ts) {
            TaskTileInputs in;
            in.task = t;
            in.canEdit = true;
            out << in;
        }
        return out;
    };
    auto* area = new QScrollArea(host.get());
    area->setGeometry(0, 0, 1200, 780);
    // Lets the area give the rows its own width.
    area->setWidgetResizable(true);
    auto* rows = new TaskRows;
    area->setWidget(rows);
    area->show();
    rows->setRows(inputs(tasks));
    flushEvents();
    // The count of tiles made so far, against which the refresh and the scroll are measured.
    const int made = rows->createdCount();
    EXPECT_GT(made, 10);
    // At 56 pixels for a one-line row, 780 hold about 14, and half as many again make about 21,
    // well between both limits.
    EXPECT_LT(made, 40) << "a screenful and a half, not 300";
    ASSERT_NE(rows->tile(QStringLiteral("r0")), nullptr);
    EXPECT_EQ(rows->tile(QStringLiteral("r0"))->objectName(), keys::taskRow(u"r0"));
    EXPECT_EQ(rows->tile(QStringLiteral("r299")), nullptr);

    // One change: the same tiles, the changed one updated in place, hover kept.
    TaskTile* first = rows->tile(QStringLiteral("r1"));
    hover(first);
    EXPECT_TRUE(first->isHovered());
    // Kept for r2, which scrolls out of view below and loses its tile.
    rows->stateOf(QStringLiteral("r2"))->draft = QStringLiteral("a medias");
    tasks[1].title = QStringLiteral("Cambiada");
    rows->setRows(inputs(tasks));
    flushEvents();
    // The same pointer, so the tile was updated and not replaced; a new one would drop hover and
    // any animation under way.
    EXPECT_EQ(rows->tile(QStringLiteral("r1")), first);
    EXPECT_EQ(first->model().title, QStringLiteral("Cambiada"));
    EXPECT_TRUE(first->isHovered());
    EXPECT_EQ(rows->createdCount(), made);

    // Scrolling to the end recycles tiles instead of making new ones.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    flushEvents();
    ASSERT_NE(rows->tile(QStringLiteral("r299")), nullptr);
    EXPECT_EQ(rows->tile(QStringLiteral("r0")), nullptr);
    // Allows a few more tiles than the first screen needed, far fewer than the rows passed over.
    EXPECT_LT(rows->createdCount(), made + 12);
    EXPECT_EQ(rows->stateOf(QStringLiteral("r2"))->draft, QStringLiteral("a medias")) << "state kept by id";
    // The last row ends exactly where the content does, so the positions of rows without a tile
    // add up with no gap or overlap.
    EXPECT_EQ(rows->rowTop(QStringLiteral("r299")) + rows->tile(QStringLiteral("r299"))->height(), rows->height());
}

// Narrowed, the rows lay out as rows made at the new width do: those on screen measured there,
// the others at that width's estimate, not at the heights they had wide; so the rows' total (the
// scroll bar over them) is the one a list built narrow has.
TEST_F(TaskTileTest, RowsNarrowedLayOutAsRowsMadeAtTheNewWidth) {
    QList<TaskTileInputs> rowsIn;
    for (int i = 0; i < 60; ++i) {
        TaskTileInputs in;
        in.task.id = QStringLiteral("r%1").arg(i);
        in.task.listId = inbox;
        // Long enough to take more lines at 400 than at 1200, so that the heights do depend on the
        // width.
        in.task.title = QStringLiteral("Comprar tomates, pimientos y calabacines #huerto & regar <b>todo</b> 🍅 "
                                       "antes de que apriete el calor de la tarde %1").arg(i);
        in.canEdit = true;
        rowsIn << in;
    }
    // Builds the same rows in an area of the given width. It serves both for the list that gets
    // narrowed and for the one made narrow, which is the reference.
    const auto makeRows = [&](int width) {
        auto* area = new QScrollArea(host.get());
        area->setGeometry(0, 0, width, 780);
        area->setWidgetResizable(true);
        auto* rows = new TaskRows;
        area->setWidget(rows);
        area->show();
        rows->setRows(rowsIn);
        flushEvents();
        return std::pair{area, rows};
    };
    host->resize(1200, 780);
    auto [area, rows] = makeRows(1200);
    // Every row measured wide.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    flushEvents();
    // Back at the top, so the rows further down are out of view when the width changes and must
    // give up their wide heights without being measured.
    area->verticalScrollBar()->setValue(0);
    flushEvents();
    const int wide = rows->height();

    host->resize(400, 780);
    area->setGeometry(0, 0, 400, 780);
    flushEvents();
    auto [freshArea, fresh] = makeRows(400);
    // Makes sure the width mattered; with equal heights the comparisons below would prove nothing.
    EXPECT_NE(rows->height(), wide);
    EXPECT_EQ(rows->height(), fresh->height());
    // The last row's top sums the heights of all rows above it, so it also catches errors that a
    // total might hide.
    EXPECT_EQ(rows->rowTop(QStringLiteral("r59")), fresh->rowTop(QStringLiteral("r59")));
    EXPECT_EQ(area->verticalScrollBar()->maximum(), freshArea->verticalScrollBar()->maximum());
}

// Rows measured at a width that hear late of a resize to that same width (one left pending while
// their page was hidden, delivered as it shows again): the rows out of view keep what they
// measured at that width, and the list is as long as one built at it.
TEST_F(TaskTileTest, RowsToldLateOfTheirOwnWidthKeepTheirHeights) {
    QList<TaskTileInputs> inputs;
    for (int i = 0; i < 6; ++i) {
        TaskTileInputs in;
        in.task.id = QStringLiteral("h%1").arg(i);
        in.task.listId = inbox;
        // One line each, shorter than a narrow window's estimate.
        in.task.title = QStringLiteral("Regar & <b>abonar</b> 🍅 %1").arg(i);
        in.canEdit = true;
        inputs << in;
    }
    host->resize(400, 780);
    auto* area = new QScrollArea(host.get());
    area->setGeometry(0, 0, 400, 700);
    area->setWidgetResizable(true);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* block = new QWidget;
    // Taller than the 700 of the area, so scrolling to the top puts every row out of view.
    block->setFixedHeight(3000);
    layout->addWidget(block);
    auto* rows = new TaskRows;
    layout->addWidget(rows);
    area->setWidget(column);
    area->show();
    rows->setRows(inputs);
    flushEvents();
    QScrollBar* bar = area->verticalScrollBar();
    // Brings all six rows into view, so each has a measured height before the rows are hidden
    // again.
    bar->setValue(bar->maximum());
    flushEvents();
    ASSERT_NE(rows->tile(QStringLiteral("h5")), nullptr);
    const int measured = rows->height();
    bar->setValue(0);
    flushEvents();
    // The test needs the rows without tiles here: a visible row would simply be measured again.
    ASSERT_EQ(rows->tile(QStringLiteral("h5")), nullptr);

    // What Qt delivers for a resize left pending while hidden: the size, and no old size.
    QResizeEvent late(rows->size(), QSize());
    // Delivered at once and by hand, since resizing to the same size would send nothing.
    QCoreApplication::sendEvent(rows, &late);
    flushEvents();
    ASSERT_EQ(rows->tile(QStringLiteral("h5")), nullptr);
    // These one-line rows are shorter than the estimate, so falling back to it would make the list
    // longer than measured.
    EXPECT_EQ(rows->height(), measured);
}

// With both callbacks empty a pill has nothing to filter or remove, which leaves copying, reached
// by the right button alone.
TEST_F(TaskTileTest, APillWithoutCallbacksOnlyCopies) {
    auto* pill = new LabelPill(QStringLiteral("café"), {}, {}, host.get());
    pill->move(20, 700);
    pill->show();
    flushEvents();
    EXPECT_EQ(pill->objectName(), keys::labelPill(u"café"));
    // Taps and long presses do nothing.
    click(pill);
    press(pill);
    // Outlasts the hold interval with the button still down, so a long press would have opened its
    // menu by now.
    processFor(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 100);
    release(pill);
    EXPECT_TRUE(openMenuTexts().isEmpty());
    // A right click still opens the menu, with its one entry.
    click(pill, Qt::RightButton, QPoint(3, 4));
    EXPECT_EQ(openMenuTexts(), QStringList{QStringLiteral("Copiar #café")});
    // Emptied first, so the text found afterwards must come from the menu.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(pickMenuValue(QStringLiteral("copy")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("#café"));
}

// Covers the places of a row that take a right click: on a pill it opens the pill's menu,
// elsewhere the task's, unless a callback takes it over.
TEST_F(TaskTileTest, ARowsPillFiltersAndRemovesAndTheRowOpensTheTaskMenu) {
    Task t = add(QStringLiteral("Comprar"));
    controller->setLabels(t.id, {QStringLiteral("café"), QStringLiteral("casa")});
    QStringList filtered;
    TaskTile* tile = tileOf(reread(t));
    tile->setCallbacks({.onLabel = [&](const QString& l) { filtered << l; }});
    ASSERT_TRUE(clickRegion(tile, keys::labelPill(u"casa")));
    EXPECT_EQ(filtered, QStringList{QStringLiteral("casa")});

    ASSERT_TRUE(clickRegion(tile, keys::labelPill(u"café"), Qt::RightButton));
    // All three entries appear because this row has a filter callback and may be edited. The
    // viewer's row below has neither, which leaves copying.
    EXPECT_EQ(openMenuTexts(), (QStringList{QStringLiteral("Filtrar por #café"), QStringLiteral("Copiar #café"),
                                            QStringLiteral("Quitar de esta tarea")}));
    ASSERT_TRUE(pickMenuValue(QStringLiteral("remove")));
    EXPECT_EQ(reread(t).labels, QStringList{QStringLiteral("casa")});

    // A viewer's pill offers no removal.
    const Task v = viewerTask();
    // The column holds the labels as a JSON array; written directly because a viewer could not set
    // them.
    store->database().exec(QStringLiteral("UPDATE tasks SET labels = '[\"pan\"]' WHERE id = 'vista'"));
    TaskTile* tv = tileOf(reread(v), false);
    ASSERT_TRUE(clickRegion(tv, keys::labelPill(u"pan"), Qt::RightButton));
    EXPECT_EQ(openMenuTexts(), QStringList{QStringLiteral("Copiar #pan")});
    dismissMenus();

    // Right click elsewhere on a wide row: the task menu; with onSecondaryTap, that instead.
    click(tile, Qt::RightButton, regionRect(tile, keys::taskCheck()).topRight() + QPoint(200, 10));
    EXPECT_FALSE(openMenuTexts().isEmpty());
    dismissMenus();
    QList<QPoint> secondary;
    // Replaces the whole set of callbacks, so the label filter set above is gone from here on.
    tile->setCallbacks({.onSecondaryTap = [&](const QPoint& at) { secondary << at; }});
    click(tile, Qt::RightButton, QPoint(300, 20));
    // The callback gets the point in global coordinates, ready for placing a menu.
    EXPECT_EQ(secondary, QList<QPoint>{tile->mapToGlobal(QPoint(300, 20))});
    EXPECT_TRUE(openMenuTexts().isEmpty());
}

// The same press ends in one of two ways, depending on whether the hold interval passes before the
// release: the menu or a tap, not both.
TEST_F(TaskTileTest, AHeldRowOpensItsMenuAndAnEarlyReleaseOpensTheTask) {
    const Task t = add(QStringLiteral("Regar los geranios"));
    TaskTile* tile = tileOf(t);
    int taps = 0;
    TaskTile::Callbacks callbacks;
    callbacks.onTap = [&] { ++taps; };
    tile->setCallbacks(callbacks);
    const QPoint at(tile->width() / 2, tile->height() / 2);
    const int hold = QGuiApplication::styleHints()->mousePressAndHoldInterval();

    QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, at);
    processFor(hold + 150);
    const QStringList texts = openMenuTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Marcar como importante"))) << texts.join(u'|').toStdString();
    // The menu is already open, so this release must not count as a tap.
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, at);
    flushEvents();
    EXPECT_EQ(taps, 0);
    dismissMenus();

    QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, at);
    processFor(hold / 3);
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, at);
    // Waits a full interval after the early release, which shows that the pending hold was dropped
    // and opens no menu late.
    processFor(hold);
    EXPECT_TRUE(openMenuTexts().isEmpty());
    EXPECT_EQ(taps, 1);
}

// A change of state on the same task fades, while a tile given another task jumps, so that a
// recycled row does not fade from a stranger's colours.
TEST_F(TaskTileTest, TheRowsColoursMoveOverTime) {
    FakeAnimationClock clock;
    const Task t = add(QStringLiteral("Podar el limonero"));
    TaskTile* tile = tileOf(t);
    // Painting sets the colour the row shows, which is where the fade will start.
    tile->grab();
    const QColor from = tile->shownBackground();
    TaskTileInputs in = tile->inputs();
    in.isOpen = true;  // the open task's row turns to the selection colour
    tile->setInputs(in);
    tile->grab();
    // The colour the model now asks for, known before the fade has got there.
    const QColor to = tileBackground(tile->model(), TolvaTokens::of(tile));
    ASSERT_NE(from, to);
    EXPECT_EQ(tile->shownBackground(), from);
    // Halfway through the 120 ms this test allows: neither colour yet.
    clock.advance(60);
    EXPECT_NE(tile->shownBackground(), from);
    EXPECT_NE(tile->shownBackground(), to);
    clock.advance(60);
    EXPECT_EQ(tile->shownBackground(), to);

    // A tile recycled for another task shows that task's colours at once.
    in.isOpen = false;
    tile->setInputs(in);
    tile->grab();
    // No time has passed since the row was closed, so it still shows the selection colour; the
    // next task must not inherit it.
    ASSERT_NE(tile->shownBackground(), from);
    TaskTileInputs other = in;
    other.task = add(QStringLiteral("Otra"));
    tile->setInputs(other);
    tile->grab();
    EXPECT_EQ(tile->shownBackground(), from);
}

// The fill of a selected step fades in over 200 ms, and turning it round midway must not jump.
TEST_F(TaskTileTest, AStepsSelectionColourComesOver200Ms) {
    const Task parent = add(QStringLiteral("Huerto"));
    ASSERT_TRUE(controller->addSubtask(parent, QStringLiteral("Comprar semillas")).has_value());
    TaskTile* tile = tileOf(reread(parent));
    tile->state().expanded = true;
    tile->rebuild();
    fit(tile);
    const QString step = controller->subtasks(parent.id).value(0).id;
    ASSERT_FALSE(step.isEmpty());
    const QColor selection = TolvaTokens::of(tile).selection;
    // Repaints after changing the selection, because the fade starts from what was last drawn.
    const auto select = [&](bool on) {
        TaskTileInputs in = tile->inputs();
        in.selectedIds = on ? QList<QString>{step} : QList<QString>{};
        tile->setInputs(in);
        tile->grab();
    };
    // An absent fill counts as fully transparent, so the start and the end of the fade compare as
    // 0.
    const auto alpha = [&] {
        const QColor c = tile->shownStepFill(step);
        return c.isValid() ? c.alpha() : 0;  // invalid: no fill
    };
    tile->grab();
    EXPECT_EQ(alpha(), 0);
    {
        // Confined to this block: once it is gone, changes of colour come at once, as the last
        // check expects.
        FakeAnimationClock clock;
        select(true);
        EXPECT_EQ(alpha(), 0);
        clock.advance(100);
        const QColor half = tile->shownStepFill(step);
        EXPECT_GT(alpha(), 0);
        EXPECT_LT(alpha(), selection.alpha());
        // Unselected mid-way: it fades back from what it shows.
        select(false);
        // The same colour as before the reversal, so the way back starts from the halfway fill and
        // not from the full one.
        EXPECT_EQ(tile->shownStepFill(step), half);
        clock.advance(200);
        EXPECT_EQ(alpha(), 0);
        select(true);
        clock.advance(200);
        EXPECT_EQ(tile->shownStepFill(step), selection);
    }
    // Reduced motion: the end at once.
    select(false);
    EXPECT_EQ(alpha(), 0);
}

// The theme switched while rows show (the desktop's scheme, with no notice from the controller):
// a row's hashtags, its steps' too, take the new theme's label colours, whether the row's list
// refreshes it or nobody does (a board card), and the row draws as one made in that theme.
TEST_F(TaskTileTest, HashtagsTakeTheNewThemesLabelColoursWhenTheThemeSwitches) {
    // Puts the test theme back when the test ends, also when an assertion leaves it early, so that
    // later tests do not start in the dark.
    struct Light {
        ~Light() { testTheme(); }
    } restore;
    const Task t = add(QStringLiteral("Pagar la comunidad #casa"));
    ASSERT_TRUE(controller->addSubtask(t, QStringLiteral("Bajar el recibo #casa")).has_value());
    // Unfolded, so that the picture includes the step's hashtag as well as the title's.
    const auto unfolded = [&] {
        TaskTile* tile = tileOf(reread(t));
        tile->state().expanded = true;
        tile->rebuild();
        fit(tile);
        return tile;
    };
    for (const bool refreshed : {false, true}) {
        SCOPED_TRACE(refreshed ? "refreshed by its list" : "left alone");
        // Each turn starts from the default test theme again, since the previous one ended in the
        // dark.
        testTheme();
        TaskTile* open = unfolded();
        const QImage light = open->grab().toImage();
        testTheme().setBrightness(Brightness::dark);
        flushEvents();
        if (refreshed) refreshTile(open, reread(t));
        // Made after the switch, so it serves as the reference for how the row looks in the dark
        // theme.
        TaskTile* fresh = unfolded();
        // If both themes drew alike, the comparison below would pass without the old row having
        // changed.
        ASSERT_FALSE(fresh->grab().toImage() == light);
        EXPECT_TRUE(open->grab().toImage() == fresh->grab().toImage());
        // Removed before the next turn, so that no tile from this one is left over the host.
        delete open;
        delete fresh;
    }
}
