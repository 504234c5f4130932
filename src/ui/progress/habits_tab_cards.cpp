/*
 * Draws the habits tab's figures, consistency map, day outcomes, rhythm, moments, table rows and
 * relapses. The widgets keep the model given to their setter and paint from it, reading the theme
 * tokens anew on each paint. Where a body's height depends on its content, heightForWidth repeats
 * the arithmetic of paintEvent, so the two must change together. The map is split in two:
 * HabitMapView picks the layout for its width and scrolls, while HabitMapChart draws the cells and
 * registers their hover regions.
 */
#include "ui/progress/habits_tab_cards.h"

#include "ui/habits/habit_colors.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/keys.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"
#include "ui/kit/tolva_type.h"
#include "ui/progress/progress_text.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double kLabelRow = 16;   // the map's month labels
constexpr double kStripBar = 7;    // one day of a habit's strip
constexpr double kStripGap = 2;
constexpr double kRateColumn = 56;
// Shared by the single-row widgets and the relapse list, which also divides by it to find the row
// under the pointer.
constexpr int kRowHeight = 52;

const TextOptions kOneLine{Qt::AlignLeft | Qt::AlignVCenter, 1, false};
const TextOptions kOneLineEnd{Qt::AlignRight | Qt::AlignVCenter, 1, false};
const TextOptions kOneLineCentre{Qt::AlignHCenter | Qt::AlignVCenter, 1, false};

void fillRounded(QPainter& p, const QRectF& r, double radius, const QColor& c) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, c);
}

// A figure shrunk until it fits the width.
TextStyle fitted(const QString& text, TextStyle style, double width) {
    const double w = measureText(text, style, -1, kOneLine).width();
    // Scales the size by the ratio of room to text, rounded down and never under 6: size 28 with
    // text 140 wide in 100 gives 20. The w > 0 test keeps the division valid when the width is
    // negative.
    if (w > width && w > 0) style = style.withSize(std::max(6.0, std::floor(style.size() * width / w)));
    return style;
}

void paintRate(QPainter& p, const QRectF& column, const QString& rate, const TolvaTokens& t) {
    drawText(p, column, rate, TolvaType::figure(t.ink, 14, true), kOneLineEnd);
}

// Name over its detail line, in the given column.
void paintNameAndDetail(QPainter& p, const QRectF& col, const QString& name, const QString& detail,
                        const TolvaTokens& t) {
    // Both lines hang on the column's middle: in a 52 px row the name takes 7 to 25 and the detail
    // 27 to 43.
    const double mid = col.center().y();
    drawText(p, QRectF(col.left(), mid - 19, col.width(), 18), name, progressText(t.ink, 14, 600), kOneLine);
    drawText(p, QRectF(col.left(), mid + 1, col.width(), 16), detail, progressText(t.inkFaint, 12), kOneLine);
}

// The small card of the kit: `card` fill, 1 px border, rounded corners.
void paintSmallCard(QPainter& p, const QRectF& r, const TolvaTokens& t) {
    QPainterPath path;
    // The half-pixel inset centres the 1 px pen inside the edge, so the border stays within `r`
    // and lands on whole pixels.
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, t.card);
    p.setPen(QPen(t.border, 1));
    p.drawPath(path);
    // Leaves the painter without a pen, so shapes drawn after the card get no outline.
    p.setPen(Qt::NoPen);
}

