// The painted parts of the Gantt view: the card, the time header, the label column and the chart.
// Everything is painted in widget coordinates from the chart's logical x minus the scroll offset,
// for the days and rows in sight only: a chart of far dates is millions of pixels wide, far more
// than a widget or the raster's fixed-point coordinates allow.
#include "ui/views/gantt_parts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleHints>
#include <QToolTip>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "state/app_controller.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/marks.h"
#include "ui/kit/shadows.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/tasks/task_menu.h"
#include "ui/views/gantt_view.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kCaret{0xE13B};
constexpr int kDecorationMs = 120;  // expander turns, bar decorations and grips
constexpr IconGlyph kStarFilled{0xE46A, IconFont::fill};
constexpr IconGlyph kCheckCircleFilled{0xE184, IconFont::fill};

// Scales the colour's existing opacity instead of replacing it, so calls can be stacked: the
// grid's faint line is the border colour at 0.45 and again at 0.45, about 0.2 of its original
// strength.
QColor alpha(QColor c, double a) {
    c.setAlphaF(float(c.alphaF() * a));
    return c;
}

TextStyle barText(const QColor& color, double size) {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, size, 600);
    s.color = color;
    s.lineHeight = 1.2;
    return s;
}

// A rectangle's horizontal extent kept within [lo, hi] (the visible strip and a margin).
QRectF clampX(QRectF r, double lo, double hi) {
    const double left = std::max(r.left(), lo), right = std::min(r.right(), hi);
    // A strip wholly outside the limits, or one without width, comes back as an empty rectangle,
    // which callers test before painting. With limits -2 and 802, an extent of -5000 to 300
    // becomes -2 to 300, and one of 900 to 1200 becomes empty.
    if (right <= left) return {};
    r.setLeft(left);
    r.setRight(right);
    return r;
}

QRect toRect(const QRectF& r, const QRect& bounds) {
    const QRectF inside = r.intersected(QRectF(bounds));
    return inside.isEmpty() ? QRect() : inside.toAlignedRect();
}

}  // namespace

// ---- card ----

GanttCard::GanttCard(QWidget* parent) : QWidget(parent) {}

void GanttCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    paintOutlinedBox(p, QRectF(rect()), kRadius, t.card, t.border);
}

// ---- header ----

GanttHeader::GanttHeader(GanttView* view) : QWidget(view), m_view(view) {
    setObjectName(keys::ganttHeader());
    setFixedHeight(56);
}

void GanttHeader::setOffset(int x) {
    m_offset = x;
    update();
}

// Built afresh on each call from the model, the geometry and the current offset, so tooltips and
// `regionRect` follow scrolling and zooming without any cached positions. If start and target
// share a date, both passes give the same mark and lookups stop at the first.
QList<GanttHeader::Mark> GanttHeader::marks() const {
    QList<Mark> out;
    const GanttModel& m = m_view->model();
    const GanttGeometry& g = m_view->geometry();
    const double x0 = m.showLabels ? m.labelWidth : 0;
    for (const std::optional<QDate>& d : {m.projectStart, m.projectTarget}) {
        if (!d) continue;
        const std::optional<GanttDayLabel> l = ganttDayLabel(*d, g.dayWidth, m.marks());
        if (!l || l->key.isEmpty()) continue;
        // The centre of the day's column in widget coordinates. With a label column of 200, a day
        // at 300, a day width of 20 and an offset of 100, the centre is 410 and the pill spans 398
        // to 422.
        const double cx = x0 + g.xOf(*d) + g.dayWidth / 2 - m_offset;
        // These tops and the 24 by 18 size must match the pill in `paintEvent`, where a weekday
        // letter pushes the number down from 31 to 38. Otherwise tooltips would answer beside the
        // painted mark.
        const double top = l->letter.isEmpty() ? 31 : 38;
        out.append({l->key, l->tooltip, QRectF(cx - 12, top, 24, 18)});
    }
    return out;
}

QRect GanttHeader::regionRect(const QString& key) const {
    const double x0 = m_view->model().showLabels ? m_view->model().labelWidth : 0;
    // The bounds begin where the label column ends, so the part of a mark that has scrolled
    // beneath that column does not count as visible.
    const QRect bounds(int(x0), 0, m_view->chart()->width(), height());
    for (const Mark& mark : marks())
        if (mark.key == key) return toRect(mark.rect, bounds);
    return {};
}

