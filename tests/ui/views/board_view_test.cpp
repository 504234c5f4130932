// The board on the list page with a signed-in controller: its columns and cards, drags driven
// through the drag controller, the composers, the column menu and the new-column tile.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/views/view_leftovers.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/drag_controller.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/effects_layer.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/tasks/task_rows.h"
#include "ui/tasks/task_tile.h"
#include "ui/views/board_column.h"
#include "ui/views/board_view.h"

#include <QContextMenuEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QCursor>
#include <QLabel>
#include <QUuid>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Each test seeds the store, calls open() to build the page in board mode, and then works the
// window with mouse and keyboard as a user would. Widgets are found by key on the page; results
// are read back from the column models, the stored tasks and the outbox. Mouse points are in the
// window's coordinates, whichever widget they were measured on.
class BoardViewTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        clock.setLocal(QDate(2025, 3, 10), QTime(9, 0));
        // The pointer belongs to the whole process, not to the fixture, so its place is kept and
        // given back in TearDown.
        cursorAtStart = QCursor::pos();
        // The slot table is global as well: it is filled before open() builds a page and emptied
        // again in TearDown.
        fillBoardViewSlot(taskListSlots());
        window = std::make_unique<QWidget>();
        new AppScope(ctl, window.get());
        window->resize(1200, 780);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new QWidget(window.get());
        host->setLayout(new QVBoxLayout);
        host->layout()->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        window->show();
        // Qt gives keyboard focus only inside an active window, and the composer test asserts
        // hasFocus().
        QApplication::setActiveWindow(window.get());
        flushEvents();
    }
    void TearDown() override {
        // The controller is a singleton and outlives the test. An ASSERT that fails between
        // startDrag() and dropAt() leaves a drag running, which has to end before the widgets
        // under it are deleted.
        if (DragController::instance().isActive()) DragController::instance().cancel();
        dismissMenus();
        // The page goes before the window that holds it. Deleting it is harmless when open() never
        // ran, since the pointer is then null.
        delete page;
        window.reset();
        taskListSlots() = {};
        QCursor::setPos(cursorAtStart);
        flushEvents();
    }

    // The view mode is stored before the page is built, so the page comes up as a board at once. A
    // second call replaces the earlier page. Null comes back when the page holds no BoardView.
    BoardView* open(const QString& listId) {
        delete page;
        ctl->setViewMode(ListViewRef{listId}, QStringLiteral("board"));
        TaskPageArgs args;
        args.ref = ListViewRef{listId};
        args.onOpenTask = [this](const QString& id) { opened << id; };
        args.onOpenView = [](const ViewRef&) {};
        page = new TaskListPage(args, host);
        host->layout()->addWidget(page);
        page->show();
        flushEvents();
        processFor(50);
        return board();
    }
    BoardView* board() { return page ? page->findChild<BoardView*>() : nullptr; }
    BoardColumn* column(const QString& key) { return findByKey<BoardColumn>(page, keys::boardColumn(key)); }
    // A tile that exists but is hidden counts as missing, so a test cannot press on a card the
    // user would not see.
    TaskTile* card(const QString& id) {
        auto* t = findByKey<TaskTile>(page, keys::taskRow(id));
        return t && t->isVisible() ? t : nullptr;
    }
    // A point of a card at `fraction` of its height, in the window's coordinates.
    QPoint cardPoint(const QString& id, double fraction) {
        TaskTile* t = card(id);
        EXPECT_NE(t, nullptr) << id.toStdString();
        if (!t) return {};
        return t->mapTo(window.get(), QPoint(t->width() / 2, int(std::floor(fraction * t->height()))));
    }
    QPoint centreOf(QWidget* w) { return w->mapTo(window.get(), w->rect().center()); }
    // QTest delivers an event to exactly the widget it is given, so the press goes to the deepest
    // child at the point, in that child's own coordinates. The move of 24 to the right is what
    // turns the press into a drag. False means no drag began, but the button is still down and the
    // caller has to release it.
    bool startDrag(QPoint from) {
        QWidget* under = window->childAt(from);
        EXPECT_NE(under, nullptr);
        if (!under) return false;
        QTest::mousePress(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(window.get(), from));
        QTest::mouseMove(under, under->mapFrom(window.get(), from + QPoint(24, 0)));
        flushEvents();
        return DragController::instance().isActive();
    }
    void moveTo(QPoint at) {
        QTest::mouseMove(window.get(), at);
        flushEvents();
    }
    // The move comes first so that the target under the point is current when the button is
    // released. The point is worked out by the caller beforehand, so a layout that shifts while
    // hovering does not change it.
    void dropAt(QPoint at) {
        moveTo(at);
        QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at);
        flushEvents();
        processFor(20);
    }
    QStringList openIds(const QString& listId) {
        QStringList out;
        for (const Task& t : ctl->tasksFor(ListViewRef{listId}))
            if (!t.isCompleted()) out << t.id;
        return out;
    }
    // Order and content come from the column's model, not from its widgets. A missing column gives
    // an empty list too, so an empty result alone does not prove that the column exists.
    QStringList cardIds(const QString& key) {
        QStringList out;
        if (BoardColumn* c = column(key))
            for (const Task& t : c->model().items) out << t.id;
        return out;
    }
    // Null when no route is open; callers assert on it before searching inside.
    QWidget* topDialog() {
        Route* top = OverlayHost::of(window.get())->top();
        return top ? top->content() : nullptr;
    }
    // The event is sent straight to the widget, so the test does not depend on the platform
    // turning a right press into a context menu. sendEvent() works synchronously and takes no
    // ownership, which is why the event can live on the stack.
    void rightClick(QWidget* w) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(20, 10), w->mapToGlobal(QPoint(20, 10)));
        QApplication::sendEvent(w, &e);
        flushEvents();
    }

    std::unique_ptr<QWidget> window;
    QWidget* host = nullptr;
    // Turns null by itself when the page is deleted, so board() and a repeated delete see no
    // dangling pointer.
    QPointer<TaskListPage> page;
    // Ids in the order their cards were tapped; open() does not clear it.
    QStringList opened;
    QPoint cursorAtStart;
};

}  // namespace

