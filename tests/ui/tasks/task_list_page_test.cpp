// The task list page with a real controller signed in to the test server: its keys, taps and
// selection, the header of each kind of view, the empty states, the rows and the in-place title.
#include "data/local_store.h"
#include "records/clock.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/fake_animation_clock.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/navigator.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/shortcut_bindings.h"
#include "ui/kit/tolva_icons.h"
#include "ui/signed_in_page_test.h"
#include "ui/tasks/editable_list_title.h"
#include "ui/tasks/label_pill.h"
#include "ui/tasks/lifted_row.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/tasks/task_rows.h"
#include "ui/tasks/task_tile.h"
#include "ui/views/view_leftovers.h"
#include "ui/kit/drag_controller.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleHints>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Drives a real task list page in a 1200 by 780 window with synthesized keys, clicks and mouse
// events, then checks the page's model, its selection and what the controller has stored. Tests
// put tasks and lists in place through the controller, then call open(), which builds a page and
// replaces the one before. Ids that the page asks to open are collected and handed back to it as
// the open task, so later keys and taps start from there. Narrow layouts come from resizing the
// window, and event flushes or bounded waits stand between an action and its checks. The title
// editor's finish rules are tested alone, without the fixture.
class TaskListPageTest : public SignedInPageTest {
protected:
    TaskListPageTest() {
        signIn(&clock);

        openWindow(QSize(1200, 780), [this](QVBoxLayout* rootLayout) {
            field = new QLineEdit(root);  // a text field of the same window
            rootLayout->addWidget(field);
        });
    }
    // The destructor body runs before the members are destroyed, so the window closes while the
    // clock, the page pointer and the list that the page's callback appends to still exist.
    ~TaskListPageTest() override {
        closeWindow();
    }

    // An empty listId means the inbox. The returned Task is read once, right after the add, so it
    // does not follow later changes; tests that need the current state ask the controller again by
    // id. A "#word" in the title becomes a label, which the grouping and search tests rely on.
    Task add(const QString& title, const QString& listId = {}) {
        const std::optional<QString> id = controller->addTask(ListViewRef{listId.isEmpty() ? inbox : listId}, title);
        EXPECT_TRUE(id.has_value());
        return *controller->task(*id);
    }
    // Calling it again in one test deletes the earlier page, so tiles and other widgets found in
    // that page must be looked up anew.
    TaskListPage* open(const ViewRef& ref, std::function<void(TaskPageArgs&)> tune = {}) {
        TaskPageArgs args;
        args.ref = ref;
        args.onOpenTask = [this](const QString& id) {
            // Recording alone would not be enough: giving the id back to the page is what makes
            // two Down presses move two rows on. The page pointer is null between the delete and
            // the assignment below, hence the check.
            opened << id;
            if (page) page->setOpenTaskId(id);
        };
        args.onOpenView = [](const ViewRef&) {};
        // Runs after the defaults are set, so a test can add onBack or replace one of the
        // callbacks above.
        if (tune) tune(args);
        delete page;
        page = new TaskListPage(args, root);
        root->layout()->addWidget(page);
        page->show();
        flushEvents();
        return page;
    }
    // A key as the user presses it: to the focused widget, else to the window.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, k, mods);
        flushEvents();
    }
    // Needed before a key meant for the page, because key() sends to the focused widget first and
    // a text field would take Delete or Ctrl+A as editing.
    void clearFocus() {
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        window->setFocus();
        flushEvents();
    }
    // Null when the page has no row for the task, as with a folded section.
    TaskTile* tileOf(const QString& id) { return findByKey<TaskTile>(page, keys::taskRow(id)); }
    // Clicks the middle of the row. The assertion returns from this helper alone, so after a
    // missing row the test records the failure and runs on.
    void clickRow(const QString& id, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        TaskTile* tile = tileOf(id);
        ASSERT_NE(tile, nullptr) << id.toStdString();
        QTest::mouseClick(tile, Qt::LeftButton, mods, QPoint(tile->width() / 2, tile->height() / 2));
        flushEvents();
    }
    // Null when nothing lies above the page, which is how tests prove that no confirmation was
    // asked for.
    QWidget* topDialog() {
        Route* top = OverlayHost::of(window.get())->top();
        return top ? top->content() : nullptr;
    }
    // A list of another user, shared with Ana in `role`.
    QString sharedList(const QString& id, const QString& role) {
        auto& db = store->database();
        db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, created_at) VALUES (?, 'Ajena', 'otro', "
                               "'2025-01-01T00:00:00.000Z')"),
                id);
        db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role, position) VALUES (?, ?, ?, 'V')"), id, ana,
                role);
        return id;
    }
    QString textOf(const QString& key) {
        QWidget* w = findByKey(page, key);
        return w ? w->accessibleName() : QStringLiteral("<none>");
    }

    // A fixed Tuesday, which the My Day subtitle test spells out as "Martes, 3 de marzo".
    FakeClock clock{QDateTime(QDate(2026, 3, 3), QTime(9, 0), Qt::UTC)};
    QLineEdit* field = nullptr;
    // Turns null by itself when the page is deleted, so the callback in open() can test it.
    QPointer<TaskListPage> page;
    // Ids in the order the page asked to open them, from taps and arrow keys alike.
    QStringList opened;
};

}  // namespace

