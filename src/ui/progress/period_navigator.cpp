/*
 * Lets the user pick a week, month or year and shows a strip of bars for what was done around it.
 * The switch, the arrows, the today button and the bars all report through choose(), which only
 * tells the owner; the display moves when the owner answers with setPeriod(). refresh() then
 * builds the models and pushes them into the child widgets. Day counts are cached by date range in
 * m_doneDays and m_done, and the app scope's callback drops that range so they are read again.
 */
#include "ui/progress/period_navigator.h"
#include "ui/kit/keyboard_focus.h"

#include "core/habit_calendar.h"
#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/progress/progress_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    // WindowText is the role a label draws its text with; starting from its own palette keeps the
    // other roles.
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

}  // namespace

// ---- strip column

PeriodStripColumn::PeriodStripColumn(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void PeriodStripColumn::setColumn(const StripColumn& column, double) {
    m_column = column;
    setToolTip(column.tooltip);
    // The label is painted by hand, so the tooltip's text also serves as the name for assistive
    // technology.
    setAccessibleName(column.tooltip);
    update();
}

void PeriodStripColumn::keyPressEvent(QKeyEvent* e) {
    // Return and the keypad's Enter click the column; other keys, Space among them, go to the base
    // class.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void PeriodStripColumn::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Two pixels off each side leave a gap of four between neighbouring bars.
    const QRectF box = QRectF(rect()).adjusted(2, 0, -2, 0);
    if (KeyboardFocus::shows(this)) {
        p.setPen(QPen(t.focus, 1.5));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen's width, so the whole ring stays inside the box.
        p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
    }
    const bool sel = m_column.selected;
    const TextStyle label = progressText(sel ? t.ink : t.inkFaint, 12, sel ? 700 : 400);
    const double lineH = 15;
    const QRectF labelBox(box.left(), box.bottom() - lineH, box.width(), lineH);
    p.save();
    // The clip keeps a label wider than its column from running into the next one.
    p.setClipRect(labelBox);
    drawText(p, labelBox, m_column.label, label, {Qt::AlignHCenter | Qt::AlignTop, 1, false});
    p.restore();
    // The bar gets what is left above the 15 px label and a 2 px gap. At a height of 56 that is 39
    // px, so a fraction of 0.5 gives a bar of 19.5. The lower bound of zero covers a very short
    // widget.
    const double room = std::max(0.0, labelBox.top() - 2 - box.top());
    const double h = room * m_column.fraction;
    QColor color = t.accent;
    // The selected column keeps the full accent even with a count of zero. Others use the accent
    // at 45 % of its opacity, or the border colour when nothing was done.
    if (!sel) {
        if (m_column.count > 0) color.setAlphaF(color.alphaF() * 0.45);
        else color = t.border;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const QRectF bar(box.left(), labelBox.top() - 2 - h, box.width(), h);
    // The radius never exceeds half the bar's shorter side: a bar 3 px high gets 1.5 instead of 6.
    const double r = std::min({6.0, bar.width() / 2, bar.height() / 2});
    p.drawRoundedRect(bar, r, r);
}

// ---- strip

PeriodStrip::PeriodStrip(std::function<void(const ProgressPeriod&)> onChanged, QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)) {
    setObjectName(keys::periodStrip());
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Reuses the columns it has: going from 12 to 7 deletes the last five, going back creates five.
// Only then does every column receive its data, when both lists have the same length.
void PeriodStrip::setModel(const PeriodStripModel& model) {
    m_model = model;
    while (m_columns.size() > model.columns.size()) delete m_columns.takeLast();
    while (m_columns.size() < model.columns.size()) {
        auto* column = new PeriodStripColumn(this);
        const int j = int(m_columns.size());
        // Names follow the position, and columns are added and removed only at the end, so they
        // stay unique.
        column->setObjectName(keys::periodStripColumn(j));
        connect(column, &QAbstractButton::clicked, this, [this, column] {
            // The period is asked for at the time of the click, because a reused column may have
            // been given another one since it was connected.
            if (m_onChanged) m_onChanged(column->column().period);
        });
        // A child created after its parent is already visible stays hidden until it is shown.
        column->show();
        m_columns.append(column);
    }
    for (int j = 0; j < m_columns.size(); ++j) m_columns[j]->setColumn(model.columns[j], model.max);
    place();
}

void PeriodStrip::resizeEvent(QResizeEvent*) { place(); }

void PeriodStrip::place() {
    const int n = int(m_columns.size());
    for (int j = 0; j < n; ++j) {
        // Each right edge is computed like the next left edge, so rounding leaves no gaps or
        // overlaps. With 100 px and 7 columns the edges are 0, 14, 28, 42, 57, 71, 85 and 100.
        // With no columns the loop does not run and nothing is divided by zero.
        const int x0 = width() * j / n, x1 = width() * (j + 1) / n;
        m_columns[j]->setGeometry(x0, 0, x1 - x0, height());
    }
}

// ---- navigator

PeriodNavigator::PeriodNavigator(ProgressPeriod period, std::function<void(const ProgressPeriod&)> onChanged,
                                 QWidget* parent)
    : QWidget(parent), m_period(period), m_onChanged(std::move(onChanged)) {
    setObjectName(keys::periodNavigator());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* row = new QWidget(this);
    auto* flow = new FlowLayout(row, 12, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    QList<DioramaItem> kinds = {
        {std::nullopt, keys::periodWeek(), u"Semana"_s, int(PeriodKind::week)},
        {std::nullopt, keys::periodMonth(), u"Mes"_s, int(PeriodKind::month)},
        {std::nullopt, keys::periodYear(), u"Año"_s, int(PeriodKind::year)},
    };
    m_scale = new DioramaSwitch(kinds, int(period.kind()), [this](const QVariant& v) {
        auto* c = AppScope::read<AppController>(this);
        const dates::Now now = c ? dates::Now(c->clock()) : dates::Now();
        choose(PeriodNavigatorModel::rescaled(m_period, PeriodKind(v.toInt()), now));
    }, false, row);
    m_scale->setObjectName(keys::periodScale());
    flow->addWidget(m_scale);

    auto* arrows = new QWidget(row);
    auto* h = new QHBoxLayout(arrows);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    m_previous = new KitButton(ButtonVariant::icon, {}, arrows);
    m_previous->setGlyph(IconGlyph{57657});
    m_previous->setObjectName(keys::periodPrevious());
    m_previous->setToolTip(u"Anterior"_s);
    m_previous->setAccessibleName(u"Anterior"_s);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { choose(m_period.shift(-1)); });
    m_name = plainLabel({}, progressText(QColor(), 14, 700), arrows);
    m_name->setWordWrap(false);
    m_name->setAlignment(Qt::AlignCenter);
    // A minimum width keeps the next arrow from shifting as shorter names come and go.
    m_name->setMinimumWidth(150);
    m_name->setObjectName(keys::periodName());
    m_next = new KitButton(ButtonVariant::icon, {}, arrows);
    m_next->setGlyph(IconGlyph{57659});
    m_next->setObjectName(keys::periodNext());
    m_next->setToolTip(u"Siguiente"_s);
    m_next->setAccessibleName(u"Siguiente"_s);
    connect(m_next, &QAbstractButton::clicked, this, [this] { choose(m_period.shift(1)); });
    m_today = new KitButton(ButtonVariant::text, u"Hoy"_s, arrows);
    m_today->setObjectName(keys::periodToday());
    connect(m_today, &QAbstractButton::clicked, this, [this] {
        auto* c = AppScope::read<AppController>(this);
        // Keeps the current scale and moves only to the period that contains now.
        choose(ProgressPeriod::current(m_period.kind(), c ? dates::Now(c->clock()) : dates::Now()));
    });
    h->addWidget(m_previous);
    h->addWidget(m_name);
    h->addWidget(m_next);
    h->addWidget(m_today);
    flow->addWidget(arrows);
    column->addWidget(row);

    m_strip = new PeriodStrip([this](const ProgressPeriod& p) { choose(p); }, this);
    column->addWidget(m_strip);

    AppScope::of(this, [this] {
        // The cache is keyed by dates alone, so changed data would go unnoticed; emptying the
        // range forces the next refresh to read again.
        m_doneDays = {};
        refresh();
    });
    refresh();
}

// Leaves m_period untouched, so the owner decides whether the change happens.
void PeriodNavigator::choose(const ProgressPeriod& p) {
    if (m_onChanged) m_onChanged(p);
}

void PeriodNavigator::setPeriod(const ProgressPeriod& period) {
    // Does not call m_onChanged, so the owner can call this from its own change handler without a
    // loop.
    if (period == m_period) return;
    m_period = period;
    refresh();
}

void PeriodNavigator::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // refresh() writes token colours straight into the label and the arrows, so they have to be
    // written again for a new palette.
    if (e->type() == QEvent::PaletteChange) refresh();
}

void PeriodNavigator::refresh() {
    auto* c = AppScope::read<AppController>(this);
    const dates::Now now = c ? dates::Now(c->clock()) : dates::Now();
    const TolvaTokens t = TolvaTokens::of(this);
    const PeriodNavigatorModel m = PeriodNavigatorModel::of(m_period, now);
    m_scale->setValue(int(m.kind));
    m_name->setText(m.name);
    m_name->setToolTip(m.span);
    setLabelColor(m_name, t.ink);
    m_previous->setForeground(t.inkMuted);
    m_next->setEnabled(m.hasNext);
    // The arrow is dimmed as well as disabled when there is no later period to go to.
    m_next->setForeground(m.hasNext ? t.inkMuted : t.inkFaint);
    m_today->setVisible(m.showToday);

    m_strip->setModel(PeriodStripModel::build(m_period, done(now), now));
}

// The range depends on the scale and on now, not on the period shown, so stepping through months
// reuses the counts while a change of scale may read new ones. The reference points at m_done,
// whose content a later call can replace.
const DoneByDay& PeriodNavigator::done(dates::Now now) {
    const std::pair<QDate, QDate> days = PeriodStripModel::countedDays(m_period.kind(), now);
    if (days == m_doneDays) return m_done;
    // Stored even when there is no store to read, so the empty result is kept until the range
    // changes or the scope's callback resets it.
    m_doneDays = days;
    m_done.clear();
    auto* c = AppScope::read<AppController>(this);
    if (c && c->store()) m_done = readDone(*c, days);
    return m_done;
}

// Needs a controller with a store, which done() checks before calling. Completed tasks and habit
// logs are counted together over the same days.
DoneByDay PeriodNavigator::readDone(AppController& c, const std::pair<QDate, QDate>& days) {
    return PeriodStripModel::countDone(c.completionDays(days.first, days.second), c.store()->habitLogsByHabit(),
                                       days.first, days.second);
}

}  // namespace verdanel