TEST_F(BoardViewTest, TheModeIsOfferedAndShowsTheColumnsTheirCardsAndPlaceholders) {
    seedList("L");
    seedTask("a", "L", {{"position", "a1"}});
    seedTask("b", "L", {{"bucket", "En curso"}, {"position", "a2"}});
    // No column is called "Borrada", so this task has to fall back to the first column instead of
    // vanishing. Its position a3 puts it after "a".
    seedTask("lost", "L", {{"bucket", "Borrada"}, {"position", "a3"}});
    BoardView* b = open("L");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(page->model().viewMode, "board");
    ASSERT_NE(column("Por hacer"), nullptr);
    ASSERT_NE(column("En curso"), nullptr);
    ASSERT_NE(column("Hecho"), nullptr);
    EXPECT_EQ(cardIds("Por hacer"), QStringList({"a", "lost"}));
    EXPECT_EQ(cardIds("En curso"), QStringList({"b"}));
    EXPECT_EQ(column("Por hacer")->width(), 304);
    // "Hecho" without completed tasks: its placeholder, no "Limpiar".
    QWidget* empty = findByKey(page, keys::boardEmpty(u"Hecho"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->property("text").toString(), "Lo que termines aparece aquí");
    EXPECT_EQ(findByKey(column("Hecho"), keys::clearDone()), nullptr);
    EXPECT_NE(findByKey(page, keys::boardAdd(u"Por hacer")), nullptr);
    EXPECT_EQ(findByKey(page, keys::boardAdd(u"Hecho")), nullptr);
    EXPECT_TRUE(findByKey(page, keys::boardNewColumn())->isVisible());

    // A tap on a card opens its task.
    click(card("b"), Qt::LeftButton, QPoint(card("b")->width() / 2, card("b")->height() / 2));
    EXPECT_EQ(opened, QStringList({"b"}));

    // A refresh keeps the columns (and what they hold) and counts the cards after the filter.
    BoardColumn* before = column("Por hacer");
    ctl->updateTask("a", {{"title", "Otra"}});
    flushEvents();
    EXPECT_EQ(column("Por hacer"), before);
    // "a" and "lost"; "b" sits in the other column.
    EXPECT_EQ(before->model().items.size(), 2);
}

TEST_F(BoardViewTest, OpensAtItsFirstColumnsLeftEdge) {
    seedList("L");
    seedTask("a", "L", {{"position", "a1"}});
    seedTask("b", "L", {{"bucket", "En curso"}, {"position", "a2"}});
    // Three columns of 304 already need 912, more than this window's 900, even without gaps or the
    // new-column tile. Without the overflow the scroll bar could only stand at 0 and the test
    // would prove nothing.
    window->resize(900, 780);
    flushEvents();
    BoardView* b = open("L");
    ASSERT_NE(b, nullptr);
    auto* scroll = findByKey<QScrollArea>(page, keys::boardScroll());
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->horizontalScrollBar()->maximum(), 0) << "the columns overflow the window";
    // The failure message names the focused widget, because a scroll area can scroll to bring a
    // focused child into view.
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("-"));
}