TEST_F(TaskListPageTest, EscapeClearsTheSelectionElseGoesOnToTheShell) {
    const Task a = add("Regar"), b = add("Podar");
    open(ListViewRef{inbox});
    int shellEscapes = 0;
    // Plays the part of the shell: a key that the page does not consume reaches these window
    // bindings, so the counter tells who took it.
    auto* shell = new ShortcutBindings(window.get());
    shell->bind(QKeyCombination(Qt::NoModifier, Qt::Key_Escape), [&] { ++shellEscapes; });
    clearFocus();

    page->selection()->toggle(a.id);
    page->selection()->toggle(b.id);
    key(Qt::Key_Escape);
    EXPECT_TRUE(page->selection()->isEmpty());
    EXPECT_EQ(shellEscapes, 0);

    key(Qt::Key_Escape);  // nothing selected: the shell's Esc (it closes the detail pane)
    EXPECT_EQ(shellEscapes, 1);

    // With a dialog above the page, Esc is not the page's.
    page->selection()->toggle(a.id);
    flushEvents();
    OverlayHost::of(window.get())->push(new QWidget, {}, {});
    flushEvents();
    key(Qt::Key_Escape);
    EXPECT_EQ(page->selection()->length(), 1);
    // The binding refers to a local counter, while the window lives on until the fixture is
    // destroyed, so the binding has to go before this function returns.
    delete shell;
}

TEST_F(TaskListPageTest, CtrlASelectsTheVisibleTasksButTheFieldsText) {
    const Task a = add("Regar"), b = add("Podar");
    add("Hecha");
    // Four tasks are added and this one is completed, which leaves the 3 open ones expected below.
    controller->setCompleted(*controller->task(add("Cerrada").id), true);
    open(ListViewRef{inbox});
    clearFocus();
    key(Qt::Key_A, Qt::ControlModifier);
    // The folded done section is not in the visible order.
    EXPECT_EQ(page->selection()->length(), 3);
    EXPECT_TRUE(page->selection()->contains(a.id));
    page->selection()->clear();

    // Typing leaves the focus in the field, so the next key() goes there and not to the page.
    typeText(field, "semillas");
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(page->selection()->isEmpty());
    EXPECT_EQ(field->selectedText(), QStringLiteral("semillas"));
    // Delete in the field edits it.
    key(Qt::Key_Delete);
    EXPECT_EQ(field->text(), QString());
    // The field had its whole text selected, so Delete emptied it; no dialog means the same key
    // did not also reach the page's delete action.
    EXPECT_EQ(topDialog(), nullptr);
    (void)b;
}

TEST_F(TaskListPageTest, DeleteAsksFirstForTheOpenTaskOrTheSelection) {
    const Task a = add("Regar"), b = add("Podar");
    open(ListViewRef{inbox});
    clearFocus();
    key(Qt::Key_Delete);  // nothing open, nothing selected
    EXPECT_EQ(topDialog(), nullptr);

    page->setOpenTaskId(a.id);
    flushEvents();
    clearFocus();
    key(Qt::Key_Delete);
    QWidget* dialog = topDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(controller->task(a.id).has_value());  // asked first
    QAbstractButton* ok = nullptr;
    // The confirm button is found by its caption. The dialog is searched at all depths, so its
    // layout does not matter.
    for (auto* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == QStringLiteral("Eliminar")) ok = button;
    ASSERT_NE(ok, nullptr);
    click(ok);
    EXPECT_TRUE(waitUntil([&] { return !controller->task(a.id).has_value(); }));
    // Just the open task was the target; the other row, neither open nor selected, must survive.
    EXPECT_TRUE(controller->task(b.id).has_value());

    // A confirmed delete of the selection clears it.
    page->setOpenTaskId(std::nullopt);
    // The open task was unset just before, so the selection is the one thing Delete can act on
    // here.
    page->selection()->toggle(b.id);
    flushEvents();
    clearFocus();
    key(Qt::Key_Delete);
    dialog = topDialog();
    ASSERT_NE(dialog, nullptr);
    for (auto* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == QStringLiteral("Eliminar")) ok = button;
    click(ok);
    EXPECT_TRUE(waitUntil([&] { return page->selection()->isEmpty(); }));
}

TEST_F(TaskListPageTest, ArrowsMoveTheOpenTaskAndAreConsumedAtTheEnds) {
    const Task a = add("Uno"), b = add("Dos"), c = add("Tres");
    open(ListViewRef{inbox});
    // The order comes from the model because the test does not assume where new tasks are
    // inserted. The size check that follows guards the indexing of order[0] to order[2].
    const QStringList order = page->model().visibleOrder;
    ASSERT_EQ(order.size(), 3);
    int shellArrows = 0;
    auto* shell = new ShortcutBindings(window.get());
    // Up and Down share one counter, so it shows whether either arrow got past the page.
    shell->bind(QKeyCombination(Qt::NoModifier, Qt::Key_Down), [&] { ++shellArrows; });
    shell->bind(QKeyCombination(Qt::NoModifier, Qt::Key_Up), [&] { ++shellArrows; });
    clearFocus();

    key(Qt::Key_Down);  // no open task: not the page's
    EXPECT_EQ(shellArrows, 1);
    EXPECT_TRUE(opened.isEmpty());

    page->setOpenTaskId(order[0]);
    flushEvents();
    key(Qt::Key_Up);  // at the first row: consumed, nothing opens
    EXPECT_EQ(shellArrows, 1);
    EXPECT_TRUE(opened.isEmpty());
    // Starting at order[0], the three presses give order[1], order[2] and then nothing, since the
    // last row has no next one. The list of opened ids therefore ends with two entries, and the
    // shell's counter stays at 1.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);  // at the last row
    EXPECT_EQ(opened, QStringList({order[1], order[2]}));
    EXPECT_EQ(shellArrows, 1);

    page->selection()->toggle(order[0]);  // while selecting, the arrows are idle
    flushEvents();
    key(Qt::Key_Up);
    EXPECT_EQ(opened.size(), 2);
    // Idle means passed on, not swallowed: this Up raises the shell's count from 1 to 2, while at
    // the ends of the list the arrows were consumed and the count stood still.
    EXPECT_EQ(shellArrows, 2);
    delete shell;
    (void)a, (void)b, (void)c;
}

