/*
 * Paints three charts, stacked bars, a heat grid in month or year form and weekday bars, from
 * models that already hold the heights, labels and tips. setModel() stores the model, rebuilds the
 * hit regions and asks for a repaint; the common base rebuilds the regions on a resize and answers
 * tooltips and lookups from them. paintEvent() computes its positions afresh instead of reading
 * the regions, so a change of geometry must be made in layoutRegions(), heightFor() and
 * paintEvent() together. Colours are resolved at paint time.
 */
#include "ui/progress/progress_charts.h"

#include "ui/kit/design_tokens.h"
#include "ui/kit/keys.h"
#include "ui/kit/tolva_type.h"
#include "ui/progress/progress_text.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <vector>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

QColor inkColor(Ink ink, const TolvaTokens& t) {
    switch (ink) {
    case Ink::accent: return t.accent;
    case Ink::accentSoft: return t.accentSoft;
    case Ink::muted: return t.inkMuted;
    case Ink::faint: return t.inkFaint;
    case Ink::ink: return t.ink;
    case Ink::info: return t.info;
    case Ink::border: return t.border;
    case Ink::panel: return t.panel;
    case Ink::onAccent: return t.onAccent;
    // An invalid colour, not a theme colour made transparent.
    case Ink::none: return {};
    case Ink::warn: return t.warn;
    case Ink::danger: return t.danger;
    case Ink::borderStrong: return t.borderStrong;
    }
    return {};
}