TEST_F(BoardViewTest, AViewerOnlyLooks) {
    seedList("ro");
    // The role is changed after seedList() has made the membership row and before open(), so the
    // page is built for a viewer from the start.
    store->database().exec(QStringLiteral("UPDATE members SET role = 'viewer' WHERE list_id = ?1"), QStringLiteral("ro"));
    seedTask("r", "ro");
    // A completed task gives "Limpiar" something to clear, so its absence below comes from the
    // role and not from an empty column.
    seedTask("rd", "ro", {{"completed_at", "2025-03-01T08:00:00.000Z"}});
    open("ro");
    EXPECT_EQ(findByKey(page, keys::boardEmpty(u"En curso"))->property("text").toString(), "Sin tareas");
    EXPECT_EQ(findByKey(page, keys::boardAdd(u"Por hacer")), nullptr);
    EXPECT_EQ(findByKey(page, keys::boardColumnMenu(u"Por hacer")), nullptr);
    EXPECT_EQ(findByKey(page, keys::clearDone()), nullptr);
    // Unlike the composer and the menu button, which are not found at all, the tile is there but
    // hidden.
    EXPECT_FALSE(findByKey(page, keys::boardNewColumn())->isVisible());
    EXPECT_FALSE(startDrag(cardPoint("r", 0.2)));
    // startDrag() pressed the button even though no drag came of it; the release evens that out
    // before the next input.
    QTest::mouseRelease(window.get(), Qt::LeftButton);
    rightClick(column("Por hacer")->header());
    EXPECT_TRUE(openMenuValues().isEmpty());
}

// Three drags in a row, each starting from the board the previous one left, so their order
// matters.
TEST_F(BoardViewTest, DraggedCardsReopenCompleteAndGoLastOnTheirOwnPlace) {
    seedList("L");
    seedTask("x", "L", {{"bucket", "En curso"}, {"position", "a1"}});
    seedTask("y", "L", {{"bucket", "En curso"}, {"position", "a2"}});
    seedTask("p", "L", {{"position", "a3"}});
    seedTask("q", "L", {{"position", "a4"}});
    seedTask("r", "L", {{"position", "a5"}});
    seedTask("d", "L", {{"completed_at", "2025-03-01T08:00:00.000Z"}, {"position", "a6"}});
    open("L");

    // A completed card onto the lower half of a card of the second column: reopened there, after it.
    ASSERT_TRUE(startDrag(cardPoint("d", 0.15)));
    moveTo(cardPoint("x", 0.85));
    auto* xCard = qobject_cast<BoardCard*>(card("x"));
    ASSERT_NE(xCard, nullptr);
    EXPECT_EQ(xCard->dropSide(), DropSide::after);
    // The target is either a card or the column as a whole. While x's card shows the side of the
    // insertion, the column's own flag stays off.
    EXPECT_FALSE(column("En curso")->cardHovering());
    dropAt(cardPoint("x", 0.85));
    const Task d = task("d");
    EXPECT_FALSE(d.isCompleted());
    EXPECT_EQ(d.bucket, "En curso");
    // "d" needs a new position between a1 and a2: with its seeded a6 it would have landed after
    // "y".
    EXPECT_EQ(cardIds("En curso"), QStringList({"x", "d", "y"}));

    // An open card onto "Hecho" (anywhere on it) completes it.
    const QPoint onHecho = centreOf(findByKey(page, keys::boardEmpty(u"Hecho")));
    ASSERT_TRUE(startDrag(cardPoint("p", 0.15)));
    moveTo(onHecho);
    EXPECT_TRUE(column("Hecho")->cardHovering());
    dropAt(onHecho);
    EXPECT_TRUE(task("p").isCompleted());
    EXPECT_EQ(cardIds("Hecho"), QStringList({"p"}));

    // A card dropped back on its own place goes to the end of its column.
    EXPECT_EQ(cardIds("Por hacer"), QStringList({"q", "r"}));
    ASSERT_TRUE(startDrag(cardPoint("q", 0.15)));
    moveTo(cardPoint("q", 0.5));
    // A dragged card is no target for itself, so hovering over its own place counts as hovering
    // over the column, and a drop on the column appends.
    EXPECT_TRUE(column("Por hacer")->cardHovering());
    dropAt(cardPoint("q", 0.5));
    EXPECT_EQ(cardIds("Por hacer"), QStringList({"r", "q"}));
    // Tasks of the first column carry no bucket, and a drop there keeps it that way instead of
    // writing the column's name.
    EXPECT_EQ(task("q").bucket, std::nullopt);
}