TEST_F(TaskListPageTest, TapsOpenSelectAndToggle) {
    const Task a = add("Uno"), b = add("Dos");
    open(ListViewRef{inbox});
    clickRow(a.id);
    EXPECT_EQ(opened, QStringList({a.id}));
    // Ctrl with a task open: both selected, nothing opens.
    clickRow(b.id, Qt::ControlModifier);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(page->selection()->length(), 2);
    // The tile itself must have received the new state, not just the selection object.
    EXPECT_TRUE(tileOf(b.id)->inputs().selected);

    // Narrow: a tap while selecting toggles instead of opening.
    window->resize(600, 780);
    flushEvents();
    EXPECT_FALSE(page->model().wide);
    // The same page changed to the narrow layout in place and kept both rows selected. So the
    // first tap takes b out, the second puts it back, and a stays selected throughout.
    clickRow(b.id);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(page->selection()->contains(b.id));
    clickRow(b.id);
    EXPECT_TRUE(page->selection()->contains(b.id));
    // Only Escape acts on a narrow window.
    clearFocus();
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(page->selection()->length(), 2);
}

TEST_F(TaskListPageTest, BackIsRefusedWhileSelectingOnANarrowWindow) {
    const Task a = add("Uno");
    window->resize(600, 780);
    auto* pushed = new QWidget;
    auto* l = new QVBoxLayout(pushed);
    l->setContentsMargins(0, 0, 0, 0);
    TaskPageArgs args;
    args.ref = ListViewRef{inbox};
    args.onOpenTask = [](const QString&) {};
    args.onOpenView = [](const ViewRef&) {};
    // This test needs a page on a navigator route, so it does not use open(). The holder is pushed
    // first and the page is then built inside it, already under the navigator.
    nav->push(pushed);
    auto* p = new TaskListPage(args, pushed);
    l->addWidget(p);
    flushEvents();
    // The button is there although the arguments carry no onBack.
    ASSERT_NE(findByKey(p, keys::taskListBack()), nullptr);  // the app bar's back button
    p->selection()->toggle(a.id);
    flushEvents();
    // One refused pop does two things: it returns false with the route still in place, and it
    // clears the selection. A second back, with nothing selected, can then leave the page.
    EXPECT_FALSE(nav->maybePop());
    EXPECT_TRUE(p->selection()->isEmpty());
    EXPECT_EQ(nav->depth(), 1);
    // Alt+Left goes back once nothing is selected.
    clearFocus();
    key(Qt::Key_Left, Qt::AltModifier);
    // Depth counts the pushed routes, so 0 means the holder is gone. The wait allows for a pop
    // that ends after the key has been handled.
    EXPECT_TRUE(waitUntil([&] { return nav->depth() == 0; }));
}

