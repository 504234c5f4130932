// Hover follows the pointer when widgets move under a still one.
#include "support/ui_driver.h"
#include "ui/kit/hover_sync.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Counts what it is told, as a row that paints its hover from it.
class Row : public QWidget {
public:
    using QWidget::QWidget;
    int enters = 0, leaves = 0;

protected:
    void enterEvent(QEnterEvent* e) override {
        ++enters;
        QWidget::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        ++leaves;
        QWidget::leaveEvent(e);
    }
};

}  // namespace

TEST(HoverSync, ARowPlacedAwayFromAStillPointerLetsGoOfItsHover) {
    HoverSync::install();
    auto window = std::make_unique<QWidget>();
    window->resize(400, 320);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The pointer rests at (100, 60).
    hover(window.get(), QPoint(100, 60));

    // A page shown under it before its layout gave its rows their places: the profile row still
    // stands where the card will be, and Qt tells it the pointer is over it.
    auto* page = new QWidget(window.get());
    page->setGeometry(0, 0, 400, 320);
    auto* card = new Row(page);
    card->setGeometry(0, 0, 400, 0);
    auto* profile = new Row(page);
    profile->setGeometry(0, 40, 400, 44);
    page->show();
    ASSERT_TRUE(profile->underMouse());

    // The layout places them: the card under the pointer, the profile row at the bottom.
    card->setGeometry(0, 20, 400, 168);
    profile->setGeometry(0, 270, 400, 44);
    flushEvents();
    EXPECT_FALSE(profile->underMouse());
    EXPECT_EQ(profile->leaves, 1);
    // The card, now under the still pointer, hears of it once the pointer moves.
    EXPECT_EQ(card->enters, 0);
    hover(window.get(), QPoint(101, 60));
    EXPECT_TRUE(card->underMouse());
    EXPECT_EQ(card->enters, 1);
    EXPECT_FALSE(profile->underMouse());

    // A still pointer over a row that stays where it is changes nothing.
    page->resize(400, 321);
    flushEvents();
    EXPECT_EQ(card->enters, 1);
    EXPECT_EQ(card->leaves, 0);

    // A row that slides away from under the pointer lets go too.
    card->move(0, 200);
    flushEvents();
    EXPECT_FALSE(card->underMouse());
    EXPECT_EQ(card->leaves, 1);

    // Back under the pointer, it hears of it as soon as the pointer moves.
    card->move(0, 20);
    hover(window.get(), QPoint(100, 61));
    EXPECT_TRUE(card->underMouse());
    EXPECT_EQ(card->enters, 2);
}
