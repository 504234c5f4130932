#include "ui/tasks/task_rows.h"

#include <QAbstractScrollArea>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace verdanel {

namespace {

constexpr double kWideEstimate = 56, kNarrowEstimate = 84;
constexpr int kGapMs = 200;  // the rows opening the lifted row's gap

}  // namespace

TaskRows::TaskRows(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

std::shared_ptr<TileState> TaskRows::stateOf(const QString& taskId) {
    std::shared_ptr<TileState>& s = m_states[taskId];
    if (!s) s = std::make_shared<TileState>();
    return s;
}

QList<TaskTile*> TaskRows::liveTiles() const {
    QList<TaskTile*> out;
    for (const QPointer<TaskTile>& t : m_live)
        if (t) out.append(t);
    return out;
}

int TaskRows::rowTop(const QString& taskId) const {
    const int i = m_index.value(taskId, -1);
    return i < 0 || i >= m_tops.size() ? -1 : int(m_tops[i]);
}

double TaskRows::estimate() const {
    double sum = 0;
    int n = 0;
    for (const Row& r : m_rows)
        if (r.measured && n < 64) {
            sum += r.height;
            ++n;
        }
    if (n > 0) return sum / n;
    return window()->width() >= 840 ? kWideEstimate : kNarrowEstimate;
}

void TaskRows::setRows(QList<TaskTileInputs> rows) {
    m_tasks = {};
    m_inputsFor = {};
    m_inputs = std::move(rows);
    rebuildRows(m_inputs.size(), [this](qsizetype i) -> const QString& { return m_inputs.at(i).task.id; });
}

void TaskRows::setRows(QList<Task> tasks, InputsFor inputsFor) {
    m_inputs = {};
    m_tasks = std::move(tasks);
    m_inputsFor = std::move(inputsFor);
    rebuildRows(m_tasks.size(), [this](qsizetype i) -> const QString& { return m_tasks.at(i).id; });
}

TaskTileInputs TaskRows::inputsOf(const Row& row) const {
    if (m_inputsFor) return m_inputsFor(m_tasks.at(row.source), row.source);
    return m_inputs.at(row.source);
}

void TaskRows::rebuildRows(qsizetype count, const std::function<const QString&(qsizetype)>& idAt) {
    // The old rows are looked up through their old index: only heights travel to the new rows.
    const QList<Row> before = std::move(m_rows);
    const QHash<QString, int> beforeIndex = std::move(m_index);
    m_rows = {};
    m_rows.reserve(count);
    m_index = {};
    m_index.reserve(count);
    const double guess = before.isEmpty() ? -1 : 0;
    double fallback = guess;
    for (qsizetype i = 0; i < count; ++i) {
        const QString& id = idAt(i);
        if (m_index.contains(id)) continue;
        Row row;
        row.id = id;
        row.source = i;
        auto it = beforeIndex.constFind(id);
        if (it != beforeIndex.cend()) {
            // Until the row is laid out again, its last height stands in for the new one.
            const Row& old = before.at(*it);
            row.height = old.height;
            row.measured = old.measured;
            row.measuredWidth = old.measuredWidth;
        } else {
            if (fallback < 0 || fallback == 0) fallback = estimate();
            row.height = fallback;
        }
        m_index.insert(id, int(m_rows.size()));
        m_rows.append(std::move(row));
    }
    // Forget the kept state of tasks that left, unless it holds a draft being typed.
    for (auto it = m_states.begin(); it != m_states.end();) {
        if (!m_index.contains(it.key()) && it.value()->draft.isEmpty()) it = m_states.erase(it);
        else ++it;
    }
    placeTiles();
}

TaskTile::Callbacks TaskRows::callbacksFor(const Task& task) const {
    TaskTile::Callbacks cb;
    if (m_callbacks.onTap) cb.onTap = [f = m_callbacks.onTap, task] { f(task); };
    cb.onLongPress = m_callbacks.onLongPress;
    if (m_callbacks.onSecondaryTap && (!m_callbacks.takesSecondaryTap || m_callbacks.takesSecondaryTap(task)))
        cb.onSecondaryTap = [f = m_callbacks.onSecondaryTap, task](const QPoint& at) { f(task, at); };
    cb.onLabel = m_callbacks.onLabel;
    cb.onOpenSubtask = m_callbacks.onOpenSubtask;
    return cb;
}

TaskTile* TaskRows::tileFor(const QString& id) {
    if (TaskTile* t = m_live.value(id)) return t;
    TaskTile* tile = nullptr;
    while (!m_spare.isEmpty() && !tile) tile = m_spare.takeLast();
    if (!tile) {
        tile = m_make ? m_make(this) : new TaskTile(this);
        ++m_created;
        QPointer<TaskTile> guard(tile);
        tile->setOnHeightChanged([this, guard] {
            if (guard && guard->isVisible()) schedulePlace();
        });
        tile->setOnPressEnded([this] { schedulePlace(); });
    }
    m_live.insert(id, tile);
    return tile;
}

void TaskRows::schedulePlace() {
    if (m_placing) {
        m_placePending = true;
        return;
    }
    placeTiles();
}

void TaskRows::placeTiles() {
    if (m_placing) {
        m_placePending = true;
        return;
    }
    m_placing = true;
    // Rows set before they were first shown look for their scroll area here, so even the first
    // placement builds only what the viewport shows.
    if (!m_scroll) findScrollArea();
    const int w = width() > 0 ? width() : 600;
    for (int pass = 0; pass < 3; ++pass) {
        m_tops.resize(m_rows.size());
        double y = 0;
        for (int i = 0; i < m_rows.size(); ++i) {
            m_tops[i] = y;
            y += m_rows[i].height;
        }
        m_total = y;
        if (minimumHeight() != int(std::ceil(m_total))) {
            setMinimumHeight(int(std::ceil(m_total)));
            updateGeometry();
        }

        // The wanted span: the viewport and half a screen on either side. Rows not shown yet
        // have no place in the viewport to measure it from (a new card of a column sits at the
        // top until its layout places it): they build nothing until they show.
        double y0 = 0, y1 = m_total;
        if (m_scroll && !isVisible()) {
            y1 = -1;
        } else if (m_scroll && m_scroll->viewport()) {
            QWidget* vp = m_scroll->viewport();
            const double from = mapFrom(vp, QPoint(0, 0)).y();
            const double h = vp->height();
            y0 = from - h / 2;
            y1 = from + h + h / 2;
        }
        const auto firstIt = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y0);
        int first = std::max(0, int(firstIt - m_tops.cbegin()) - 1);
        int last = int(std::lower_bound(m_tops.cbegin(), m_tops.cend(), y1) - m_tops.cbegin());
        last = std::min<int>(last, int(m_rows.size()));

        QSet<QString> wanted;
        for (int i = first; i < last; ++i) wanted.insert(m_rows[i].id);
        for (auto it = m_live.begin(); it != m_live.end();) {
            if (!it.value()) {
                it = m_live.erase(it);
            } else if (!wanted.contains(it.key()) && it.value()->pressActive()) {
                // A held row keeps its task and its place until the release, even when the task
                // left the rows or scrolled out of the span: the press is never moved to another.
                ++it;
            } else if (!wanted.contains(it.key())) {
                it.value()->hide();
                m_spare.append(it.value());
                it = m_live.erase(it);
            } else {
                ++it;
            }
        }
        bool changed = false;
        for (int i = first; i < last; ++i) {
            Row& row = m_rows[i];
            const QString& id = row.id;
            TaskTile* tile = tileFor(id);
            const TaskTileInputs inputs = inputsOf(row);
            tile->assign(inputs, stateOf(id), callbacksFor(inputs.task), w);
            tile->setLiftedAway(!m_liftedId.isEmpty() && id == m_liftedId);
            const double h = std::ceil(tile->tileLayout().height);
            const double shift = m_liftedId.isEmpty() ? 0.0 : m_shifts.follow(id, liftShift(i), kGapMs);
            tile->setGeometry(0, int(std::lround(m_tops[i] + shift)), w, int(h));
            if (!tile->isVisible()) tile->show();
            row.measured = true;
            row.measuredWidth = w;
            if (h != row.height) {
                row.height = h;
                changed = true;
            }
        }
        if (!changed) break;
    }
    // Spare tiles beyond a screenful go.
    while (m_spare.size() > 8) {
        if (QPointer<TaskTile> t = m_spare.takeFirst()) t->deleteLater();
    }
    m_placing = false;
    if (m_placePending) {
        m_placePending = false;
        placeTiles();
    }
}