// The body of one figure tile.
class KpiTileBody : public QWidget {
public:
    explicit KpiTileBody(QWidget* parent = nullptr) : QWidget(parent) {}
    void set(const HabitKpi& kpi, bool wide) {
        m_kpi = kpi;
        m_wide = wide;
        // The texts are painted rather than held by child labels, so assistive tools can read them
        // only from this name.
        setAccessibleName(kpi.label + u": "_s + kpi.value + u", "_s + kpi.note);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens t = TolvaTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        drawText(p, QRectF(0, 0, w, 16), m_kpi.label.toUpper(), TolvaType::label(t.inkFaint), kOneLine);
        // The wide layout starts from the larger size; either is shrunk when the value is too long
        // for the tile.
        const TextStyle figure = fitted(m_kpi.value, TolvaType::figure(t.ink, m_wide ? 28 : 24, true), w);
        drawText(p, QRectF(0, 20, w, 34), m_kpi.value, figure, kOneLine);
        // The sign of the trend picks the note's colour, and a trend of 0 also drops it to normal
        // weight.
        const QColor noteColor = m_kpi.trend > 0 ? t.accent : m_kpi.trend < 0 ? t.danger : t.inkMuted;
        drawText(p, QRectF(0, 58, w, 16), m_kpi.note, progressText(noteColor, 12, m_kpi.trend != 0 ? 600 : 400),
                 kOneLine);
    }

private:
    HabitKpi m_kpi;
    bool m_wide = true;
};

}  // namespace

QColor fillColor(const InkFill& fill, const TolvaTokens& tokens) {
    QColor c = inkColor(fill.ink, tokens);
    // Multiplies the ink's own alpha instead of replacing it: an ink at 0.5 with a fill of 0.5
    // ends at 0.25. An invalid colour is passed on as it is, which HabitTableRowView uses to leave
    // a slot blank.
    if (c.isValid()) c.setAlphaF(c.alphaF() * fill.alpha);
    return c;
}

ElidedLine* habitsCardTitle(const QString& text, QWidget* parent) {
    auto* line = new ElidedLine(parent);
    line->set(text, TolvaType::label(TolvaTokens::of(parent).inkMuted, true));
    return line;
}

// ---- figures

HabitKpiGrid::HabitKpiGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(keys::habitsTabFigures());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Reuses the tiles already there and only adds or deletes the difference, so a refresh with the
// same number of figures creates no widgets.
void HabitKpiGrid::setModel(const QList<HabitKpi>& kpis, bool wide) {
    m_wide = wide;
    while (m_tiles.size() > kpis.size()) delete m_tiles.takeLast();
    while (m_tiles.size() < kpis.size()) {
        auto* tile = new TolvaCard(new KpiTileBody, QMargins(14, 12, 14, 12), 16, false, this);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        tile->show();
        m_tiles.append(tile);
    }
    for (qsizetype i = 0; i < kpis.size(); ++i) {
        m_tiles[i]->setObjectName(keys::habitsTabKpi(kpis[i].key));
        // The cast holds because the loop above gives each new tile a KpiTileBody as its content.
        static_cast<KpiTileBody*>(m_tiles[i]->content())->set(kpis[i], wide);
    }
    updateGeometry();
    // New tiles need their geometry even when the grid keeps its size and Qt sends no resize. The
    // handler ignores its argument, so null is fine.
    resizeEvent(nullptr);
}

int HabitKpiGrid::heightForWidth(int width) const {
    const int cols = HabitsTabModel::kpiColumns(width);
    // Rounds up to whole rows: 5 tiles in 2 columns make (5 + 1) / 2 = 3 rows with two 12 px gaps
    // between them. Without tiles the height is 0.
    const int rows = int((m_tiles.size() + cols - 1) / cols);
    return rows <= 0 ? 0 : rows * tileHeight() + (rows - 1) * 12;
}

void HabitKpiGrid::resizeEvent(QResizeEvent*) {
    const int cols = HabitsTabModel::kpiColumns(width());
    // What the gaps leave is shared equally: 400 px in 2 columns gives 194 each, the second
    // starting at 206.
    const double tileW = (width() - (cols - 1) * 12.0) / cols;
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const int r = int(i) / cols, c = int(i) % cols;
        m_tiles[i]->setGeometry(int(c * (tileW + 12)), r * (tileHeight() + 12), int(tileW), tileHeight());
    }
}

// ---- consistency map

