/*
 * Turns a task row's model into boxes and shaped text, then paints the row from them.
 * layoutTaskTile runs first: it reserves the trailing buttons from the right edge, gives the title
 * and meta items the width left over, stacks the inline steps below and lists the regions that
 * answer the pointer. paintTaskTile takes that result with the same model, since the placed meta
 * items and steps refer back to the model's lists by index. The tag colours are fixed in the
 * shaped text during layout, so a change of brightness needs a new layout, not just a repaint.
 * Painting changes neither the model nor the layout; hover, swipe and running colour changes reach
 * it through TilePaintState.
 */
#include "ui/tasks/task_tile_layout.h"

#include "core/hashtags.h"

#include "ui/kit/avatars.h"
#include "ui/kit/controls.h"
#include "ui/kit/keys.h"
#include "ui/kit/marks.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/tolva_type.h"
#include "ui/tasks/label_pill.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace verdanel {

namespace {

// kPadLeft + kCheckBox is 48, where the title starts. kStepsIndent and the divider in
// paintTaskTile use 48 as well, so the three have to change together to stay aligned.
constexpr double kPadLeft = 4, kPadRight = 8;
constexpr double kCheckBox = 44;
constexpr double kButton = 40;    // My Day and star buttons (and the star's empty place)
constexpr double kTrashSlot = 32;
constexpr double kAvatar = 22;
constexpr double kItemGap = 12, kRunGap = 4;
constexpr double kStepsIndent = 48, kStepsRight = 12, kStepsBottom = 8, kRule = 1.5, kRuleGap = 12;
constexpr double kRadius = 16;
const QColor kLeaf = QColor::fromRgba(0xFFB4D67F);  // the check's leaf, as the kit's check paints it

// The strike-out and letter spacing belong to the font itself, so the text is measured and drawn
// with the same settings.
QFont titleFont(double size, bool struck) {
    QFont f = makeFont({kFigtreeFamily}, size, 400);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.15);
    f.setStrikeOut(struck);
    return f;
}

// Measuring passes an empty colour, since colour does not affect width. The weight does, so the
// one used for measuring must be the one used for painting.
TextStyle metaStyle(const QColor& color, int weight) {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, 12, weight);
    s.color = color;
    s.tabularFigures = true;
    return s;
}

const TextOptions kOneLine{Qt::AlignLeft | Qt::AlignVCenter, 1, false};

