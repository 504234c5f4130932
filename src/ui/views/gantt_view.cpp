/*
 * Turns the page's tasks into a scrolling Gantt chart and writes the user's date changes back
 * through the app controller. New inputs go through refresh(), which rebuilds the model with
 * recompute(), updates the toolbar and tray, and ends in relayout() for row positions, date
 * geometry, scroll ranges and shapes. The row tops and shapes are parallel to the model's rows, so
 * whatever changes the rows must run relayout() afterwards. The two scroll bars hold the scroll
 * position, and the header, labels and chart follow them. A drag changes only the previewed shapes
 * until endDrag() sends one write.
 */
#include "ui/views/gantt_view.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <memory>
#include <climits>
#include <cmath>

#include "records/view_ref.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/tolva_type.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/views/gantt_parts.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kGanttIcon{0xE153};

// The body under the header: lays out the label column, the chart and the two scroll bars.
class GanttBody : public QWidget {
public:
    // The callback lets the view lay out again when only the body changes size, for instance when
    // the row below it is shown or hidden and the view itself keeps its size.
    GanttBody(std::function<void()> onResize, QWidget* parent) : QWidget(parent), m_onResize(std::move(onResize)) {}

protected:
    void resizeEvent(QResizeEvent*) override {
        if (m_onResize) m_onResize();
    }

private:
    std::function<void()> m_onResize;
};

}  // namespace

// Registers a factory under "gantt" and leaves an existing entry alone, so a second call changes
// nothing.
void fillGanttViewSlot(TaskListSlots& table) {
    if (table.modeBodies.value(u"gantt"_s)) return;
    table.modeBodies.insert(u"gantt"_s, [](TaskListPage* page) -> QWidget* {
        auto* view = new GanttView;
        const QPointer<TaskListPage> guard(page);
        // Made during a refresh of the page, whose `refreshed` follows: once per refresh.
        auto seen = std::make_shared<int>(-1);
        // Copies the page's model into the view at most once per refresh count. If the count is 5
        // when the view is built, the direct call below stores 5, a `refreshed` signal still at 5
        // is skipped, and the next one at 6 passes. The guard covers a page that is already gone.
        auto follow = [view, guard, seen] {
            if (!guard || guard->refreshCount() == *seen) return;
            *seen = guard->refreshCount();
            const TaskListPageModel& m = guard->model();
            GanttViewInputs in;
            in.tasks = m.viewTasks;
            in.list = m.list;
            in.canEdit = m.canEdit;
            in.selectedTaskId = guard->openTaskId();
            // The view keeps this callback, so the page is looked up again through the guard at
            // each call.
            in.onOpenTask = [guard](const QString& id) {
                if (guard && guard->args().onOpenTask) guard->args().onOpenTask(id);
            };
            view->setInputs(std::move(in));
        };
        // The view is the connection's context: destroying it ends the connection, so the raw
        // `view` pointer in the lambda is not used after that.
        QObject::connect(page, &TaskListPage::refreshed, view, follow);
        follow();
        return view;
    });
}

// One value shared by all Gantt views and kept after a view is destroyed. It is returned by
// reference because setScale() assigns through it; another open view takes up the new scale at its
// next relayout().
GanttScale& GanttView::scale() {
    static GanttScale run = GanttScale::fit;  // fitted at first, for the whole run
    return run;
}