HabitMapChart::HabitMapChart(QWidget* parent) : RegionChart(parent) {
    setObjectName(keys::habitsTabMapCells());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int HabitMapChart::heightOf(const HabitMapLayout& map) {
    // Seven day rows under the label row, each counted with its gap, including the one after the
    // last row.
    return int(std::ceil(kLabelRow + 7 * (map.cell + HabitMapLayout::kGap)));
}

int HabitMapChart::heightFor(int) const { return heightOf(m_map); }

void HabitMapChart::setLayoutModel(const HabitMapLayout& map) {
    // The map is stored first because layoutRegions reads it. The width is rounded just as in
    // HabitMapView::heightForWidth, so both agree on whether the chart overflows.
    m_map = map;
    setFixedSize(int(std::round(map.width())), heightOf(map));
    layoutRegions();
    update();
}

void HabitMapChart::layoutRegions() {
    m_regions.clear();
    const double step = m_map.cell + HabitMapLayout::kGap;
    for (qsizetype i = 0; i < m_map.places.size(); ++i) {
        const std::optional<HabitDayScore>& s = m_map.places[i];
        if (!s) continue;
        // Places run down each week before moving right: place 16 is column 2, row 2. Empty places
        // are skipped but still use up an index, which keeps the later days in their slots.
        // paintEvent uses the same formula; if they differ, the tips no longer match the squares.
        const QRectF r(double(i / 7) * step, kLabelRow + double(i % 7) * step, m_map.cell, m_map.cell);
        m_regions.append({u"celda-"_s + s->day.toString(Qt::ISODate), r, habitMapTip(*s)});
    }
}

void HabitMapChart::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double step = m_map.cell + HabitMapLayout::kGap;
    // Labels may spill over the slots after them.
    for (qsizetype c = 0; c < m_map.monthLabels.size(); ++c)
        if (!m_map.monthLabels[c].isEmpty())
            drawText(p, QRectF(double(c) * step, 0, 48, kLabelRow - 2), m_map.monthLabels[c],
                     progressText(t.inkFaint, 12), kOneLine);
    // Small cells get a smaller corner so that they still look square: a 6 px cell uses 1.5, and
    // from 8 px on it is 2.
    const double radius = std::min(2.0, m_map.cell / 4);
    for (qsizetype i = 0; i < m_map.places.size(); ++i) {
        const std::optional<HabitDayScore>& s = m_map.places[i];
        if (!s) continue;
        const QRectF r(double(i / 7) * step, kLabelRow + double(i % 7) * step, m_map.cell, m_map.cell);
        fillRounded(p, r, radius, fillColor(habitScoreFill(*s), t));
    }
}

HabitMapView::HabitMapView(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The view's height is fixed to fit the chart, so only sideways scrolling is needed.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_chart = new HabitMapChart;
    // The scroll area takes ownership of the chart. It also turns the chart's background filling
    // on, so the next line has to come after this one to turn it off again.
    setWidget(m_chart);
    m_chart->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void HabitMapView::setScores(const QList<HabitDayScore>& heat, const QDate& today) {
    m_heat = heat;
    m_today = today;
    // No real width equals -1, so relayout cannot take the new scores for a layout already done at
    // this width.
    m_laidOutWidth = -1;
    relayout();
}

int HabitMapView::heightForWidth(int width) const {
    const HabitMapLayout map = HabitMapLayout::of(m_heat, width, m_today);
    // A chart wider than the view brings up the horizontal bar, whose height is added so that it
    // does not cover the last row.
    const bool scrolls = std::round(map.width()) > width;
    return HabitMapChart::heightOf(map) + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0);
}

void HabitMapView::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    relayout();
}

void HabitMapView::relayout() {
    const int w = width();
    // Fixing the height below resizes the view and leads back here; the unchanged width ends that
    // second pass.
    if (w <= 0 || w == m_laidOutWidth) return;
    m_laidOutWidth = w;
    // The chart is resized before the bar is moved, since its width determines the bar's maximum.
    m_chart->setLayoutModel(HabitMapLayout::of(m_heat, w, m_today));
    setFixedHeight(heightForWidth(w));
    // Opens at the newest weeks.
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
}