namespace {

QColor withAlpha(QColor c, double alpha) {
    // Scales the alpha the colour already has instead of replacing it: 0.5 scaled by 0.45 gives
    // 0.225.
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}

// A rectangle whose top corners, bottom corners or both are rounded by `r`.
QPainterPath roundedEnds(const QRectF& box, double r, bool top, bool bottom) {
    QPainterPath path;
    // Limits the radius to half of each side so that opposite arcs cannot cross: a bar 3 high
    // asked for 2 gets 1.5.
    r = std::min({r, box.width() / 2, box.height() / 2});
    const double tr = top ? r : 0, br = bottom ? r : 0;
    // Runs clockwise from the left edge. arcTo() counts angles anticlockwise from three o'clock,
    // so each sweep is -90 and starts where the line before it ended; a radius of 0 leaves a
    // square corner.
    path.moveTo(box.left(), box.top() + tr);
    if (tr > 0) path.arcTo(QRectF(box.left(), box.top(), 2 * tr, 2 * tr), 180, -90);
    path.lineTo(box.right() - tr, box.top());
    if (tr > 0) path.arcTo(QRectF(box.right() - 2 * tr, box.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(box.right(), box.bottom() - br);
    if (br > 0) path.arcTo(QRectF(box.right() - 2 * br, box.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(box.left() + br, box.bottom());
    if (br > 0) path.arcTo(QRectF(box.left(), box.bottom() - 2 * br, 2 * br, 2 * br), 270, -90);
    path.closeSubpath();
    return path;
}

constexpr TextOptions kOneLineCentred{Qt::AlignHCenter | Qt::AlignTop, 1, false};
constexpr double kLine = 15;  // one line of 12 at line height 1.2, rounded up

}  // namespace

// ---- RegionChart

RegionChart::RegionChart(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The first region with the key wins, and an unknown key gives an empty rectangle. Fractional
// edges are widened to whole pixels, so 10.3 to 20.6 covers 10 to 21.
QRect RegionChart::regionRect(const QString& key) const {
    for (const Region& r : m_regions)
        if (r.key == key) return r.rect.toAlignedRect();
    return {};
}

QString RegionChart::regionTip(const QString& key) const {
    for (const Region& r : m_regions)
        if (r.key == key) return r.tip;
    return {};
}

bool RegionChart::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        for (const Region& r : m_regions) {
            if (!r.tip.isEmpty() && r.rect.contains(help->pos())) {
                // Passing the region's rectangle makes the tip go away once the pointer leaves
                // that region, so the neighbour can show its own.
                QToolTip::showText(help->globalPos(), r.tip, this, r.rect.toAlignedRect());
                return true;
            }
        }
        QToolTip::hideText();
        // Ignoring the event reports that no tip was shown, while returning true keeps QWidget
        // from handling it.
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}

// Regions are stored in pixels and go stale with the old size.
void RegionChart::resizeEvent(QResizeEvent*) { layoutRegions(); }

// ---- bars

namespace {
constexpr double kBarsHeader = 16;
constexpr double kBarsGap = 16;
// Covers the whole column: the label line at the foot, the stack, and the total above it.
constexpr double kBarsHeight = 160;
}  // namespace

BarsChart::BarsChart(QWidget* parent) : RegionChart(parent) { setObjectName(u"progreso-barras-grafico"_s); }

void BarsChart::setModel(const BarsChartModel& model) {
    m_model = model;
    layoutRegions();
    update();
}

// The same at any width: 16 + 16 + 160 = 192.
int BarsChart::heightFor(int) const { return int(kBarsHeader + kBarsGap + kBarsHeight); }

void BarsChart::layoutRegions() {
    m_regions.clear();
    const int n = int(m_model.columns.size());
    // Without columns there is nothing to divide the width by.
    if (n == 0) return;
    const double w = double(width()) / n;
    for (int i = 0; i < n; ++i)
        m_regions.append({u"barra-"_s + QString::number(i),
                          QRectF(i * w, kBarsHeader + kBarsGap, w, kBarsHeight), m_model.columns[i].tip});
}

void BarsChart::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // Header: the title at the start, the legend at the end.
    drawText(p, QRectF(0, 0, width(), kBarsHeader), m_model.title, TolvaType::label(t.inkMuted, true),
             {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    const TextStyle legend = progressText(t.inkFaint, 12);
    double x = width();
    // Lays the legend from right to left, moving x as it goes. With a width of 300 and a label 40
    // wide, the text starts at 260 and its square at 248; after the further 12 taken off below,
    // the next label ends at 236.
    const auto dot = [&](const QString& label, const QColor& color) {
        const double tw = measureText(label, legend, -1, {Qt::AlignLeft, 1, false}).width();
        x -= tw;
        drawText(p, QRectF(x, 0, tw + 1, kBarsHeader), label, legend, {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
        x -= 4 + 8;
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(x, (kBarsHeader - 8) / 2, 8, 8), 2, 2);
    };
    dot(u"Hábitos"_s, t.info);
    x -= 12;
    dot(u"Tareas"_s, t.accent);

    const int n = int(m_model.columns.size());
    // A chart without columns still shows its title and legend.
    if (n == 0) return;
    const double colW = double(width()) / n;
    const double bottom = kBarsHeader + kBarsGap + kBarsHeight;
    const TextStyle figure = [&] {
        TextStyle s = progressText(t.inkFaint, 12, 600);
        s.tabularFigures = true;
        s.lineHeight = 1.2;
        return s;
    }();
    // A month labels only every fifth day: its numbers may run over the empty neighbours, and are
    // cut there rather than shortened with an ellipsis. Where two runs would meet (the 30th and the
    // 31st on a narrow chart) the later day keeps its number.
    const double nameW = std::max(colW, 24.0);
    std::vector<bool> named(n, false);
    double freeUntil = width();
    // Walks from the last day back, with freeUntil as the left edge of the run accepted last. With
    // 31 columns of 10, the 31st starts at 293 and the 30th would end at 307, so the 30th is
    // dropped; the 25th ends at 257 and stays.
    for (int i = n - 1; i >= 0; --i) {
        if (m_model.columns[i].label.isEmpty()) continue;
        const double runLeft = i * colW + (colW - nameW) / 2;
        // While freeUntil still equals the width no label has been accepted, so the last one may
        // run past the right edge. The 0.5 absorbs rounding where wide columns make runs that just
        // touch.
        if (runLeft + nameW > freeUntil + 0.5 && freeUntil < width()) continue;
        named[i] = true;
        freeUntil = runLeft;
    }
    for (int i = 0; i < n; ++i) {
        const BarColumn& c = m_model.columns[i];
        const double left = i * colW;
        const QRectF nameBox(left, bottom - kLine, colW, kLine);
        if (named[i]) {
            const QRectF nameRun(left + (colW - nameW) / 2, nameBox.top(), nameW, kLine);
            // The saved state confines the clip to this label; otherwise it would also cut the
            // bars drawn next.
            p.save();
            p.setClipRect(nameRun);
            drawText(p, nameRun, c.label, progressText(c.today ? t.ink : t.inkFaint, 12), kOneLineCentred);
            p.restore();
        }
        // With the chart's foot at 192 the label starts at 177 and the stack stands on 173. The
        // total needs 17 above the stack, so a stack higher than 124 would push it into the gap
        // below the header.
        const double stackBottom = nameBox.top() - 4;
        // Between 1 and 40 wide: a column of 100 with an inset of 8 is held to 40, and one of 10
        // with an inset of 5 still gets 1.
        const double barW = std::min(40.0, std::max(1.0, colW - 2 * m_model.inset));
        const double bx = left + (colW - barW) / 2;
        double stackTop;
        if (c.empty()) {
            stackTop = stackBottom - 2;
            p.setPen(Qt::NoPen);
            p.setBrush(t.border);
            p.drawRect(QRectF(bx, stackTop, barW, 2));
        } else {
            const double alpha = c.today ? 1.0 : 0.45;
            // Tasks stand at the bottom with habits on top: heights of 30 and 20 over 173 put the
            // seam at 143 and the top at 123.
            const double taskTop = stackBottom - c.taskHeight;
            stackTop = taskTop - c.habitHeight;
            p.setPen(Qt::NoPen);
            if (c.taskHeight > 0) {
                p.setBrush(withAlpha(t.accent, alpha));
                // Only the outer ends are rounded. Where both parts exist the seam stays square; a
                // part on its own is rounded at both ends.
                p.drawPath(roundedEnds(QRectF(bx, taskTop, barW, c.taskHeight), 2, c.habitHeight == 0, true));
            }
            if (c.habitHeight > 0) {
                p.setBrush(withAlpha(t.info, alpha));
                p.drawPath(roundedEnds(QRectF(bx, stackTop, barW, c.habitHeight), 2, true, c.taskHeight == 0));
            }
        }
        if (c.total) {
            drawText(p, QRectF(left, stackTop - 2 - kLine, colW, kLine), *c.total,
                     figure.withColor(c.today ? t.accent : t.inkFaint), kOneLineCentred);
        }
    }
}

// ---- heatmap

namespace {
constexpr double kHeatHeader = 15;  // the month's weekday initials
constexpr double kLegend = 16;
// Indexed by the position of a day in its week, so the model's weeks must start on Monday.
const QString kInitials[7] = {u"L"_s, u"M"_s, u"X"_s, u"J"_s, u"V"_s, u"S"_s, u"D"_s};
}  // namespace

HeatmapChart::HeatmapChart(QWidget* parent) : RegionChart(parent) { setObjectName(keys::progressHeatmap()); }

void HeatmapChart::setModel(const HeatmapModel& model) {
    m_model = model;
    // The height depends on the number of weeks and on the form, so a new model can need a new
    // size.
    updateGeometry();
    layoutRegions();
    update();
}

// A year puts its weeks side by side, so 530 over 53 weeks gives cells of 10. A month always has
// seven columns and stops growing at 280, which makes 40 the largest cell. A year without weeks
// gives 0 instead of dividing by zero.
double HeatmapChart::cellSize(int width) const {
    if (m_model.year) return m_model.weeks.isEmpty() ? 0 : double(width) / m_model.weeks.size();
    return std::min(280.0, double(width)) / 7;
}

QRectF HeatmapChart::gridRect(int width) const {
    const double cell = cellSize(width);
    if (m_model.year) return QRectF(0, 0, cell * m_model.weeks.size(), cell * 7);
    const double w = cell * 7;
    // A month is centred below its initials: at a width of 400 the cells are 40, the grid starts
    // at 60 across and 19 down, and five weeks end at 219.
    return QRectF((width - w) / 2, kHeatHeader + 4, w, cell * m_model.weeks.size());
}

int HeatmapChart::heightFor(int width) const {
    // For that month of five weeks this is 219 + 8 + 16 = 243.
    return int(std::ceil(gridRect(width).bottom() + 8 + kLegend));
}

void HeatmapChart::layoutRegions() {
    m_regions.clear();
    const QRectF grid = gridRect(width());
    const double cell = cellSize(width());
    for (int w = 0; w < m_model.weeks.size(); ++w) {
        for (int d = 0; d < m_model.weeks[w].size(); ++d) {
            const HeatCell& c = m_model.weeks[w][d];
            // Days outside the period get no region, so they have neither a tip nor a rectangle to
            // look up.
            if (!c.inPeriod) continue;
            // The axes swap with the form: weeks run across in a year and down in a month.
            // paintEvent() repeats this choice and must agree with it.
            const QPointF at = m_model.year ? QPointF(grid.left() + w * cell, grid.top() + d * cell)
                                            : QPointF(grid.left() + d * cell, grid.top() + w * cell);
            m_regions.append({keys::withDate(u"celda", c.day), QRectF(at, QSizeF(cell, cell)), c.tip});
        }
    }
}

void HeatmapChart::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF grid = gridRect(width());
    const double cell = cellSize(width());
    if (!m_model.year) {
        for (int d = 0; d < 7; ++d)
            drawText(p, QRectF(grid.left() + d * cell, 0, cell, kHeatHeader), kInitials[d],
                     progressText(t.inkFaint, 12), kOneLineCentred);
    }
    const TextStyle number = TolvaType::figure(t.inkMuted, 12);
    for (int w = 0; w < m_model.weeks.size(); ++w) {
        for (int d = 0; d < m_model.weeks[w].size(); ++d) {
            const HeatCell& c = m_model.weeks[w][d];
            const QPointF at = m_model.year ? QPointF(grid.left() + w * cell, grid.top() + d * cell)
                                            : QPointF(grid.left() + d * cell, grid.top() + w * cell);
            // Taking 2 off each side leaves 4 between neighbours. Cells of 4 or less have nothing
            // left and are skipped.
            const QRectF box = QRectF(at, QSizeF(cell, cell)).adjusted(2, 2, -2, -2);
            if (box.width() <= 0) continue;
            const double r = std::min(m_model.radius, box.width() / 2);
            // A blank cell only loses its fill; the ring for today and the number are drawn
            // independently of it.
            if (!c.blank) {
                p.setPen(Qt::NoPen);
                p.setBrush(withAlpha(inkColor(c.fill, t), c.fillAlpha));
                p.drawRoundedRect(box, r, r);
            }
            if (c.today) {
                p.setPen(QPen(t.ink, 1.2));
                p.setBrush(Qt::NoBrush);
                // Half the pen's width, so the ring stays inside the cell's box.
                p.drawRoundedRect(box.adjusted(0.6, 0.6, -0.6, -0.6), r, r);
            }
            if (c.number)
                drawText(p, box, *c.number, number.withColor(inkColor(c.numberInk, t)),
                         {Qt::AlignCenter, 1, false});
        }
    }
    // The legend, aligned to the end: "Menos", five levels, "Más".
    const TextStyle words = progressText(t.inkFaint, 12);
    const QRectF row(0, grid.bottom() + 8, width(), kLegend);
    const TextOptions line{Qt::AlignLeft | Qt::AlignVCenter, 1, false};
    double x = row.right();
    const double masW = measureText(u"Más"_s, words, -1, line).width();
    x -= masW;
    drawText(p, QRectF(x, row.top(), masW + 1, row.height()), u"Más"_s, words, line);
    // Also laid from right to left. With a width of 300 and a last word 24 wide, the word starts
    // at 276, the five slots of 16 run from 188 to 268, and the first word ends at 180. Each
    // square is 12 wide, centred in its slot.
    x -= 8 + 5 * 16;
    for (int level = 0; level < 5; ++level) {
        const auto [ink, alpha] = HeatmapModel::levelFill(level);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(inkColor(ink, t), alpha));
        p.drawRoundedRect(QRectF(x + level * 16 + 2, row.center().y() - 6, 12, 12), 2, 2);
    }
    const double menosW = measureText(u"Menos"_s, words, -1, line).width();
    x -= 8 + menosW;
    drawText(p, QRectF(x, row.top(), menosW + 1, row.height()), u"Menos"_s, words, line);
}

// ---- weekday

namespace {
constexpr double kWeekdayTitle = 15;
constexpr double kWeekdayRow = 112;
}  // namespace

WeekdayChart::WeekdayChart(QWidget* parent) : RegionChart(parent) { setObjectName(keys::progressWeekday()); }

void WeekdayChart::setModel(const WeekdayChartModel& model) {
    m_model = model;
    layoutRegions();
    update();
}

// The same at any width: 15 + 16 + 112 = 143.
int WeekdayChart::heightFor(int) const { return int(kWeekdayTitle + 16 + kWeekdayRow); }

void WeekdayChart::layoutRegions() {
    m_regions.clear();
    // The width is split in seven whatever the model holds, so more than seven columns would run
    // off the right edge.
    const double w = width() / 7.0;
    for (int i = 0; i < m_model.columns.size(); ++i)
        m_regions.append({u"dia-"_s + QString::number(i), QRectF(i * w, kWeekdayTitle + 16, w, kWeekdayRow), {}});
}

void WeekdayChart::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawText(p, QRectF(0, 0, width(), kWeekdayTitle), u"POR DÍA DE LA SEMANA"_s, TolvaType::label(t.inkMuted, true),
             {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    const double w = width() / 7.0;
    const double bottom = kWeekdayTitle + 16 + kWeekdayRow;
    for (int i = 0; i < m_model.columns.size(); ++i) {
        const WeekdayColumn& c = m_model.columns[i];
        const double left = i * w;
        const QRectF label(left, bottom - kLine, w, kLine);
        drawText(p, label, c.label, TolvaType::label(t.inkMuted, true), kOneLineCentred);
        // The label starts at 128 and the bar ends 8 above it, at 120, so a height of 50 puts its
        // top at 70. The number takes 19 more, which leaves room for bars up to 70 before it
        // reaches the title's gap. The lower bound of 0 covers columns narrower than 8.
        const QRectF bar(left + 4, label.top() - 8 - c.height, std::max(0.0, w - 8), c.height);
        p.setPen(Qt::NoPen);
        p.setBrush(c.highlighted ? t.accent : withAlpha(t.accent, 0.25));
        // A short bar gets a smaller radius: one 4 high is rounded by 2, not 6.
        const double r = std::min({6.0, bar.width() / 2, bar.height() / 2});
        p.drawRoundedRect(bar, r, r);
        if (c.number)
            drawText(p, QRectF(left, bar.top() - 4 - kLine, w, kLine), *c.number, progressText(t.inkFaint, 12),
                     kOneLineCentred);
    }
}

}  // namespace verdanel