GanttView::GanttView(QWidget* parent) : QWidget(parent) {
    setObjectName(u"gantt"_s);
    // Only a scale other than fit asks for the jump to today. The flag waits here because nothing
    // has a size yet; relayout() acts on it.
    m_scrollToToday = scale() != GanttScale::fit;
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(24, 0, 24, 16);
    m_layout->setSpacing(12);

    m_toolbar = new GanttToolbar(this);
    m_layout->addWidget(m_toolbar);

    m_card = new GanttCard(this);
    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(1, 1, 1, 1);
    card->setSpacing(0);
    m_header = new GanttHeader(this);
    card->addWidget(m_header);
    m_body = new GanttBody([this] { relayout(); }, m_card);
    card->addWidget(m_body, 1);
    m_labels = new GanttLabels(this);
    // The body has no layout of its own, so relayout() sets the geometry of the labels, the chart
    // and both bars by hand.
    m_labels->setParent(m_body);
    m_chart = new GanttChart(this);
    m_chart->setParent(m_body);
    m_hBar = new QScrollBar(Qt::Horizontal, m_body);
    m_vBar = new QScrollBar(Qt::Vertical, m_body);
    connect(m_hBar, &QScrollBar::valueChanged, this, [this](int x) {
        // The header jumps to the chart's offset, so the two never drift apart.
        if (m_header->offset() != x) m_header->setOffset(x);
        m_chart->update();
    });
    // When the label column hosts the add row, the row is a real child widget and not painted, so
    // each vertical scroll has to move it.
    connect(m_vBar, &QScrollBar::valueChanged, this, [this] {
        m_chart->update();
        m_labels->update();
        placeAddRow();
    });
    m_belowHost = new QWidget(m_card);
    auto* below = new QHBoxLayout(m_belowHost);
    below->setContentsMargins(0, 0, 0, 0);
    card->addWidget(m_belowHost);

    // Holds the add row while there are no chart rows; placeAddRow() moves it in and out.
    m_emptyAddHost = new QWidget;
    m_emptyAddHost->setFixedWidth(280);
    auto* emptyAdd = new QHBoxLayout(m_emptyAddHost);
    emptyAdd->setContentsMargins(0, 0, 0, 0);
    EmptyStateSpec spec;
    spec.icon = kGanttIcon;
    spec.title = u"Nada en el cronograma todavía"_s;
    spec.message = u"Pon fechas a las tareas, arrastra aquí las de abajo o añade una que empiece hoy."_s;
    m_empty = new EmptyState(spec, m_emptyAddHost, m_card);
    m_empty->setObjectName(keys::ganttEmpty());
    card->addWidget(m_empty, 1);

    m_addRow = new GanttAddRow(this);
    m_layout->addWidget(m_card, 1);
    m_tray = new GanttTray(this);
    m_layout->addWidget(m_tray);

    m_scrollAnim = new QVariantAnimation(this);
    m_scrollAnim->setEasingCurve(QEasingCurve::OutCubic);
    // The animation drives the scroll bar and not the chart, so header and chart follow through
    // the same valueChanged path as a manual scroll.
    connect(m_scrollAnim, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_hBar->setValue(int(std::lround(v.toDouble()))); });
}

GanttView::~GanttView() = default;

AppController* GanttView::controller() const { return AppScope::read<AppController>(this); }

// Measures the whole window, while cramped() measures the view's own width. A wide window can
// therefore still hold a cramped view, and relayout() has to check both.
bool GanttView::wideWindow() const {
    const QWidget* w = window();
    return (w ? w->width() : width()) >= kWideWindow;
}

// A view that is not visible never counts as cramped, whatever its width; relayout() compares
// again later.
bool GanttView::cramped() const { return isVisible() && width() < kWideWindow; }

void GanttView::setInputs(GanttViewInputs inputs) {
    m_inputs = std::move(inputs);
    refresh();
}

// The model comes first because everything below reads it. placeAddRow() and relayout() come after
// the visibility switch, so the add row is already in its host when sizes are worked out.
void GanttView::refresh() {
    ++m_refreshCount;
    recompute();
    m_toolbar->refresh(m_model, m_labelsOpen);
    m_tray->refresh(m_model);
    const bool rows = !m_model.rows.isEmpty();
    m_body->setVisible(rows);
    m_empty->setVisible(!rows);
    placeAddRow();
    relayout();
}