bool GanttHeader::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        for (const Mark& mark : marks())
            if (mark.rect.contains(help->pos())) {
                // Passing the mark's rectangle makes Qt hide the tip once the pointer leaves that
                // mark, even while it stays inside the header.
                QToolTip::showText(help->globalPos(), plainToolTip(mark.tooltip), this, mark.rect.toAlignedRect());
                return true;
            }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void GanttHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    const GanttModel& m = m_view->model();
    const GanttGeometry& g = m_view->geometry();
    // The panel band, its top corners following the card's.
    const double r = GanttCard::kRadius - 1;
    // The path curves at the two top corners and stays square at the bottom, where the border line
    // runs across the full width.
    QPainterPath band;
    band.moveTo(0, height());
    band.lineTo(0, r);
    band.quadTo(0, 0, r, 0);
    band.lineTo(width() - r, 0);
    band.quadTo(width(), 0, width(), r);
    band.lineTo(width(), height());
    band.closeSubpath();
    p.fillPath(band, t.panel);
    p.fillRect(QRectF(0, height() - 1, width(), 1), t.border);

    const double x0 = m.showLabels ? m.labelWidth : 0;
    if (m.showLabels) {
        TextStyle s = ganttText(t.inkFaint, 11, 700);
        s.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        drawGanttLine(p, QRectF(16, 0, m.labelWidth - 24, height() - 1), u"TAREA"_s, s);
        p.fillRect(QRectF(x0 - 1, 0, 1, height() - 1), t.border);
    }
    const double w = m_view->chart()->width();
    // Month and day labels are placed by scroll position and can start left of the chart, so the
    // clip keeps them out of the label column. Its height stops one pixel short to spare the
    // bottom border.
    p.setClipRect(QRectF(x0, 0, w, height() - 1));
    const double dw = g.dayWidth;
    // One extra day on each side covers labels that reach into view from a day just outside it.
    // With an offset of 500, a day width of 40 and a chart width of 800, the range is 11 to 34,
    // then held within the days of the chart.
    const qint64 first = std::max<qint64>(0, qint64(std::floor(m_offset / dw)) - 1);
    const qint64 last = std::min<qint64>(g.totalDays - 1, qint64(std::ceil((m_offset + w) / dw)) + 1);

    // Month band (25 px) over the day band (30 px).
    for (const GanttMonthSegment& s : ganttMonthSegments(g, first, last)) {
        const double x = x0 + s.x - m_offset;
        p.fillRect(QRectF(x, 0, 1, 25), t.border);
        if (s.label.isEmpty()) continue;
        // The month name sticks to the chart's left edge while its month is partly scrolled away,
        // and its width shrinks to end before the next month. With the chart starting at 200, a
        // month from 50 to 350 is labelled from 206 over 140 px.
        const double left = std::max(x, x0) + 6;
        drawGanttLine(p, QRectF(left, 0, x + s.width - left - 4, 25), s.label, ganttText(t.inkMuted, 12, 700));
    }
    const GanttMarks marks = m.marks();
    for (qint64 i = first; i <= last; ++i) {
        const QDate day = g.dayAt(i);
        const std::optional<GanttDayLabel> l = ganttDayLabel(day, dw, marks);
        if (!l) continue;
        const double cx = x0 + double(i) * dw + dw / 2 - m_offset;
        // A text box as narrow as a small day would cut the number, so it keeps at least 40 px
        // centred on the day and may extend over neighbours. Days without a label were skipped
        // above.
        const double lw = std::max(dw, 40.0);
        double top = 31;
        if (!l->letter.isEmpty()) {
            drawGanttLine(p, QRectF(cx - lw / 2, 25, lw, 13), l->letter, TolvaType::pixel(t.inkFaint, 10),
                     Qt::AlignCenter);
            top = 38;
        }
        const QRectF pill(cx - 12, top, 24, 18);
        TextStyle number = TolvaType::figure(t.inkFaint, 12);
        number.tabularFigures = true;
        switch (l->tone) {
        case GanttDayTone::plain: break;
        case GanttDayTone::weekend: number.color = alpha(t.inkFaint, 0.7); break;
        case GanttDayTone::today:
            p.setPen(Qt::NoPen);
            p.setBrush(t.accent);
            p.drawRoundedRect(pill, 9, 9);
            number = TolvaType::figure(t.onAccent, 12, true);
            break;
        case GanttDayTone::start:
        case GanttDayTone::target: {
            const QColor c = l->tone == GanttDayTone::target ? t.danger : t.warn;
            p.setPen(QPen(c, 1));
            p.setBrush(alpha(c, 0.14));
            // The half-pixel inset puts the 1 px outline wholly inside the pill's 24 by 18 area
            // instead of straddling its edge.
            p.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
            number = TolvaType::figure(c, 12, true);
            break;
        }
        }
        // Set again because the today, start and target cases replace the whole style and with it
        // the value set before the switch.
        number.tabularFigures = true;
        drawGanttLine(p, QRectF(cx - lw / 2, pill.top(), lw, pill.height()), l->number, number, Qt::AlignCenter);
    }
}

// ---- label column ----

GanttLabels::GanttLabels(GanttView* view) : QWidget(view), m_view(view) {
    setObjectName(keys::ganttLabels());
    // Without tracking, Qt sends move events only while a button is down, and rows would not react
    // to plain hovering.
    setMouseTracking(true);
}

// The single source of a row's layout, in widget coordinates: painting, clicks, tooltips and
// `regionRect` all use it, so a change here moves the picture and its hit areas together. Parts a
// row does not have stay empty rectangles, which contain no point and are skipped when painting.
GanttLabels::Cell GanttLabels::cellOf(int index) const {
    Cell c;
    const GanttModel& m = m_view->model();
    const GanttRow& row = m.rows[index];
    const double top = m_view->rowTop(index) - m_view->rowsScroll();
    // The last pixel column is left to the vertical border that `paintEvent` draws.
    const double w = width() - 1;
    c.box = QRectF(0, top, w, row.height());
    if (row.group) return c;
    // Parts are placed from the left with `x` and from the right with `right`, and the title takes
    // what remains. In a 300 px column on a wide window, an important open task has its expander
    // at 12, check at 32, title from 58 to 223, star at 229 and length at 249.
    double x = row.isSubtask ? 40 : 12;
    if (!row.isSubtask) {
        if (m.subtasksOfTask(row.task)) c.expander = QRectF(x, top + 12, 16, 16);
        // The expander's space is reserved even when the task has no subtasks, so the checks of
        // all top-level tasks line up.
        x += 20;
    }
    c.check = QRectF(x, top + 10, 20, 20);
    x += 26;
    double right = w - 10;
    if (m.wide) {
        c.length = QRectF(right - 40, top, 40, 40);
        right -= 46;
    }
    if (row.task.isImportant && !row.task.isCompleted()) {
        c.star = QRectF(right - 14, top + 13, 14, 14);
        right -= 20;
    }
    // A very narrow column can bring `right` below `x`; the width then stops at zero rather than
    // turning negative.
    c.title = QRectF(x, top, std::max(0.0, right - x), 40);
    return c;
}

void GanttLabels::updateRow(int index) {
    // An index outside the rows is ignored, so callers may pass the result of a failed row lookup.
    // For a valid one just that row is repainted.
    if (index < 0 || index >= m_view->model().rows.size()) return;
    update(cellOf(index).box.toAlignedRect());
}

// Searches the rows in order and clips the answer to the widget. A row that is scrolled away, or
// an expander the task does not have, therefore gives an empty rectangle.
QRect GanttLabels::regionRect(const QString& key) const {
    const GanttModel& m = m_view->model();
    for (int i = 0; i < m.rows.size(); ++i) {
        const GanttRow& row = m.rows[i];
        if (row.group) {
            if (key == keys::ganttGroup(row.label)) return toRect(cellOf(i).box, rect());
            continue;
        }
        const Cell c = cellOf(i);
        if (key == keys::ganttRow(row.task.id)) return toRect(c.box, rect());
        if (key == keys::ganttExpander(row.task.id)) return toRect(c.expander, rect());
        if (key == keys::ganttRowCheck(row.task.id)) return toRect(c.check, rect());
    }
    return {};
}