PaintedBody::PaintedBody(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Layouts consult heightForWidth only when the size policy says the height depends on the
    // width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HabitMapLegend::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TextStyle style = progressText(t.inkFaint, 12);
    const double todo = measureText(u"Todo"_s, style).width();
    const double nada = measureText(u"Nada"_s, style).width();
    const double squares = 5 * 10 + 4 * 3;
    // The legend is right-aligned, so its start is found by subtracting both words, the 62 px of
    // squares and two 6 px gaps from the width.
    double x = width() - todo - 6 - squares - 6 - nada;
    drawText(p, QRectF(x, 0, nada + 1, height()), u"Nada"_s, style, kOneLine);
    x += nada + 6;
    // The samples run from 0 to 4 done out of 4 through the same habitScoreFill as the map, so the
    // legend follows any change in its colours.
    for (int done = 0; done <= 4; ++done) {
        fillRounded(p, QRectF(x, (height() - 10) / 2.0, 10, 10), 2, fillColor(habitScoreFill({{}, done, 4}), t));
        x += 13;
    }
    // The loop leaves x 3 px past the last square, so another 3 make up the 6 px gap.
    drawText(p, QRectF(x + 3, 0, todo + 1, height()), u"Todo"_s, style, kOneLine);
}

// ---- day outcomes

namespace {

struct LegendEntry {
    QString text;
    QColor square;
};

// Used for both measuring and painting, so the wrapping worked out for the height is the wrapping
// drawn.
QList<LegendEntry> outcomeLegend(const DayOutcomes& o, const TolvaTokens& t) {
    return {{u"Completos "_s + QString::number(o.full), t.accent},
            {u"A medias "_s + QString::number(o.partial), t.warn},
            {u"Nada "_s + QString::number(o.empty), t.borderStrong}};
}

// Lays the legend entries out from `top`, wrapping; returns the bottom.
double layLegend(const QList<LegendEntry>& entries, double width, double top, QList<QRectF>* boxes) {
    // Only the size matters for measuring, so the colour is left unset.
    const TextStyle style = progressText(QColor(), 12);
    double x = 0, y = top;
    for (const LegendEntry& e : entries) {
        const double w = 10 + 6 + measureText(e.text, style).width();
        // The x > 0 test keeps an entry wider than the line from leaving an empty line above it.
        // With 90 px entries in 200 px, the second ends at 192 and the third, due at 204, wraps;
        // the bottom returned is then top + 36.
        if (x > 0 && x + w > width) {
            x = 0;
            y += 20;
        }
        // Null when only the height is wanted.
        if (boxes) boxes->append(QRectF(x, y, w, 16));
        x += w + 12;
    }
    return y + 16;
}

constexpr double kOutcomeBar = 10;

}  // namespace

void DayOutcomesBody::setModel(const DayOutcomes& outcomes) {
    m_model = outcomes;
    setAccessibleName(outcomes.sentence);
    updateGeometry();
    update();
}

int DayOutcomesBody::heightForWidth(int width) const {
    const double text = measureText(m_model.sentence, progressText(QColor(), 14), width).height();
    // Laid out from 0, so the bottom returned is the legend's own height.
    const double legend = layLegend(outcomeLegend(m_model, TolvaTokens::of(this)), width, 0, nullptr);
    return int(std::ceil(text + 12 + kOutcomeBar + 12 + legend));
}