// A text with its hashtags set in weight 600 (and their colours unless muted), wrapped at
// `width`, at most `maxLines` lines with an ellipsis on the last one.
LaidText layoutRich(const QString& title, const QFont& font, double lineHeight, double width, int maxLines,
                    Brightness brightness, bool muted) {
    // Only what the lines can show is laid out; a title cut there ends in "…" like an elided one.
    const qsizetype showable = showableLength(title, width, maxLines);
    // A title cut here must end in "…" even when the kept part fits in maxLines, so this flag also
    // rules out the early return below for a positive maxLines.
    const bool capped = showable < title.size();
    const QString head0 = capped ? title.left(showable) : title;
    // Words are never broken across lines: one wider than the title's box is cut with "…".
    const RunText source = elideLongWords(
        head0,
        head0.contains(QLatin1Char('#')) ? hashtagSpansOf(head0, brightness, muted, false) : QList<TextRun>{TextRun{head0, 0}},
        font, width);
    const QString& text = source.text;
    const QList<TextRun>& runs = source.runs;
    // Shapes one candidate string, and is called again for each shorter one. The runs hold
    // positions in `text`: one that starts past the end of `shown` is dropped and one that crosses
    // it is shortened, so a run at 10 with 8 characters gets length 4 when 14 are shown. Stopping
    // at the first run past the end relies on the runs being in order of start.
    auto build = [&](const QString& shown) {
        QList<QTextLayout::FormatRange> formats;
        for (const TextRun& r : runs) {
            if (r.start >= shown.size()) break;
            if (!r.weight && !r.color) continue;
            QTextLayout::FormatRange f;
            f.start = r.start;
            f.length = std::min<int>(int(r.text.size()), int(shown.size()) - r.start);
            if (r.weight) f.format.setFontWeight(r.weight);
            if (r.color) f.format.setForeground(*r.color);
            formats.append(f);
        }
        auto layout = std::make_shared<QTextLayout>(shown, font);
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WordWrap);
        layout->setTextOption(option);
        layout->setFormats(formats);
        layout->beginLayout();
        double y = 0, w = 0;
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            const double lead = std::max(0.0, (lineHeight - line.height()) / 2);
            line.setPosition(QPointF(0, y + lead));
            y += std::max(lineHeight, line.height());
            w = std::max(w, line.naturalTextWidth());
        }
        layout->endLayout();
        return LaidText{layout, {}, QSizeF(w, y)};
    };
    LaidText laid = build(text);
    // A maxLines of 0 or less means no limit, and the text is returned as first shaped.
    if (maxLines <= 0 || (!capped && laid.layout->lineCount() <= maxLines)) return laid;
    // Elide what follows the start of the last allowed line, then trim while it still overflows
    // (the bold tags are a little wider than the metrics of the plain font).
    const QTextLine last = laid.layout->lineAt(std::min(maxLines, laid.layout->lineCount()) - 1);
    // The lines before the last allowed one keep their text. All that follows is joined into one
    // stretch and cut to a single line's width, with simplified() folding line breaks and repeated
    // spaces that would otherwise count in the measure.
    const QString head = text.left(last.textStart());
    QString tail = QFontMetricsF(font).elidedText(text.mid(last.textStart()).simplified(), Qt::ElideRight, width);
    if (!tail.endsWith(QChar(0x2026))) tail += QChar(0x2026);
    // Each pass drops the character just before the "…", so "milk an…" becomes "milk a…". It ends
    // when the lines fit or the "…" is all that is left of the tail, and the guard limits the work
    // to 64 reshapings.
    for (int guard = 0; guard < 64; ++guard) {
        LaidText shorter = build(head + tail);
        if (shorter.layout->lineCount() <= maxLines || tail.size() <= 1) return shorter;
        tail.remove(tail.size() - 2, 1);
    }
    return build(head + tail);
}

// For labels iconW and textW stay 0, because a pill is measured and painted as a whole.
struct MetaSize {
    QSizeF size;
    double iconW = 0;   // icon or glyph width
    double textW = 0;
};

double textWidth(const QString& text, const TextStyle& style) {
    return measureText(text, style, -1, kOneLine).width();
}

// Sizes one item with its padding, never giving the text more than the room left in maxWidth. A
// chip with an icon of 12 and a text 30 wide is 12 + 4 + 30 = 46 inside, then 62 wide with 8 of
// padding on each side, and 15 + 4 = 19 high.
MetaSize measureMeta(const MetaItem& item, double maxWidth, Brightness brightness) {
    MetaSize m;
    if (item.kind == MetaKind::label) {
        m.size = labelPillSize(item.text, brightness);
        m.size.setWidth(std::min(m.size.width(), maxWidth));
        return m;
    }
    const double textH = 15;
    // A glyph wins over an icon when an item has both; paintTaskTile chooses in the same order.
    if (item.glyph) m.iconW = 12 + 2;
    else if (item.icon) m.iconW = item.iconSize;
    const double gap = item.kind == MetaKind::steps && item.tappable ? 2 : 4;
    double pad = 0;
    if (item.chip) pad = 8;
    else if (item.tappable) pad = 2;
    if (!item.text.isEmpty()) {
        const TextStyle s = metaStyle(QColor(), item.weight);
        // The room can come out negative in a very narrow body; the outer max then turns the text
        // width into 0, and the item gets no text box.
        const double room = maxWidth - 2 * pad - (m.iconW > 0 ? m.iconW + gap : 0);
        m.textW = std::max(0.0, std::min(textWidth(item.text, s), room));
    }
    const double w = m.iconW + (m.iconW > 0 && m.textW > 0 ? gap : 0) + m.textW;
    const double h = std::max(m.iconW > 0 ? std::max(item.iconSize, m.iconW) : 0.0, item.text.isEmpty() ? 0.0 : textH);
    const double vpad = item.chip ? 2 : (item.tappable ? 2 : 0);
    m.size = QSizeF(w + 2 * pad, h + 2 * vpad);
    return m;
}