TEST_F(TaskListPageTest, NarrowDragListMovesARowAndAPressReleasedInPlaceSelects) {
    add("Uno");
    add("Dos");
    add("Tres");
    window->resize(600, 780);
    open(ListViewRef{inbox});
    ASSERT_TRUE(page->model().dragList);
    const QStringList before = page->model().visibleOrder;
    // Takes a screen position and maps it to the widget at the moment of sending, so it stays
    // right after the widget has moved. The button is the one that changed and held is what is
    // down afterwards: left and left for a press, none and left for a move, left and none for a
    // release. Sending directly skips hit testing, so the pressed tile keeps getting events while
    // the point lies over another row.
    const auto send = [](QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
        flushEvents();
    };
    // Presses the middle of the tile and runs the event loop for the platform's long-press
    // interval plus a 200 ms margin, so the hold timer fires. Returns the screen point, for a
    // release in the same place.
    const auto hold = [&](QWidget* tile) {
        const QPoint at = tile->mapToGlobal(tile->rect().center());
        send(tile, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        processFor(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 200);
        return at;
    };

    // Lifted and released in place: the row is selected, nothing moves.
    TaskTile* first = tileOf(before[0]);
    const QPoint at = hold(first);
    send(first, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(page->selection()->contains(before[0]));
    EXPECT_EQ(page->model().visibleOrder, before);
    page->selection()->clear();
    flushEvents();
    // The second half needs the drag list again, now that the selection made by the first half has
    // been cleared.
    ASSERT_TRUE(page->model().dragList);

    // Lifted and dropped under the last row: it becomes the last.
    first = tileOf(before[0]);
    hold(first);
    TaskTile* last = tileOf(before[2]);
    // Two pixels above the bottom edge puts the pointer in the lower half of the last row, so the
    // drop goes after it: rows 0, 1, 2 become 1, 2, 0.
    const QPoint below = last->mapToGlobal(QPoint(last->width() / 2, last->height() - 2));
    send(first, QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
    send(first, QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
    // value(2) gives an empty string when the list is shorter, so polling during a refresh cannot
    // index past the end.
    EXPECT_TRUE(waitUntil([&] { return page->model().visibleOrder.value(2) == before[0]; }));
    // A hold that ends in a move must not select the row as well, unlike the release in place
    // above.
    EXPECT_TRUE(page->selection()->isEmpty());
}

TEST_F(TaskListPageTest, TheLiftedRowRisesOnARaisedSurfaceAndFollowsThePointer) {
    // Must exist before the lift starts its animation. From here on animations move just by
    // advance() or settle(), while the long-press wait below still runs in real time.
    FakeAnimationClock motion;
    add("Uno");
    add("Dos");
    add("Tres");
    window->resize(420, 780);
    open(ListViewRef{inbox});
    ASSERT_TRUE(page->model().dragList);
    const QString first = page->model().visibleOrder[0];
    TaskTile* tile = tileOf(first);
    const QPoint at = tile->mapToGlobal(tile->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(tile->mapFromGlobal(at)), QPointF(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &press);
    processFor(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 200);
    auto* lifted = findByKey<LiftedRow>(page, keys::liftedRow());
    ASSERT_TRUE(lifted);
    EXPECT_FALSE(findByKey<QWidget>(page, QStringLiteral("linea-soltar"))) << "no drop line";
    // The hold wait took more than 200 ms of real time, yet the elevation is still 0 because the
    // animation clock has not moved. The target is already set, which shows that the rise has
    // begun.
    EXPECT_EQ(lifted->elevation(), 0);
    EXPECT_EQ(lifted->elevationTarget(), LiftedRow::kElevation);
    // The rise is strictly between its ends after 100 ms and complete after 200 ms.
    motion.advance(100);
    EXPECT_GT(lifted->elevation(), 0);
    EXPECT_LT(lifted->elevation(), LiftedRow::kElevation);
    motion.advance(100);
    EXPECT_EQ(lifted->elevation(), LiftedRow::kElevation);

    // It follows the pointer and goes when dropped.
    const auto moveTo = [&](QPoint global) {
        QMouseEvent move(QEvent::MouseMove, QPointF(tile->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &move);
        // Read straight after the event, with no flush, so the lifted row has to follow within the
        // handling of the move itself.
        return lifted->y();
    };
    // The first small move sets the reference, so any offset taken on at the lift drops out. The
    // second point is 34 - 4 = 30 pixels lower, and the row must be exactly that much lower too.
    const int top = moveTo(at + QPoint(0, 4));
    EXPECT_EQ(moveTo(at + QPoint(0, 34)), top + 30);
    // Back to the pressed point before the release, so the drop changes no order.
    moveTo(at);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(tile->mapFromGlobal(at)), QPointF(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &release);
    flushEvents();
    EXPECT_FALSE(findByKey<LiftedRow>(page, keys::liftedRow()));
}

TEST_F(TaskListPageTest, TheOtherRowsOpenAGapWhereTheLiftedRowWouldLand) {
    FakeAnimationClock motion;
    for (const char* title : {"Uno", "Dos", "Tres", "Cuatro"}) add(QString::fromUtf8(title));
    window->resize(420, 780);
    open(ListViewRef{inbox});
    ASSERT_TRUE(page->model().dragList);
    const QStringList order = page->model().visibleOrder;
    ASSERT_EQ(order.size(), 4);
    TaskTile* tile = tileOf(order[0]);
    TaskTile* second = tileOf(order[1]);
    TaskTile* third = tileOf(order[2]);
    ASSERT_TRUE(tile && second && third);
    // The resting places are read before the lift, because the rows shift afterwards. The step is
    // the distance from one row's top to the next, so a row that makes room moves by exactly one
    // step.
    const int secondHome = second->y(), thirdHome = third->y();
    const int step = secondHome - tile->y();
    const QPoint at = tile->mapToGlobal(tile->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(tile->mapFromGlobal(at)), QPointF(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &press);
    processFor(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 200);
    ASSERT_TRUE(findByKey<LiftedRow>(page, keys::liftedRow()));
    EXPECT_TRUE(tile->liftedAway()) << "its place shows empty";
    // Sends the move without flushing or advancing the animation clock, so the checks right after
    // it see the rows before they have started to slide.
    const auto moveTo = [&](QPoint global) {
        QMouseEvent move(QEvent::MouseMove, QPointF(tile->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &move);
    };
    // Down past the next two rows: they slide up over 200 ms, the gap opens below them.
    moveTo(at + QPoint(0, 2 * step + step / 4));
    // The pointer has travelled two and a quarter steps. With a step of 60 pixels that is 135,
    // past the second and third rows, so both are due to end 60 pixels higher, but neither has
    // moved yet.
    EXPECT_EQ(second->y(), secondHome) << "the move starts from where the row stands";
    motion.advance(100);
    EXPECT_LT(second->y(), secondHome);
    EXPECT_GT(second->y(), secondHome - step);
    motion.advance(100);
    EXPECT_EQ(second->y(), secondHome - step);
    EXPECT_EQ(third->y(), thirdHome - step);
    // Back up half way through: the third row turns back from where it stands.
    moveTo(at + QPoint(0, step + step / 4));
    // At one and a quarter steps, 75 pixels with a step of 60, the gap belongs between the second
    // and third rows. So the second stays one step up while the third heads home, and after 100 ms
    // it is still on its way.
    motion.advance(100);
    EXPECT_GT(third->y(), thirdHome - step);
    EXPECT_LT(third->y(), thirdHome);
    EXPECT_EQ(second->y(), secondHome - step);
    // Runs the remaining animation to its end, so the third row can be compared exactly.
    motion.settle();
    EXPECT_EQ(third->y(), thirdHome);

    // Put down where it was lifted: every row is back at its place at once.
    moveTo(at);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(tile->mapFromGlobal(at)), QPointF(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &release);
    flushEvents();
    EXPECT_FALSE(tile->liftedAway());
    // The clock has not been advanced since the release, so this holds just when the rows are put
    // back without an animation.
    EXPECT_EQ(second->y(), secondHome);
    EXPECT_EQ(page->model().visibleOrder, order);
}

TEST_F(TaskListPageTest, ARefreshDuringANarrowHoldKeepsThePressedTaskOnItsTile) {
    // The write of a swipe on another row lands while a row is held: rows above it leave and the
    // rows shift, but the held row keeps its task and its press, and the hold selects it.
    for (const char* title : {"Uno", "Dos", "Tres", "Cuatro", "Cinco"}) add(QString::fromUtf8(title));
    window->resize(420, 780);
    open(ListViewRef{inbox});
    const QStringList order = page->model().visibleOrder;
    ASSERT_EQ(order.size(), 5);
    const QString held = order[2];
    // A guarded pointer, because the refresh may delete tiles: if it is still set later, this very
    // tile survived and was not rebuilt for the same task.
    QPointer<TaskTile> tile = tileOf(held);
    ASSERT_TRUE(tile);
    const QPoint at = tile->mapToGlobal(tile->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(tile->mapFromGlobal(at)), QPointF(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &press);
    // A third of the interval, so the press is under way but the hold has not yet fired when the
    // refresh arrives.
    processFor(QGuiApplication::styleHints()->mousePressAndHoldInterval() / 3);
    // The rows above leave the open tasks (the swipe's completion) and the page refreshes.
    controller->setCompleted(*controller->task(order[0]), true);
    // With both rows above it gone into the folded done section, the held row goes from third
    // place to first.
    controller->setCompleted(*controller->task(order[1]), true);
    flushEvents();
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->task().id, held);
    // The pointer has not moved (a pixel of jitter), though the row moved under it.
    const QPoint jitter = at + QPoint(1, 0);
    // The tile has moved up by two rows, so the same screen point now has a much larger y in its
    // coordinates. Travel measured in the tile would look like a drag and end the hold; measured
    // on the screen it is one pixel.
    QMouseEvent move(QEvent::MouseMove, QPointF(tile->mapFromGlobal(jitter)), QPointF(jitter), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &move);
    processFor(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 200);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->task().id, held);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(tile->mapFromGlobal(at)), QPointF(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &release);
    flushEvents();
    // Exactly the held task is selected, not whichever row now lies under the pointer.
    EXPECT_EQ(page->selection()->selected(), QStringList{held});
    EXPECT_EQ(page->model().visibleOrder.value(0), held);  // nothing moved
}

TEST_F(TaskListPageTest, EmptyStates) {
    // The view filter wins over any view's own empty state.
    add("Regar #casa");
    FilterDef f;
    f.labels = {QStringLiteral("nada")};
    // No task has the label "nada", so the stored filter rules out everything before the page is
    // opened.
    controller->setViewFilter(SmartViewRef{SmartView::important}, f);
    open(SmartViewRef{SmartView::important});
    QWidget* empty = findByKey(page, keys::taskListEmpty());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(page->model().empty->title, QStringLiteral("Nada cumple el filtro"));
    QWidget* clear = findByKey(page, keys::taskListClearFilters());
    ASSERT_NE(clear, nullptr);
    click(clear);
    // The button clears the filter stored in the controller, not just what the page shows. The one
    // task is not important, so the view stays empty and falls back to its own message.
    EXPECT_TRUE(controller->viewFilter(SmartViewRef{SmartView::important}).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return page->model().empty->title == QStringLiteral("Nada importante"); }));

    // The blank search offers the 12 most used of 13 labels; a pill searches for its label.
    for (int i = 1; i <= 13; ++i) add(QStringLiteral("Tarea #e%1").arg(i, 2, 10, QLatin1Char('0')));
    // This second task gives e07 two uses where the other labels have one, which puts its pill
    // first and makes its search find two tasks.
    add(QStringLiteral("Otra #e07"));
    open(SearchViewRef{});
    QLineEdit* search = findByKey<QLineEdit>(page, keys::taskListSearch());
    ASSERT_NE(search, nullptr);
    // Blanks alone count as no query, so the label shortcuts appear instead of a search without
    // results.
    typeText(search, "   ");
    EXPECT_TRUE(waitUntil([&] { return page->model().empty && page->model().empty->labelShortcuts; }));
    QWidget* shortcuts = findByKey(page, keys::taskListLabelShortcuts());
    ASSERT_NE(shortcuts, nullptr);
    const QList<LabelPill*> pills = shortcuts->findChildren<LabelPill*>();
    EXPECT_EQ(pills.size(), 12);
    ASSERT_FALSE(pills.isEmpty());
    EXPECT_EQ(pills[0]->label(), QStringLiteral("e07"));  // the most used first
    click(pills[0]);
    EXPECT_EQ(search->text(), QStringLiteral("#e07"));
    // The two hits are the numbered task with e07 and the extra one added above.
    EXPECT_TRUE(waitUntil([&] { return page->model().viewTasks.size() == 2; }));

    search->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(waitUntil([&] { return page->model().empty && page->model().empty->title == "Nada por aquí"; }));
}

// A search view left alone stops painting: its field's magnifier, coloured as the field
// paints, does not ask for another paint each time (which painted the field again under it, in
// every turn of the event loop).
TEST_F(TaskListPageTest, AnIdleSearchViewStopsPainting) {
    add(QStringLiteral("Leche & pan #casa"));
    open(SearchViewRef{});
    QLineEdit* search = findByKey<QLineEdit>(page, keys::taskListSearch());
    ASSERT_NE(search, nullptr);
    auto* magnifier = search->parentWidget()->findChild<TolvaIcon*>();
    ASSERT_NE(magnifier, nullptr);
    typeText(search, "leche");
    EXPECT_TRUE(waitUntil([&] { return page->model().viewTasks.size() == 1; }));
    // Paints everything at once, so paints still pending from the typing are used up before
    // counting begins.
    window->repaint();
    // Counts paint events and returns false, so the icon still handles them as usual and the
    // counting does not change what is measured.
    struct PaintCount : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++count;
            return false;
        }
    } paints;
    magnifier->installEventFilter(&paints);
    // Runs the event loop for 150 ms with no input. An icon that asked for a new paint from within
    // its own paint would be counted again and again here.
    processFor(150);
    magnifier->removeEventFilter(&paints);
    EXPECT_EQ(paints.count, 0);
}

TEST_F(TaskListPageTest, HeadersOfViewerInboxAndProjectLists) {
    const QString viewer = sharedList(QStringLiteral("ajena"), QStringLiteral("viewer"));
    open(ListViewRef{viewer});
    // A viewer may not rename the list, so the title is plain text and the glyph carries no
    // tooltip, though the settings button is still offered.
    EXPECT_EQ(findByKey(page, keys::editableListTitle(viewer)), nullptr);
    EXPECT_EQ(textOf(keys::taskListTitleText()), QStringLiteral("Ajena"));
    QWidget* glyph = findByKey(page, keys::taskListGlyph());
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(glyph->isVisible());
    EXPECT_TRUE(glyph->toolTip().isEmpty());
    EXPECT_NE(findByKey(page, keys::taskListSettings()), nullptr);

    open(ListViewRef{inbox});
    EXPECT_EQ(textOf(keys::taskListTitleText()), controller->listById(inbox)->displayName());
    // The glyph widget exists in the inbox too and is just hidden, so it is checked for
    // visibility; the settings button, by contrast, is not built at all.
    EXPECT_FALSE(findByKey(page, keys::taskListGlyph())->isVisible());
    EXPECT_EQ(findByKey(page, keys::taskListSettings()), nullptr);

    const QString project = controller->createProject(QStringLiteral("Huerto"), std::nullopt);
    open(ListViewRef{project});
    EXPECT_NE(findByKey(page, keys::editableListTitle(project)), nullptr);
    EXPECT_FALSE(findByKey(page, keys::taskListGlyph())->isVisible());
    EXPECT_NE(findByKey(page, keys::taskListSettings()), nullptr);

    // An own list is the case with everything: an editable title and a glyph whose tooltip offers
    // to change the emoji.
    const QString mine = controller->createList(QStringLiteral("Compra"), std::nullopt);
    open(ListViewRef{mine});
    EXPECT_NE(findByKey(page, keys::editableListTitle(mine)), nullptr);
    EXPECT_EQ(findByKey(page, keys::taskListGlyph())->toolTip().contains(QStringLiteral("Cambiar emoji")), true);
}

TEST_F(TaskListPageTest, BackButtonAndMyDaySubtitle) {
    int backs = 0;
    open(SmartViewRef{SmartView::myDay}, [&](TaskPageArgs& a) { a.onBack = [&] { ++backs; }; });
    QWidget* back = findByKey(page, keys::taskListBack());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->toolTip().contains(QStringLiteral("Volver")));
    // No backLabel was given, so the tooltip must not name a destination. The second half gives
    // one and expects "Volver a Isla".
    EXPECT_FALSE(back->toolTip().contains(QStringLiteral(" a ")));
    click(back);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(textOf(keys::taskListSubtitle()), QStringLiteral("Martes, 3 de marzo"));
    EXPECT_EQ(textOf(keys::taskListTitleText()), QStringLiteral("Mi día"));

    open(SmartViewRef{SmartView::all},
         [&](TaskPageArgs& a) { a.onBack = [] {}, a.backLabel = QStringLiteral("Isla"); });
    back = findByKey(page, keys::taskListBack());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->toolTip().contains(QStringLiteral("Volver a Isla")));
}

TEST_F(TaskListPageTest, GroupsFoldAndTheDoneSectionBuildsNoRowsFolded) {
    const Task a = add("Uno #casa"), b = add("Dos #huerto");
    const Task done = add("Tres");
    controller->setCompleted(done, true);
    // A grouping this view does not offer shows ungrouped and stays stored.
    controller->setGroupMode(SmartViewRef{SmartView::all}, QStringLiteral("bucket"));
    open(SmartViewRef{SmartView::all});
    EXPECT_EQ(page->model().groupMode, QStringLiteral("none"));
    EXPECT_EQ(controller->groupMode(SmartViewRef{SmartView::all}), QStringLiteral("bucket"));
    ASSERT_NE(page->rowsOf(QStringLiteral("open")), nullptr);
    EXPECT_EQ(page->rowsOf(QStringLiteral("open"))->rowCount(), 2);
    EXPECT_EQ(page->rowsOf(QStringLiteral("hecho")), nullptr);  // folded: no rows at all
    page->toggleDone();
    flushEvents();
    // Unfolding is what builds the rows: the same lookup returned null a moment ago.
    ASSERT_NE(page->rowsOf(QStringLiteral("hecho")), nullptr);
    EXPECT_EQ(page->rowsOf(QStringLiteral("hecho"))->rowCount(), 1);

    // Set while the page is open, so the page has to follow the controller's change by itself; one
    // flush is enough. The labels casa and huerto make the two groups.
    controller->setGroupMode(SmartViewRef{SmartView::all}, QStringLiteral("label"));
    flushEvents();
    ASSERT_EQ(page->model().groups.size(), 2);
    // The key is read from the model, so the test does not depend on which label comes first.
    const QString first = page->model().groups[0].group.key;
    page->toggleGroup(first);
    flushEvents();
    // Folding removes the rows of that group and leaves the other group's rows in place.
    EXPECT_EQ(page->rowsOf(first), nullptr);
    EXPECT_NE(page->rowsOf(page->model().groups[1].group.key), nullptr);
    (void)a, (void)b;
}

namespace {
// Completed tasks the page steps out of SQLite while `reads` runs (rows that carry a completion).
int completedRowsRead(sql::Database& db, const std::function<void()>& reads) {
    int count = 0;
    // SQLite calls the callback for each row a statement yields on this connection, with the
    // statement as p. The callback is a plain C function pointer, so the lambda cannot capture and
    // the counter travels through the context argument.
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_ROW,
        [](unsigned, void* ctx, void* p, void*) {
            auto* s = static_cast<sqlite3_stmt*>(p);
            // A row counts when it has a column named completed_at that is not null. A row with
            // nothing but a count has no such column, which is why counting the done tasks can
            // come out as 0 here.
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                if (qstrcmp(sqlite3_column_name(s, i), "completed_at") == 0 && sqlite3_column_type(s, i) != SQLITE_NULL)
                    ++*static_cast<int*>(ctx);
            return 0;
        },
        &count);
    reads();
    // An empty mask and a null callback switch the trace off. It must go before the function
    // returns, as it points to the local counter.
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    return count;
}
}  // namespace