TEST_F(BoardViewTest, DragsLeaveNoTileBehindAndADoneCardOnHechoWritesNothing) {
    seedList("L", {{"columns", array({"Por hacer", "Revisión", "En curso"})}});
    seedTask("A", "L", {{"title", "Regar #casa"}, {"position", "a1"}});
    // Titles with markup, an ampersand, a tag and an emoji travel through the drags along with
    // plain ones.
    seedTask("D", "L", {{"title", "Podar <b>rosales</b> & setos"}, {"bucket", "Revisión"}, {"position", "a2"}});
    seedTask("B", "L", {{"title", "Abonar 🌱"}, {"bucket", "En curso"}, {"position", "a3"}});
    seedTask("E", "L", {{"title", "Sembrar"}, {"bucket", "En curso"}, {"position", "a4"}});
    seedTask("C", "L", {{"title", "Cosechar"}, {"bucket", "En curso"}, {"position", "a5"},
                        {"completed_at", "2025-03-01T08:00:00.000Z"}});
    open("L");
    // The check runs once before the first drag, so a later failure can only come from a drag.
    const QStringList all{"A", "B", "C", "D", "E"};
    ASSERT_TRUE(nothingLeftBehind(page, all));

    // D onto the upper half of A: before it, in "Por hacer".
    ASSERT_TRUE(startDrag(cardPoint("D", 0.15)));
    dropAt(cardPoint("A", 0.2));
    EXPECT_EQ(cardIds("Por hacer"), QStringList({"D", "A"}));
    EXPECT_TRUE(nothingLeftBehind(page, all));
    // D onto the free area of "Por hacer" (under its cards): last.
    ASSERT_TRUE(startDrag(cardPoint("D", 0.15)));
    // The composer sits below the cards, so its centre is a point of the column that no card
    // covers.
    dropAt(centreOf(findByKey(column("Por hacer"), keys::boardAdd(u"Por hacer"))));
    EXPECT_EQ(cardIds("Por hacer"), QStringList({"A", "D"}));
    EXPECT_TRUE(nothingLeftBehind(page, all));
    // The done C onto the lower half of B: reopened after it.
    ASSERT_TRUE(startDrag(cardPoint("C", 0.15)));
    dropAt(cardPoint("B", 0.85));
    // While completed, "C" kept its bucket "En curso". Reopening has to place it between a3 and
    // a4; its own a5 would have put it after "E".
    EXPECT_EQ(cardIds("En curso"), QStringList({"B", "C", "E"}));
    EXPECT_FALSE(task("C").isCompleted());
    EXPECT_TRUE(nothingLeftBehind(page, all));
    // A onto "Hecho": done.
    ASSERT_TRUE(startDrag(cardPoint("A", 0.15)));
    dropAt(centreOf(findByKey(page, keys::boardEmpty(u"Hecho"))));
    EXPECT_TRUE(task("A").isCompleted());
    EXPECT_EQ(cardIds("Por hacer"), QStringList({"D"}));
    EXPECT_TRUE(nothingLeftBehind(page, all));

    // The card found by A's key is A's own, under the pointer too; the done A dropped on "Hecho"
    // writes nothing, and D stays open.
    const QList<TaskTile*> tiles = visibleTiles(page, "A");
    ASSERT_EQ(tiles.size(), 1);
    const QPoint onA = tiles[0]->mapTo(window.get(), QPoint(tiles[0]->width() / 2, tiles[0]->height() / 4));
    // childAt() returns the deepest widget, which may be a label inside the tile, so the loop
    // climbs to the nearest tile. If there is none it ends at null and the comparison fails.
    auto* under = window->childAt(onA);
    while (under && !qobject_cast<TaskTile*>(under)) under = under->parentWidget();
    ASSERT_EQ(under, tiles[0]);
    // The earlier drops have filled the outbox; emptied here, it shows just what the next drop
    // writes.
    clearOutbox();
    ASSERT_TRUE(startDrag(onA));
    EXPECT_EQ(DragController::instance().payload().value<Task>().id, "A");
    // Aimed at the header, since the placeholder belongs to an empty column and "A" is now in this
    // one.
    dropAt(centreOf(column("Hecho")->header()));
    EXPECT_TRUE(ops().isEmpty());
    EXPECT_FALSE(task("D").isCompleted());
    EXPECT_TRUE(nothingLeftBehind(page, all));
}