void GanttView::recompute() {
    GanttInputs in;
    in.tasks = m_inputs.tasks;
    in.list = m_inputs.list;
    in.canEdit = m_inputs.canEdit;
    in.selectedTaskId = m_inputs.selectedTaskId;
    // Kept as the values this model was built with. relayout() compares them with the current ones
    // to tell whether the model is out of date.
    m_wide = wideWindow();
    m_cramped = cramped();
    in.wide = m_wide;
    in.cramped = m_cramped;
    in.labelsOpen = m_labelsOpen;
    in.byPhase = m_byPhase;
    in.showCompleted = m_showCompleted;
    in.expanded = m_expanded;
    AppController* c = controller();
    // Without a controller the system clock stands in, and the model is computed with no subtasks
    // or lists.
    in.now = c ? c->clock().nowLocal() : QDateTime::currentDateTime();
    if (c) {
        // One read for the subtasks of every shown parent, and each list once.
        in.subtasks = c->subtasksOf(GanttModel::parentsToRead(in.tasks, in.showCompleted));
        auto addList = [&](const QString& id) {
            if (!in.lists.contains(id)) in.lists.insert(id, c->listById(id));
        };
        for (const Task& t : std::as_const(in.tasks)) addList(t.listId);
        for (const QList<Task>& subs : std::as_const(in.subtasks))
            for (const Task& s : subs) addList(s.listId);
    }
    m_model = GanttModel::compute(in);
    // A hover or drag of a task that left the rows ends with it.
    if (m_hovered && m_model.rowOf(*m_hovered) < 0) m_hovered.reset();
    // These checks need the new model: they ask whether the task still has a row in it. Dropping
    // the drag here writes nothing.
    if (m_drag.taskId && m_model.rowOf(*m_drag.taskId) < 0) m_drag.reset();
}

// Widths are cached by text and by whether the size is below 12, not by the exact size. Only one
// size may be used on each side: 11 and 13 are kept apart, but 12 and 14 would share an entry.
double GanttView::textWidth(const QString& text, double size) const {
    QHash<QString, double>& cache = m_widths[size < 12 ? 1 : 0];
    auto it = cache.constFind(text);
    if (it != cache.cend()) return *it;
    const QFont f = makeFont({kFigtreeFamily}, size, 600);
    // A title wider than any line is measured only as far as a line could show it.
    const qsizetype showable = showableLength(text, -1, 1);
    const double w = QFontMetricsF(f).horizontalAdvance(showable < text.size() ? text.left(showable) : text);
    cache.insert(text, w);
    return w;
}

// Takes y in content coordinates, with the scroll already added, and returns -1 outside the rows.
// With tops 0, 40, 80 and heights of 40, y = 40 gives row 1, since upper_bound stops at 80 and one
// is subtracted; y = 130 lands on row 2 but lies past its end at 120, so the result is -1.
int GanttView::rowAt(int y) const {
    if (m_rowTops.isEmpty() || y < 0) return -1;
    auto it = std::upper_bound(m_rowTops.cbegin(), m_rowTops.cend(), y);
    const int index = int(it - m_rowTops.cbegin()) - 1;
    if (index < 0 || index >= m_model.rows.size()) return -1;
    return y < m_rowTops[index] + m_model.rows[index].height() ? index : -1;
}

// Unlike rowAt(), never returns -1: a y above the rows gives 0 and one below them gives the last
// row. With no rows it also gives 0, so the caller must still check the row count.
int GanttView::firstRowFrom(int y) const {
    auto it = std::upper_bound(m_rowTops.cbegin(), m_rowTops.cend(), y);
    return std::max(0, int(it - m_rowTops.cbegin()) - 1);
}