// With the done section folded a refresh counts the completed tasks without reading them, in
// every view the page can count them for; unfolded (or in another mode) it reads them to show.
TEST_F(TaskListPageTest, AFoldedDoneSectionIsCountedWithoutReadingItsRows) {
    const QString other = controller->createList(QStringLiteral("Casa & jardín 🌱"), std::nullopt);
    add(QStringLiteral("Regar <b>ya</b> #casa"), other);
    // Each of the three titles is completed once in the other list and once in the inbox: 3 done
    // tasks in the list's own view and 6 in the view of all tasks.
    for (const QString& title : {QStringLiteral("Llamar a Íñigo"), QStringLiteral("Pan & café"), QStringLiteral("Leña")}) {
        controller->setCompleted(add(title, other), true);
        controller->setCompleted(add(title), true);
    }
    add(QStringLiteral("Abierta"));
    // The no-shells hint reads the list's recent completions on its own: not the view's reads.
    controller->dismissNoShellsSuggestion(other);
    for (const ViewRef& ref : {ViewRef(SmartViewRef{SmartView::all}), ViewRef(ListViewRef{other})}) {
        SCOPED_TRACE(viewKey(ref).toStdString());
        // The first round ends with its done section unfolded. That must not carry over to the
        // second view, or the next count would not be 0.
        open(ref);
        EXPECT_EQ(completedRowsRead(store->database(), [&] { page->refresh(); }), 0);
        const int done = ref.is<ListViewRef>() ? 3 : 6;
        EXPECT_EQ(page->model().doneCount, done);
        // The tasks can still be had in full while the section is folded; this call lies outside
        // the traced one, so its reads are not counted.
        EXPECT_EQ(page->doneTasks().size(), done);
        EXPECT_NE(findByKey(page, keys::taskListDoneHeader()), nullptr);
        page->toggleDone();
        // Exactly as many rows as there are done tasks, so an unfolded refresh reads each of them
        // once and not twice.
        EXPECT_EQ(completedRowsRead(store->database(), [&] { page->refresh(); }), done);
        ASSERT_NE(page->rowsOf(QStringLiteral("hecho")), nullptr);
        EXPECT_EQ(page->rowsOf(QStringLiteral("hecho"))->rowCount(), done);
    }
}