TEST_F(BoardViewTest, ADropReadsTheTaskAgainAndARefreshKeepsTheDragGoing) {
    seedList("L");
    seedTask("a", "L");
    seedTask("b", "L");
    seedTask("c", "L", {{"bucket", "En curso"}});
    open("L");
    ASSERT_TRUE(startDrag(cardPoint("a", 0.15)));
    // The store changes under the drag: the board refreshes, the drag goes on.
    ctl->updateTask("b", {{"title", "Cambiada"}});
    flushEvents();
    processFor(20);
    EXPECT_TRUE(DragController::instance().isActive());
    dropAt(cardPoint("c", 0.2));
    EXPECT_EQ(task("a").bucket, "En curso");

    // A task made read-only while it travels is refused.
    ASSERT_TRUE(startDrag(cardPoint("b", 0.15)));
    // The drag began while the user could still edit, so the refusal has to come at the drop. The
    // role changes directly in the database, so a drop that trusted what was known at the start
    // would still write.
    store->database().exec(QStringLiteral("UPDATE members SET role = 'viewer' WHERE list_id = 'L'"));
    // Drops the writes of the first half, a's move and b's new title, from the count.
    clearOutbox();
    dropAt(centreOf(column("En curso")->header()));
    EXPECT_TRUE(ops().isEmpty());
}

TEST_F(BoardViewTest, AHeaderDraggedOntoTheFirstColumnReordersAndRebuckets) {
    seedList("L");
    seedTask("plain", "L");
    seedTask("doing", "L", {{"bucket", "En curso"}});
    open("L");
    QWidget* header = column("En curso")->header();
    ASSERT_TRUE(startDrag(header->mapTo(window.get(), QPoint(60, 20))));
    // The picture that follows the pointer is drawn in the window's effects layer, so searching
    // the page would not find it.
    EXPECT_NE(findByKey(EffectsLayer::find(window.get()), keys::boardColumnFeedback()), nullptr);
    BoardColumn* first = column("Por hacer");
    // x = 40 lies in the left half of a column 304 wide, whose middle is at 152, hence the side
    // before it.
    const QPoint leftHalf = first->mapTo(window.get(), QPoint(40, 20));
    moveTo(leftHalf);
    EXPECT_EQ(first->columnSide(), DropSide::before);
    dropAt(leftHalf);
    EXPECT_EQ(ctl->listById("L")->columns, QStringList({"En curso", "Por hacer"}));
    // A task without a bucket belongs to whichever column is first. When "En curso" takes that
    // place, "plain" must get the name "Por hacer" written to stay where it was, and "doing" loses
    // its bucket. The two lines after these show that each column still holds its own card.
    EXPECT_EQ(task("plain").bucket, "Por hacer");
    EXPECT_EQ(task("doing").bucket, std::nullopt);
    EXPECT_EQ(cardIds("En curso"), QStringList({"doing"}));
    EXPECT_EQ(cardIds("Por hacer"), QStringList({"plain"}));

    // Onto "Hecho" or itself: nothing.
    clearOutbox();
    ASSERT_TRUE(startDrag(column("Por hacer")->header()->mapTo(window.get(), QPoint(60, 20))));
    dropAt(centreOf(column("Hecho")));
    // "Hecho" is not among the list's stored columns, as the comparison above shows, so there is
    // no place beside it to move to.
    EXPECT_TRUE(ops().isEmpty());
}