// Places everything from the current model, in dependent steps: row tops, then chart width, then
// the date geometry, then the scroll ranges, then the shapes. Runs on every resize as well as
// after a refresh, so it recomputes the model only when a breakpoint was crossed.
void GanttView::relayout() {
    const bool wide = wideWindow();
    if (wide != m_wide || cramped() != m_cramped) {
        // Crossing the wide breakpoint (of the window, or of the view's own room) changes the
        // label column and the toolbar.
        recompute();
        m_toolbar->refresh(m_model, m_labelsOpen);
        m_tray->refresh(m_model);
        placeAddRow();
    }
    m_layout->setContentsMargins(m_wide ? 24 : 12, 0, m_wide ? 24 : 12, 16);
    m_rowTops.clear();
    int top = 0;
    for (const GanttRow& r : m_model.rows) {
        m_rowTops.append(top);
        top += r.height();
    }
    const int labelW = m_model.showLabels ? m_model.labelWidth : 0;
    const int bodyW = m_body->width(), bodyH = m_body->height();
    const int vbarW = m_vBar->sizeHint().width(), hbarH = m_hBar->sizeHint().height();
    const int contentH = std::max(m_model.rowsHeight, 1);
    const bool vNeeded = contentH > bodyH;
    const int chartW = std::max(1, bodyW - labelW - (vNeeded ? vbarW : 0));
    // The geometry is given at least 200 pixels even when the chart is narrower, which keeps the
    // scale from being fitted to almost nothing.
    m_geometry = ganttGeometry(scale(), m_model.rangeStart, m_model.rangeEnd, m_model.today,
                               std::max(200.0, double(chartW)));
    // The half pixel of tolerance keeps rounding from bringing up the bar: a chart of 800.4 in a
    // width of 800 does not count as needing one.
    const bool hNeeded = m_geometry.chartWidth > chartW + 0.5;
    const int chartH = std::max(1, bodyH - (hNeeded ? hbarH : 0));
    m_labels->setVisible(labelW > 0);
    m_labels->setGeometry(0, 0, labelW, chartH);
    m_chart->setGeometry(labelW, 0, chartW, chartH);
    m_vBar->setGeometry(bodyW - vbarW, 0, vbarW, chartH);
    m_vBar->setVisible(vNeeded);
    m_hBar->setGeometry(labelW, chartH, chartW, hbarH);
    m_hBar->setVisible(hNeeded);
    // Scroll values stay inside what an int holds, however far the dates run.
    const double hMax = std::clamp(std::ceil(m_geometry.chartWidth) - chartW, 0.0, double(INT_MAX / 2));
    m_hBar->setRange(0, int(hMax));
    m_hBar->setPageStep(chartW);
    m_hBar->setSingleStep(std::max(1, int(m_geometry.dayWidth)));
    m_vBar->setRange(0, std::max(0, contentH - chartH));
    m_vBar->setPageStep(chartH);
    m_vBar->setSingleStep(40);
    // Set directly because valueChanged fires only when the value changes, and the range set above
    // may have left it as it was.
    m_header->setOffset(m_hBar->value());
    relayoutShapes();
    // Repeated after the label column and vertical range are set, since the add row's width and
    // position come from them.
    placeAddRow();
    m_header->update();
    m_labels->update();
    m_chart->update();
    // Runs once per request, and only when there are rows and the body has a width. Until then the
    // flag stays set for a later relayout. It comes last because scrollToDay() clamps to the range
    // set above.
    if (m_scrollToToday && !m_model.rows.isEmpty() && bodyW > 0) {
        m_scrollToToday = false;
        scrollToDay(m_model.today);
    }
}

// Appends one entry per row, an empty shape for group rows, so an index into the rows is valid
// here too. The drag state goes into each shape, which is how the preview appears without a full
// relayout().
void GanttView::relayoutShapes() {
    m_shapes.clear();
    m_shapes.reserve(m_model.rows.size());
    auto measure = [this](const QString& t, double size) { return textWidth(t, size); };
    for (const GanttRow& r : m_model.rows)
        m_shapes.append(r.group ? GanttShape{} : ganttShape(m_model, m_geometry, r, m_drag, measure));
}

void GanttView::placeAddRow() {
    if (!m_model.addRow) {
        m_addRow->hide();
        m_belowHost->hide();
        return;
    }
    // One add row, moved to where it shows; an open field keeps its text and the focus.
    QWidget* host = m_model.rows.isEmpty() ? m_emptyAddHost : (m_model.showLabels ? m_labels : m_belowHost);
    if (m_addRow->parentWidget() != host) {
        // Read before the move, because changing the parent takes the focus away. setMoving()
        // keeps that loss from closing the open field, and the focus is given back once the row is
        // shown.
        const bool focused = m_addRow->field()->hasFocus();
        m_addRow->setMoving(true);
        if (host == m_labels) m_addRow->setParent(m_labels);
        else host->layout()->addWidget(m_addRow);
        m_addRow->setMoving(false);
        // Qt hides a widget when its parent changes, so it must be shown again before it can take
        // the focus.
        m_addRow->show();
        if (focused) m_addRow->field()->setFocus(Qt::OtherFocusReason);
    }
    if (host == m_labels) {
        // The row fills the last 40 pixels of the content, shifted by the scroll: with a height of
        // 400 and a scroll of 120 it sits at 240. The width leaves the column's last pixel
        // uncovered.
        const int y = m_model.rowsHeight - 40 - m_vBar->value();
        m_addRow->setGeometry(0, y, std::max(0, m_labels->width() - 1), 40);
    }
    m_belowHost->setVisible(host == m_belowHost);
    m_addRow->setFixedHeight(40);
    m_addRow->show();
}