TEST_F(TaskListPageTest, TitleRenamesInPlace) {
    const QString list = controller->createList(QStringLiteral("Huerto"), std::nullopt);
    open(ListViewRef{list});
    auto* title = findByKey<EditableListTitle>(page, keys::editableListTitle(list));
    ASSERT_NE(title, nullptr);
    click(title);
    QLineEdit* edit = findByKey<QLineEdit>(title, keys::listTitleField());
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(waitUntil([&] { return edit->hasFocus(); }));
    // The whole name is selected when editing starts, so typing replaces it.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("Huerto"));
    edit->setText(QStringLiteral("🌱 Huerto"));
    // A click elsewhere on the page renames with the typed text.
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(page->width() / 2, page->height() - 20));
    flushEvents();
    EXPECT_FALSE(title->isEditing());
    // The typed text is split when stored: the leading emoji becomes the list's emoji and the
    // rest, without the blank between them, its name. The list is fetched anew on each try because
    // the rename may land later.
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<TaskList> l = controller->listById(list);
        return l && l->name == QStringLiteral("Huerto") && l->emoji == QStringLiteral("🌱");
    }));
}

TEST(EditableListTitle, FinishRules) {
    // The last member holds what the rename callback must receive, in order; an empty list means
    // it must not be called.
    struct Case {
        const char* name;
        QString typed;
        Qt::Key key;
        QStringList renamed;
    };
    const QString sprout = QStringLiteral("🌱 Huerto");
    const Case cases[] = {
        {"escape restores and stores nothing", QStringLiteral("Otro"), Qt::Key_Escape, {}},
        {"empty stores nothing", QString(), Qt::Key_Return, {}},
        {"unchanged stores nothing", QStringLiteral("Huerto"), Qt::Key_Return, {}},
        {"blanks around the same name", QStringLiteral("  Huerto  "), Qt::Key_Return, {}},
        {"keypad enter renames", QStringLiteral("Jardín"), Qt::Key_Enter, {QStringLiteral("Jardín")}},
        {"leading emoji passes on", sprout, Qt::Key_Return, {sprout}},
    };
    QWidget host;
    host.resize(600, 100);
    host.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList renamed;
        // Each case gets a fresh title named "Huerto", whose callback fills this round's list by
        // reference, so the title is deleted before the round ends.
        auto* t = new EditableListTitle(QStringLiteral("Huerto"), TextStyle{}, [&](const QString& s) { renamed << s; },
                                        &host);
        t->setGeometry(0, 0, 400, 40);
        t->show();
        click(t);
        ASSERT_TRUE(t->isEditing());
        t->field()->setFocus();
        t->field()->setText(c.typed);
        QTest::keyClick(t->field(), c.key);
        flushEvents();
        EXPECT_FALSE(t->isEditing());
        EXPECT_EQ(renamed, c.renamed);
        // Finishing hides the edit field but does not delete it, so field() can still be used
        // afterwards.
        EXPECT_FALSE(t->field()->isVisible());
        delete t;
    }
    // The same text with an emoji is passed on again even when it is the stored name.
    QStringList renamed;
    EditableListTitle again(sprout, TextStyle{}, [&](const QString& s) { renamed << s; }, &host);
    again.setGeometry(0, 0, 400, 40);
    again.show();
    click(&again);
    QTest::keyClick(again.field(), Qt::Key_Return);
    // Return is pressed with the text untouched, yet the callback runs once, unlike the unchanged
    // plain name in the cases above.
    EXPECT_EQ(renamed, QStringList({sprout}));

    // A 250-unit paste keeps 200; the cut never splits a surrogate pair.
    click(&again);
    again.field()->setText(QString(250, QLatin1Char('x')));
    EXPECT_EQ(again.field()->text().size(), kListTitleMaxLength);
    // In UTF-16 units this is 199 + 2 + 2 = 203. A cut at 200 would fall between the two halves of
    // the first emoji, so that emoji goes entirely and 199 units remain.
    again.field()->setText(QString(199, QLatin1Char('x')) + QStringLiteral("🌱🌱"));
    EXPECT_EQ(again.field()->text(), QString(199, QLatin1Char('x')));
    // "ab🌱" is four units long: a limit of 3 would split the emoji and gives "ab", while a limit
    // of 4 keeps it all.
    EXPECT_EQ(cutTitle(QStringLiteral("ab🌱"), 3), QStringLiteral("ab"));
    EXPECT_EQ(cutTitle(QStringLiteral("ab🌱"), 4), QStringLiteral("ab🌱"));
}

