/*
 * Tests the form controls and the page navigator by what they show: pixels of a grabbed field, the
 * geometry of a progress bar, the values handed to callbacks and the widgets present during a page
 * change. Events are flushed after showing a window or moving the focus, so that layout and focus
 * have settled before anything is read. Motion is expected to be reduced at the start of each test
 * that depends on it, and a MotionOn turns it on for the rest of that test.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "support/ui_driver.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/navigator.h"

using namespace verdanel;
using test::click;
using test::flushEvents;
using test::waitUntil;

namespace {

// The override states that motion is reduced, so false lets animations run. The destructor sets
// true rather than the value found before, and as it runs on any exit from the scope, the next
// test starts reduced again.
struct MotionOn {
    MotionOn() { TolvaMotion::setOverride(false); }
    ~MotionOn() { TolvaMotion::setOverride(true); }
};

// The colour of the outline at the middle of the left edge, `inset` pixels in.
QColor leftOutline(QWidget* w, int inset = 0) {
    const QImage img = w->grab().toImage();
    // Halfway down, the edge is straight; near the ends the rounded corners would blend into the
    // sample.
    return img.pixelColor(inset, img.height() / 2);
}

}  // namespace

TEST(KitForms, FieldsInErrorHaveADangerOutlineThickerWhenFocused) {
    const TolvaTokens t = TolvaTokens::of();
    QWidget window;
    auto* v = new QVBoxLayout(&window);
    auto* line = new QLineEdit;
    auto* area = new QPlainTextEdit;
    auto* other = new QLineEdit;
    v->addWidget(line);
    v->addWidget(area);
    v->addWidget(other);
    window.show();
    // Qt gives a widget the focus only in an active window, and the 2 px check below depends on
    // real focus.
    window.activateWindow();
    flushEvents();
    // Parks the focus on a third field, so that both fields under test start with their unfocused
    // outline.
    other->setFocus();
    flushEvents();
    for (QWidget* field : {static_cast<QWidget*>(line), static_cast<QWidget*>(area)}) {
        EXPECT_EQ(leftOutline(field), t.control);
        setFieldError(field, true);
        EXPECT_TRUE(hasFieldError(field));
        // 1.5 px: the first column is danger, the second a blend of danger and panel.
        EXPECT_EQ(leftOutline(field), t.danger);
        EXPECT_NE(leftOutline(field, 1), t.danger);
        EXPECT_NE(leftOutline(field, 1), t.panel);
        field->setFocus();
        flushEvents();
        EXPECT_EQ(leftOutline(field, 1), t.danger);  // 2 px while focused
        EXPECT_EQ(leftOutline(field, 2), t.panel);
        // The focus leaves before the error is cleared, so the last check sees the plain outline
        // and not a focused one.
        other->setFocus();
        flushEvents();
        setFieldError(field, false);
        EXPECT_EQ(leftOutline(field), t.control);
    }
}

TEST(KitForms, MultiLineFieldsAreDrawnLikeSingleLineOnes) {
    const TolvaTokens t = TolvaTokens::of();
    QWidget window;
    auto* v = new QVBoxLayout(&window);
    auto* area = new QPlainTextEdit(QStringLiteral("https://huerto.example/i/tok9"));
    v->addWidget(area);
    window.show();
    flushEvents();
    const QImage img = area->grab().toImage();
    EXPECT_NE(img.pixelColor(0, 0), t.panel);  // rounded corners
    EXPECT_NE(img.pixelColor(img.width() - 1, img.height() - 1), t.panel);
    // The single line of text stands at the top, so a point just below the middle shows background
    // alone.
    EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2 + 8), t.panel);  // no white viewport
    // The padding is the sum of frame width and document margin; either may change as long as they
    // still add up to 12.
    EXPECT_EQ(area->frameWidth() + int(area->document()->documentMargin()), 12);  // padding 12

    // A frameless edit and a text browser keep their own look.
    auto* bare = new QPlainTextEdit;
    bare->setFrameShape(QFrame::NoFrame);
    auto* browser = new QTextBrowser;
    v->addWidget(bare);
    v->addWidget(browser);
    // A layout shows widgets added to a visible window from a queued call, so the two new ones
    // appear during this flush.
    flushEvents();
    // Qt's scroll areas start with a viewport that fills its own background; the flag still being
    // set shows that the form look was not applied.
    EXPECT_TRUE(bare->viewport()->autoFillBackground());
    EXPECT_TRUE(browser->viewport()->autoFillBackground());
}

TEST(KitForms, LinearProgressDeterminateAndIndeterminate) {
    KitLinearProgress bar(0.25);
    bar.resize(200, 4);
    // A quarter of the 200 px width is 50.
    EXPECT_EQ(bar.barRect(), QRectF(0, 0, 50, 4));
    // Values above the range are clamped: 3.0 is kept as 1.0.
    bar.setValue(3.0);
    EXPECT_EQ(bar.value(), 1.0);
    // No value means indeterminate: a segment is shown in place of a filled share.
    bar.setValue(std::nullopt);
    bar.show();
    flushEvents();
    EXPECT_FALSE(bar.isAnimating());  // reduced motion: a still segment
    EXPECT_GT(bar.barRect().width(), 0);
    MotionOn motion;
    KitLinearProgress moving;
    moving.resize(200, 4);
    moving.show();
    flushEvents();
    EXPECT_TRUE(moving.isAnimating());
    const QRectF before = moving.barRect();
    EXPECT_TRUE(waitUntil([&] { return moving.barRect() != before; }, 1000));
    // Hiding must stop the animation, or a bar out of sight would go on running it.
    moving.hide();
    EXPECT_FALSE(moving.isAnimating());
}

TEST(KitForms, SegmentedButtonAndNavigationBarReportChoices) {
    QList<QVariant> changes;
    QWidget window;
    auto* v = new QVBoxLayout(&window);
    auto* seg = new KitSegmentedButton({{1, QStringLiteral("Día"), std::nullopt, QStringLiteral("seg-dia")},
                                        {2, QStringLiteral("Semana"), std::nullopt, QStringLiteral("seg-semana")}},
                                       1, [&](const QVariant& value) { changes << value; });
    QList<int> picked;
    auto* nav = new KitNavigationBar({{glyph::kClose, QStringLiteral("Listas"), QStringLiteral("nav-listas")},
                                      {glyph::kClose, QStringLiteral("Jardín"), QStringLiteral("nav-jardin")}},
                                     0, [&](int i) { picked << i; });
    v->addWidget(seg);
    v->addWidget(nav);
    window.resize(360, 200);
    window.show();
    flushEvents();
    click(test::findByKey(&window, QStringLiteral("seg-dia")));
    click(test::findByKey(&window, QStringLiteral("seg-semana")));
    // The first segment was already chosen, so clicking it reports nothing and the list holds just
    // the second one's value.
    EXPECT_EQ(changes, QList<QVariant>{2});
    click(test::findByKey(&window, QStringLiteral("nav-jardin")));
    // The bar reports the position counted from 0, unlike the segmented button, which reports the
    // value given with the segment.
    EXPECT_EQ(picked, QList<int>{1});
    EXPECT_EQ(nav->height(), 64);
}

TEST(KitForms, PageTransitionsOnlyWithMotion) {
    QWidget window;
    auto* v = new QVBoxLayout(&window);
    auto* nav = new Navigator(new QLabel(QStringLiteral("Raíz")));
    v->addWidget(nav);
    window.resize(300, 200);
    window.show();
    flushEvents();
    // Counts a running transition by its trace: a visible direct child of the navigator that lets
    // mouse events through. Deeper widgets belong to the pages and are not searched.
    auto transitions = [nav] {
        int n = 0;
        for (QWidget* w : nav->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->testAttribute(Qt::WA_TransparentForMouseEvents) && w->isVisible()) ++n;
        return n;
    };
    nav->push(new QLabel(QStringLiteral("Página")));
    EXPECT_EQ(transitions(), 0);
    nav->pop();
    flushEvents();
    EXPECT_EQ(transitions(), 0);

    MotionOn motion;
    nav->push(new QLabel(QStringLiteral("Página")));
    // Read with no flush in between, so push() itself must put the transition up; the wait that
    // follows sees it removed when it ends.
    EXPECT_EQ(transitions(), 1);
    EXPECT_TRUE(waitUntil([&] { return transitions() == 0; }, 2000));
    nav->pop();
    EXPECT_EQ(transitions(), 1);  // back, the other way
    EXPECT_TRUE(waitUntil([&] { return transitions() == 0; }, 2000));
    // The root page does not count towards the depth, so two pushes and two pops end at 0.
    EXPECT_EQ(nav->depth(), 0);
}
