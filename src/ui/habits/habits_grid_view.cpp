/*
 * Shows the habits grid inside a scroll area and turns mouse input on it into page and controller
 * actions. HabitsGridView builds its widgets once; each refresh recomputes the model and hands it
 * to the header, the rows and the pulse, which keep copies and paint from them. The three share
 * columnX, so their columns line up. A row is a single widget: painting, tooltips, taps and menus
 * all go through the same rectangle functions, and hitAt names the region under the pointer.
 * GridRowHost wraps a row for reordering and relies on the row's press handler to tell it whether
 * the handle was pressed.
 */
#include "ui/habits/habits_grid_view.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "state/app_controller.h"
#include "ui/habits/habit_actions.h"
#include "ui/habits/habit_colors.h"
#include "ui/habits/habit_week_timeline.h"
#include "ui/habits/habits_page.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/drag_controller.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keyed_column.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/tasks/task_drag.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kPreviousIcon{0xE139};
constexpr IconGlyph kNextIcon{0xE13B};
constexpr IconGlyph kCheckIcon{0xE183};
constexpr IconGlyph kFailedIcon{0xE4F7};
constexpr IconGlyph kStreakIcon{0xE625};
constexpr IconGlyph kHandleIcon{0xEAE3};
constexpr int kHoldMs = 500;

// Painting asks for the theme each time instead of keeping it, so a repaint picks up the theme
// active at that moment.
const Theme& theme() { return activeTheme(); }
QColor gridLine() { return withOpacity(theme().tokens.border, 0.7); }

// The left edge of day column `i` of `n` between the name and the streak columns.
double columnX(int i, int n, int nameWidth, int width) {
    // With a width of 600 and a name column of 196, 350 px remain; seven columns are 50 px each
    // and column 3 starts at 346. `i` equal to `n` gives the right edge of the last column. A
    // widget too narrow for both side columns gets an area of 0, and the max() below covers an
    // empty column list.
    const double area = std::max(0, width - nameWidth - kGridStreakWidth);
    return nameWidth + area * i / std::max(1, n);
}

void showTip(QHelpEvent* e, QWidget* w, const QString& text) {
    // Hiding on empty text removes a tip left over from the region the pointer came from.
    if (text.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(e->globalPos(), plainToolTip(text), w);
}

// A 1 px line in `border`.
class Divider : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), theme().tokens.border); }
};