// Rows dragged to new places on a wide list leave nothing behind: each open task keeps one row
// with its key, none holds a press, no lifted copy stays; a press on a row's key lands on it.
TEST_F(TaskListPageTest, DraggedRowsLeaveNoRowBehind) {
    QStringList ids;
    for (const char* title : {"Regar #casa", "Podar <b>rosales</b> & setos", "Abonar 🌱", "Sembrar"})
        ids << add(QString::fromUtf8(title)).id;
    open(ListViewRef{inbox});
    ASSERT_TRUE(nothingLeftBehind(page, ids));
    // Gives a window position a third of the way across the row and the given fraction down it. It
    // also checks that the task has exactly one visible tile, with EXPECT because ASSERT cannot be
    // used in a lambda that returns a value.
    const auto pointOf = [&](const QString& id, double fraction) {
        const QList<TaskTile*> tiles = visibleTiles(page, id);
        EXPECT_EQ(tiles.size(), 1) << id.toStdString();
        if (tiles.isEmpty()) return QPoint();
        return tiles[0]->mapTo(window.get(), QPoint(tiles[0]->width() / 3, int(fraction * tiles[0]->height())));
    };
    const auto drag = [&](const QString& id, const QString& onto, double fraction) {
        const QPoint from = pointOf(id, 0.4);
        // The press goes to the deepest widget at that point, as a real one would, not straight to
        // the tile.
        QWidget* under = window->childAt(from);
        ASSERT_NE(under, nullptr);
        QTest::mousePress(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(window.get(), from));
        QTest::mouseMove(under, under->mapFrom(window.get(), from + QPoint(24, 0)));
        flushEvents();
        // The move of 24 pixels sideways must have started a drag; without one, the steps below
        // would prove nothing.
        ASSERT_TRUE(DragController::instance().isActive());
        // Worked out after the drag has begun, since the rows may have shifted by then.
        const QPoint to = pointOf(onto, fraction);
        QTest::mouseMove(window.get(), to);
        flushEvents();
        QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, to);
        flushEvents();
        processFor(20);
    };
    const QStringList before = page->model().visibleOrder;
    // Fraction 0.2 is in the upper part of the target row, so the drop lands before it: 0, 1, 2, 3
    // becomes 3, 0, 1, 2. The next drag uses 0.8, the lower part, to land after its target.
    drag(before[3], before[0], 0.2);  // the last one first
    EXPECT_EQ(page->model().visibleOrder.value(0), before[3]);
    EXPECT_TRUE(nothingLeftBehind(page, ids));
    drag(before[0], before[2], 0.8);  // down, after the third
    EXPECT_TRUE(nothingLeftBehind(page, ids));
    // The row found by its key is the one under the pointer at its place.
    for (const QString& id : ids) {
        const QPoint at = pointOf(id, 0.5);
        // childAt returns the deepest widget, such as a label inside the row, so the search climbs
        // through the parents to the enclosing tile, or to null when there is none.
        QWidget* under = window->childAt(at);
        while (under && !qobject_cast<TaskTile*>(under)) under = under->parentWidget();
        ASSERT_NE(under, nullptr);
        EXPECT_EQ(static_cast<TaskTile*>(under)->task().id, id);
    }
}
