/*
 * Checks the small drawn pieces of the interface: how lists and filters choose their glyph, the
 * sizes and colours they paint, and how the switch and chip respond to input. The choice functions
 * are tested as plain values, and the widgets through grabbed images, geometry and simulated
 * clicks and keys. Apart from the sliding test, the switch is expected to move without animation,
 * so that test must restore the shared motion override when it ends.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>

#include "support/ui_driver.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/theme.h"

using namespace verdanel;
using test::click;
using test::findByKey;
using test::flushEvents;

namespace {

// Sets only what the tests have in common; status, counts and targets keep their defaults until a
// test changes them.
TaskList list(const QString& kind, std::optional<QString> emoji = std::nullopt) {
    TaskList l;
    l.id = QStringLiteral("l1");
    l.name = QStringLiteral("Casa");
    l.kind = kind;
    l.emoji = emoji;
    return l;
}

SavedFilter filter(std::optional<QString> emoji) {
    SavedFilter f;
    f.id = QStringLiteral("f1");
    f.name = QStringLiteral("Urgentes");
    f.emoji = emoji;
    return f;
}

}  // namespace

TEST(Glyphs, ListGlyphChoosesInTheRulesOrder) {
    // The emoji is there to be ignored. Progress is done over all tasks: 1 / (3 + 1) = 0.25.
    TaskList project = list(QStringLiteral("project"), QStringLiteral("🚀"));
    project.status = QStringLiteral("growing");
    project.openCount = 3;
    project.doneCount = 1;
    // The target gives 4 / 10 = 0.4, and the nine done tasks must not affect it.
    TaskList kpi = list(QStringLiteral("project"));
    kpi.status = QStringLiteral("harvested");
    kpi.kpiCurrent = 4;
    kpi.kpiTarget = 10;
    kpi.doneCount = 9;
    TaskList odd = list(QStringLiteral("project"));
    odd.status = QStringLiteral("someday");
    TaskList inbox = list(QStringLiteral("list"), QStringLiteral("📥"));
    inbox.isInbox = true;

    struct Case {
        const char* what;
        TaskList list;
        // Fields left out of the initialisers below keep GlyphChoice's defaults; the unknown stage
        // relies on this for both its stage and its progress.
        GlyphChoice want;
    };
    const Case cases[] = {
        {"project with an emoji shows its stage", project,
         {.kind = GlyphKind::project, .stage = ProjectStatus::growing, .progress = 0.25, .active = true}},
        {"key-result target wins over tasks", kpi,
         {.kind = GlyphKind::project, .stage = ProjectStatus::harvested, .progress = 0.4, .active = true}},
        {"unknown stage is a seed, no tasks is 0", odd, {.kind = GlyphKind::project, .active = true}},
        {"inbox with an emoji shows the inbox glyph", inbox,
         {.kind = GlyphKind::inbox, .icon = glyph::kInbox, .active = true}},
        {"list with an emoji", list(QStringLiteral("list"), QStringLiteral("🛒")),
         {.kind = GlyphKind::emoji, .emoji = QStringLiteral("🛒")}},
        {"vision without an emoji shows the area glyph", list(QStringLiteral("vision")),
         {.kind = GlyphKind::icon, .icon = glyph::kArea, .active = true}},
        {"group with an empty emoji", list(QStringLiteral("group"), QString()),
         {.kind = GlyphKind::icon, .icon = glyph::kArea, .active = true}},
        {"plain list", list(QStringLiteral("list")), {.kind = GlyphKind::icon, .icon = glyph::kList, .active = true}},
    };
    for (const Case& c : cases) EXPECT_EQ(listGlyphChoice(c.list, true), c.want) << c.what;
}

TEST(Glyphs, FilterGlyphMutedWithAndWithoutEmoji) {
    // Muting shows differently by kind: an emoji carries the muted flag, while the icon becomes
    // inactive instead. An empty emoji string counts as having none.
    EXPECT_EQ(filterGlyphChoice(filter(QStringLiteral("🔥")), true),
              (GlyphChoice{.kind = GlyphKind::emoji, .emoji = QStringLiteral("🔥"), .muted = true}));
    EXPECT_EQ(filterGlyphChoice(filter(QStringLiteral("🔥")), false),
              (GlyphChoice{.kind = GlyphKind::emoji, .emoji = QStringLiteral("🔥")}));
    EXPECT_EQ(filterGlyphChoice(filter(std::nullopt), true),
              (GlyphChoice{.kind = GlyphKind::icon, .icon = glyph::kFilter, .active = false}));
    EXPECT_EQ(filterGlyphChoice(filter(QString()), false),
              (GlyphChoice{.kind = GlyphKind::icon, .icon = glyph::kFilter, .active = true}));
    EXPECT_DOUBLE_EQ(mutedEmojiOpacity(Brightness::dark), 0.72);
    EXPECT_DOUBLE_EQ(mutedEmojiOpacity(Brightness::light), 0.68);
    const QColor grey = luminanceGrey(QColor(200, 100, 50, 128));
    // 42.52 + 71.52 + 3.61 = 117.65, which rounds to 118. The alpha passes through unchanged.
    const int y = qRound(0.2126 * 200 + 0.7152 * 100 + 0.0722 * 50);
    EXPECT_EQ(grey.red(), y);
    EXPECT_EQ(grey.green(), y);
    EXPECT_EQ(grey.blue(), y);
    EXPECT_EQ(grey.alpha(), 128);

    // A muted emoji paints only greys, translucent.
    FilterGlyph muted(filter(QStringLiteral("🔥")), 24, true);
    // Converted to a format without premultiplied alpha, so the channels compared below are the
    // colours themselves.
    const QImage img = muted.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    for (int yy = 0; yy < img.height(); ++yy)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, yy);
            if (c.alpha() == 0) continue;
            ++painted;
            // A difference of one step is allowed for rounding.
            EXPECT_LE(std::abs(c.red() - c.green()), 1);
            EXPECT_LE(std::abs(c.green() - c.blue()), 1);
            // 0.68 of 255 is 173.4. This is the light theme's opacity; the dark one, 0.72, would
            // exceed the limit.
            EXPECT_LE(c.alpha(), 174);  // 0.68 of opaque
        }
    // Without this, an image with nothing painted would pass the loop untested.
    EXPECT_GT(painted, 20);
}

TEST(Glyphs, GlyphsOfSizeSOccupyAnSPlusTwoSquare) {
    EXPECT_EQ(SpaceIconBox(glyph::kList, 18).size(), QSize(20, 20));
    EXPECT_EQ(EmojiTile(QStringLiteral("🌱"), 22).size(), QSize(24, 24));
    EXPECT_EQ(ListGlyph(list(QStringLiteral("project")), 16).size(), QSize(18, 18));
    EXPECT_EQ(FilterGlyph(filter(std::nullopt), 16).size(), QSize(18, 18));
    // These last two take no size and have fixed squares of their own.
    EXPECT_EQ(NavIconTile(glyph::kList).size(), QSize(24, 24));
    EXPECT_EQ(PropertyIcon(glyph::kList).size(), QSize(28, 28));
}

TEST(Glyphs, SectionHeaderUpperCasesAccentedLetters) {
    SectionHeader header(QStringLiteral("áreas y canción"), {16, 12, 16, 4});
    EXPECT_EQ(header.text(), QStringLiteral("ÁREAS Y CANCIÓN"));
    // The top and bottom margins, 12 and 4, make up the 16; the text needs at least 14 more.
    EXPECT_GE(header.sizeHint().height(), 16 + 14);
    // The number is shown without a thousands separator.
    EXPECT_EQ(TabularCount(1234).text(), QStringLiteral("1234"));
}

TEST(DioramaSwitch, NotExpandedIsAsWideAsItsItemsAndIgnoresTheSelectedItem) {
    QList<QVariant> changes;
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* sw = new DioramaSwitch({{std::nullopt, QStringLiteral("modo-lista"), QStringLiteral("Lista"), 1},
                                  {glyph::kArea, QStringLiteral("modo-tablero"), QStringLiteral("Tablero"), 2}},
                                 1, [&](const QVariant& v) { changes << v; });
    row->addWidget(sw);
    // Far wider than the items need, so a switch that stretched would fail the width checks.
    window.resize(600, 80);
    window.show();
    flushEvents();

    int itemsWidth = 4;
    for (DioramaSwitchItem* item : sw->itemWidgets()) itemsWidth += item->naturalWidth();
    EXPECT_EQ(sw->width(), itemsWidth);
    EXPECT_LT(sw->width(), 600);

    auto* list = findByKey<DioramaSwitchItem>(&window, QStringLiteral("modo-lista"));
    auto* board = findByKey<DioramaSwitchItem>(&window, QStringLiteral("modo-tablero"));
    ASSERT_TRUE(list && board);
    // Value 1 is already selected, so clicking its item must not report a change.
    click(list);
    EXPECT_TRUE(changes.isEmpty());
    click(board);
    EXPECT_EQ(changes, QList<QVariant>{2});
    EXPECT_EQ(sw->value(), QVariant(1));  // the owner sets the value
    // Setting the value does not call the callback: the list of changes below still holds a single
    // 2.
    sw->setValue(2);
    EXPECT_EQ(sw->segmentRect(), QRectF(board->geometry()));  // reduced motion: no slide

    // Keyboard: items take focus; Enter and Space choose an unselected one.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Space);
    // The value is now 2, so the first item is unselected and both keys report 1. Nobody applies
    // the change, which is why the second key reports it again.
    EXPECT_EQ(changes, (QList<QVariant>{2, 1, 1}));
    // This item holds the current value, so the key adds nothing.
    QTest::keyClick(board, Qt::Key_Return);
    EXPECT_EQ(changes.size(), 3);
}

TEST(DioramaSwitch, ExpandedSharesTheWidthEqually) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto* sw = new DioramaSwitch({{std::nullopt, {}, QStringLiteral("Día"), 1},
                                  {std::nullopt, {}, QStringLiteral("Semana entera"), 2}},
                                 1, {}, true);
    row->addWidget(sw);
    window.resize(400, 60);
    window.show();
    flushEvents();
    // The layout has no margins, so the expanded switch fills the whole window width.
    EXPECT_EQ(sw->width(), 400);
    const auto items = sw->itemWidgets();
    // The labels differ in length but the widths must not; one pixel is allowed for a width that
    // does not divide evenly.
    EXPECT_LE(std::abs(items[0]->width() - items[1]->width()), 1);
}

TEST(DioramaChip, TapsOnlyWithACallback) {
    int taps = 0;
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* chip = new DioramaChip(QStringLiteral("Hoy"), false, [&] { ++taps; });
    // Without a callback the chip cannot be activated, so it must not take keyboard focus either.
    auto* still = new DioramaChip(QStringLiteral("Mañana"), true);
    row->addWidget(chip);
    row->addWidget(still);
    window.show();
    flushEvents();
    // Selected: selection fill; unselected: card fill.
    const TolvaTokens t = TolvaTokens::of();
    const QImage a = chip->grab().toImage(), b = still->grab().toImage();
    // Samples the fill near the left edge, away from the text.
    EXPECT_EQ(a.pixelColor(8, a.height() / 2 - 1), t.card);
    EXPECT_EQ(b.pixelColor(8, b.height() / 2 - 1), t.selection);
    click(chip);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(still->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(chip->focusPolicy(), Qt::StrongFocus);
}

TEST(DioramaSwitch, TheSegmentSlidesToTheNewItemWithMotion) {
    // Turns motion on for this test. The override is static and outlasts the test, so it is set
    // back to true below.
    TolvaMotion::setOverride(false);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* sw = new DioramaSwitch({{std::nullopt, {}, QStringLiteral("Uno"), 1}, {std::nullopt, {}, QStringLiteral("Dos"), 2}},
                                 1, {});
    row->addWidget(sw);
    window.show();
    flushEvents();
    // Taken before the value changes, as the starting point for the comparison at the end.
    const QRectF from = sw->segmentRect();
    const QRectF to = sw->itemWidgets()[1]->geometry();
    sw->setValue(2);
    QList<double> lefts;
    // Each poll records the left edge until the segment arrives or a second passes. An ASSERT here
    // would return on failure and skip restoring the override.
    EXPECT_TRUE(test::waitUntil([&] {
        lefts << sw->segmentRect().left();
        return sw->segmentRect() == to;
    }, 1000));
    TolvaMotion::setOverride(true);
    // At least one sample strictly between start and end shows that the segment slid; a jump would
    // leave only the two end positions.
    EXPECT_TRUE(std::any_of(lefts.begin(), lefts.end(), [&](double x) { return x > from.left() && x < to.left(); }));
}