void GanttLabels::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    const GanttModel& m = m_view->model();
    p.fillRect(QRectF(width() - 1, 0, 1, height()), t.border);
    const int scroll = m_view->rowsScroll();
    // The dirty rectangle is in widget coordinates while rows are looked up in content
    // coordinates, hence the added scroll. The loop starts at the first row needed and stops at
    // the first one below the dirty area, which relies on rows being ordered from top to bottom.
    const int from = m_view->firstRowFrom(e->rect().top() + scroll);
    for (int i = from; i < m.rows.size(); ++i) {
        const GanttRow& row = m.rows[i];
        const Cell c = cellOf(i);
        if (c.box.top() > e->rect().bottom()) break;
        if (row.group) {
            p.fillRect(c.box, alpha(t.panel, 0.7));
            p.fillRect(QRectF(0, c.box.bottom() - 1, c.box.width(), 1), alpha(t.border, 0.7));
            const double cy = c.box.center().y();
            double x = 12;
            // A negative phase marks the group that gets the check icon in place of a phase dot.
            // The icon is 14 px wide and the dot 8, so `x` advances by the width actually drawn.
            if (row.phase < 0) {
                TolvaIcons::paint(p, QRectF(x, cy - 7, 14, 14), kCheckCircleFilled, 14, t.accent);
                x += 14;
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(t.*ganttPhaseTone(row.phase).strong);
                p.drawEllipse(QRectF(x, cy - 4, 8, 8));
                x += 8;
            }
            x += 8;
            const QString count = QString::number(row.tasks.size());
            const TextStyle countStyle = ganttText(t.inkFaint, 12, 600);
            const double cw = measureText(count, countStyle).width() + 2;
            const TextStyle labelStyle = ganttText(t.inkMuted, 12, 700);
            // A long group name is shortened so the task count behind it stays in view. In a 299
            // px box with a dot and a count 16 px wide, the name may take 299 - 28 - 16 - 20 = 235
            // px.
            const double lw = std::min(measureText(row.label, labelStyle).width() + 2, c.box.width() - x - cw - 20);
            drawGanttLine(p, QRectF(x, c.box.top(), lw, c.box.height()), row.label, labelStyle);
            drawGanttLine(p, QRectF(x + lw + 8, c.box.top(), cw, c.box.height()), count, countStyle);
            continue;
        }
        const Task& task = row.task;
        const bool selected = m.selectedTaskId && *m.selectedTaskId == task.id;
        const bool hovered = m_view->hoveredTaskId() == task.id;
        // Selection wins over hover: a selected row keeps its colour while the pointer is on it.
        if (selected) p.fillRect(c.box, t.selection);
        else if (hovered) p.fillRect(c.box, t.panelHigh);
        p.fillRect(QRectF(0, c.box.bottom() - 1, c.box.width(), 1), alpha(t.border, 0.7));
        if (!c.expander.isEmpty()) {
            p.save();
            // Moving the origin to the caret's centre makes it turn in place, which is why it is
            // then painted in a rectangle centred on zero. The angle is kept per task id, so it
            // stays with the task when rows above are added or removed.
            p.translate(c.expander.center());
            p.rotate(m_turns.follow(task.id, m_view->isExpanded(task.id) ? 90 : 0, kDecorationMs));
            TolvaIcons::paint(p, QRectF(-8, -8, 16, 16), kCaret, 14, t.inkFaint);
            p.restore();
        }
        TaskCheckColors colors{t.control, t.accent, t.onAccent, t.accent};
        paintTaskCheck(p, c.check.adjusted(3, 3, -3, -3), task.isCompleted() ? 1.0 : 0.0, colors);
        TextStyle title = ganttText(task.isCompleted() ? t.inkFaint : t.ink, 13, 500);
        title.font.setStrikeOut(task.isCompleted());
        drawGanttLine(p, c.title, task.title, title);
        if (!c.star.isEmpty()) TolvaIcons::paint(p, c.star, kStarFilled, 14, t.warn);
        if (!c.length.isEmpty()) {
            TextStyle len = TolvaType::figure(m.overdue(task) ? t.danger : t.inkFaint, 12);
            len.tabularFigures = true;
            drawGanttLine(p, c.length, m.lengthLabel(row), len, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}

void GanttLabels::mouseMoveEvent(QMouseEvent* e) {
    const int index = m_view->rowAt(int(e->position().y()) + m_view->rowsScroll());
    std::optional<QString> id;
    if (index >= 0 && !m_view->model().rows[index].group) id = m_view->model().rows[index].task.id;
    // `m_inside` holds the task this widget last reported, so the view hears about changes of row
    // and not about every pixel moved. The old task is left before the new one is set; a group row
    // or empty space counts as no task.
    if (id != m_inside) {
        if (m_inside) m_view->leaveHovered(*m_inside);
        m_inside = id;
        if (id) m_view->setHovered(id);
    }
    setCursor(id ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void GanttLabels::leaveEvent(QEvent*) {
    if (m_inside) m_view->leaveHovered(*m_inside);
    // Forgetting the task lets a return to the same row count as a change and be reported again.
    m_inside.reset();
}

// Remembers that the press began here with the left button, so a release whose press happened
// elsewhere does nothing.
void GanttLabels::mousePressEvent(QMouseEvent* e) { m_pressed = e->button() == Qt::LeftButton; }

void GanttLabels::mouseReleaseEvent(QMouseEvent* e) {
    if (!m_pressed || e->button() != Qt::LeftButton) return;
    m_pressed = false;
    const int index = m_view->rowAt(int(e->position().y()) + m_view->rowsScroll());
    if (index < 0) return;
    // The row is copied, so the steps below do not depend on the model's list staying unchanged
    // while an action runs.
    const GanttRow row = m_view->model().rows[index];
    if (row.group) return;  // group cells do not react
    const Cell c = cellOf(index);
    const QPointF at = e->position();
    // The small targets are tested before the rest of the row, which opens the task. Without
    // subtasks the expander is empty, so a click in its reserved space also opens the task.
    if (c.expander.contains(at)) {
        m_view->toggleExpanded(row.task.id);
    } else if (c.check.contains(at)) {
        // A click on the check of a task that cannot be edited ends here; it does not fall through
        // to opening the task.
        if (!m_view->model().canEditTask(row.task)) return;
        // The toggle works on the task that `editableNow` returns, not on the copy in the row, so
        // both the stored fields and the flipped state come from there. Without such a task or a
        // controller nothing is written.
        if (const std::optional<Task> now = m_view->editableNow(row.task.id))
            if (AppController* ctl = m_view->controller()) ctl->setCompleted(*now, !now->isCompleted());
    } else {
        m_view->openTask(row.task.id);
    }
}

void GanttLabels::contextMenuEvent(QContextMenuEvent* e) {
    const int index = m_view->rowAt(e->pos().y() + m_view->rowsScroll());
    if (index < 0 || m_view->model().rows[index].group) return;
    const Task task = m_view->model().rows[index].task;
    // The callback may run after the view is gone. `QPointer` turns null when its object is
    // destroyed, and the lambda keeps just the id rather than a reference into the model.
    const QPointer<GanttView> view(m_view);
    showTaskContextMenu(this, task, e->globalPos(), [view, id = task.id] {
        if (view) view->openTask(id);
    });
}

// The column has no scrolling of its own; handing the event to the shared vertical bar moves
// labels and chart together.
void GanttLabels::wheelEvent(QWheelEvent* e) { QCoreApplication::sendEvent(m_view->verticalBar(), e); }

bool GanttLabels::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int index = m_view->rowAt(help->pos().y() + m_view->rowsScroll());
        if (index >= 0 && !m_view->model().rows[index].group) {
            const Cell c = cellOf(index);
            // The tip with the full title appears over the title alone; the rest of the row hides
            // any tip still showing.
            if (c.title.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), plainToolTip(m_view->model().rows[index].task.title), this,
                                   c.title.toAlignedRect());
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

// ---- chart ----

GanttChart::GanttChart(GanttView* view) : QWidget(view), m_view(view) {
    setObjectName(keys::ganttChart());
    setToolTipDelay(this, 240);  // the bars' tooltips
    setMouseTracking(true);
    // Qt delivers touch events only to widgets that ask for them; the pinch and one-finger
    // handling in `event` depend on this.
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::ClickFocus);
}

void GanttChart::held() {
    // The press is stored as a row index and time has passed since, so the index is checked again
    // in case the list has become shorter.
    if (!m_press || m_press->row >= m_view->shapes().size()) return;
    const GanttShape& s = m_view->shapes()[m_press->row];
    if (m_view->model().wide) {
        // Wide windows show the shape's tooltip on a long press too.
        QToolTip::showText(mapToGlobal(m_pressPos.toPoint()), plainToolTip(s.tooltip), this);
        return;
    }
    if (!s.editable) return;
    // From here `mouseMoveEvent` moves the bar by its offset from the press, and the release ends
    // a drag instead of counting as a tap.
    m_held = true;
    watchDrag(true);
    m_view->beginDrag(m_view->model().rows[m_press->row].task.id);
}

// Converts a widget position to content coordinates, and `toWidget` goes the other way. Scrolled
// by 1200 and 80, the point (50, 30) becomes (1250, 110).
QPointF GanttChart::toChart(QPointF pos) const {
    return {pos.x() + m_view->chartScroll(), pos.y() + m_view->rowsScroll()};
}

QRectF GanttChart::toWidget(const QRectF& r) const {
    return r.translated(-m_view->chartScroll(), -m_view->rowsScroll());
}

QRectF GanttChart::rowRect(int index) const {
    return QRectF(0, m_view->rowTop(index) - m_view->rowsScroll(), width(), m_view->model().rows[index].height());
}

void GanttChart::updateRow(int index) {
    if (index < 0 || index >= m_view->model().rows.size()) return;
    // The bar's shadow reaches a little under the row.
    update(rowRect(index).adjusted(0, 0, 0, 8).toAlignedRect());
}

QRect GanttChart::regionRect(const QString& key) const {
    const GanttModel& m = m_view->model();
    const GanttGeometry& g = m_view->geometry();
    if (key == keys::ganttTodayLine()) {
        if (g.todayX < 0 || g.todayX > g.chartWidth) return {};
        // The line spans the widget's height whatever the rows' scroll, so the scroll is added to
        // its top here and taken off again by `toWidget`.
        return toRect(toWidget(QRectF(g.todayX + g.dayWidth / 2 - 1, m_view->rowsScroll(), 2, height())), rect());
    }
    const QList<GanttShape>& shapes = m_view->shapes();
    // Shapes run parallel to rows, one index for both. Checking both lengths keeps the loop in
    // range if the two lists differ.
    for (int i = 0; i < m.rows.size() && i < shapes.size(); ++i) {
        const GanttRow& row = m.rows[i];
        const GanttShape& s = shapes[i];
        if (row.group || s.kind == GanttShapeKind::none) continue;
        const double top = m_view->rowTop(i);
        // A shape's rectangles are relative to the top of its row, so the row's top is added
        // before scrolling is taken off.
        auto at = [&](const QRectF& r) { return toRect(toWidget(r.translated(0, top)), rect()); };
        const QString& id = row.task.id;
        if (key == keys::ganttBar(id) && s.kind == GanttShapeKind::bar) return at(s.body);
        if (key == keys::ganttMilestone(id) && s.kind == GanttShapeKind::milestone) return at(s.body);
        if (key == keys::ganttBracket(id) && s.kind == GanttShapeKind::bracket) return at(s.body);
        if (key == keys::ganttStartGrip(id) && !s.startGrip.isEmpty()) return at(s.startGrip);
        if (key == keys::ganttEndGrip(id) && !s.endGrip.isEmpty()) return at(s.endGrip);
        if (key == keys::ganttDragBadge() && s.dragging) {
            // Measured with the same font and 12 px of padding as the badge in `paintEvent`, so
            // the region matches what is painted. The colour does not affect the width.
            const double w = measureText(s.badge, ganttText(Qt::black, 12, 700)).width() + 12;
            return at(QRectF(s.badgeAt, QSizeF(w, 20)));
        }
    }
    return {};
}

std::optional<GanttChart::Hit> GanttChart::hitAt(QPointF pos) const {
    const QPointF c = toChart(pos);
    const int index = m_view->rowAt(int(std::floor(c.y())));
    if (index < 0 || index >= m_view->shapes().size()) return std::nullopt;
    const GanttShape& s = m_view->shapes()[index];
    if (s.kind == GanttShapeKind::none) return std::nullopt;
    // The point is made relative to its row, since shapes are stored that way. Grips are tested
    // before the body so that where they overlap the edge wins; an edge of -1 is the start, +1 the
    // end and 0 the whole shape.
    const QPointF local(c.x(), c.y() - m_view->rowTop(index));
    if (s.startGrip.contains(local)) return Hit{index, -1};
    if (s.endGrip.contains(local)) return Hit{index, +1};
    if (s.body.contains(local)) return Hit{index, 0};
    // A milestone's mark is small, so its title can be pressed too. The title beside a bar does
    // not count as a hit.
    if (s.kind == GanttShapeKind::milestone && s.title.contains(local)) return Hit{index, 0};
    return std::nullopt;
}

void GanttChart::paintGrid(QPainter& p, const QRectF& visible) {
    const TolvaTokens t = TolvaTokens::of(this);
    const GanttModel& m = m_view->model();
    const GanttGeometry& g = m_view->geometry();
    const double off = m_view->chartScroll();
    const double dw = g.dayWidth;
    const QColor line = alpha(t.border, 0.45);
    const QColor shade = alpha(t.panel, 0.7);
    const double h = height();
    const double lo = visible.left() - 2, hi = visible.right() + 2;
    if (m.projectStart) {
        const QRectF r = clampX(QRectF(-off, 0, g.xOf(*m.projectStart), h), lo, hi);
        if (!r.isEmpty()) p.fillRect(r, shade);
    }
    if (m.projectTarget) {
        // Shading starts after the target day, which itself stays clear. The width runs to the
        // chart's end: with a chart of 10000, an offset of 1000, the target at 8000 and days of
        // 20, it starts at 7020 and is 1980 wide, ending at 9000.
        const double from = g.xOf(*m.projectTarget) + dw - off;
        const QRectF r = clampX(QRectF(from, 0, g.chartWidth - off - from, h), lo, hi);
        if (!r.isEmpty()) p.fillRect(r, shade);
    }
    const qint64 first = std::max<qint64>(0, qint64(std::floor((off + visible.left()) / dw)));
    const qint64 last = std::min<qint64>(g.totalDays - 1, qint64(std::ceil((off + visible.right()) / dw)));
    const QColor faint = alpha(line, 0.45);
    for (qint64 i = first; i <= last; ++i) {
        const QDate day = g.dayAt(i);
        const double x = double(i) * dw - off;
        // Detail fades as days get narrower: weekends (6 and 7 in Qt) are shaded from 8 px a day,
        // and daily lines appear from 18 px. Below that just Mondays and the first of each month
        // keep a line.
        if (dw >= 8 && day.dayOfWeek() >= 6) p.fillRect(QRectF(x, 0, dw, h), shade);
        if (day.day() == 1) p.fillRect(QRectF(x, 0, 1, h), line);
        else if (dw >= 18 || day.dayOfWeek() == 1) p.fillRect(QRectF(x, 0, 1, h), faint);
    }
    if (m.projectStart) {
        const QRectF r = clampX(QRectF(g.xOf(*m.projectStart) - off, 0, 1.5, h), lo, hi);
        if (!r.isEmpty()) p.fillRect(r, alpha(t.warn, 0.7));
    }
    if (m.projectTarget) {
        // Drawn inside the target day's right edge, after the grid lines so they do not cover it;
        // the target day is thus shown as included.
        const QRectF r = clampX(QRectF(g.xOf(*m.projectTarget) + dw - 1.5 - off, 0, 1.5, h), lo, hi);
        if (!r.isEmpty()) p.fillRect(r, alpha(t.danger, 0.7));
    }
}

void GanttChart::paintShape(QPainter& p, const GanttRow& row, const GanttShape& s, double top, bool hovered) {
    const TolvaTokens t = TolvaTokens::of(this);
    const double off = m_view->chartScroll();
    // Shapes are cut 60 px beyond each side, so the rounded ends and borders created by the cut
    // lie out of sight and a long bar appears to run on.
    const double lo = -60, hi = width() + 60;
    const QColor fill = t.*s.fill, soft = t.*s.soft;
    // `top` must already be a widget coordinate, since just the horizontal scroll is taken off
    // here.
    auto place = [&](const QRectF& r) { return r.translated(-off, top); };
    TextStyle title = barText(s.completed ? t.inkFaint : t.ink, s.titleSize);
    title.font.setStrikeOut(s.completed);
    if (s.kind == GanttShapeKind::bracket) {
        const QRectF box = place(s.body);
        const QRectF r = clampX(box, lo, hi);
        if (r.isEmpty()) return;
        QPainterPath path;
        // A leg is drawn at an end of the bracket that lies within the limits. If the bracket
        // begins at -500, the line starts flat at -60 with no leg, so a cut is not mistaken for a
        // real start.
        const double l = box.left() + 1 >= lo ? box.left() + 1 : lo, rr = box.right() - 1 <= hi ? box.right() - 1 : hi;
        if (box.left() + 1 >= lo) path.moveTo(l, box.bottom()), path.lineTo(l, box.top() + 2);
        else path.moveTo(l, box.top() + 2);
        path.lineTo(rr, box.top() + 2);
        if (box.right() - 1 <= hi) path.lineTo(rr, box.bottom());
        QPen pen(alpha(t.inkMuted, 0.7), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.strokePath(path, pen);
        return;
    }
    TextStyle outside = title;
    outside.color = t.inkMuted;
    if (s.kind == GanttShapeKind::milestone) {
        const QRectF box = place(s.body);
        // The extra 240 px keep a milestone painted while its mark is out of sight, because its
        // title beside it may still be visible.
        if (box.right() < lo - 240 || box.left() > hi + 240) return;
        QColor c = fill;
        // Completed wins over overdue, and overdue over important: a finished task shows the faint
        // colour even if it was late.
        if (s.completed) c = t.inkFaint;
        else if (s.overdue) c = t.danger;
        else if (s.important) c = t.warn;
        p.save();
        p.translate(box.center());
        p.rotate(45);
        p.setBrush(c);
        p.setPen(s.selected ? QPen(t.ink, 1.5) : Qt::NoPen);
        // A 12 px square turned by 45 degrees about the centre, which makes a diamond about 17 px
        // across whatever the size of `s.body`.
        p.drawRoundedRect(QRectF(-6, -6, 12, 12), 2, 2);
        p.restore();
        drawGanttLine(p, place(s.title), row.task.title, outside,
                 (s.flip ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return;
    }
    const QRectF body = place(s.body);
    const QRectF shown = clampX(body, lo, hi);
    if (!shown.isEmpty()) {
        const double radius = s.body.height() / 3;
        // The decoration's changes take 120 ms: the hover's shadow and grips, the strong border.
        const double lift = m_lift.follow(row.task.id, hovered || s.dragging ? 1.0 : 0.0, kDecorationMs);
        const double strong = m_strong.follow(row.task.id, s.selected || s.dragging ? 1.0 : 0.0, kDecorationMs);
        if (lift > 0) paintShadows(p, shown, radius, {TolvaShadow{QPointF(0, 3), 10, alpha(fill, 0.25 * lift)}});
        QPainterPath shape;
        shape.addRoundedRect(shown, radius, radius);
        p.fillPath(shape, soft);
        p.save();
        // Intersecting keeps the dirty-area clip that `paintEvent` set; replacing it would let the
        // progress and title paint beyond that area. The save and restore around it drop the
        // rounded clip before the border is drawn.
        p.setClipPath(shape, Qt::IntersectClip);
        if (s.progress && *s.progress > 0) {
            // The share is taken from the full bar and clipped afterwards. For a bar from -1000 to
            // 1000 at 0.6 the band ends at 200; measuring the visible part instead would make
            // progress shift while scrolling.
            const QRectF band = clampX(QRectF(body.left(), body.top(), body.width() * *s.progress, body.height()), lo, hi);
            if (!band.isEmpty()) p.fillRect(band, alpha(fill, 0.25));
        }
        if (s.fitsInside) {
            // The title stays readable while the bar's start is scrolled away: a bar from -300 to
            // 200 has its title drawn from 8, with 192 px of width.
            const QRectF text = clampX(body.adjusted(8, 0, -8, 0), 0, width());
            drawGanttLine(p, QRectF(std::max(body.left() + 8, 8.0), body.top(), text.width(), body.height()),
                     row.task.title, title);
        }
        p.restore();
        // The border grows from 1.2 to 2 px, and from 0.75 to full opacity, as the strong state
        // fades in. Insetting by half the width keeps it inside the bar at each step.
        const double pw = 1.2 + 0.8 * strong;
        p.setPen(QPen(alpha(fill, 0.75 + 0.25 * strong), pw));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(shown.adjusted(pw / 2, pw / 2, -pw / 2, -pw / 2), radius, radius);
        if (lift > 0 && !s.startGrip.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(fill, lift));
            for (const QRectF& grip : {place(s.startGrip), place(s.endGrip)})
                p.drawRoundedRect(QRectF(grip.center().x() - 1.25, grip.center().y() - 5, 2.5, 10), 2, 2);
        }
    }
    // Outside the check for a visible body on purpose, since a title beside the bar can be in
    // sight when the bar is not.
    if (!s.fitsInside && !s.title.isEmpty())
        drawGanttLine(p, place(s.title), row.task.title, outside,
                 (s.flip ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void GanttChart::paintRow(QPainter& p, int index, double top) {
    const TolvaTokens t = TolvaTokens::of(this);
    const GanttModel& m = m_view->model();
    const GanttGeometry& g = m_view->geometry();
    const GanttRow& row = m.rows[index];
    const double off = m_view->chartScroll();
    if (row.group) {
        const std::optional<std::pair<QDate, QDate>> span = m.groupSpan(row);
        if (!span) return;
        const QColor strong = alpha(t.*ganttPhaseTone(row.phase).strong, 0.45);
        const double x = g.xOf(span->first) - off;
        // Both end days count, hence the added one: a span from the 3rd to the 5th is three days,
        // or 60 px at 20 px a day. It is at least one day wide.
        const double w = std::max(double(span->first.daysTo(span->second) + 1) * g.dayWidth, g.dayWidth);
        // Without the label column the group's name is painted here from 4 to 18 px below the
        // row's top, so the strip moves down from 15 to 25 to make room.
        const QRectF strip = clampX(QRectF(x, top + (m.showLabels ? 15 : 25), w, 4), -10, width() + 10);
        if (!strip.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(strong);
            p.drawRoundedRect(strip, 2, 2);
        }
        if (!m.showLabels) {
            // The name follows the span's start but stops at the left edge, so it stays in view
            // while a long group scrolls past.
            double lx = std::max(x, 0.0);
            const double cy = top + 4 + 7;
            if (row.phase < 0) {
                TolvaIcons::paint(p, QRectF(lx, cy - 7, 14, 14), kCheckCircleFilled, 14, t.accent);
                lx += 14;
            } else {
                p.setBrush(t.*ganttPhaseTone(row.phase).strong);
                p.drawEllipse(QRectF(lx, cy - 3.5, 7, 7));
                lx += 7;
            }
            drawGanttLine(p, QRectF(lx + 4, top + 4, 260, 14), row.label + u" · "_s + QString::number(row.tasks.size()),
                     ganttText(t.inkMuted, 12, 700));
        }
        return;
    }
    const bool selected = m.selectedTaskId && *m.selectedTaskId == row.task.id;
    const bool hovered = m_view->hoveredTaskId() == row.task.id;
    const QRectF box(0, top, width(), 40);
    // The tints are translucent because the grid is already painted below them and should show
    // through.
    if (selected) p.fillRect(box, alpha(t.selection, 0.45));
    else if (hovered) p.fillRect(box, alpha(t.panelHigh, 0.7));
    p.fillRect(QRectF(0, top + 39, width(), 1), alpha(t.border, 0.45));
    const GanttShape& s = m_view->shapes()[index];
    if (s.kind == GanttShapeKind::none) return;
    paintShape(p, row, s, top, hovered);
}

void GanttChart::paintEvent(QPaintEvent* e) {
    ++m_paints;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    const GanttModel& m = m_view->model();
    const GanttGeometry& g = m_view->geometry();
    const QRectF visible(e->rect());
    p.setClipRect(visible);
    // Painting goes from back to front: grid, rows, today's line, the drop highlight, and last the
    // badge of a dragged bar.
    paintGrid(p, visible);
    const int scroll = m_view->rowsScroll();
    // Rows up to 20 px outside the dirty area are painted as well, because shadows reach past
    // their own row and would be cut at the edge of a partial repaint.
    const int from = m_view->firstRowFrom(e->rect().top() - 20 + scroll);
    int dragRow = -1;
    for (int i = from; i < m.rows.size() && i < m_view->shapes().size(); ++i) {
        const double top = m_view->rowTop(i) - scroll;
        if (top > e->rect().bottom() + 20) break;
        paintRow(p, i, top);
        // Just noted here; the badge is painted after the loop so that later rows and today's line
        // cannot cover it.
        if (m_view->shapes()[i].dragging) dragRow = i;
    }
    const double off = m_view->chartScroll();
    if (g.todayX >= 0 && g.todayX <= g.chartWidth) {
        const double x = g.todayX + g.dayWidth / 2 - 1 - off;
        if (x > -4 && x < width() + 4) p.fillRect(QRectF(x, 0, 2, height()), alpha(t.accent, 0.9));
    }
    if (const std::optional<qint64>& day = m_view->dropDay()) {
        const double x = double(*day) * g.dayWidth - off;
        // The tint spans three day widths from the drop day, while the solid line and the label
        // mark the day itself.
        p.fillRect(clampX(QRectF(x, 0, 3 * g.dayWidth, height()), -4, width() + 4), alpha(t.accent, 0.12));
        p.fillRect(QRectF(x, 0, 2, height()), t.accent);
        drawGanttLine(p, QRectF(x + 6, 4, 120, 18), ganttRangeLabel(g.dayAt(*day), g.dayAt(*day)),
                 ganttText(t.accent, 12, 700));
    }
    if (dragRow >= 0) {
        const GanttShape& s = m_view->shapes()[dragRow];
        const TextStyle style = ganttText(t.card, 12, 700);
        const double w = measureText(s.badge, style).width() + 12;
        const QRectF badge(s.badgeAt.x() - off, m_view->rowTop(dragRow) - scroll + s.badgeAt.y(), w, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(t.ink);
        p.drawRoundedRect(badge, 6, 6);
        drawGanttLine(p, badge, s.badge, style, Qt::AlignCenter);
    }
    if (m.rows.isEmpty()) return;
}

void GanttChart::hoverAt(QPointF pos) {
    const int index = m_view->rowAt(int(std::floor(toChart(pos).y())));
    std::optional<QString> id;
    if (index >= 0 && !m_view->model().rows[index].group) id = m_view->model().rows[index].task.id;
    // Hover covers the whole row, even where there is no bar, and uses the same leave-then-set
    // order as the label column. The cursor below depends on the shape under the pointer instead.
    if (id != m_inside) {
        if (m_inside) m_view->leaveHovered(*m_inside);
        m_inside = id;
        if (id) m_view->setHovered(id);
    }
    const std::optional<Hit> hit = hitAt(pos);
    if (!hit) {
        unsetCursor();
        return;
    }
    const GanttShape& s = m_view->shapes()[hit->row];
    if (hit->edge != 0) setCursor(Qt::SizeHorCursor);
    else if (s.editable && m_view->model().wide) setCursor(Qt::OpenHandCursor);
    else setCursor(Qt::PointingHandCursor);
}

void GanttChart::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_press = hitAt(e->position());
    m_pressPos = e->position();
    m_lastX = e->position().x();
    m_dragging = false;
    m_held = false;
    // A press on empty chart stores no hit, so the moves and the release that follow do nothing.
    if (!m_press) return;
    m_hold.press(e->globalPosition().toPoint());
}

void GanttChart::mouseMoveEvent(QMouseEvent* e) {
    const bool down = e->buttons() & Qt::LeftButton;
    if (!down) {
        // A drag whose button went up elsewhere lost its grab: it ends without a write.
        if (m_dragging || m_held) {
            m_view->cancelDrag();
            m_dragging = m_held = false;
            m_press.reset();
            watchDrag(false);
        }
        hoverAt(e->position());
        return;
    }
    if (!m_press) return;
    // `value` returns a default shape when the index is out of range, which matters if the shapes
    // changed while the button was down.
    const GanttShape& s = m_view->shapes().value(m_press->row);
    const double dx = e->position().x() - m_pressPos.x();
    if (m_view->model().wide) {
        if (!s.editable) return;
        if (!m_dragging) {
            m_hold.move(e->globalPosition().toPoint());
            // A wide window needs 2 px of sideways travel before a press becomes a drag, so a
            // slightly shaky click still opens the task.
            if (std::abs(dx) < 2) return;
            // Stops the long press, which would otherwise show its tooltip in the middle of the
            // drag.
            m_hold.cancel();
            m_dragging = true;
            watchDrag(true);
            m_view->beginDrag(m_view->model().rows[m_press->row].task.id);
            m_lastX = m_pressPos.x();
        }
        // Receives the step since the last call: a press at 100 that moves to 103 and then 110
        // passes 3 and then 7. `moveDragTo`, used on narrow windows, gets the total distance from
        // the press.
        m_view->updateDrag(m_press->edge, e->position().x() - m_lastX);
        m_lastX = e->position().x();
        return;
    }
    if (m_held) {
        m_view->moveDragTo(dx);
    } else if ((e->position() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Moving before the long press: no drag and no tap.
        m_hold.cancel();
        m_press.reset();
    }
}

void GanttChart::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // `release` stands first so that the hold is ended in both modes; the other order would skip
    // it on narrow windows.
    const bool tipShown = m_hold.release() && m_view->model().wide;  // a long press is no tap
    // The state is copied and cleared before the view is called, so events handled while it opens
    // something or writes find no press in progress.
    const std::optional<Hit> press = m_press;
    const bool dragged = m_dragging || m_held;
    m_press.reset();
    m_dragging = m_held = false;
    watchDrag(false);
    if (!press || press->row >= m_view->model().rows.size()) return;
    const GanttRow row = m_view->model().rows[press->row];
    const GanttShape shape = m_view->shapes().value(press->row);
    if (dragged) {
        // The view may have dropped the drag already; without a task id there is nothing to write,
        // and the gesture still does not count as a tap.
        if (m_view->drag().taskId) m_view->endDrag(row, shape);
        return;
    }
    if (tipShown) return;
    if (m_view->model().wide) m_view->openTask(row.task.id);
    else m_view->openBarSheet(row.task);
}

void GanttChart::leaveEvent(QEvent*) {
    if (m_inside) m_view->leaveHovered(*m_inside);
    m_inside.reset();
}

void GanttChart::contextMenuEvent(QContextMenuEvent* e) {
    if (!m_view->model().wide) return;
    const std::optional<Hit> hit = hitAt(e->pos());
    if (!hit) return;
    const Task task = m_view->model().rows[hit->row].task;
    const QPointer<GanttView> view(m_view);
    showTaskContextMenu(this, task, e->globalPos(), [view, id = task.id] {
        if (view) view->openTask(id);
    });
}

void GanttChart::wheelEvent(QWheelEvent* e) {
    const QPoint d = e->angleDelta();
    const bool sideways = std::abs(d.x()) > std::abs(d.y()) || (e->modifiers() & Qt::ShiftModifier);
    QScrollBar* bar = sideways ? m_view->horizontalBar() : m_view->verticalBar();
    const int delta = std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y();
    // One common wheel notch of 120 moves 40 vertically or 80 sideways. With Shift a plain
    // vertical wheel drives the horizontal bar using its vertical delta.
    bar->setValue(bar->value() - delta * (sideways ? 2 : 1) / 3);
    e->accept();
}

void GanttChart::watchDrag(bool on) {
    // Repeated calls with the same value do nothing, so each path that ends a drag can switch the
    // watch off freely. The filter sees the events of the whole application, which is why it is
    // installed just for the drag.
    if (on == m_watching) return;
    m_watching = on;
    if (on) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
}

bool GanttChart::eventFilter(QObject* watched, QEvent* event) {
    // While a bar is dragged: Esc and leaving the window end it without a write.
    const bool cancel = (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) ||
                        (event->type() == QEvent::WindowDeactivate && watched == window()) ||
                        event->type() == QEvent::ApplicationDeactivate;
    if (cancel && (m_dragging || m_held)) {
        m_hold.cancel();
        m_press.reset();
        m_dragging = m_held = false;
        m_view->cancelDrag();
        watchDrag(false);
        // Esc is consumed so that it ends the drag and does not also reach whatever else reacts to
        // it. Deactivation events go on to their receivers, and without a drag Esc passes too.
        return event->type() == QEvent::KeyPress;
    }
    return QWidget::eventFilter(watched, event);
}

bool GanttChart::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(e);
        if (const std::optional<Hit> hit = hitAt(help->pos())) {
            const GanttShape& s = m_view->shapes()[hit->row];
            QToolTip::showText(help->globalPos(), plainToolTip(s.tooltip), this);
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        // Two fingers pinch the scale; the pointers are tracked by the view's pinch rule.
        auto* touch = static_cast<QTouchEvent*>(e);
        GanttPinch* pinch = &m_pinch;
        for (const QEventPoint& point : touch->points()) {
            switch (point.state()) {
            case QEventPoint::Pressed: pinch->down(point.id(), point.position()); break;
            case QEventPoint::Updated:
            case QEventPoint::Stationary:
                if (const std::optional<int> step = pinch->move(point.id(), point.position())) m_view->zoomStep(*step);
                break;
            case QEventPoint::Released: pinch->up(point.id()); break;
            default: break;
            }
        }
        // A cancelled sequence lifts its pointers whatever state their points carry, so none is
        // left down for the next gesture.
        if (e->type() == QEvent::TouchCancel)
            for (const QEventPoint& point : touch->points()) pinch->up(point.id());
        // One finger taps, holds and drags as the mouse does; a second finger ends that.
        const auto& points = touch->points();
        // Touch points are turned into mouse events and handed straight to the handlers, so both
        // inputs share one set of rules. After a pinch `m_pinching` stays set until the sequence
        // ends, so the finger lifted last cannot tap or drag.
        if (points.size() == 1 && !m_pinching) {
            const QPointF at = points.first().position();
            const QPointF global = points.first().globalPosition();
            if (e->type() == QEvent::TouchBegin) {
                QMouseEvent m(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                mousePressEvent(&m);
            } else if (e->type() == QEvent::TouchUpdate) {
                // The left button must be reported as down, because `mouseMoveEvent` treats a move
                // without it as hovering and would cancel a drag.
                QMouseEvent m(QEvent::MouseMove, at, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                mouseMoveEvent(&m);
            } else if (e->type() == QEvent::TouchEnd) {
                QMouseEvent m(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                mouseReleaseEvent(&m);
            }
        } else if (points.size() >= 2 && !m_pinching) {
            m_pinching = true;
            m_hold.cancel();
            m_press.reset();
            m_dragging = m_held = false;
            m_view->cancelDrag();
            watchDrag(false);
        }
        if (e->type() == QEvent::TouchEnd || e->type() == QEvent::TouchCancel) m_pinching = false;
        e->accept();
        // Accepting the touch keeps the rest of the sequence coming here and stops Qt from
        // synthesising mouse events that would repeat the same tap.
        return true;
    }
    case QEvent::NativeGesture: {
        // Touchpads send the pinch as a zoom factor: the same rule over a virtual pair of pointers.
        auto* g = static_cast<QNativeGestureEvent*>(e);
        double& spread = m_padSpread;
        GanttPinch& pad = m_padPinch;
        if (g->gestureType() == Qt::BeginNativeGesture) {
            spread = 100;
            pad = GanttPinch();
            pad.down(0, {0, 0});
            pad.down(1, {spread, 0});
            pad.move(1, {spread, 0});
        } else if (g->gestureType() == Qt::ZoomNativeGesture) {
            // Each event brings a relative change, so the factors multiply: two events of 0.1 take
            // the distance from 100 to 110 and then 121. The pinch rule sees it as the second
            // pointer moving away from the first.
            spread *= 1 + g->value();
            if (const std::optional<int> step = pad.move(1, {spread, 0})) m_view->zoomStep(*step);
        } else if (g->gestureType() == Qt::EndNativeGesture) {
            pad = GanttPinch();
        }
        return true;
    }
    default: break;
    }
    return QWidget::event(e);
}

bool GanttChart::dragWillAccept(const QVariant& payload) {
    // The type is checked first because `value` on another type would give a default task instead
    // of an error.
    if (payload.metaType() != QMetaType::fromType<Task>()) return false;
    return m_view->model().canEditTask(payload.value<Task>());
}

// Treated as a move so the drop day is highlighted on entry, without waiting for the pointer to
// move again.
void GanttChart::dragEnter(const QVariant& payload, QPointF windowPos) { dragMove(payload, windowPos); }

void GanttChart::dragMove(const QVariant&, QPointF windowPos) {
    // The dragged copy's top-left corner is at the pointer.
    const QPointF local = mapFrom(window(), windowPos);
    const double x = local.x() + m_view->chartScroll();
    const GanttGeometry& g = m_view->geometry();
    // Rounding down matters left of the chart: at -5 with 20 px days it gives -1, which is
    // rejected, while plain truncation would give day 0.
    const qint64 day = qint64(std::floor(x / g.dayWidth));
    m_view->setDropDay(day >= 0 && day < g.totalDays ? std::optional<qint64>(day) : std::nullopt);
}

void GanttChart::dragLeave(const QVariant&) { m_view->setDropDay(std::nullopt); }

void GanttChart::dragDrop(const QVariant& payload, QPointF) {
    // The day comes from the last `dragMove`, so the task lands on the day that was highlighted.
    // It is copied first because the next line clears it.
    const std::optional<qint64> day = m_view->dropDay();
    m_view->setDropDay(std::nullopt);
    if (!day) return;  // dropped outside any day: no date
    m_view->dropOnDay(payload.value<Task>(), *day);
}

}  // namespace verdanel
