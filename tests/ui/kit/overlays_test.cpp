/*
 * Checks the parts that lie over a window or fill it: the snackbar host, the page navigator and a
 * layout that wraps its items. The snackbar tests give requests to the host of a window and record
 * which callbacks run and with what reason. The navigator tests push pages and close them with and
 * without a result, and the layout test compares geometry worked out by hand.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "support/ui_driver.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/keys.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snackbar_host.h"

using namespace verdanel;
using test::click;
using test::flushEvents;
using Reason = SnackbarCloseReason;

namespace {

struct ShownWindow {
    QWidget window;
    explicit ShownWindow(QSize size = {1000, 700}) {
        window.resize(size);
        window.show();
        flushEvents();
    }
};

}  // namespace

TEST(SnackbarHost, EachSnackbarClosesOnceWithItsReason) {
    ShownWindow w;
    SnackbarHost* host = SnackbarHost::of(&w.window);
    QList<std::pair<QString, Reason>> closed;
    QStringList actions;
    // The default duration is a minute, so no snackbar times out while another way of closing is
    // being tested.
    auto show = [&](const QString& text, int ms = 60000) {
        SnackbarRequest r;
        r.text = text;
        r.actionLabel = QStringLiteral("Deshacer");
        // The text is captured by value because the callbacks run after this function has
        // returned. The two lists are captured by reference and belong to the test.
        r.onAction = [&actions, text] { actions << text; };
        r.durationMs = ms;
        r.onClosed = [&closed, text](Reason why) { closed.append({text, why}); };
        host->show(r);
        flushEvents();
    };

    show(QStringLiteral("uno"));
    show(QStringLiteral("dos"));  // replaces "uno"
    EXPECT_EQ(test::snackbarText(keys::snackbar()), QStringLiteral("dos"));
    click(test::findVisibleByKey(keys::snackbarAction()));
    show(QStringLiteral("tres"));
    click(test::findVisibleByKey(keys::snackbarClose()));
    show(QStringLiteral("cuatro"));
    host->dismiss();
    // Only this one gets a short duration, so it is left to close by itself.
    show(QStringLiteral("cinco"), 20);
    ASSERT_TRUE(test::waitUntil([&] { return closed.size() == 5; }));

    // Only "uno" is still open when the next one is shown, so only it is replaced. The close
    // button and a call to dismiss give the same reason.
    const QList<std::pair<QString, Reason>> expected = {
        {QStringLiteral("uno"), Reason::replaced},
        {QStringLiteral("dos"), Reason::action},
        {QStringLiteral("tres"), Reason::dismissed},
        {QStringLiteral("cuatro"), Reason::dismissed},
        {QStringLiteral("cinco"), Reason::timeout},
    };
    // Comparing the whole list also shows that no snackbar reported its closing twice, for
    // instance as an action and again as replaced.
    EXPECT_EQ(closed, expected);
    EXPECT_EQ(actions, QStringList{QStringLiteral("dos")});
    EXPECT_EQ(host->current(), nullptr);
    EXPECT_EQ(test::findVisibleByKey(keys::snackbar()), nullptr);
}

TEST(SnackbarHost, AnActionMayShowTheNextSnackbar) {
    ShownWindow w;
    SnackbarHost* host = SnackbarHost::of(&w.window);
    QList<Reason> reasons;
    SnackbarRequest first;
    first.text = QStringLiteral("Tarea eliminada");
    first.actionLabel = QStringLiteral("Deshacer");
    // Shows a second snackbar from inside the first one's action. The first must still report
    // action instead of replaced, and its closing must not take the new one with it.
    first.onAction = [&] { host->show({QStringLiteral("Restaurada")}); };
    first.onClosed = [&](Reason r) { reasons << r; };
    host->show(first);
    flushEvents();
    click(test::findVisibleByKey(keys::snackbarAction()));
    EXPECT_EQ(reasons, QList<Reason>{Reason::action});
    EXPECT_EQ(test::snackbarText(keys::snackbar()), QStringLiteral("Restaurada"));
}

TEST(SnackbarHost, Is440WideWhateverTheWindowWithItsTextAsWritten) {
    // One window is far wider than the bar and one only a little, so a width that followed the
    // window would fail in one of them.
    for (int width : {1400, 600}) {
        ShownWindow w({width, 500});
        SnackbarRequest r;
        r.text = QStringLiteral("<b>Compra</b> & más");
        r.actionLabel = QStringLiteral("Ver & deshacer");
        SnackbarHost::of(&w.window)->show(r);
        flushEvents();
        QWidget* bar = test::findVisibleByKey(keys::snackbar());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->width(), 440);
        EXPECT_EQ(bar->property("text").toString(), r.text);
        auto* action = test::findVisibleByKey<SnackbarButton>(keys::snackbarAction());
        // Qt buttons read a single '&' in their text as a shortcut marker, so the label is checked
        // as it was given and the shortcut has to be empty.
        EXPECT_EQ(action->label(), r.actionLabel);
        EXPECT_TRUE(action->shortcut().isEmpty());  // no mnemonic taken from '&'
        EXPECT_NE(test::findVisibleByKey(keys::snackbarClose()), nullptr);
    }
}

TEST(SnackbarHost, StaysUnderAnOpenDialog) {
    ShownWindow w;
    // The dialog is opened first, so a snackbar simply added on top would cover it.
    confirm(&w.window, QStringLiteral("Sí"), QStringLiteral("¿Seguro?"), [](bool) {});
    SnackbarHost::of(&w.window)->show({QStringLiteral("Guardado")});
    flushEvents();
    const QObjectList& order = w.window.children();
    // Sibling widgets are stacked in the order of their parent's children, later ones on top, so
    // the smaller index is the one underneath.
    EXPECT_LT(order.indexOf(SnackbarHost::of(&w.window)->current()), order.indexOf(OverlayHost::of(&w.window)));
}

TEST(Navigator, PagesReturnTheirResultsInOrder) {
    auto* root = new QLabel(QStringLiteral("Inicio"));
    Navigator nav(root);
    nav.resize(400, 300);
    nav.show();
    QStringList log;
    auto* a = new QLabel(QStringLiteral("A"));
    auto* b = new QLabel(QStringLiteral("B"));
    // An empty result means that the page was left without an answer, and it is logged as "nada".
    nav.push(a, [&](RouteResult r) { log << QStringLiteral("A:") + (r ? r->toString() : QStringLiteral("nada")); });
    nav.push(b, [&](RouteResult r) { log << QStringLiteral("B:") + (r ? r->toString() : QStringLiteral("nada")); });
    EXPECT_EQ(nav.currentPage(), b);
    EXPECT_EQ(Navigator::of(b), &nav);

    closeRoute(b, QStringLiteral("hecho"));
    EXPECT_EQ(nav.currentPage(), a);
    closeRoute(b, QStringLiteral("otra vez"));  // a closed route completes once
    // Popping closes "A" without a result. The root page cannot be popped, so the next call
    // changes nothing and returns false.
    EXPECT_TRUE(nav.pop());
    EXPECT_FALSE(nav.pop());  // only the root is left
    EXPECT_EQ(nav.currentPage(), root);
    // Results arrive in the order of closing, the top page first, and the second attempt to close
    // "B" has left no entry.
    EXPECT_EQ(log, (QStringList{QStringLiteral("B:hecho"), QStringLiteral("A:nada")}));
}

// A page hidden under another while the navigator changed size shows again at the whole new size,
// laid out for it before it paints.
TEST(Navigator, APageShownAgainTakesTheNavigatorsWholeSize) {
    auto* root = new QLabel(QStringLiteral("Inicio"));
    Navigator nav(root);
    nav.resize(1400, 900);
    nav.show();
    test::flushEvents();
    auto* a = new QLabel(QStringLiteral("A"));
    auto* b = new QLabel(QStringLiteral("B"));
    nav.push(a);
    nav.resize(420, 860);
    nav.push(b);
    nav.resize(600, 700);
    EXPECT_EQ(b->geometry(), nav.rect());
    nav.pop();
    // "A" was last on screen at 420 by 860 and was hidden when the size became 600 by 700. No
    // events run between the pop and this check, so the pop itself has to set the geometry.
    EXPECT_EQ(a->geometry(), nav.rect());
    nav.pop();
    EXPECT_EQ(root->geometry(), nav.rect());
}

TEST(FlowLayout, WrapsRowsAndAlignsThemToTheEnd) {
    QWidget box;
    // The gaps are 4 between items in a row and 6 between rows.
    auto* flow = new FlowLayout(&box, 4, 6, Qt::AlignRight);
    QList<QWidget*> items;
    for (int i = 0; i < 3; ++i) {
        auto* w = new QWidget;
        w->setFixedSize(40, 20);
        flow->addWidget(w);
        items << w;
    }
    // 100 wide: two items (84) fit on the first row, the third wraps.
    EXPECT_EQ(flow->heightForWidth(100), 20 + 6 + 20);
    box.resize(100, 46);
    // The box is never shown, so the layout is run by hand.
    flow->setGeometry(box.rect());
    // The first row takes 40 + 4 + 40 = 84 of 100, so aligning it to the right leaves 16 in front
    // and puts the second item at 16 + 44 = 60. The item alone in the next row has 60 in front and
    // sits at y 20 + 6 = 26.
    EXPECT_EQ(items[0]->geometry(), QRect(16, 0, 40, 20));
    EXPECT_EQ(items[1]->geometry(), QRect(60, 0, 40, 20));
    EXPECT_EQ(items[2]->geometry(), QRect(60, 26, 40, 20));
    // Wide enough for all: one row.
    EXPECT_EQ(flow->heightForWidth(200), 20);
    // An item wider than the row still gets a row of its own.
    items[1]->setFixedSize(150, 20);
    EXPECT_EQ(flow->heightForWidth(100), 20 + 6 + 20 + 6 + 20);
}