// Items of a wrap: each laid out left to right, a new run when the next does not fit.
struct WrapItem {
    QSizeF size;
    QRectF rect;
};

// Returns the height used, not counting `top`, or 0 for an empty list. With a width of 100, items
// of 40, 40 and 30 give a first run of 40 + 12 + 40 = 92; the third would need 134, so it opens a
// second run 4 below the first.
double layWrap(QList<WrapItem>& items, double left, double top, double width) {
    double x = 0, y = 0, runH = 0;
    int runStart = 0;
    // An item's vertical place depends on the tallest item of its run, known once the run is
    // complete. Until then the rects hold a final x and a provisional top of 0.
    auto closeRun = [&](int end) {
        for (int i = runStart; i < end; ++i)
            items[i].rect.moveTop(top + y + (runH - items[i].size.height()) / 2);
    };
    for (int i = 0; i < items.size(); ++i) {
        WrapItem& it = items[i];
        // The first item of a run is placed without this test, so one wider than `width` stands
        // alone in its run instead of opening empty runs.
        if (i > runStart && x + kItemGap + it.size.width() > width) {
            closeRun(i);
            y += runH + kRunGap;
            x = 0;
            runH = 0;
            runStart = i;
        }
        if (i > runStart) x += kItemGap;
        it.rect = QRectF(left + x, 0, it.size.width(), it.size.height());
        x += it.size.width();
        runH = std::max(runH, it.size.height());
    }
    // The last run has no following item to close it.
    closeRun(int(items.size()));
    return items.isEmpty() ? 0 : y + runH;
}

// Needs text.origin to be final, since the regions are in tile coordinates. Tags are looked up in
// the full source rather than in the shown text, so a tag cut by the "…" still carries its whole
// name in its key.
void addTagRegions(QList<TileRegion>& regions, const LaidText& text, const QString& source, Brightness brightness) {
    if (!source.contains(QLatin1Char('#'))) return;
    const QString shown = text.layout->text();
    // Only the tags that start where the title shows answer: what lies past it is not searched.
    const qsizetype searched = std::min(source.size(), shown.size() + kMaxHashtagLength + 2);
    for (const TextRun& r : hashtagSpansOf(searched < source.size() ? source.left(searched) : source, brightness)) {
        if (!r.tag || r.start >= shown.size()) continue;
        const int end = std::min<int>(r.start + int(r.text.size()), int(shown.size()));
        // A tag that spans two lines gets one region per line, both with the same key; regionRect
        // then returns the first of them.
        for (int i = 0; i < text.layout->lineCount(); ++i) {
            const QTextLine line = text.layout->lineAt(i);
            const int a = std::max(r.start, line.textStart());
            const int b = std::min(end, line.textStart() + line.textLength());
            if (a >= b) continue;
            const double x1 = line.cursorToX(a), x2 = line.cursorToX(b);
            regions.append({keys::titleHashtag(*r.tag),
                            QRectF(text.origin.x() + x1, text.origin.y() + line.y(), x2 - x1, line.height())});
        }
    }
}

}  // namespace

// An empty rect means that the layout has no region with this key.
QRectF TileLayout::regionRect(const QString& key) const {
    for (const TileRegion& r : regions)
        if (r.key == key) return r.rect;
    return {};
}

// Searches from the end because regions are appended from the lowest to the topmost: over a step's
// check, both the check and its step contain the point, and the check wins. The pointer refers
// into this layout's own list and must not outlive it.
const TileRegion* TileLayout::regionAt(const QPointF& pos) const {
    for (auto it = regions.crbegin(); it != regions.crend(); ++it)
        if (it->rect.contains(pos)) return &*it;
    return nullptr;
}

// The model names a token instead of a colour, so the same model gives the right colour in each
// theme. The alphas multiply: a token at 0.5 with a backgroundAlpha of 0.5 gives 0.25.
QColor tileBackground(const TaskTileModel& m, const TolvaTokens& t) {
    QColor c = t.*m.background;
    c.setAlphaF(c.alphaF() * m.backgroundAlpha);
    return c;
}