void DayOutcomesBody::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TextStyle sentence = progressText(t.ink, 14);
    const double textH = measureText(m_model.sentence, sentence, width()).height();
    drawText(p, QRectF(0, 0, width(), textH + 1), m_model.sentence, sentence);

    // The bar, clipped to its rounded shape, segments from the start.
    const QRectF bar(0, textH + 12, width(), kOutcomeBar);
    QPainterPath shape;
    shape.addRoundedRect(bar, kOutcomeBar / 2, kOutcomeBar / 2);
    p.save();
    // Segments are plain rectangles; the clip gives the bar its round ends without rounding the
    // joints between them. It is lifted again before the legend is drawn.
    p.setClipPath(shape);
    int total = 0;
    for (const OutcomeSegment& s : m_model.segments) total += s.count;
    double x = 0;
    for (const OutcomeSegment& s : m_model.segments) {
        // Each segment takes its share of the sum: counts of 3 and 1 in 200 px give 150 and 50.
        // When the counts add up to 0, a segment fills the whole bar instead of dividing by zero.
        const double w = total > 0 ? bar.width() * s.count / total : bar.width();
        p.fillRect(QRectF(x, bar.top(), w, bar.height()), inkColor(s.ink, t));
        x += w;
    }
    p.restore();

    const QList<LegendEntry> entries = outcomeLegend(m_model, t);
    QList<QRectF> boxes;
    layLegend(entries, width(), bar.bottom() + 12, &boxes);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // layLegend appends one box per entry in the same order, so one index serves both lists.
        const QRectF& b = boxes[i];
        fillRounded(p, QRectF(b.left(), b.top() + 3, 10, 10), 2, entries[i].square);
        drawText(p, QRectF(b.left() + 16, b.top(), b.width() - 15, b.height()), entries[i].text,
                 progressText(t.inkMuted, 12), kOneLine);
    }
}

// ---- rhythm

void RhythmBody::setModel(const QList<RhythmBar>& bars) {
    m_bars = bars;
    update();
}

void RhythmBody::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = int(m_bars.size());
    // Also keeps the column width below from dividing by zero.
    if (n == 0) return;
    const double colW = double(width()) / n;
    // Placed from the bottom up: at a height of 120 the letters start at 104 and the bars stand on
    // 98. A bar 40 high then spans 58 to 98, with its number from 40 to 56.
    const double letterTop = height() - 16;
    const double base = letterTop - 6;
    TextStyle number = progressText(t.inkMuted, 12, 600);
    // Equal-width digits keep the numbers steady from column to column.
    number.tabularFigures = true;
    for (int i = 0; i < n; ++i) {
        const RhythmBar& b = m_bars[i];
        const double cx = colW * i + colW / 2;
        const QRectF bar(cx - 9, base - b.height, 18, b.height);
        fillRounded(p, bar, 3, inkColor(b.ink, t));
        drawText(p, QRectF(colW * i, bar.top() - 18, colW, 16), b.number, number, kOneLineCentre);
        drawText(p, QRectF(colW * i, letterTop, colW, 16), b.letter, progressText(t.inkFaint, 12, 600), kOneLineCentre);
    }
}

// ---- moments

namespace {
constexpr int kMomentRow = 28;
constexpr double kMomentName = 120;
constexpr double kMomentFigure = 86;
}  // namespace

void MomentsBody::setModel(const QList<MomentRow>& rows, int scale) {
    m_rows = rows;
    m_scale = scale;
    updateGeometry();
    update();
}

// An empty list still takes 18 px, the line on which paintEvent writes the no-data message.
int MomentsBody::heightForWidth(int) const { return m_rows.isEmpty() ? 18 : int(m_rows.size()) * kMomentRow; }

