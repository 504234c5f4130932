/*
 * Checks where the quick-add card is placed, how titles are entered and how it closes. The
 * placement function is tested alone with a table; the rest goes through a fixture that opens the
 * card in a real window and records what its two callbacks receive. Widgets are looked up by key
 * on each use, because closing removes the card, and events are flushed after input so that the
 * callbacks and the removal have taken place.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "support/ui_driver.h"
#include "ui/kit/keys.h"
#include "ui/kit/quick_add_popover.h"

using namespace verdanel;
using test::findByKey;
using test::flushEvents;

TEST(QuickAddPopover, PlacementKeepsInsideTheArea) {
    struct Case {
        QPoint anchor;
        QSize area;
        QPoint expected;
    };
    // The card starts 16 left of the anchor and 10 below it, then is held within the area: with a
    // width of 312 and a margin of 12, the largest left is 1000 - 312 - 12 = 676. The lower limit
    // of 12 wins when the two conflict, as for a width of 300, where the largest left would be
    // -24.
    const Case cases[] = {
        {{998, 100}, {1000, 800}, {676, 110}},  // right edge: pushed back inside
        {{5, 5}, {1000, 800}, {12, 15}},        // top-left corner: kept 12 from the edges
        {{400, 300}, {1000, 800}, {384, 310}},  // just below and left of the anchor
        {{400, 790}, {1000, 800}, {384, 630}},  // bottom: 170 kept for the card
        {{200, 100}, {300, 800}, {12, 110}},    // narrower than the card: left at 12
        {{200, 100}, {300, 100}, {12, 12}},     // lower than the card: top at 12
    };
    for (const Case& c : cases)
        EXPECT_EQ(quickAddPopoverPosition(c.anchor, c.area), c.expected) << c.anchor.x() << "," << c.anchor.y();
}

namespace {

// The callbacks capture this, so a Popover has to stay where it was built and must not be copied
// or moved.
struct Popover {
    QWidget window;
    QStringList added;
    int closed = 0;
    Popover() {
        window.resize(1000, 800);
        window.show();
        // Keyboard focus needs an active window; the focus checks below depend on it.
        QApplication::setActiveWindow(&window);
        flushEvents();
        showQuickAddPopover(&window, window.mapToGlobal(QPoint(300, 200)), [this](const QString& t) { added << t; },
                            QStringLiteral("Tarea para el lunes"), QStringLiteral("Título de la tarea"),
                            [this] { ++closed; });
        flushEvents();
    }
    QLineEdit* field() { return findByKey<QLineEdit>(&window, keys::quickAddPopoverField()); }
    QWidget* card() { return findByKey(&window, keys::quickAddPopover()); }
    void enter(const QString& text) {
        field()->setText(text);
        QTest::keyClick(field(), Qt::Key_Return);
        flushEvents();
    }
    // Reads the accessible name, and gives an empty string both when the counter is absent and
    // when it is hidden.
    QString count() {
        QWidget* c = findByKey(&window, keys::quickAddPopoverCount());
        return c && c->isVisible() ? c->accessibleName() : QString();
    }
};

}  // namespace

TEST(QuickAddPopover, EachTitleGoesToOnAddAndTheCardStaysOpen) {
    Popover p;
    ASSERT_NE(p.card(), nullptr);
    // The anchor (300, 200) moved by -16 and +10.
    EXPECT_EQ(p.card()->geometry().topLeft(), QPoint(284, 210));
    EXPECT_EQ(p.card()->width(), 312);
    EXPECT_EQ(QApplication::focusWidget(), p.field());
    EXPECT_EQ(p.count(), QString());
    p.enter(QStringLiteral("  Comprar pan "));
    EXPECT_EQ(p.count(), QStringLiteral("1 añadida"));
    p.enter(QStringLiteral("Regar"));
    p.enter(QStringLiteral("Llamar"));
    EXPECT_EQ(p.added, (QStringList{QStringLiteral("Comprar pan"), QStringLiteral("Regar"), QStringLiteral("Llamar")}));
    EXPECT_EQ(p.count(), QStringLiteral("3 añadidas"));
    EXPECT_TRUE(p.field()->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), p.field());
    EXPECT_EQ(p.closed, 0);
    // Enter on spaces closes without another title.
    p.enter(QStringLiteral("   "));
    EXPECT_EQ(p.added.size(), 3);
    EXPECT_EQ(p.closed, 1);
    EXPECT_EQ(p.card(), nullptr);
}

TEST(QuickAddPopover, EscTheCloseButtonAndAClickOutsideClose) {
    for (int way = 0; way < 3; ++way) {
        Popover p;
        if (way == 0) QTest::keyClick(p.field(), Qt::Key_Escape);
        if (way == 1) test::click(findByKey(&p.window, keys::quickAddPopoverClose()));
        // The parent covers the area around the card, which spans x 284 to 596, so (900, 700) lies
        // outside the card.
        if (way == 2) test::click(p.card()->parentWidget(), Qt::LeftButton, QPoint(900, 700));
        flushEvents();
        EXPECT_EQ(p.closed, 1) << way;
        EXPECT_TRUE(p.added.isEmpty());
    }
    // A click on the card itself keeps it open.
    Popover p;
    test::click(p.card(), Qt::LeftButton, QPoint(150, 90));
    EXPECT_EQ(p.closed, 0);
}