TEST_F(BoardViewTest, TheComposerAddsOnEachEnterAndEscapeClosesItFirst) {
    seedList("L");
    seedTask("a", "L");
    open("L");
    auto* composer = findByKey<BoardComposer>(page, keys::boardAdd(u"En curso"));
    ASSERT_NE(composer, nullptr);
    EXPECT_FALSE(composer->isOpen());
    click(composer->opener());
    // Gives the field time to take the focus that is asserted next.
    processFor(10);
    ASSERT_TRUE(composer->isOpen());
    EXPECT_TRUE(composer->field()->hasFocus());
    // A selection on the page would take Escape; the open field comes first.
    page->selection()->toggle("a");
    QTest::keyClicks(composer->field(), "Regar");
    QTest::keyClick(composer->field(), Qt::Key_Return);
    flushEvents();
    QTest::keyClicks(composer->field(), "Podar");
    QTest::keyClick(composer->field(), Qt::Key_Return);
    flushEvents();
    // Each Enter adds one card and leaves the field open and empty, so the second title does not
    // run on from the first.
    EXPECT_EQ(cardIds("En curso").size(), 2);
    EXPECT_TRUE(composer->isOpen());
    QTest::keyClicks(composer->field(), "a medias");
    QTest::keyClick(composer->field(), Qt::Key_Escape);
    flushEvents();
    EXPECT_FALSE(composer->isOpen());
    EXPECT_TRUE(composer->field()->text().isEmpty());
    // One Escape does one thing: it closed the field and threw away "a medias", and the selection
    // outlived it.
    EXPECT_FALSE(page->selection()->isEmpty());
    // An empty Enter closes, and nothing is added.
    click(composer->opener());
    processFor(10);
    QTest::keyClick(composer->field(), Qt::Key_Return);
    flushEvents();
    EXPECT_FALSE(composer->isOpen());
    EXPECT_EQ(cardIds("En curso").size(), 2);
    // The ids of the added tasks are not known to the test, so they are picked out as those other
    // than the seeded "a".
    for (const Task& t : ctl->tasksFor(ListViewRef{"L"}))
        if (t.id != "a") {
            EXPECT_EQ(t.bucket, "En curso");
        }
}

TEST_F(BoardViewTest, TheColumnMenuRenamesThroughItsPromptWithNamesAsPlainText) {
    seedList("L", {{"columns", array({"<b>Uno</b> & co", "Dos"})}});
    seedTask("a", "L", {{"bucket", "Dos"}});
    open("L");
    rightClick(column("Dos")->header());
    // "Dos" is the last column, so it is offered a move to the left but none to the right. The "-"
    // is the separator.
    EXPECT_EQ(openMenuValues(), QStringList({"add", "rename", "left", "new", "-", "delete"}));
    ASSERT_TRUE(pickMenuValue("rename"));
    QWidget* dialog = topDialog();
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Dos");
    field->setText("Tres");
    QTest::keyClick(field, Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(ctl->listById("L")->columns, QStringList({"<b>Uno</b> & co", "Tres"}));
    // Tasks refer to their column by name, so a rename has to rewrite them too. With the old name
    // left in place, "a" would fall back to the first column as a task of an unknown one.
    EXPECT_EQ(task("a").bucket, "Tres");

    // The title of a prompt names the column as written.
    auto* button = findByKey(page, keys::boardColumnMenu(u"<b>Uno</b> & co"));
    ASSERT_NE(button, nullptr);
    click(button);
    ASSERT_TRUE(pickMenuValue("new"));
    // The first prompt closed with its Enter, so the pointer has to be fetched again.
    dialog = topDialog();
    ASSERT_NE(dialog, nullptr);
    // text() returns the tags as written whether or not they would be rendered, so matching the
    // text is not enough: the format has to be plain as well. The flag stays false if no label
    // matches.
    bool titled = false;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->text() == "Nueva columna a la derecha de «<b>Uno</b> & co»") titled = l->textFormat() == Qt::PlainText;
    EXPECT_TRUE(titled);
    closeRoute(dialog);
    flushEvents();
}