void TaskRows::setLiftGap(const QString& liftedId, int to) {
    if (liftedId == m_liftedId && to == m_liftTo) return;
    m_liftedId = liftedId;
    m_liftTo = to;
    placeTiles();
}

void TaskRows::clearLiftGap() {
    if (m_liftedId.isEmpty()) return;
    m_liftedId.clear();
    m_shifts.retain([](const QString&) { return false; });
    placeTiles();
}

double TaskRows::liftShift(int row) const {
    const int from = m_index.value(m_liftedId, -1);
    if (from < 0 || row == from) return 0;
    const double lifted = m_rows[from].height;
    // The rows between the lifted row's place and where it would land close its place and open
    // the gap: up when it goes down, down when it goes up.
    if (from < m_liftTo && row > from && row <= m_liftTo) return -lifted;
    if (m_liftTo < from && row >= m_liftTo && row < from) return lifted;
    return 0;
}

void TaskRows::moveTiles() {
    if (m_placing) return;
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        TaskTile* tile = it.value();
        const int i = m_index.value(it.key(), -1);
        if (!tile || i < 0 || i >= m_tops.size()) continue;
        tile->move(0, int(std::lround(m_tops[i] + m_shifts.value(it.key(), 0.0))));
    }
}

QSize TaskRows::sizeHint() const { return {600, int(std::ceil(m_total))}; }
QSize TaskRows::minimumSizeHint() const { return {0, int(std::ceil(m_total))}; }