// The header of the day columns: "HÁBITO", a weekday letter and day per column, the streak mark.
class ColumnHeader : public QWidget {
public:
    ColumnHeader() { setFixedHeight(40); }
    void set(const HabitsGridModel& m) {
        // Copies what paintEvent needs, since update() only schedules the repaint and the model
        // may be replaced before it runs.
        m_columns = m.columns;
        m_today = m.today;
        m_nameWidth = m.nameWidth;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens& t = theme().tokens;
        const QColor line = gridLine();
        drawText(p, QRectF(12, 0, m_nameWidth - 20, height()), u"HÁBITO"_s, TolvaType::label(t.inkMuted),
                 {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
        p.fillRect(QRectF(m_nameWidth - 1, 0, 1, height()), line);
        const int n = int(m_columns.size());
        for (int i = 0; i < n; ++i) {
            const QDate d = m_columns.at(i);
            const double x0 = columnX(i, n, m_nameWidth, width());
            // The right edge is the next column's left edge, not a rounded width, so fractional
            // columns leave no gap.
            const QRectF cell(x0, 0, columnX(i + 1, n, m_nameWidth, width()) - x0, height());
            // An ordinary past weekday has no background of its own and lets the card show
            // through.
            if (const QColor bg = columnBg(t, d, m_today); bg.isValid()) p.fillRect(cell, bg);
            if (d.dayOfWeek() == 1 && i > 0) p.fillRect(QRectF(cell.left(), 0, 1, height()), t.borderStrong);
            p.fillRect(QRectF(cell.right() - 1, 0, 1, height()), line);
            const bool today = d == m_today;
            const bool future = d > m_today;
            const QColor first = today ? t.today : (future ? withOpacity(t.inkFaint, 0.45) : t.inkFaint);
            const QColor second = today ? t.today : (future ? withOpacity(t.inkFaint, 0.45) : t.inkMuted);
            const TextStyle top = theme().text.bodySmall.withSize(12).withWeight(today ? 700 : 400).withColor(first);
            TextStyle bottom = TolvaType::figure(second, 12).withWeight(today ? 700 : 600);
            bottom.lineHeight = 1.2;
            // Heights come from fixed sample texts, not from the actual letter and day, so that
            // the two lines do not shift with the characters shown in a column.
            const double h1 = measureText(u"L"_s, top).height();
            const double h2 = measureText(u"30"_s, bottom).height();
            const double y = (height() - h1 - h2) / 2.0;
            drawText(p, QRectF(cell.left(), y, cell.width(), h1), today ? u"Hoy"_s : weekdayLetter(d.dayOfWeek()), top,
                     {Qt::AlignHCenter | Qt::AlignTop, 1, false});
            drawText(p, QRectF(cell.left(), y + h1, cell.width(), h2), QString::number(d.day()), bottom,
                     {Qt::AlignHCenter | Qt::AlignTop, 1, false});
        }
        const QRectF streak(width() - kGridStreakWidth, 0, kGridStreakWidth, height());
        TolvaIcons::paint(p, QRectF(streak.center() - QPointF(8, 8), QSizeF(16, 16)), kStreakIcon, 16, t.warn);
    }

private:
    QList<QDate> m_columns;
    QDate m_today;
    int m_nameWidth = kGridNameWidthWide;
};

// The daily pulse row: "PULSO DIARIO" and a bar per column of done over due.
class PulseRow : public QWidget {
public:
    PulseRow() {
        setFixedHeight(kGridPulseHeight);
    }
    void set(const HabitsGridModel& m) {
        m_pulse = m.pulse;
        m_nameWidth = m.nameWidth;
        update();
    }

protected:
    // Shared by the tooltip and the painting. The tooltip uses the full height, so hovering above
    // a short bar still finds its day.
    QRectF cellRect(int i) const {
        const int n = int(m_pulse.size());
        const double x0 = columnX(i, n, m_nameWidth, width());
        return QRectF(x0, 0, columnX(i + 1, n, m_nameWidth, width()) - x0, height());
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            QString text;
            for (int i = 0; i < m_pulse.size(); ++i)
                if (cellRect(i).contains(help->pos())) text = m_pulse.at(i).tooltip;
            showTip(help, this, text);
            // Handled even without text, so that the event does not travel up to the parent
            // widget.
            return true;
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens& t = theme().tokens;
        const TextStyle label = TolvaType::label(t.inkMuted);
        const TextStyle small = theme().text.bodySmall.withSize(11).withColor(t.inkFaint);
        const double h1 = measureText(u"P"_s, label).height();
        const double h2 = measureText(u"C"_s, small).height();
        const double y = (height() - h1 - h2 - 2) / 2.0;
        drawText(p, QRectF(12, y, m_nameWidth - 20, h1), u"PULSO DIARIO"_s, label, {Qt::AlignLeft | Qt::AlignTop, 1, false});
        drawText(p, QRectF(12, y + h1 + 2, m_nameWidth - 20, h2), u"Cultivar y dejar"_s, small,
                 {Qt::AlignLeft | Qt::AlignTop, 1, false});
        for (int i = 0; i < m_pulse.size(); ++i) {
            const HabitsGridPulse& c = m_pulse.at(i);
            // The 6 px margins leave 38 of the 50 px for the bar.
            const QRectF cell = cellRect(i).adjusted(0, 6, 0, -6);
            if (c.future) {
                p.fillRect(QRectF(cell.left() + cell.width() * 0.14, cell.bottom() - 2, cell.width() * 0.72, 2),
                           withOpacity(t.border, 0.25));
            } else if (c.ratio > 0) {
                // A small share keeps a visible bar: 1 of 20 is 0.05, raised to 0.18, which is
                // about 7 px. A ratio of 0 does not reach this branch and gets a flat 2 px line,
                // the same as a day with nothing due.
                const double h = cell.height() * std::clamp(c.ratio, 0.18, 1.0);
                QPainterPath bar;
                bar.addRoundedRect(QRectF(cell.center().x() - cell.width() * 0.36, cell.bottom() - h, cell.width() * 0.72, h),
                                   2, 2);
                p.fillPath(bar, c.ratio >= 1 ? t.accent : withOpacity(t.accent, 0.45));
            } else {
                p.fillRect(QRectF(cell.left() + cell.width() * 0.14, cell.bottom() - 2, cell.width() * 0.72, 2),
                           t.borderStrong);
            }
        }
    }

private:
    QList<HabitsGridPulse> m_pulse;
    int m_nameWidth = kGridNameWidthWide;
};

// A row inside its drop target and insertion line: dragged by its handle, dropped before or
// after another row.
class GridRowHost : public ReorderDropTarget {
public:
    GridRowHost(HabitsPage* page, const QString& habitId)
        : ReorderDropTarget(
              Qt::Vertical, QMetaType::fromType<HabitGridDrag>(),
              [this](const QVariant& v) { return m_drag && v.value<HabitGridDrag>().habitId != m_id; },
              [this](const QVariant& v, DropSide side) { drop(v.value<HabitGridDrag>().habitId, side); }),
          m_page(page), m_id(habitId) {
        // The row sits inside the insertion line, which in turn is the content of the drop target;
        // the builder below moves the line to the side the drag is over.
        m_row = new _GridRow(page);
        m_line = new InsertionLine(m_row, Qt::Vertical, 0, 8);
        setContent(m_line);
        setBuilder([this](std::optional<DropSide> side, bool) { m_line->setSide(side); });
        // The whole row is registered as draggable, but a drag starts only if the press landed on
        // the handle. The row's mousePressEvent records that in the "handlePressed" property, and
        // the handle's rectangle is empty while dragging is off.
        DragController::makeDraggable(m_row, [this]() -> std::optional<DragStart> {
            if (!m_drag || m_row->regionRect(keys::gridHandle(m_id)).isEmpty()) return std::nullopt;
            if (!m_row->property("handlePressed").toBool()) return std::nullopt;
            return DragStart{QVariant::fromValue(HabitGridDrag{m_id}), taskDragFeedback(m_row->row().habit.name, false)};
        });
    }
    void set(const HabitsGridRow& row, const HabitsGridModel& m, bool last) {
        // The accept and start callbacks read this flag when they run, so a change of sort mode or
        // width takes effect without rebuilding the host.
        m_drag = m.dragEnabled;
        m_row->set(row, m, last);
    }

private:
    void drop(const QString& draggedId, DropSide side) {
        HabitsPage* page = m_page;
        if (!page || !page->controller()) return;
        // Both positions are looked up by id in the page's list at the time of the drop, since it
        // may have changed while the drag was under way. If either habit is gone, nothing is
        // reordered.
        const QList<Habit>& visible = page->model().visible;
        int from = -1, target = -1;
        for (int i = 0; i < visible.size(); ++i) {
            if (visible.at(i).id == draggedId) from = i;
            if (visible.at(i).id == m_id) target = i;
        }
        if (from < 0 || target < 0) return;
        // gridReorder wants the position counted after the dragged row is taken out, which moves
        // later rows up by one. In a, b, c, d, dragging a (0) onto c (2) gives 1: dropped before c
        // the result is b, a, c, d, and dropped after it b, c, a, d. Dragging upwards needs no
        // correction.
        const int after = target > from ? target - 1 : target;
        const QStringList ids = gridReorder(visible, from, side == DropSide::before ? after : after + 1);
        page->controller()->reorderHabits(ids);
    }

    // Turns null when the page is destroyed, which drop() checks before using it.
    QPointer<HabitsPage> m_page;
    QString m_id;
    _GridRow* m_row;
    InsertionLine* m_line;
    bool m_drag = false;
};

}  // namespace

// ---- a row ---------------------------------------------------------------------------------------

_GridRow::_GridRow(HabitsPage* page, QWidget* parent) : QWidget(parent), m_page(page) {
    setFixedHeight(kGridRowHeight);
    setMouseTracking(true);
    // One shot per press: the menu opens once however long the button stays down.
    m_hold.setSingleShot(true);
    m_hold.setInterval(kHoldMs);
    connect(&m_hold, &QTimer::timeout, this, [this] {
        if (m_pressed.kind != Hit::cell && m_pressed.kind != Hit::span) return;
        // Set before the menu opens, so that the release ending this press is not taken for a tap
        // as well.
        m_held = true;
        menu(m_pressed, mapToGlobal(m_pressAt));
    });
}

void _GridRow::set(const HabitsGridRow& row, const HabitsGridModel& m, bool last) {
    // The row is kept by value, together with the measures its rectangles depend on. These must
    // come from the same model, because cells and spans are placed by counting its columns.
    m_row = row;
    m_columns = int(m.columns.size());
    m_nameWidth = m.nameWidth;
    m_drag = m.dragEnabled;
    m_last = last;
    m_today = m.today;
    setObjectName(row.key);
    setAccessibleName(row.habit.name);
    update();
}

QRectF _GridRow::columnRect(int i) const {
    const double x0 = columnX(i, m_columns, m_nameWidth, width());
    return QRectF(x0, 0, columnX(i + 1, m_columns, m_nameWidth, width()) - x0, height());
}

// Spans have different widths, so the start is the sum of the days before them. With spans of 5, 7
// and 2 days, the second runs from column 5 to the left edge of column 12. `index` must be a valid
// position in the spans.
QRectF _GridRow::spanRect(int index) const {
    int first = 0;
    for (int i = 0; i < index; ++i) first += m_row.spans.at(i).days;
    const double x0 = columnX(first, m_columns, m_nameWidth, width());
    const double x1 = columnX(first + m_row.spans.at(index).days, m_columns, m_nameWidth, width());
    return QRectF(x0, 0, x1 - x0, height());
}

// Without dragging the rectangle is empty, which makes the handle impossible to hit and stops a
// drag in GridRowHost.
QRectF _GridRow::handleRect() const { return m_drag ? QRectF(6, (height() - 20) / 2.0, 20, 20) : QRectF(); }

// The text starts further right when there is a handle. In the wide layout that leaves 160 px with
// it and 178 px without; the lower bound of 0 covers a very narrow name column.
QRectF _GridRow::nameRect() const {
    const double left = m_drag ? 28 : 10;
    return QRectF(left, 0, std::max(0.0, m_nameWidth - left - 8), height());
}

// Finds a painted part by its key, since handle, name, cells and spans are not widgets of their
// own. The result is in the row's coordinates, and an unknown key gives an empty rectangle.
QRect _GridRow::regionRect(const QString& key) const {
    if (key == keys::gridHandle(m_row.habit.id)) return handleRect().toAlignedRect();
    if (key == keys::gridName(m_row.habit.id)) return nameRect().toAlignedRect();
    for (int i = 0; i < m_row.cells.size(); ++i)
        if (m_row.cells.at(i).key == key) return columnRect(i).toAlignedRect();
    for (int i = 0; i < m_row.spans.size(); ++i)
        if (m_row.spans.at(i).key == key) return spanRect(i).toAlignedRect();
    return {};
}

_GridRow::Hit _GridRow::hitAt(const QPoint& pos) const {
    // The name column is settled first, handle before name. What is left of it, such as the
    // margins, is `nameCell`: it opens the menu but does not react to a tap.
    if (pos.x() < m_nameWidth) {
        if (handleRect().contains(pos)) return {Hit::handle, -1};
        if (nameRect().contains(pos)) return {Hit::name, -1};
        return {Hit::nameCell, -1};
    }
    for (int i = 0; i < m_row.cells.size(); ++i)
        if (columnRect(i).contains(pos)) return {Hit::cell, i};
    for (int i = 0; i < m_row.spans.size(); ++i)
        if (spanRect(i).contains(pos)) return {Hit::span, i};
    // Reached over the streak column, which has no action and no tooltip.
    return {};
}

// Name and handle have no tooltip; the index from hitAt is valid for the list that matches its
// kind.
QString _GridRow::toolTipAt(const QPoint& pos) const {
    const Hit hit = hitAt(pos);
    if (hit.kind == Hit::cell) return m_row.cells.at(hit.index).tooltip;
    if (hit.kind == Hit::span) return m_row.spans.at(hit.index).tooltip;
    return {};
}

bool _GridRow::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        showTip(help, this, toolTipAt(help->pos()));
        return true;
    }
    return QWidget::event(e);
}