TEST_F(BoardViewTest, TheNewColumnTileAddsColumnsUntilTheListGoesAway) {
    seedList("L");
    open("L");
    click(findByKey(page, keys::boardNewColumn()));
    auto* field = findVisibleByKey<QLineEdit>(keys::quickAddPopoverField());
    ASSERT_NE(field, nullptr);
    // The spaces around the name are trimmed before it is stored, as the comparison below expects.
    QTest::keyClicks(field, " Revisar ");
    QTest::keyClick(field, Qt::Key_Return);
    flushEvents();
    // The same field takes the second name: Enter adds a column and keeps the popover open.
    QTest::keyClicks(field, "Publicar");
    QTest::keyClick(field, Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(ctl->listById("L")->columns, QStringList({"Por hacer", "En curso", "Revisar", "Publicar"}));
    EXPECT_NE(column("Publicar"), nullptr);

    // The list is gone: the next name closes the popover and writes nothing.
    store->database().exec(QStringLiteral("DELETE FROM members WHERE list_id = 'L'"));
    clearOutbox();
    QTest::keyClicks(field, "Archivar");
    QTest::keyClick(field, Qt::Key_Return);
    flushEvents();
    processFor(50);
    EXPECT_TRUE(ops().isEmpty());
    EXPECT_EQ(findVisibleByKey(keys::quickAddPopover()), nullptr);
}

// --- A pull -------------------------------------------------------------------------------------

namespace {

// Adds nothing of its own; it gives the pull test its own suite on the fixture that comes with a
// server.
class BoardPullTest : public ControllerTest {};

}  // namespace

TEST_F(BoardPullTest, APullOfTwoHundredChangesRefreshesTheBoardAtMostTwice) {
    AppController& c = signedInAndSynced();
    const QString ana = server.anaId();
    const QString listId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    server.injectChange(ana, "list", listId, "upsert", {{"name", "Huerto"}, {"kind", "list"}, {"position", "a9"}});
    // The list has to be known locally before a page can open on it, so it arrives by a first pull
    // of its own.
    EXPECT_FALSE(awaitTask(c.syncEngine()->sync()).error);
    ASSERT_TRUE(waitUntil([&] { return c.listById(listId).has_value(); }));
    c.syncEngine()->stop();  // only the pull below runs

    // A destructor empties the global slots even when an ASSERT leaves the test early. Declared
    // before the window, it runs after the window is gone.
    struct Reset {
        ~Reset() { taskListSlots() = {}; }
    } reset;
    fillBoardViewSlot(taskListSlots());
    auto window = std::make_unique<QWidget>();
    new AppScope(&c, window.get());
    window->resize(1200, 780);
    c.setViewMode(ListViewRef{listId}, QStringLiteral("board"));
    TaskPageArgs args;
    args.ref = ListViewRef{listId};
    args.onOpenTask = [](const QString&) {};
    args.onOpenView = [](const ViewRef&) {};
    auto* page = new TaskListPage(args, window.get());
    page->setGeometry(window->rect());
    window->show();
    flushEvents();
    processFor(50);
    auto* board = page->findChild<BoardView*>();
    ASSERT_NE(board, nullptr);
    // Taken once the page has settled, so the refreshes of opening it are not counted.
    const int before = board->refreshCount();

    // Positions are padded to four digits, so text order matches number order: 7 becomes "a0007"
    // and 10 becomes "a0010". Even numbers have no bucket and go to the first column, odd ones to
    // "En curso", 100 each. Nothing reaches the client until the sync below.
    for (int i = 0; i < 200; ++i)
        server.injectChange(ana, "task", QUuid::createUuid().toString(QUuid::WithoutBraces), "upsert",
                            {{"list_id", listId},
                             {"title", QStringLiteral("Tarea %1").arg(i)},
                             {"position", QStringLiteral("a%1").arg(i, 4, 10, QLatin1Char('0'))},
                             {"bucket", i % 2 ? QJsonValue(QStringLiteral("En curso")) : QJsonValue(QJsonValue::Null)}});
    EXPECT_FALSE(awaitTask(c.syncEngine()->sync()).error);
    flushEvents();
    processFor(100);
    // The upper limit shows that the changes are gathered instead of refreshing 200 times; the
    // lower one shows that the board did react.
    EXPECT_LE(board->refreshCount() - before, 2);
    EXPECT_GE(board->refreshCount() - before, 1);
    EXPECT_EQ(board->model().columns[0].items.size(), 100);
    EXPECT_EQ(board->model().columns[1].items.size(), 100);
    // Takes the page down while the controller it uses is still alive, and before the slots are
    // emptied.
    window.reset();
}
