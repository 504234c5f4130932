/*
 * Builds the kit's text styles and turns a text with its style into measured or drawn lines.
 * measureText and drawText both go through layout, which trims the text to what could show, looks
 * the result up in a per-thread cache and on a miss has layLines break, elide and measure it.
 * drawText then only places the lines and hands them to drawRun. advance and drawRun must treat
 * digits alike, since alignment uses the widths of the one and the glyph positions of the other.
 */
#include "ui/kit/tolva_type.h"

#include <QApplication>
#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/kit/theme.h"

namespace verdanel {

TextStyle TextStyle::withColor(const QColor& c) const {
    TextStyle s = *this;
    s.color = c;
    return s;
}

// Letter spacing stays at the pixels set for the old size, while the line box follows the new one
// because lineHeight is a multiple.
TextStyle TextStyle::withSize(double px) const {
    TextStyle s = *this;
    // QFont needs a pixel size above 0, so 0.3, which rounds to 0, becomes 1; 12.5 becomes 13.
    s.font.setPixelSize(std::max(1, int(std::lround(px))));
    return s;
}

TextStyle TextStyle::withWeight(int w) const {
    TextStyle s = *this;
    s.font.setWeight(QFont::Weight(w));
    return s;
}

QFont makeFont(const QStringList& families, double pixelSize, int weight) {
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setWeight(QFont::Weight(weight));
    f.setKerning(true);
    return f;
}

double TolvaType::titleSpacing(double size) {
    if (size >= 28) return -0.6;
    if (size >= 24) return -0.4;
    if (size >= 20) return -0.3;
    if (size >= 16) return -0.1;
    return 0;
}

TextStyle TolvaType::titleStyle(const QColor& color, double size, std::optional<int> weight) {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, size, weight.value_or(700));
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, titleSpacing(size));
    s.color = color;
    s.lineHeight = 1.2;
    return s;
}

TextStyle TolvaType::label(const QColor& color, bool strong) {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, 12, strong ? 700 : 600);
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    s.color = color;
    s.lineHeight = 1.2;
    return s;
}

TextStyle TolvaType::figure(const QColor& color, double size, bool strong, std::optional<QFont> base) {
    QFont inherited = base ? *base : (ThemeManager::instance() ? ThemeManager::instance()->theme().font
                                                               : QApplication::font());
    TextStyle s;
    // Only the families come from the inherited font; its size, weight and spacing are dropped. A
    // font with no family list passes on its single family name.
    s.font = makeFont(inherited.families().isEmpty() ? QStringList{inherited.family()} : inherited.families(),
                      size, strong ? 700 : 600);
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, titleSpacing(size));
    s.color = color;
    s.lineHeight = 1.2;
    s.tabularFigures = true;
    return s;
}

// lineHeight stays unset here, so layLines falls back to the font's own ascent plus descent.
TextStyle TolvaType::pixel(const QColor& color, double size, bool strong) {
    TextStyle s;
    s.font = makeFont({kPixelFamily}, size, strong ? 600 : 400);
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    s.color = color;
    s.tabularFigures = true;
    return s;
}

// No colour is set, so drawText leaves the painter's pen as it is.
TextStyle TolvaType::emoji(double size) {
    TextStyle s;
    s.font = makeFont({QStringLiteral("Segoe UI Emoji"), QStringLiteral("Noto Color Emoji"),
                       QStringLiteral("Apple Color Emoji")},
                      size, 400);
    s.lineHeight = 1.0;
    return s;
}

namespace {

// The width that stands for an unbounded line: 2048 pixels hold at least 2048 units, which at any
// real size span more than a screen. And the units a line may hold past one a pixel.
constexpr double kWidestLine = 2048;
constexpr qsizetype kLineSlack = 64;

bool joinsPrevious(QChar c) {
    const char16_t u = c.unicode();
    return c.isLowSurrogate() || c.isMark() || u == 0x200D || (u >= 0xFE00 && u <= 0xFE0F);
}

// `at` moved back to the start of a character: never between a surrogate pair, before a mark,
// a joiner or a variation selector, or just after a joiner.
qsizetype characterStart(const QString& text, qsizetype at) {
    while (at > 0 && at < text.size() && (joinsPrevious(text.at(at)) || text.at(at - 1).unicode() == 0x200D)) --at;
    return at;
}

}  // namespace

qsizetype showableLength(const QString& text, double width, int lines) {
    if (lines <= 0) return text.size();
    // A negative width and one past 2048 both count as 2048, which with the slack gives 2112 units
    // a line.
    const double w = width < 0 ? kWidestLine : std::min(width, kWidestLine);
    // At 100.2 pixels and 2 lines this is (101 + 64) * 2 = 330 units; a text of up to 330 is
    // returned whole.
    const qsizetype most = (qsizetype(std::ceil(w)) + kLineSlack) * lines;
    if (text.size() <= most) return text.size();
    return characterStart(text, most);
}