// Needed besides the body's callback: with no rows the body is hidden, yet crossing a breakpoint
// must still update the toolbar and tray.
void GanttView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

// Losing the window's activation drops a running drag without writing it. The event still goes on
// to the base class.
bool GanttView::event(QEvent* e) {
    if (e->type() == QEvent::WindowDeactivate && m_drag.taskId) cancelDrag();
    return QWidget::event(e);
}

// The rows do not depend on the scale, so relayout() is enough and the model is kept. The flag
// must be set before that call, which does the scrolling.
void GanttView::setScale(GanttScale s) {
    scale() = s;
    m_scrollToToday = s != GanttScale::fit;
    m_toolbar->refresh(m_model, m_labelsOpen);
    relayout();
}

void GanttView::zoomStep(int step) { setScale(ganttZoomStep(scale(), step, m_geometry.dayWidth)); }

// Brings the day a quarter of the chart's width from the left edge: for a day at x = 1000 in a
// chart 800 wide the target is 800, clamped to the scroll range. A running animation is stopped
// first so that it cannot overwrite the new position, and a duration of zero jumps straight there.
void GanttView::scrollToDay(const QDate& day) {
    const double target = std::clamp(m_geometry.xOf(day) - 0.25 * m_chart->width(), 0.0, double(m_hBar->maximum()));
    m_scrollAnim->stop();
    const int ms = TolvaMotion::ofMs(240);
    if (ms <= 0) {
        m_hBar->setValue(int(std::lround(target)));
        return;
    }
    m_scrollAnim->setDuration(ms);
    m_scrollAnim->setStartValue(double(m_hBar->value()));
    m_scrollAnim->setEndValue(target);
    m_scrollAnim->start();
}

int GanttView::chartScroll() const { return m_hBar->value(); }
int GanttView::rowsScroll() const { return m_vBar->value(); }

void GanttView::setByPhase(bool on) {
    m_byPhase = on;
    refresh();
}

void GanttView::setShowCompleted(bool on) {
    m_showCompleted = on;
    refresh();
}

void GanttView::setLabelsOpen(bool open) {
    m_labelsOpen = open;
    refresh();
}

void GanttView::toggleExpanded(const QString& taskId) {
    // remove() tells whether the id was there, so one call both folds an unfolded task and detects
    // a folded one.
    if (!m_expanded.remove(taskId)) m_expanded.insert(taskId);
    refresh();
}

// Labels and chart share this one hovered task, so pointing at a row in either highlights it in
// both.
void GanttView::setHovered(const std::optional<QString>& taskId) {
    if (taskId == m_hovered) return;
    // Only the rows whose highlight changes are painted again.
    const int before = m_hovered ? m_model.rowOf(*m_hovered) : -1;
    m_hovered = taskId;
    const int after = m_hovered ? m_model.rowOf(*m_hovered) : -1;
    for (int row : {before, after}) {
        if (row < 0) continue;
        m_labels->updateRow(row);
        m_chart->updateRow(row);
    }
}

// Clears the hover only if it still belongs to this task; another row may have taken it before the
// leave arrives.
void GanttView::leaveHovered(const QString& taskId) {
    if (m_hovered == taskId) setHovered(std::nullopt);
}

void GanttView::beginDrag(const QString& taskId) {
    m_drag.reset();
    m_drag.taskId = taskId;
    relayoutShapes();
    m_chart->update();
}

void GanttView::updateDrag(int edge, double ddx) {
    // Pixels add up without a repaint; the preview follows each change of whole days.
    if (m_drag.update(edge, ddx, m_geometry.dayWidth)) {
        relayoutShapes();
        m_chart->update();
    }
}