void _GridRow::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    if (m_page) m_page->setHoveredHabit(m_row.habit.id);
}

void _GridRow::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    // Clears the hover only while it still belongs to this row, so that leaving late cannot wipe a
    // hover another row has set.
    if (m_page && m_page->state().hoveredHabitId == m_row.habit.id) m_page->setHoveredHabit(std::nullopt);
}

void _GridRow::mousePressEvent(QMouseEvent* e) {
    m_pressAt = e->position().toPoint();
    m_held = false;
    // Other buttons leave an empty hit, so they neither start the hold timer nor mark the handle
    // as pressed.
    m_pressed = e->button() == Qt::LeftButton ? hitAt(m_pressAt) : Hit{};
    // Read by the drag callback in GridRowHost, which has no other way to know where the press
    // landed.
    setProperty("handlePressed", m_pressed.kind == Hit::handle);
    // Days before the start or in the future do not react to press-and-hold. The short-circuit
    // also ensures the index is used on the cells only for a cell hit.
    const bool activeCell = m_pressed.kind == Hit::cell && m_row.cells.at(m_pressed.index).active;
    if (activeCell || m_pressed.kind == Hit::span) m_hold.start();
    // Accepting keeps the press, and the release that belongs to it, with this row instead of
    // passing it to the parent.
    e->accept();
}