qsizetype prefixFittingEllipsis(const QString& text, const QFontMetricsF& fm, double width) {
    const QString ellipsis(QChar(0x2026));
    const auto fits = [&](qsizetype k) { return fm.horizontalAdvance(text.left(k) + ellipsis) <= width; };
    qsizetype lo = 0, hi = showableLength(text, width, 1);
    // Settles the case where everything that could show fits; otherwise hi enters the search as a
    // length known not to fit.
    if (fits(hi)) return hi;
    // fits(lo) or lo is 0, and never fits(hi): halve the gap.
    while (hi - lo > 1) {
        // With a gap of at least 2, mid lies strictly between the ends, so the gap shrinks on
        // every pass. If 6 units fit out of 10, mid goes 5, 7, 6 and lo ends at 6.
        const qsizetype mid = lo + (hi - lo) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    // The search counts units and may stop inside a surrogate pair or before a mark, so the result
    // steps back to a whole character. It is 0 when not even one unit fits beside the ellipsis.
    return characterStart(text, lo);
}

namespace {

struct Line {
    QString text;
    double width = 0;
    double top = 0;
};

struct Laid {
    std::vector<Line> lines;
    double lineBox = 0;
    double baseline = 0;  // from the top of a line box
    QSizeF size;
};

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The widest digit sets the cell, so a number keeps its width while its digits change.
double digitCell(const QFontMetricsF& fm) {
    double w = 0;
    for (char c = '0'; c <= '9'; ++c) w = std::max(w, fm.horizontalAdvance(QChar(c)));
    return w;
}

// Width of `text`, digits in equal cells when `tabular`.
double advance(const QString& text, const QFontMetricsF& fm, bool tabular) {
    if (!tabular) return fm.horizontalAdvance(text);
    const double cell = digitCell(fm);
    double w = 0;
    QString run;
    for (QChar c : text) {
        if (isDigit(c)) {
            // Text between digits is measured as one run, which keeps the kerning inside it; a
            // digit ends the run.
            if (!run.isEmpty()) w += fm.horizontalAdvance(run), run.clear();
            w += cell;
        } else {
            run += c;
        }
    }
    if (!run.isEmpty()) w += fm.horizontalAdvance(run);
    return w;
}

// Walks the text as advance does, moving its own copy of baseline by the same amounts, so the
// drawing ends where the measured width says. The painter must already hold the font that fm was
// made from.
void drawRun(QPainter& p, QPointF baseline, const QString& text, const QFontMetricsF& fm, bool tabular) {
    if (!tabular) {
        p.drawText(baseline, text);
        return;
    }
    const double cell = digitCell(fm);
    QString run;
    auto flush = [&] {
        if (run.isEmpty()) return;
        p.drawText(baseline, run);
        baseline.rx() += fm.horizontalAdvance(run);
        run.clear();
    };
    for (QChar c : text) {
        if (isDigit(c)) {
            flush();
            const double w = fm.horizontalAdvance(c);
            // A narrow digit sits in the middle of its cell: 6 wide in a cell of 8, it starts 1
            // further right, and the baseline point still moves on by 8.
            p.drawText(QPointF(baseline.x() + (cell - w) / 2, baseline.y()), QString(c));
            baseline.rx() += cell;
        } else {
            run += c;
        }
    }
    flush();
}

Laid layLines(const QString& source0, const TextStyle& style, double maxWidth, const TextOptions& o, bool cut) {
    Laid out;
    const QFontMetricsF fm(style.font);
    const double natural = fm.ascent() + fm.descent();
    out.lineBox = style.lineHeight ? *style.lineHeight * style.size() : natural;
    // Half the spare height goes above the text: ascent 11 and descent 3 in a box of 14.4 (12
    // pixels at 1.2) put the baseline at 11.2. A box lower than the font's own height makes that
    // share negative and moves the baseline up.
    out.baseline = fm.ascent() + (out.lineBox - natural) / 2;
    const bool bounded = maxWidth >= 0;
    const double width = bounded ? maxWidth : 1e7;

    QString source = source0;
    if (!o.wrap) source.replace(QChar(u'\n'), QChar(u' '));
    QTextLayout tl(source, style.font);
    QTextOption opt;
    // Words are never broken: one longer than its line keeps the line and is cut with "…" below.
    opt.setWrapMode(o.wrap && bounded ? QTextOption::WordWrap : QTextOption::NoWrap);
    tl.setTextOption(opt);
    tl.beginLayout();
    std::vector<std::pair<int, int>> ranges;
    for (;;) {
        QTextLine line = tl.createLine();
        if (!line.isValid()) break;
        // The width has to be set before textLength is read, as it decides where the line ends.
        line.setLineWidth(width);
        ranges.emplace_back(line.textStart(), line.textLength());
    }
    tl.endLayout();
    // Keeps count at 1 or more, so an empty text still takes the height of one line.
    if (ranges.empty()) ranges.emplace_back(0, 0);

    const int allowed = o.maxLines > 0 ? o.maxLines : int(ranges.size());
    const int count = std::min<int>(allowed, int(ranges.size()));
    const QString ellipsis(QChar(0x2026));
    double widest = 0;
    for (int i = 0; i < count; ++i) {
        Line l;
        const bool last = i == count - 1;
        const bool lastShown = last && count < int(ranges.size());
        // The last shown line takes the whole rest of the text, not just its own range, so the
        // elision has something to cut. With 5 ranges and maxLines 2, the second line runs from
        // ranges[1].first to the end.
        QString s = lastShown || (last && cut) ? source.mid(ranges[i].first) : source.mid(ranges[i].first, ranges[i].second);
        while (s.endsWith(QChar(u'\n')) || s.endsWith(QChar(u' '))) s.chop(1);
        s.replace(QChar(u'\n'), QChar(u' '));
        if (last && cut) {
            // The text goes on past what was laid out: its last line always ends in "…".
            if (bounded && advance(s + ellipsis, fm, style.tabularFigures) > width)
                s.truncate(prefixFittingEllipsis(s, fm, width));
            s += ellipsis;
        } else if (bounded && (lastShown || advance(s, fm, style.tabularFigures) > width)) {
            s = fm.elidedText(s, Qt::ElideRight, width);
        }
        l.text = s;
        l.width = advance(s, fm, style.tabularFigures);
        l.top = i * out.lineBox;
        widest = std::max(widest, l.width);
        out.lines.push_back(l);
    }
    out.size = QSizeF(widest, count * out.lineBox);
    return out;
}

// Laying text out means shaping it, and a colour emoji's glyph is decoded each time it is shaped:
// layouts ask the same texts at the same widths many times over (a height for each width they
// try), so the laid lines are kept. A font's key holds everything that changes its metrics. Only
// what the box can show is laid out (and kept).
Laid layout(const QString& text, const TextStyle& style, double maxWidth, const TextOptions& o) {
    thread_local QCache<QString, Laid> cache(4000);
    const bool oneLine = !o.wrap || maxWidth < 0;
    // Wrapped text with a width and no maxLines passes 0 here and is laid out whole, as its height
    // depends on all of it.
    const qsizetype shown = showableLength(text, maxWidth, o.maxLines > 0 ? o.maxLines : (oneLine ? 1 : 0));
    const bool cut = shown < text.size();
    QString key;
    key.reserve(shown + 96);
    key += style.font.key();
    key += QChar(0x1F);
    // Whatever layLines reads must be part of the key, so a new option that changes the lines has
    // to be added too. The colour is left out because it only matters when painting; cut is in
    // because the same start ends in "…" or not depending on it.
    key += QString::number(style.lineHeight.value_or(-1)) + QChar(0x1F) + QString::number(maxWidth) + QChar(0x1F) +
           QString::number(int(o.align)) + QChar(0x1F) + QString::number(o.maxLines) + QChar(0x1F) +
           QChar(u'0' + int(o.wrap)) + QChar(u'0' + int(style.tabularFigures)) + QChar(u'0' + int(cut)) + QChar(0x1F);
    key += QStringView(text).left(shown);
    if (const Laid* known = cache.object(key)) return *known;
    Laid out = layLines(cut ? text.left(shown) : text, style, maxWidth, o, cut);
    // The cache owns this copy and may drop it at a later insert, so callers get a value and not a
    // pointer into the cache.
    cache.insert(key, new Laid(out));
    return out;
}

}  // namespace

QSizeF measureText(const QString& text, const TextStyle& style, double maxWidth, const TextOptions& options) {
    return layout(text, style, maxWidth, options).size;
}

void drawText(QPainter& painter, const QRectF& rect, const QString& text, const TextStyle& style,
              const TextOptions& options) {
    // Going through the same layout with the rect's width makes a text break here exactly as
    // measureText reported for that width.
    const Laid laid = layout(text, style, rect.width(), options);
    const QFontMetricsF fm(style.font);
    painter.save();
    painter.setFont(style.font);
    // A style kept from an earlier theme writes in the present one's ink.
    if (style.color.isValid()) painter.setPen(followTheme(style.color));
    // Nothing here clips: a block taller than rect sticks out above when aligned to the bottom,
    // and on both sides when centred.
    double y0 = rect.top();
    if (options.align & Qt::AlignBottom) y0 = rect.bottom() - laid.size.height();
    else if (options.align & Qt::AlignVCenter) y0 = rect.top() + (rect.height() - laid.size.height()) / 2;
    for (const Line& l : laid.lines) {
        // x is worked out from the line's own width, so lines of different length are each centred
        // or right-aligned by themselves.
        double x = rect.left();
        if (options.align & Qt::AlignRight) x = rect.right() - l.width;
        else if (options.align & Qt::AlignHCenter) x = rect.left() + (rect.width() - l.width) / 2;
        drawRun(painter, QPointF(x, y0 + l.top + laid.baseline), l.text, fm, style.tabularFigures);
    }
    painter.restore();
}

}  // namespace verdanel