void MomentsBody::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_rows.isEmpty()) {
        drawText(p, QRectF(0, 0, width(), 18), u"Sin datos en este periodo."_s, progressText(t.inkFaint, 14), kOneLine);
        return;
    }
    TextStyle figure = progressText(t.inkMuted, 12, 600);
    figure.tabularFigures = true;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const MomentRow& row = m_rows[i];
        const double y = double(i) * kMomentRow;
        // Rows without a moment have no colour of their own and use the muted ink for glyph and
        // bar.
        const QColor color = row.moment ? momentColor(t, *row.moment, row.index).strong : t.inkMuted;
        paintMomentGlyph(p, QRectF(0, y + (kMomentRow - 18) / 2.0, 18, 18), row.icon, 16, color, t);
        drawText(p, QRectF(26, y, kMomentName - 8, kMomentRow), row.name, progressText(t.ink, 14), kOneLine);
        const double barLeft = 26 + kMomentName;
        // What is left between the name and figure columns: 400 px wide gives 400 - 146 - 86 - 8 =
        // 160. A narrow widget is held at 0 so that no negative room reaches momentBarWidth.
        const double room = std::max(0.0, width() - barLeft - kMomentFigure - 8);
        // One scale serves all the rows, so their bar lengths can be compared.
        const double w = HabitsTabModel::momentBarWidth(row.done, m_scale, room);
        // A row with nothing done is drawn in the panel colour, so it does not read as progress.
        fillRounded(p, QRectF(barLeft, y + (kMomentRow - 8) / 2.0, w, 8), 4, row.done > 0 ? color : t.panel);
        drawText(p, QRectF(width() - kMomentFigure, y, kMomentFigure, kMomentRow), row.figure, figure, kOneLineEnd);
    }
}

// ---- table rows

HabitTableRowView::HabitTableRowView(QWidget* parent) : QWidget(parent) { setFixedHeight(kRowHeight); }

void HabitTableRowView::setModel(const HabitTableRow& row) {
    m_row = row;
    setAccessibleName(row.habit.name);
    // Qt renders tooltip text that looks like markup as rich text, hence the detour through
    // plainToolTip for a name.
    setToolTip(plainToolTip(row.habit.name));
    update();
}

void HabitTableRowView::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    paintHabitGlyph(p, QRectF(0, (h - 26) / 2, 26, 26), m_row.habit, 24, true, std::nullopt, t,
                    activeTheme().brightness);
    // `right` moves leftwards as the rate and then the strip take their space; the name gets the
    // remainder. At 400 px with a 7-day strip it goes from 344 to 267, leaving 217 for the name.
    double right = width() - kRateColumn;
    paintRate(p, QRectF(right, 0, kRateColumn, h), m_row.rate, t);
    if (!m_row.strip.isEmpty()) {
        // The last bar has no gap after it: 7 days take 7 * 9 - 2 = 61 px.
        const double stripW = m_row.strip.size() * (kStripBar + kStripGap) - kStripGap;
        right -= 16 + stripW;
        for (qsizetype i = 0; i < m_row.strip.size(); ++i) {
            const QColor c = fillColor(m_row.strip[i], t);
            // A day with an invalid colour is left blank but keeps its place, so the other days do
            // not shift.
            if (c.isValid()) fillRounded(p, QRectF(right + double(i) * (kStripBar + kStripGap), (h - 18) / 2, kStripBar, 18), 2, c);
        }
    }
    // The text starts at 38, past the 26 px glyph and a 12 px gap, and its width is held at 0 or
    // more in a narrow row.
    paintNameAndDetail(p, QRectF(38, 0, std::max(0.0, right - 38 - 12), h), m_row.habit.name, m_row.detail, t);
}

AreaTableRowView::AreaTableRowView(QWidget* parent) : QWidget(parent) { setFixedHeight(kRowHeight); }

void AreaTableRowView::setModel(const AreaTableRow& row) {
    m_row = row;
    setAccessibleName(row.name);
    setToolTip(plainToolTip(row.name));
    update();
}

void AreaTableRowView::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    const double rate = width() - kRateColumn;
    paintRate(p, QRectF(rate, 0, kRateColumn, h), m_row.rate, t);
    // The track has a fixed width and sits 12 px left of the rate, so the bars of stacked rows of
    // equal width line up.
    const QRectF bar(rate - 12 - 120, (h - 8) / 2, 120, 8);
    QPainterPath shape;
    shape.addRoundedRect(bar, 4, 4);
    p.fillPath(shape, t.panel);
    if (m_row.fill > 0) {
        p.save();
        p.setClipPath(shape);
        // `fill` is a fraction of the track, 0.25 covering 30 of its 120 px. The clip rounds the
        // start while the inner end stays straight.
        p.fillRect(QRectF(bar.left(), bar.top(), bar.width() * m_row.fill, bar.height()), t.accent);
        p.restore();
    }
    paintNameAndDetail(p, QRectF(0, 0, std::max(0.0, bar.left() - 12), h), m_row.name, m_row.detail, t);
}