void _GridRow::mouseMoveEvent(QMouseEvent* e) {
    // Moving away cancels the hold, with some tolerance for an unsteady hand: 4 px across and 3
    // down make 7 and keep it, while 5 and 4 make 9 and stop it.
    if (m_hold.isActive() && (e->position().toPoint() - m_pressAt).manhattanLength() > 8) m_hold.stop();
    QWidget::mouseMoveEvent(e);
}

void _GridRow::mouseReleaseEvent(QMouseEvent* e) {
    // The timer and the press state are cleared before the early returns below, so no way out
    // leaves a press behind for the next event.
    m_hold.stop();
    const Hit pressed = m_pressed;
    m_pressed = {};
    setProperty("handlePressed", false);
    // A press that already opened the menu, or that became a drag, must not count as a tap too.
    if (e->button() != Qt::LeftButton || m_held || DragController::instance().isActive()) return;
    const Hit hit = hitAt(e->position().toPoint());
    // The release has to land on the region that was pressed; sliding from one day to the next
    // cancels the tap.
    if (hit.kind != pressed.kind || hit.index != pressed.index) return;
    tap(hit);
}

void _GridRow::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    // Uses the event's own position, so it does not depend on an earlier left press.
    menu(hitAt(e->pos()), e->globalPos());
}