void GanttView::moveDragTo(double pixels) {
    if (m_drag.moveTo(pixels, m_geometry.dayWidth)) {
        relayoutShapes();
        m_chart->update();
    }
}

// The write is worked out before the reset, since it reads the drag. `row` and `shape` may refer
// to the view's own lists and relayoutShapes() rebuilds the shapes, so use neither after that
// call; the write carries its own task id.
void GanttView::endDrag(const GanttRow& row, const GanttShape& shape) {
    const GanttWrite write = ganttCommitDrag(row.task, shape.start, shape.end, m_drag);
    m_drag.reset();
    relayoutShapes();
    m_chart->update();
    if (write.kind == GanttWrite::Kind::none) return;
    // The task as it is now: one deleted or made read-only meanwhile is left alone.
    if (!editableNow(write.taskId)) return;
    apply(write);
}

void GanttView::cancelDrag() {
    if (!m_drag.taskId) return;
    m_drag.reset();
    relayoutShapes();
    m_chart->update();
}

// An empty day removes the marker. Moves within the same day return early and cost no repaint.
void GanttView::setDropDay(std::optional<qint64> day) {
    if (day == m_dropDay) return;
    m_dropDay = day;
    m_chart->update();
}

// Asks the controller for the task and its list and not the model, which dates from the last
// recompute. Gives nothing when the view is read-only, the task or list is gone, or the list
// cannot be edited.
std::optional<Task> GanttView::editableNow(const QString& taskId) const {
    AppController* c = controller();
    if (!c || !m_inputs.canEdit) return std::nullopt;
    std::optional<Task> t = c->task(taskId);
    if (!t) return std::nullopt;
    const std::optional<TaskList> list = c->listById(t->listId);
    if (!list || !list->canEdit()) return std::nullopt;
    return t;
}

// Checks no permissions itself, so call editableNow() first, as the callers here do. Without a
// controller the write is dropped.
void GanttView::apply(const GanttWrite& w) {
    AppController* c = controller();
    if (!c) return;
    switch (w.kind) {
    case GanttWrite::Kind::none: break;
    case GanttWrite::Kind::setDue: c->setDue(w.taskId, w.due, w.time); break;
    case GanttWrite::Kind::setTaskDates: c->setTaskDates(w.taskId, w.due, w.start); break;
    }
}

// Gives the task three days counting both ends: dropped on the 10th, it starts on the 10th and is
// due on the 12th. `day` is an index into the current geometry, which turns it into a date.
void GanttView::dropOnDay(const Task& task, qint64 day) {
    const std::optional<Task> now = editableNow(task.id);
    if (!now) return;
    const QDate start = m_geometry.dayAt(day);
    apply(GanttWrite{GanttWrite::Kind::setTaskDates, now->id, start.addDays(2), start, std::nullopt});
}

// Schedules the task from today through the day after tomorrow, the same span as a drop. A task
// that cannot be edited is opened instead, so the tap still does something.
void GanttView::tapUndated(const Task& task) {
    if (!m_model.canEditTask(task) || !editableNow(task.id)) {
        openTask(task.id);
        return;
    }
    apply(GanttWrite{GanttWrite::Kind::setTaskDates, task.id, m_model.today.addDays(2), m_model.today, std::nullopt});
}

void GanttView::openTask(const QString& taskId) {
    if (m_inputs.onOpenTask) m_inputs.onOpenTask(taskId);
}

// The builder captures copies of the task and subtasks, so a later recompute does not alter what
// the sheet is given, and a QPointer because the view may be destroyed first. The subtasks stay
// unset for a task that is itself a subtask or for which the model has none.
void GanttView::openBarSheet(const Task& task) {
    std::optional<QList<Task>> subtasks;
    if (!task.isSubtask())
        if (const QList<Task>* s = m_model.subtasksOfTask(task)) subtasks = *s;
    const bool canEdit = m_model.canEditTask(task);
    const QPointer<GanttView> self(this);
    showBottomSheet(this, [self, task, subtasks, canEdit](QWidget*) -> QWidget* {
        return new GanttSheet(self, task, subtasks, canEdit);
    });
}

}  // namespace verdanel