QColor tileBorder(const TaskTileModel& m, const TolvaTokens& t) {
    if (!m.border) return Qt::transparent;
    QColor c = t.*m.border;
    c.setAlphaF(c.alphaF() * m.borderAlpha);
    return c;
}

// Goes clockwise from the top left. A square corner has radius 0, so its arc is skipped and the
// straight edges meet there. Qt measures arc angles counterclockwise, hence the sweeps of -90.
QPainterPath tileShape(const QRectF& r, bool roundTop, bool roundBottom) {
    const double t = roundTop ? kRadius : 0, b = roundBottom ? kRadius : 0;
    QPainterPath path;
    path.moveTo(r.left() + t, r.top());
    path.lineTo(r.right() - t, r.top());
    if (t) path.arcTo(QRectF(r.right() - 2 * t, r.top(), 2 * t, 2 * t), 90, -90);
    path.lineTo(r.right(), r.bottom() - b);
    if (b) path.arcTo(QRectF(r.right() - 2 * b, r.bottom() - 2 * b, 2 * b, 2 * b), 0, -90);
    path.lineTo(r.left() + b, r.bottom());
    if (b) path.arcTo(QRectF(r.left(), r.bottom() - 2 * b, 2 * b, 2 * b), 270, -90);
    path.lineTo(r.left(), r.top() + t);
    if (t) path.arcTo(QRectF(r.left(), r.top(), 2 * t, 2 * t), 180, -90);
    path.closeSubpath();
    return path;
}