void _GridRow::tap(const Hit& hit) {
    HabitsPage* page = m_page;
    if (!page) return;
    const Habit& h = m_row.habit;
    if (hit.kind == Hit::name) {
        page->_openDetail(h.id);
    } else if (hit.kind == Hit::cell) {
        const HabitsGridCell& c = m_row.cells.at(hit.index);
        // Tapping a habit to quit records a relapse, because a clean day is what it shows without
        // any log. For the others a tap means done.
        if (c.active) markHabitDay(page, h, c.date, h.kind == u"negative"_s ? u"failed"_s : u"done"_s);
    } else if (hit.kind == Hit::span) {
        // The first visible day stands for the whole period, as every day of the span has the same
        // period key.
        if (AppController* ctl = page->controller()) ctl->toggleHabit(h, m_row.spans.at(hit.index).first);
    }
}

void _GridRow::menu(const Hit& hit, const QPoint& globalPos) {
    HabitsPage* page = m_page;
    if (!page) return;
    const Habit& h = m_row.habit;
    if (hit.kind == Hit::name || hit.kind == Hit::nameCell || hit.kind == Hit::handle) {
        // The name column belongs to no particular day, so its actions apply to today.
        showHabitActionsAt(page, h, m_today, globalPos);
    } else if (hit.kind == Hit::cell) {
        const HabitsGridCell& c = m_row.cells.at(hit.index);
        // Inactive days open no menu, in line with the taps they ignore.
        if (c.active) showHabitActionsAt(page, h, c.date, globalPos);
    } else if (hit.kind == Hit::span) {
        showHabitActionsAt(page, h, m_row.spans.at(hit.index).first, globalPos);
    }
}