void TaskRows::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Rows measured at another width are measured again as they are placed. When the window has
    // crossed into its other form every row starts again from that form's estimate, as the rows of
    // a page built there do; a page laid out again within its form (a provisional width first, a
    // pane opening beside it) keeps what it measured, or each such pass would start thousands of
    // rows over.
    const bool wide = window()->width() >= 840;
    if (e->oldSize().width() != width() && m_estimateWide && *m_estimateWide != wide) remeasure();
    m_estimateWide = wide;
    placeTiles();
}

void TaskRows::remeasure() {
    // The rows take the heights rows made at this width start from: the estimate of this width,
    // until they are placed and measured (those on screen at once), so the rows' total, and the
    // scroll bar over them, is the one a list built at this width has, not the old width's.
    // A row laid out at this very width keeps its height: a resize heard late (a page hidden under
    // another gets it as it shows again) may bring back the width the rows were measured at.
    const double fresh = window()->width() >= 840 ? kWideEstimate : kNarrowEstimate;
    const double now = width() > 0 ? width() : 600;
    for (Row& r : m_rows) {
        if (r.measured && r.measuredWidth == now) continue;
        r.measured = false;
        r.measuredWidth = 0;
        r.height = fresh;
    }
}

void TaskRows::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    findScrollArea();
    placeTiles();
}

void TaskRows::findScrollArea() {
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
            if (area == m_scroll) return;
            m_scroll = area;
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { schedulePlace(); });
            connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { schedulePlace(); });
            return;
        }
}

}  // namespace verdanel