// ---- relapses

RelapseTotalsView::RelapseTotalsView(QWidget* parent) : QWidget(parent) { setFixedHeight(76); }

void RelapseTotalsView::setModel(const RelapseTotals& totals) {
    m_totals = totals;
    update();
}

void RelapseTotalsView::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    struct Tile {
        QString caption;
        int value;
        QColor color;
    };
    const Tile tiles[4] = {{u"DÍAS SIN RECAÍDA"_s, m_totals.clean, t.accent},
                           {u"RECAÍDAS"_s, m_totals.relapses, m_totals.relapses > 0 ? t.danger : t.ink},
                           {u"RACHA ACTUAL"_s, m_totals.current, t.ink},
                           {u"RACHA MÁXIMA"_s, m_totals.best, t.warn}};
    // Four equal cards with three 12 px gaps: 400 px gives 91 each.
    const double w = (width() - 3 * 12.0) / 4;
    for (int i = 0; i < 4; ++i) {
        const QRectF card(i * (w + 12), 0, w, height());
        paintSmallCard(p, card, t);
        const QRectF inner = card.adjusted(12, 12, -12, -12);
        // Captions are shrunk one by one, so in narrow cards a long one may end up smaller than
        // its neighbours.
        const TextStyle caption = fitted(tiles[i].caption, TolvaType::label(t.inkMuted, true), inner.width());
        drawText(p, QRectF(inner.left(), inner.top(), inner.width(), 18), tiles[i].caption, caption, kOneLine);
        drawText(p, QRectF(inner.left(), inner.top() + 22, inner.width(), 28), QString::number(tiles[i].value),
                 TolvaType::figure(tiles[i].color, 20, true), kOneLine);
    }
}

void RelapseRowsBody::setModel(const QList<RelapseRow>& rows) {
    m_rows = rows;
    // The height follows the number of rows, so the layout has to ask for it again.
    updateGeometry();
    update();
}

int RelapseRowsBody::heightForWidth(int) const { return int(m_rows.size()) * kRowHeight; }

void RelapseRowsBody::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    TextStyle share = progressText(t.ink, 14, 700);
    share.tabularFigures = true;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const RelapseRow& row = m_rows[i];
        const double y = double(i) * kRowHeight;
        // The divider is the top pixel of each row after the first, so it adds nothing to the
        // height.
        if (i > 0) p.fillRect(QRectF(0, y, width(), 1), t.border);
        paintHabitGlyph(p, QRectF(0, y + (kRowHeight - 26) / 2.0, 26, 26), row.habit, 24, true, std::nullopt, t,
                        activeTheme().brightness);
        drawText(p, QRectF(width() - kRateColumn, y, kRateColumn, kRowHeight), row.share, share, kOneLineEnd);
        paintNameAndDetail(p, QRectF(38, y, std::max(0.0, width() - 38 - kRateColumn - 12), kRowHeight),
                           row.habit.name, row.detail, t);
    }
}

bool RelapseRowsBody::event(QEvent* e) {
    // A row's tooltip is its habit's name, as plain text.
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        // Rows are painted rather than separate widgets, so the pointer's height picks one: y =
        // 120 falls in row 120 / 52 = 2. The rectangle passed to showText limits the tip to that
        // row, so it closes when the pointer leaves it.
        const int i = help->pos().y() / kRowHeight;
        if (i >= 0 && i < m_rows.size())
            QToolTip::showText(help->globalPos(), plainToolTip(m_rows[i].habit.name), this,
                               QRect(0, i * kRowHeight, width(), kRowHeight));
        else
            QToolTip::hideText();
        // The event ends here, so the default handling does not show a tooltip of the widget's
        // own.
        return true;
    }
    return PaintedBody::event(e);
}

}  // namespace verdanel