// All boxes share the tile's coordinates, with the outer spacing included in their y. At a width
// of 360 with a star and a My Day button, the star takes 312 to 352 and My Day 272 to 312, which
// leaves the body 48 to 272, 224 wide.
TileLayout layoutTaskTile(const TaskTileModel& m, double width, Brightness brightness) {
    TileLayout L;
    L.width = width;
    const double outer = m.outerSpacing ? 4 : 0;
    const double padV = m.singleLine ? 2 : 8;
    const double top = outer;

    // Trailing buttons, right to left; their vertical place is set once the row's height is known.
    double x = width - kPadRight;
    // The slot keeps its width whether or not the trash is shown, so showing it does not rewrap
    // the title.
    if (m.trashSlot) {
        L.trash = QRectF(x - kTrashSlot, 0, kTrashSlot, kTrashSlot);
        x -= kTrashSlot + 2;
    }
    // A slot that is not `none` takes the star's width even when no star is drawn in it, which
    // keeps the other buttons in line from row to row.
    if (m.star != StarSlot::none) {
        L.star = QRectF(x - kButton, 0, kButton, kButton);
        x -= kButton;
    }
    if (m.avatar) {
        x -= 4;
        L.avatar = QRectF(x - kAvatar, 0, kAvatar, kAvatar);
        x -= kAvatar + 4;
    }
    if (m.myDayButton) {
        L.myDay = QRectF(x - kButton, 0, kButton, kButton);
        x -= kButton;
    }
    const double bodyLeft = kPadLeft + kCheckBox;
    const double bodyW = std::max(40.0, x - bodyLeft);

    // Body: the title and the meta items.
    const double titleLineH = 1.32 * m.titleSize;
    L.title = layoutRich(m.title, titleFont(m.titleSize, m.struck), titleLineH, bodyW, m.titleLines, brightness,
                         m.struck);
    QList<WrapItem> items;
    QList<MetaSize> sizes;
    // On a single-line row the title is the first item of the wrap and the meta items follow it. A
    // title that wrapped takes the full body width, which sends the first meta item to a new run
    // below it.
    if (m.singleLine) items.append({QSizeF(L.title.layout->lineCount() > 1 ? bodyW : L.title.size.width(),
                                           L.title.size.height()), {}});
    for (const MetaItem& item : m.meta) {
        sizes.append(measureMeta(item, bodyW, brightness));
        items.append({sizes.last().size, {}});
    }
    double bodyH;
    if (m.singleLine) {
        bodyH = layWrap(items, bodyLeft, 0, bodyW);
    } else {
        // Here the title stands above the wrap, and the gap of 4 counts towards the height only
        // when there are meta items.
        QList<WrapItem> metaItems = items;
        double metaH = layWrap(metaItems, bodyLeft, L.title.size.height() + 4, bodyW);
        items = metaItems;
        bodyH = L.title.size.height() + (items.isEmpty() ? 0 : 4 + metaH);
    }
    // The check box sets a minimum of 44, so a row is at least 2 + 44 + 2 = 48 high when
    // single-line and 8 + 44 + 8 = 60 otherwise, before the outer spacing.
    const double contentH = std::max({kCheckBox, bodyH, L.star.isEmpty() && L.myDay.isEmpty() ? 0.0 : kButton});
    const double rowH = padV + contentH + padV;
    const double contentTop = top + padV;
    const double bodyTop = contentTop + (contentH - bodyH) / 2;
    // The buttons have their x and size by now but a provisional y; this puts them in the middle
    // of the content, however tall the body has grown.
    auto centre = [&](QRectF& r) {
        if (!r.isEmpty()) r.moveTop(contentTop + (contentH - r.height()) / 2);
    };
    L.check = QRectF(kPadLeft, 0, kCheckBox, kCheckBox);
    centre(L.check);
    centre(L.trash);
    centre(L.star);
    centre(L.avatar);
    centre(L.myDay);
    // `items` starts with the title on a single-line row while `sizes` never holds it, so the two
    // lists are read with different indexes.
    int first = 0;
    if (m.singleLine) {
        L.title.origin = QPointF(items[0].rect.left(), bodyTop + items[0].rect.top());
        first = 1;
    } else {
        L.title.origin = QPointF(bodyLeft, bodyTop);
    }
    for (int i = 0; i < m.meta.size(); ++i) {
        // layWrap worked from a body top of 0; this moves the item to the body's real place.
        const QRectF r = items[first + i].rect.translated(0, bodyTop);
        const MetaItem& item = m.meta[i];
        const MetaSize& s = sizes[i];
        PlacedMeta pm;
        pm.index = i;
        pm.rect = r;
        if (item.kind != MetaKind::label) {
            // Has to match the side padding that measureMeta added, or the text would run past the
            // item's box.
            const double pad = item.chip ? 8 : (item.tappable ? 2 : 0);
            double ix = r.left() + pad;
            if (s.iconW > 0) {
                pm.iconRect = QRectF(ix, r.center().y() - s.iconW / 2, s.iconW, s.iconW);
                ix += s.iconW + (item.tappable ? 2 : 4);
            }
            if (s.textW > 0) pm.textRect = QRectF(ix, r.top(), s.textW, r.height());
        }
        L.meta.append(pm);
    }
    L.row = QRectF(0, top, width, rowH);

    // Inline steps.
    double blockH = 0;
    if (m.stepsBlock) {
        const double blockTop = top + rowH;
        // The steps start at 48 + 1.5 + 12 = 61.5, clear of the vertical rule. At a width of 360
        // that leaves them 286.5.
        const double cx = kStepsIndent + kRule + kRuleGap;
        const double cw = std::max(40.0, width - kStepsRight - cx);
        double y = blockTop;
        for (int i = 0; i < m.steps.size(); ++i) {
            const StepItem& s = m.steps[i];
            PlacedStep ps;
            ps.index = i;
            const TextStyle due = metaStyle(QColor(), s.dueWeight);
            // A due text takes at most half of the step's width, so a long one cannot squeeze out
            // the title.
            const double dueW = s.dueText.isEmpty() ? 0 : std::min(textWidth(s.dueText, due), cw / 2);
            // Takes off 2 at each side, the 16 check and the gap of 8 after it, then the due text
            // with its own gap. Without a due text, a step 286.5 wide leaves 258.5 for the title.
            const double titleW = std::max(20.0, cw - 4 - 16 - 8 - (dueW > 0 ? dueW + 8 : 0));
            QFont f = makeFont({kFigtreeFamily}, 14, 400);
            f.setStrikeOut(s.done);
            ps.title = layoutRich(s.title, f, 1.28 * 14, titleW, 2, brightness, s.done);
            const double h = std::max(16.0, ps.title.size.height()) + 8;
            ps.rect = QRectF(cx, y, cw, h);
            ps.checkRect = QRectF(cx + 2, y + (h - 16) / 2, 16, 16);
            ps.title.origin = QPointF(cx + 2 + 16 + 8, y + (h - ps.title.size.height()) / 2);
            // The due text follows the end of the title's widest line instead of sitting at the
            // right edge.
            if (dueW > 0)
                ps.dueRect = QRectF(ps.title.origin.x() + std::min(ps.title.size.width(), titleW) + 8, y, dueW, h);
            L.steps.append(ps);
            y += h;
        }
        // The open composer takes the place of the add-step link, so the two are never laid out
        // together.
        if (m.composer) {
            L.composer = QRectF(cx, y, cw, 32);
            y += 32;
        } else if (m.addStepLink) {
            // The inner padding of 4, the icon of 14 and the gap of 4 are repeated as offsets in
            // paintTaskTile; a change here needs the same change there.
            const double w = 4 + 14 + 4 + textWidth(QStringLiteral("Añadir paso"), metaStyle(QColor(), 400)) + 4;
            L.addStep = QRectF(cx, y + 2, w, 23);
            y += 27;
        }
        // The bottom margin counts in the card's height but not in stepsBlock, so the vertical
        // rule ends 8 above the card's edge.
        blockH = y - blockTop + kStepsBottom;
        L.stepsBlock = QRectF(kStepsIndent, blockTop, width - kStepsIndent - kStepsRight, y - blockTop);
    }
    L.card = QRectF(0, top, width, rowH + blockH);
    L.height = outer + L.card.height() + outer;
    if (m.floatingTrash) {
        // Over the card's right side, 2 from its edge, on the line of the star and the title as a
        // list row's trash is; where the star (or the avatar) stands there, the trash moves left
        // of it instead of covering it.
        L.trash = QRectF(width - 2 - kTrashSlot, 0, kTrashSlot, kTrashSlot);
        centre(L.trash);
        // The order runs from right to left, because a move away from one button can land on the
        // next. At a width of 360 the trash starts at 326 to 358, the star at 312 moves it to 278
        // to 310, and a My Day button at 272 then moves it to 238 to 270.
        for (const QRectF* other : {&L.star, &L.avatar, &L.myDay})
            if (!other->isEmpty() && L.trash.intersects(*other)) L.trash.moveRight(other->left() - 2);
    }

    // Regions, the lower ones first.
    auto& R = L.regions;
    // Covers the whole card and comes first, so it answers just where no other region does.
    if (m.swipe) R.append({keys::taskSwipe(m.id), L.card, {}});
    R.append({keys::taskCheck(), L.check, m.checkTooltip});
    addTagRegions(R, L.title, m.title, brightness);
    for (const PlacedMeta& pm : L.meta) {
        const MetaItem& item = m.meta[pm.index];
        // An item with neither key nor tooltip gets no region, and the pointer reaches what lies
        // below it.
        if (!item.key.isEmpty() || !item.tooltip.isEmpty()) R.append({item.key, pm.rect, item.tooltip});
    }
    if (!L.myDay.isEmpty()) R.append({keys::taskMyDay(), L.myDay, m.myDayTooltip});
    if (!L.avatar.isEmpty()) R.append({keys::taskAvatar(), L.avatar, m.avatarTooltip});
    if (m.star == StarSlot::star) R.append({keys::taskStar(), L.star, m.starTooltip});
    if (m.trashShown || m.floatingTrash)
        R.append({keys::taskTrash(m.id), L.trash, QStringLiteral("Eliminar (se puede deshacer)")});
    for (const PlacedStep& ps : L.steps) {
        R.append({keys::taskStep(m.steps[ps.index].id), ps.rect, {}});
        // The target is larger than the drawn check, 20 by 24 around a 16 square, and comes after
        // its step so that it wins inside it.
        R.append({keys::taskStepCheck(m.steps[ps.index].id), ps.checkRect.adjusted(-2, -4, 2, 4), {}});
    }
    if (!L.addStep.isEmpty()) R.append({keys::taskAddStep(), L.addStep, {}});
    if (!L.composer.isEmpty()) R.append({keys::taskStepComposer(), L.composer, {}});
    return L;
}