void _GridRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& th = theme();
    const TolvaTokens& t = th.tokens;
    const QColor line = gridLine();
    // Painted first, so the fills of cells and spans lie over it; the selection shows fully in the
    // name and streak columns.
    if (m_row.selected) p.fillRect(rect(), t.selection);

    // Name cell.
    p.fillRect(QRectF(m_nameWidth - 1, 0, 1, height()), line);
    if (m_drag) TolvaIcons::paint(p, handleRect().adjusted(3, 3, -3, -3), kHandleIcon, 14, t.inkFaint);
    QRectF name = nameRect();
    // A blank icon takes no room: the name moves right by 24 px, 18 for the glyph and 6 for the
    // gap, only when there is one.
    if (!m_row.habit.icon.trimmed().isEmpty()) {
        paintHabitGlyph(p, QRectF(name.left(), (height() - 18) / 2.0, 18, 18), m_row.habit, 16, false, std::nullopt, t,
                        th.brightness);
        name.setLeft(name.left() + 24);
    }
    drawText(p, name, m_row.habit.name, th.text.bodySmall.withSize(12).withColor(t.ink),
             {Qt::AlignLeft | Qt::AlignVCenter, 1, false});

    // Day cells.
    for (int i = 0; i < m_row.cells.size(); ++i) {
        const HabitsGridCell& c = m_row.cells.at(i);
        const QRectF r = columnRect(i);
        // An invalid fill means none and leaves the selection or the card visible.
        if (c.fill.isValid()) p.fillRect(r, c.fill);
        switch (c.content) {
            case GridContent::skip: {
                QPainterPath tri;
                // Fills the lower left half of the cell, below the diagonal from its top left to
                // its bottom right corner.
                tri.moveTo(r.topLeft());
                tri.lineTo(r.bottomLeft());
                tri.lineTo(r.bottomRight());
                tri.closeSubpath();
                p.fillPath(tri, c.contentColor);
                break;
            }
            case GridContent::failed:
            case GridContent::check:
                TolvaIcons::paint(p, QRectF(r.center() - QPointF(7, 7), QSizeF(14, 14)),
                                  c.content == GridContent::check ? kCheckIcon : kFailedIcon, 14, c.contentColor);
                break;
            case GridContent::partial: {
                // The bar rises from the bottom. Given the model's limits for the ratio, it is
                // between 7.2 and 36.8 px of the 40 px row.
                const double h = r.height() * c.barRatio;
                p.fillRect(QRectF(r.left(), r.bottom() - h, r.width(), h), t.warnSoft);
                drawText(p, r, c.text, TolvaType::figure(c.contentColor, 12, true), {Qt::AlignCenter, 1, false});
                break;
            }
            default: break;
        }
        // The week and column lines come after fill and content, which would otherwise cover them.
        if (c.weekStart) p.fillRect(QRectF(r.left(), 0, 1, height()), t.borderStrong);
        p.fillRect(QRectF(r.right() - 1, 0, 1, height()), c.rightBorder);
    }
    // Period spans.
    for (int i = 0; i < m_row.spans.size(); ++i) {
        const HabitsGridSpan& s = m_row.spans.at(i);
        const QRectF r = spanRect(i);
        p.fillRect(r, s.fill);
        // The first span needs no left border, since the line closing the name column already
        // stands there.
        if (!s.firstSpan) p.fillRect(QRectF(r.left(), 0, 1, height()), t.borderStrong);
        p.fillRect(QRectF(r.right() - 1, 0, 1, height()), line);
        if (s.content == GridContent::check) {
            TolvaIcons::paint(p, QRectF(r.center() - QPointF(7, 7), QSizeF(14, 14)), kCheckIcon, 14, t.onAccent);
        } else if (s.content == GridContent::label) {
            const TextStyle count = TolvaType::figure(s.done ? t.onAccent : t.inkFaint, 12);
            const TextStyle label = th.text.bodySmall.withSize(12).withWeight(600).withColor(s.done ? t.onAccent : t.inkMuted);
            const double cw = measureText(s.text, count).width();
            // The count keeps its full width and the label gives way. In a span of 200 px with a
            // count of 30 px, the label gets at most 150; with the gap of 6 the pair takes 186 px
            // and is centred with 7 px on either side.
            const double lw = std::min(measureText(s.label, label).width() + 1, std::max(0.0, r.width() - cw - 20));
            const double x = r.center().x() - (lw + 6 + cw) / 2;
            drawText(p, QRectF(x, 0, lw, height()), s.label, label, {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
            drawText(p, QRectF(x + lw + 6, 0, cw + 1, height()), s.text, count, {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
        } else if (!s.text.isEmpty()) {
            // Spans of fewer than four days that are not done show their short text; it is empty
            // for a single column with value 0.
            drawText(p, r, s.text, TolvaType::figure(t.inkFaint, 12), {Qt::AlignCenter, 1, false});
        }
    }
    // Streak.
    const QRectF streak(width() - kGridStreakWidth, 0, kGridStreakWidth, height());
    drawText(p, streak, m_row.streakText,
             m_row.streak < 1 ? TolvaType::figure(t.inkFaint, 12) : TolvaType::figure(t.accent, 12, true),
             {Qt::AlignCenter, 1, false});
    // The last row has no line below, where the card ends.
    if (!m_last) p.fillRect(QRectF(0, height() - 1, width(), 1), line);
}

// ---- the view ------------------------------------------------------------------------------------

HabitsGridView::HabitsGridView(HabitsPage* page, QWidget* parent) : QScrollArea(parent), m_page(page) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    // The canvas holds two cards, the grid and the pulse, one above the other; refresh() sets its
    // margins, which depend on the width.
    auto* canvas = new QWidget;
    auto* v = new QVBoxLayout(canvas);
    v->setSpacing(12);

    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* header = new QWidget(inner);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(6);
    m_range = new ElidedLine(header);
    row->addWidget(m_range, 1);
    // The button and switch callbacks hold this guarded pointer, which turns null if the page is
    // destroyed before the view.
    QPointer<HabitsPage> guard(page);
    m_spanSwitch = new DioramaSwitch({DioramaItem{std::nullopt, keys::gridSpan(7), u"7 d"_s, 7},
                                      DioramaItem{std::nullopt, keys::gridSpan(14), u"14 d"_s, 14}},
                                     14, [guard](const QVariant& v) {
                                         // Changing the span keeps the offset, so the last column
                                         // stays on the same date and the window grows or shrinks
                                         // at its left end.
                                         if (guard) guard->setGridWindow(guard->state().gridOffsetDays, v.toInt());
                                     });
    row->addWidget(m_spanSwitch);
    m_today = new KitButton(ButtonVariant::text, u"Hoy"_s, header);
    m_today->setObjectName(keys::gridToday());
    connect(m_today, &QAbstractButton::clicked, this, [guard] {
        if (!guard) return;
        // Returns to today without changing the chosen span, then selects that day in the page as
        // well.
        guard->setGridWindow(0, guard->state().gridSpanDays);
        guard->_selectTimelineDay(guard->model().today);
    });
    row->addWidget(m_today);
    m_previous = new KitButton(ButtonVariant::icon, {}, header);
    m_previous->setObjectName(keys::gridPrevious());
    m_previous->setGlyph(kPreviousIcon);
    m_previous->setToolTip(plainToolTip(u"Semana anterior"_s));
    connect(m_previous, &QAbstractButton::clicked, this, [guard] {
        // Paging moves by a week whatever the span, so in the 14 day window half of the columns
        // stay in view.
        if (guard) guard->setGridWindow(gridPreviousWeek(guard->state().gridOffsetDays), guard->state().gridSpanDays);
    });
    row->addWidget(m_previous);
    m_next = new KitButton(ButtonVariant::icon, {}, header);
    m_next->setObjectName(keys::gridNext());
    m_next->setGlyph(kNextIcon);
    m_next->setToolTip(plainToolTip(u"Semana siguiente"_s));
    connect(m_next, &QAbstractButton::clicked, this, [guard] {
        if (guard) guard->setGridWindow(gridNextWeek(guard->state().gridOffsetDays), guard->state().gridSpanDays);
    });
    row->addWidget(m_next);
    col->addWidget(header);
    col->addWidget(new Divider);
    m_columns = new ColumnHeader;
    col->addWidget(m_columns);
    col->addWidget(new Divider);
    m_rows = new KeyedColumn(inner);
    col->addWidget(m_rows);
    // Built once and shown or hidden by refresh(), in place of the rows.
    m_empty = plainLabel(u"Ningún hábito con estos filtros"_s,
                         theme().text.bodyMedium.withSize(14).withColor(theme().tokens.inkMuted), inner);
    m_empty->setObjectName(keys::habitsGridEmpty());
    m_empty->setContentsMargins(16, 24, 16, 24);
    col->addWidget(m_empty);
    m_card = new TolvaCard(inner, QMargins(0, 0, 0, 0), 16);
    m_card->setObjectName(keys::habitsGrid());
    // The card takes no more height than its content needs; the stretch at the end of the layout
    // absorbs the rest of the viewport.
    m_card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    v->addWidget(m_card);

    m_pulse = new PulseRow;
    m_pulseCard = new TolvaCard(m_pulse, QMargins(0, 0, 0, 0), 16);
    m_pulseCard->setObjectName(keys::habitsPulse());
    m_pulseCard->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    v->addWidget(m_pulseCard);
    v->addStretch();
    // The layout has to be in place before setWidget(), which also hands the canvas over to the
    // scroll area.
    setWidget(canvas);
    if (page) connect(page, &HabitsPage::refreshed, this, &HabitsGridView::refresh);
    // The first fill does not wait for the page's signal. It comes last because refresh() uses the
    // widgets created above.
    refresh();
}

void HabitsGridView::refresh() {
    HabitsPage* page = m_page;
    // Without a page or controller the widgets keep what they last showed.
    if (!page || !page->controller()) return;
    const HabitsPageModel& pm = page->model();
    const Theme& th = theme();
    // Stored in the member before the entries are made, because the callbacks that fill the rows
    // read `m_model` through `this`.
    m_model = HabitsGridModel::compute(pm.visible, page->data(), pm.logs, page->state(), pm.wide, th.tokens,
                                       th.brightness == Brightness::dark, dates::Now(page->controller()->clock()));
    const HabitsGridModel& m = m_model;
    widget()->layout()->setContentsMargins(m.wide ? 28 : 12, 8, m.wide ? 28 : 12, 32);
    m_range->set(m.rangeLabel, TolvaType::figure(th.tokens.ink, 14, true));
    m_spanSwitch->setVisible(m.spanSwitch);
    m_spanSwitch->setValue(page->state().gridSpanDays);
    m_today->setVisible(m.todayButton);
    m_next->setEnabled(m.nextEnabled);
    // The cast relies on the constructor having created a ColumnHeader here; the same holds for
    // the PulseRow below.
    static_cast<ColumnHeader*>(m_columns)->set(m);
    QList<KeyedColumn::Entry> entries;
    QPointer<HabitsPage> guard(page);
    for (int i = 0; i < m.rows.size(); ++i) {
        const HabitsGridRow& r = m.rows.at(i);
        const bool last = i == m.rows.size() - 1;
        // The suffix keeps the host's key apart from the row's own key, which is the object name
        // of the row inside it. The first callback creates a host and the second fills it; both
        // capture copies, as the loop's references must not outlive it.
        entries.append({r.key + u"-destino"_s, [guard, id = r.habit.id] { return new GridRowHost(guard, id); },
                        [this, r, last](QWidget* w) { static_cast<GridRowHost*>(w)->set(r, m_model, last); }});
    }
    m_rows->setEntries(entries);
    m_rows->setVisible(!m.rows.isEmpty());
    m_empty->setVisible(m.rows.isEmpty());
    // The model leaves the pulse empty when there are no rows, which hides its card.
    m_pulseCard->setVisible(!m.pulse.isEmpty());
    static_cast<PulseRow*>(m_pulse)->set(m);
}

void fillHabitsGridSlots(HabitsPageSlots& table) {
    fillHabitActionSlots(table);
    // An entry that is already set is kept, so a caller can supply its own grid or timeline by
    // filling the table beforehand.
    if (!table.gridView)
        table.gridView = [](HabitsPage* page, QWidget* parent) -> QWidget* { return new HabitsGridView(page, parent); };
    if (!table.weekTimeline)
        table.weekTimeline = [](HabitsPage* page, QWidget* parent) -> QWidget* {
            return new _HabitWeekTimeline(page, parent);
        };
}

}  // namespace verdanel
