/*
 * Runs drags through DragController and checks which target is offered a payload, what each
 * callback reports and what is left when the drag ends. Scene drives the controller with synthetic
 * mouse events and logs its drop areas' callbacks in order, while the reorder tests call start,
 * moveTo, dropAt and cancel directly. The controller is one shared instance, so a test has to
 * finish its drag before the next one starts. The last tests check where InsertionLine draws its
 * strip, both alone and wrapped in a ReorderDropTarget.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "support/ui_driver.h"
#include "ui/kit/drag_controller.h"
#include "ui/kit/effects_layer.h"

using namespace verdanel;
using test::flushEvents;

namespace {

// The payload that Scene's areas accept and that the reorder targets are typed on.
struct Card {
    QString id;
};
// A payload that does not convert to Card, for the paths where a target meets a foreign type.
struct Other {
    int n = 0;
};

}  // namespace

// The macro specialises a Qt template and has to stand outside the anonymous namespace, which is
// why that namespace closes above and reopens below.
Q_DECLARE_METATYPE(Card)
Q_DECLARE_METATYPE(Other)

namespace {

// A window with a draggable source on the left and, on the right, an outer drop area holding an
// inner one.
struct Scene {
    QWidget window;
    QLabel* source;
    DropArea* outer;
    DropArea* inner;
    // Read through the captured this each time the inner area is asked, so a test can change it
    // after construction.
    bool innerAccepts = true;
    QStringList log;
    // A QPointer, so it turns null when the label is deleted and a test can see that the drag
    // cleaned up.
    QPointer<QWidget> feedback;

    Scene() {
        window.resize(600, 400);
        source = new QLabel(QStringLiteral("tarjeta"), &window);
        source->setGeometry(10, 10, 100, 40);
        outer = new DropArea(&window);
        outer->setGeometry(300, 0, 300, 400);
        inner = new DropArea(outer);
        inner->setGeometry(50, 100, 200, 100);  // window (350..550, 100..200)
        // The callbacks outlive this constructor, so they hold name and accepts by value and reach
        // the log through this.
        auto wire = [this](DropArea* a, const QString& name, std::function<bool()> accepts) {
            a->willAccept = [accepts](const QVariant& v) { return v.canConvert<Card>() && accepts(); };
            a->onEnter = [this, name](const QVariant&, QPointF) { log << name + QStringLiteral(":enter"); };
            a->onLeave = [this, name](const QVariant&) { log << name + QStringLiteral(":leave"); };
            a->onDrop = [this, name](const QVariant& v, QPointF at) {
                // The position is logged as received. A release at window (410, 160) over the
                // inner area, whose corner is at (350, 100), is expected as 410,160 and not 60,60,
                // so drops report window coordinates.
                log << QStringLiteral("%1:drop:%2@%3,%4").arg(name, v.value<Card>().id).arg(at.x()).arg(at.y());
            };
        };
        wire(outer, QStringLiteral("outer"), [] { return true; });
        wire(inner, QStringLiteral("inner"), [this] { return innerAccepts; });
        // Runs when a drag begins, not here. The label is created without a parent and handed over
        // in the DragStart; during the drag it is expected to sit under the effects layer.
        DragController::makeDraggable(source, [this]() -> std::optional<DragStart> {
            auto* fb = new QLabel(QStringLiteral("arrastrando"));
            feedback = fb;
            return DragStart{QVariant::fromValue(Card{QStringLiteral("c1")}), fb};
        });
        window.show();
        QApplication::setActiveWindow(&window);
        flushEvents();
    }
    // Press on the source and move past the drag distance.
    void begin() {
        // The points are local to the source at (10, 10): the press is at window (30, 30) and the
        // move ends at window (50, 40), well beyond Qt's default drag distance of 10 pixels.
        QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTest::mouseMove(source, QPoint(40, 30));
        flushEvents();
    }
    // Sends the event to the window rather than the source, so it takes window coordinates and
    // still works once the source has been deleted.
    void moveTo(QPoint windowPos) {
        QTest::mouseMove(&window, windowPos);
        flushEvents();
    }
    void releaseAt(QPoint windowPos) {
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, windowPos);
        flushEvents();
    }
};

}  // namespace

TEST(DragController, TheInnermostAcceptingTargetTakesTheDrop) {
    for (bool innerAccepts : {true, false}) {
        Scene s;
        s.innerAccepts = innerAccepts;
        s.begin();
        ASSERT_TRUE(DragController::instance().isActive());
        // An assertion rather than an expectation, because the next lines dereference the pointer.
        ASSERT_TRUE(s.feedback);
        EXPECT_EQ(s.feedback->parentWidget(), EffectsLayer::find(&s.window));
        EXPECT_EQ(s.feedback->pos(), QPoint(50, 40));  // its top-left at the pointer
        // The outer area starts at x 300 and the inner one at x 350, so (320, 50) is inside the
        // outer alone, while (400, 150) is inside both.
        s.moveTo({320, 50});   // outer only
        s.moveTo({400, 150});  // over the inner one
        EXPECT_EQ(s.feedback->pos(), QPoint(400, 150));
        s.releaseAt({410, 160});
        EXPECT_FALSE(DragController::instance().isActive());
        // Moving to the inner area leaves the outer before entering the inner, and a drop is not
        // followed by a leave. When the inner refuses, the outer stays the target and is not
        // entered a second time. The drop carries the release point, not the last move at (400,
        // 150).
        const QStringList expected = innerAccepts
            ? QStringList{u"outer:enter"_qs, u"outer:leave"_qs, u"inner:enter"_qs, u"inner:drop:c1@410,160"_qs}
            : QStringList{u"outer:enter"_qs, u"outer:drop:c1@410,160"_qs};
        EXPECT_EQ(s.log, expected) << innerAccepts;
        flushEvents();
        EXPECT_FALSE(s.feedback);  // gone with the drag
    }
}

TEST(DragController, EscAndReleasingOverNothingDropNothing) {
    Scene s;
    s.begin();
    // Goes straight to the inner area, so the outer never becomes the target and logs nothing.
    s.moveTo({400, 150});
    QTest::keyClick(&s.window, Qt::Key_Escape);
    flushEvents();
    EXPECT_FALSE(DragController::instance().isActive());
    EXPECT_EQ(s.log, (QStringList{u"inner:enter"_qs, u"inner:leave"_qs}));
    s.releaseAt({400, 150});  // the release after a cancelled drag is an ordinary one
    EXPECT_EQ(s.log.size(), 2);

    s.log.clear();
    // Created after the cancelled drag, so it counts the second drag alone. The signal's first
    // argument is false when nothing took the drop.
    QSignalSpy finished(&DragController::instance(), &DragController::finished);
    s.begin();
    s.moveTo({100, 300});
    s.releaseAt({100, 300});
    EXPECT_TRUE(s.log.isEmpty());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished[0][0].toBool());
    // A payload no target accepts is never offered.
    s.innerAccepts = false;
    // Starts without a mouse press and without feedback. Both areas refuse, since an Other does
    // not convert to Card, so there is no target even though the point lies inside both.
    DragController::instance().start(s.source, {QVariant::fromValue(Other{1})}, {400, 150});
    EXPECT_EQ(DragController::instance().currentTarget(), nullptr);
    // Also ends the drag, leaving the shared controller idle for the next test.
    DragController::instance().dropAt({400, 150});
    EXPECT_TRUE(s.log.isEmpty());
}

TEST(DragController, ASourceDeletedMidDragStillDrops) {
    Scene s;
    s.begin();
    // Deleting a child removes it from the window, so the window will not delete it again. The
    // pointer dangles from here on, and the remaining steps go through the window only.
    delete s.source;  // a refresh rebuilt the list
    flushEvents();
    EXPECT_TRUE(DragController::instance().isActive());
    s.moveTo({400, 150});
    s.releaseAt({400, 150});
    EXPECT_EQ(s.log, (QStringList{u"inner:enter"_qs, u"inner:drop:c1@400,150"_qs}));
}

// --- Reorder target --------------------------------------------------------------------------

TEST(DropSide, HalfwayAndBeyond) {
    // The middle of 40 is 20: 19.9 is still before, exactly 20 is already after, and a negative
    // position counts as before.
    EXPECT_EQ(dropSideAt(10, 40), DropSide::before);
    EXPECT_EQ(dropSideAt(19.9, 40), DropSide::before);
    EXPECT_EQ(dropSideAt(20, 40), DropSide::after);
    EXPECT_EQ(dropSideAt(-5, 40), DropSide::before);
    EXPECT_EQ(dropSideAt(0, 0), DropSide::after);  // not a number
    // With the last argument false the far half gives before instead of after.
    EXPECT_EQ(dropSideAt(30, 40, false), DropSide::before);
}

TEST(ReorderDropTarget, SidesCallbacksAndBuilderByCase) {
    enum class Payload { own, ownRefused, other, otherNoAnswer };
    struct Case {
        const char* name;
        Payload payload;
        bool hasCanAcceptOther;
        // The middle is at window y 120, so 130 is 30 into the target and gives after, while 105
        // is 5 into it and gives before.
        int enterY;      // inside the 40-high target at window y 100
        bool moveFirst;  // false: dropped without any move
        bool accepted;
        // What the builder was last told while hovering. A foreign payload shows no side and sets
        // the other flag instead.
        std::optional<DropSide> shownSide;
        bool shownOther;
        QString dropped;  // "accept:<id>:<side>", "other:<n>" or ""
    };
    const Case cases[] = {
        {"own entering low", Payload::own, true, 130, true, true, DropSide::after, false, u"accept:a:after"_qs},
        {"own entering high", Payload::own, true, 105, true, true, DropSide::before, false, u"accept:a:before"_qs},
        {"own refused", Payload::ownRefused, true, 130, true, false, std::nullopt, false, {}},
        {"other accepted", Payload::other, true, 130, true, true, std::nullopt, true, u"other:7"_qs},
        {"other, no canAcceptOther", Payload::other, false, 130, true, false, std::nullopt, false, {}},
        {"other, no answer", Payload::otherNoAnswer, true, 130, true, false, std::nullopt, false, {}},
        {"own dropped without a move", Payload::own, true, 135, false, true, std::nullopt, false, u"accept:a:after"_qs},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(300, 300);
        QString dropped;
        auto* target = ReorderDropTarget::create<Card>(
            Qt::Vertical, [](const Card& k) { return k.id != u"no"; },
            [&](const Card& k, DropSide side) {
                dropped = QStringLiteral("accept:%1:%2").arg(k.id, side == DropSide::after ? u"after" : u"before");
            },
            &window);
        target->setGeometry(0, 100, 300, 40);
        if (c.hasCanAcceptOther)
            target->setCanAcceptOther([](const QVariant& v) -> std::optional<bool> {
                // Having no answer counts as a refusal, just as having no callback at all does.
                if (v.value<Other>().n == 7) return true;
                return std::nullopt;
            });
        target->setOnAcceptOther([&](const QVariant& v) { dropped = QStringLiteral("other:%1").arg(v.value<Other>().n); });
        std::optional<DropSide> side;
        bool other = false;
        int builds = 0;
        target->setBuilder([&](std::optional<DropSide> s, bool o) { side = s, other = o, ++builds; });
        window.show();
        flushEvents();
        QVariant payload;
        switch (c.payload) {
        case Payload::own: payload = QVariant::fromValue(Card{u"a"_qs}); break;
        case Payload::ownRefused: payload = QVariant::fromValue(Card{u"no"_qs}); break;
        case Payload::other: payload = QVariant::fromValue(Other{7}); break;
        case Payload::otherNoAnswer: payload = QVariant::fromValue(Other{3}); break;
        }
        EXPECT_EQ(target->dragWillAccept(payload), c.accepted) << c.name;
        DragController& dc = DragController::instance();
        const QPointF at(150, c.enterY);
        // Without a move there is no stored side to use, so the drop must work it out from its own
        // position: y 135 is 35 of 40, which gives after.
        if (c.moveFirst) {
            dc.start(&window, {payload}, at);
            // Compares two booleans: the target must be current exactly when the case is accepted.
            EXPECT_EQ(dc.currentTarget() == target, c.accepted) << c.name;
            EXPECT_EQ(side, c.shownSide) << c.name;
            EXPECT_EQ(other, c.shownOther) << c.name;
            dc.dropAt(at);
        } else {
            target->dragDrop(payload, at);
        }
        EXPECT_EQ(dropped, c.dropped) << c.name;
        EXPECT_FALSE(target->storedSide().has_value()) << c.name;  // nothing survives a drop
        // The builder has to be called again after the drop, or the side shown while hovering
        // would remain in these variables.
        EXPECT_EQ(side, std::nullopt) << c.name;
        EXPECT_FALSE(other) << c.name;
    }
}

TEST(ReorderDropTarget, MovingAcrossTheMiddleFlipsTheSideAndLeavingClearsIt) {
    QWidget window;
    window.resize(300, 300);
    // Both callbacks are left empty, and a Card is still accepted.
    auto* target = ReorderDropTarget::create<Card>(Qt::Horizontal, {}, {}, &window);
    target->setGeometry(100, 0, 100, 300);
    QList<std::optional<DropSide>> shown;
    target->setBuilder([&](std::optional<DropSide> s, bool) { shown << s; });
    window.show();
    flushEvents();
    // Discards the builder calls made during setup.
    shown.clear();
    DragController& dc = DragController::instance();
    // The target spans x 100 to 200 with its middle at 150: 120 and 130 fall before, 170 falls
    // after, and 20 is outside, which clears the side.
    dc.start(&window, {QVariant::fromValue(Card{u"a"_qs})}, {120, 10});
    dc.moveTo({130, 10});  // same side: no rebuild
    dc.moveTo({170, 10});
    dc.moveTo({20, 10});  // out of the target
    dc.cancel();
    const QList<std::optional<DropSide>> expected{DropSide::before, DropSide::before, DropSide::after, std::nullopt};
    EXPECT_EQ(shown, expected);
}

TEST(InsertionLine, StripSitsInTheMiddleOfTheGap) {
    struct Case {
        DropSide side;
        Qt::Orientation axis;
        QRectF expected;
    };
    const QRectF child(10, 100, 200, 40);
    const Case cases[] = {
        {DropSide::before, Qt::Vertical, {16, 100 - 3 - 4, 188, 8}},
        {DropSide::after, Qt::Vertical, {16, 140 + 3 - 4, 188, 8}},
        {DropSide::before, Qt::Horizontal, {10 - 3 - 4, 106, 8, 28}},
        {DropSide::after, Qt::Horizontal, {210 + 3 - 4, 106, 8, 28}},
    };
    // The strip is 8 thick and centred in the gap of 6: before a child at y 100 it starts at 100 -
    // 3 - 4 = 93. The inset of 6 at each end turns the width of 200 into 188, or the height of 40
    // into 28 on the horizontal axis.
    for (const Case& c : cases) EXPECT_EQ(insertionLineStrip(child, c.side, c.axis, 6, 6), c.expected);
    // After one item and before the next (6 below) is the same place.
    EXPECT_EQ(insertionLineStrip(child, DropSide::after, Qt::Vertical, 6, 6),
              insertionLineStrip(child.translated(0, 46), DropSide::before, Qt::Vertical, 6, 6));

    QWidget parent;
    parent.resize(300, 300);
    auto* item = new InsertionLine(new QLabel(u"item"_qs), Qt::Vertical, 8, 4, &parent);
    item->setGeometry(20, 50, 200, 30);
    parent.show();
    flushEvents();
    EXPECT_EQ(item->lineWidget(), nullptr);
    item->setSide(DropSide::before);
    ASSERT_NE(item->lineWidget(), nullptr);
    QWidget* line = item->lineWidget();
    EXPECT_EQ(line->parentWidget(), &parent);  // drawn in the gap, outside the item
    // The line lies over its siblings in the parent, so it must not take mouse events from them.
    EXPECT_TRUE(line->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Gap 8 and inset 4: x is 20 + 4, the width is 200 - 8, and the top is half the gap plus half
    // the thickness above 50.
    EXPECT_EQ(line->geometry(), QRect(24, 50 - 4 - 4, 192, 8));
    // No new setSide call is made, so the line has to follow the item's move by itself.
    item->move(20, 150);
    EXPECT_EQ(line->geometry().top(), 150 - 8);
    item->setSide(std::nullopt);
    flushEvents();
    EXPECT_EQ(item->lineWidget(), nullptr);
}

TEST(InsertionLine, InsideAReorderTargetTheLineIsDrawnWhereTheGapIs) {
    QWidget column;
    column.resize(200, 200);
    auto* v = new QVBoxLayout(&column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    InsertionLine* second = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* target = ReorderDropTarget::create<Card>(Qt::Vertical, {}, {});
        // The gap passed here matches the layout's spacing of 6, which puts the strip in the
        // middle between two rows.
        auto* line = new InsertionLine(new QLabel(u"fila"_qs), Qt::Vertical, 6, 0);
        target->setContent(line);
        target->setFixedHeight(30);
        v->addWidget(target);
        if (i == 1) second = line;
    }
    v->addStretch();
    column.show();
    flushEvents();
    second->setSide(DropSide::before);
    ASSERT_NE(second->lineWidget(), nullptr);
    // The gap lies outside the wrapping target, and a child of that target would be clipped there,
    // so the line belongs to the column.
    EXPECT_EQ(second->lineWidget()->parentWidget(), &column);
    // The second row starts at 30 + 6 = 36, and with no inset the strip takes the full width of
    // 200.
    EXPECT_EQ(second->lineWidget()->geometry(), QRect(0, 36 - 3 - 4, 200, 8));
    // The wrapping target moving takes the line along.
    second->parentWidget()->move(0, 100);
    EXPECT_EQ(second->lineWidget()->geometry().top(), 100 - 3 - 4);
}