void paintTaskTile(QPainter& p, const TaskTileModel& m, const TileLayout& L, const TolvaTokens& t,
                   Brightness brightness, const TilePaintState& state) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPainterPath shape = tileShape(L.card, m.roundTop, m.roundBottom);

    // Swipe backgrounds under the moved row.
    if (state.swipeOffset != 0) {
        // A positive offset is a swipe to the right, which uncovers the left side, so the icon and
        // text stand there; a swipe to the left mirrors this.
        const bool right = state.swipeOffset > 0;
        p.fillPath(shape, right ? t.warn : t.accent);
        TextStyle s;
        s.font = makeFont({kFigtreeFamily}, 14, 600);
        s.color = t.onAccent;
        const QString text = right ? m.swipeRightText : m.swipeLeftText;
        const double tw = textWidth(text, s);
        const QRectF band = L.row.adjusted(24, 0, -24, 0);
        if (right) {
            TolvaIcons::paint(p, QRectF(band.left(), band.center().y() - 10, 20, 20), glyph::kSun, 20, t.onAccent);
            drawText(p, QRectF(band.left() + 28, band.top(), tw + 2, band.height()), text, s, kOneLine);
        } else {
            TolvaIcons::paint(p, QRectF(band.right() - 20, band.center().y() - 10, 20, 20), glyph::kCheckCircle, 20,
                              t.onAccent);
            drawText(p, QRectF(band.right() - 28 - tw - 2, band.top(), tw + 2, band.height()), text, s, kOneLine);
        }
        // The background above is painted in place; all that follows moves with the swipe, until
        // the final restore.
        p.translate(state.swipeOffset, 0);
    }

    // The card.
    const QColor bg = state.background.value_or(tileBackground(m, t));
    if (bg.alpha() > 0) p.fillPath(shape, bg);
    if (m.border) {
        const QColor line = state.border.value_or(tileBorder(m, t));
        p.setPen(QPen(line, 1));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so the inset of 0.5 keeps the 1-wide border inside the
        // card.
        p.drawPath(tileShape(L.card.adjusted(0.5, 0.5, -0.5, -0.5), m.roundTop, m.roundBottom));
    }
    if (m.divider) {
        p.setPen(QPen(t.border, 1));
        const double y = L.card.bottom() - 0.5;
        p.drawLine(QPointF(48, y), QPointF(L.card.right(), y));
    }

    // Check.
    const double progress = state.checkProgress >= 0 ? state.checkProgress : (m.done ? 1.0 : 0.0);
    // The drawing is 24 wide in the middle of the 44 box, which stays the larger click target.
    paintTaskCheck(p, QRectF(L.check.center() - QPointF(12, 12), QSizeF(24, 24)), progress,
                   {t.control, t.accent, t.onAccent, kLeaf});

    // Title.
    p.setPen(t.*m.titleColor);
    L.title.layout->draw(&p, L.title.origin);

    // Meta items.
    for (const PlacedMeta& pm : L.meta) {
        const MetaItem& item = m.meta[pm.index];
        if (item.kind == MetaKind::label) {
            paintLabelPill(p, pm.rect, item.text, brightness);
            continue;
        }
        if (item.chip) paintPixelChip(p, pm.rect, t.*item.chip);
        const QColor c = t.*item.color;
        if (item.glyph) paintGlyph(p, pm.iconRect, *item.glyph, 12, t, brightness);
        else if (item.icon) TolvaIcons::paint(p, pm.iconRect, *item.icon, item.iconSize, c);
        if (!pm.textRect.isEmpty())
            drawText(p, pm.textRect.adjusted(0, 0, 1, 0), item.text, metaStyle(c, item.weight), kOneLine);
    }

    // Trailing buttons.
    if (!L.myDay.isEmpty()) TolvaIcons::paint(p, L.myDay, glyph::kSun, 18, t.*m.myDayColor);
    if (m.avatar) paintAvatar(p, L.avatar, m.avatar->profile(), state.avatarPicture, t);
    // Tests the slot and not the rect, since an empty slot has a rect too.
    if (m.star == StarSlot::star)
        TolvaIcons::paint(p, L.star, m.important ? glyph::kStarFilled : glyph::kStar, 20,
                          m.important ? t.warn : t.inkMuted);
    // Has to come after the title, which it covers, and before the trash glyph. A fully
    // transparent card has no colour to fade to, so it is left out there.
    if (m.floatingTrash && bg.alpha() > 0) {
        // A long title runs under the floating trash: the card's own colour fades the words out
        // just before it, so the glyph never sits on top of text.
        const QRectF under(L.trash.left() - 12, L.trash.top(), L.trash.width() + 12, L.trash.height());
        QLinearGradient fade(under.left(), 0, L.trash.left(), 0);
        // Keeps the card's colour and drops just its alpha, so the fade does not darken halfway as
        // it would towards transparent black.
        QColor clear = bg;
        clear.setAlpha(0);
        fade.setColorAt(0, clear);
        fade.setColorAt(1, bg);
        p.save();
        p.setClipPath(shape);
        p.fillRect(QRectF(under.left(), under.top(), 12, under.height()), fade);
        p.fillRect(L.trash, bg);
        p.restore();
    }
    if (m.trashShown || m.floatingTrash) {
        const bool hot = state.hoveredRegion == keys::taskTrash(m.id);
        TolvaIcons::paint(p, L.trash, glyph::kTrash, 18, hot ? t.danger : t.inkFaint);
    }

    // Inline steps.
    if (m.stepsBlock) {
        QColor rule = t.borderStrong;
        rule.setAlphaF(rule.alphaF() * 0.7);
        p.fillRect(QRectF(L.stepsBlock.left(), L.stepsBlock.top(), kRule, L.stepsBlock.height()), rule);
        for (const PlacedStep& ps : L.steps) {
            const StepItem& s = m.steps[ps.index];
            // An empty fadedStep means that no step is faded.
            const bool faded = !state.fadedStep.isEmpty() && s.id == state.fadedStep;
            if (faded) {
                p.save();
                // Multiplies the current opacity, so a tile already painted translucent stays so;
                // the restore after the step undoes it.
                p.setOpacity(p.opacity() * 0.35);
            }
            // An entry in stepFills wins over the resting selection colour, even an invalid one,
            // which paints no fill.
            const auto fill = state.stepFills.constFind(s.id);
            const QColor stepFill = fill != state.stepFills.cend() ? *fill : s.selected ? t.selection : QColor();
            if (stepFill.isValid() && stepFill.alpha() > 0) {
                QPainterPath r;
                r.addRoundedRect(ps.rect, 6, 6);
                p.fillPath(r, stepFill);
            }
            paintTaskCheck(p, ps.checkRect, s.done ? 1.0 : 0.0, {t.control, t.accent, t.onAccent, kLeaf});
            p.setPen(s.done ? t.inkFaint : t.inkMuted);
            ps.title.layout->draw(&p, ps.title.origin);
            if (!ps.dueRect.isEmpty())
                drawText(p, ps.dueRect.adjusted(0, 0, 1, 0), s.dueText, metaStyle(t.*s.dueColor, s.dueWeight), kOneLine);
            if (faded) p.restore();
        }
        if (!L.addStep.isEmpty()) {
            const QRectF a = L.addStep.adjusted(4, 4, -4, -4);
            TolvaIcons::paint(p, QRectF(a.left(), a.center().y() - 7, 14, 14), glyph::kPlus, 14, t.inkFaint);
            drawText(p, QRectF(a.left() + 18, a.top(), a.width() - 18 + 1, a.height()), QStringLiteral("Añadir paso"),
                     metaStyle(t.inkFaint, 400), kOneLine);
        }
        // Paints just the plus sign; the text field beside it is a child widget that draws itself.
        if (!L.composer.isEmpty())
            TolvaIcons::paint(p, QRectF(L.composer.left(), L.composer.center().y() - 8, 16, 16), glyph::kPlus, 16,
                              t.accent);
    }
    p.restore();
}

}  // namespace verdanel
