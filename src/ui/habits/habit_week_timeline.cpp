/*
 * Paints a run of consecutive days as one wide strip of cells, shows it through a scroll area and
 * reports taps to the habits page. The page's model is the source: each refresh hands the strip
 * today, the selected day and two callbacks, one that works out a day's pulse and one that sends a
 * tapped day to the page. The strip never changes its own selection; it shows what the next
 * refresh gives it. Colours and bars come from free functions that depend only on their arguments.
 * The opening scroll needs a visible, laid-out viewport, so it is put off to the event loop.
 */
#include "ui/habits/habit_week_timeline.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "state/app_controller.h"
#include "ui/habits/habits_grid_model.h"
#include "ui/habits/habits_page.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kPreviousIcon{0xE139};
constexpr IconGlyph kNextIcon{0xE13B};
constexpr IconGlyph kCalendarIcon{0xE10B};
constexpr IconGlyph kBackToTodayIcon{0xE039};

// A round icon button whose glyph takes a colour of its own.
class GlyphButton : public QAbstractButton {
public:
    // The colour and glyph are only known once `set` is called, which `refresh` does before the
    // timeline's constructor ends.
    explicit GlyphButton(QWidget* parent = nullptr) : QAbstractButton(parent) {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
    }
    void set(const IconGlyph& glyph, const QColor& color, const QString& tip) {
        m_glyph = glyph;
        m_color = color;
        setToolTip(plainToolTip(tip));
        setAccessibleName(tip);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The hover disc depends on `underMouse()`, which is why the enter and leave handlers
        // below ask for a repaint.
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(activeTheme().hoverColor);
            p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        }
        TolvaIcons::paint(p, QRectF((width() - 20) / 2.0, (height() - 20) / 2.0, 20, 20), m_glyph, 20, m_color);
    }
    void enterEvent(QEnterEvent* e) override { QAbstractButton::enterEvent(e); update(); }
    void leaveEvent(QEvent* e) override { QAbstractButton::leaveEvent(e); update(); }

private:
    IconGlyph m_glyph;
    QColor m_color;
};

}  // namespace

QList<QDate> _days(const QDate& today) {
    QList<QDate> out;
    // Both ends are included, so this gives 14 + 1 + 7 = 22 days with today at index 14. The count
    // must match `kTimelineDays`, which sets the strip's width, and the opening offset also relies
    // on this start: 486 / 54 is index 9, or today minus 5.
    for (int i = -14; i <= 7; ++i) out.append(today.addDays(i));
    return out;
}

// Qt numbers Monday as 1. If today is a Wednesday, index 0 is one too and the separators fall at
// 5, 12 and 19; if today is a Monday, index 0 gets none and they fall at 7, 14 and 21.
bool timelineWeekSeparator(int index, const QDate& day) { return index > 0 && day.dayOfWeek() == 1; }

// The first matching case wins: selected, then today, then past, then future. A selected today
// therefore takes the selected colours, and a selected future day gets the softer selection fill
// instead of the solid accent.
TimelineCellLook timelineCellLook(const TolvaTokens& t, bool selected, bool today, bool future) {
    TimelineCellLook l;
    // Set before the chain because each branch replaces the whole struct and carries this width
    // over. Only an unselected today gets the thicker border.
    l.borderWidth = today && !selected ? 1.5 : 1.0;
    if (selected && !future) l = {t.accent, t.accent, t.onAccent, t.onAccent, l.borderWidth};
    else if (selected) l = {t.selection, t.accent, t.accent, t.accent, l.borderWidth};
    else if (today) l = {t.todaySoft, t.today, t.today, t.today, l.borderWidth};
    else if (!future) l = {t.card, t.border, t.inkFaint, t.ink, l.borderWidth};
    else l = {withOpacity(t.panel, 0.45), withOpacity(t.border, 0.45), withOpacity(t.inkFaint, 0.45), withOpacity(t.inkFaint, 0.45), l.borderWidth};
    return l;
}

TimelineBar timelineBar(const TolvaTokens& t, const HabitPulse& pulse, bool selected, bool future) {
    TimelineBar b;
    // Besides hiding the bar, this keeps a total of zero out of the division below.
    if (future || pulse.total < 1) return b;
    b.shown = true;
    // 2 done of 3 gives 0.67; 5 done of 4 is held at 1, so the bar cannot run past its track.
    b.ratio = std::clamp(double(pulse.done) / pulse.total, 0.0, 1.0);
    // Future days have already returned, so a selected cell here is filled with the accent and the
    // bar has to use the colour that shows on it. Otherwise 3 of 3 takes the accent, 1 of 3 the
    // warning colour and 0 of 3 the border colour.
    if (selected) {
        b.color = t.onAccent;
        b.track = withOpacity(t.onAccent, 0.25);
    } else {
        const bool complete = pulse.done >= pulse.total;
        b.color = complete ? t.accent : (pulse.done >= 1 ? t.warn : t.border);
        b.track = t.border;
    }
    return b;
}

// ---- the strip ----------------------------------------------------------------------------------

_TimelineStrip::_TimelineStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(keys::habitsTimeline());
    setFixedSize(kTimelineDays * kTimelineCellWidth, kTimelineHeight);
    setCursor(Qt::PointingHandCursor);
}

void _TimelineStrip::set(const QDate& today, const QDate& selected, std::function<HabitPulse(const QDate&)> pulse,
                         std::function<void(const QDate&)> onSelect) {
    m_today = today;
    m_selected = selected;
    m_days = _days(today);
    m_pulse = std::move(pulse);
    m_onSelect = std::move(onSelect);
    // The cache is keyed by cell index, so its entries stop being valid when the days, the habits
    // or the logs behind the callback change.
    m_pulses.clear();
    update();
}

// Works from a const method, painting included, because the cache is mutable. Future days, indices
// out of range and a strip without a callback get a default pulse and are not cached.
HabitPulse _TimelineStrip::pulseOf(int index) const {
    if (index < 0 || index >= m_days.size() || m_days.at(index) > m_today || !m_pulse) return {};
    auto it = m_pulses.constFind(index);
    if (it == m_pulses.cend()) it = m_pulses.insert(index, m_pulse(m_days.at(index)));
    return *it;
}

// Finds the cell by comparing the key with that of each day; an unknown key gives a null
// rectangle.
QRect _TimelineStrip::regionRect(const QString& key) const {
    for (int i = 0; i < m_days.size(); ++i)
        if (keys::timelineDay(m_days.at(i)) == key) return QRect(i * kTimelineCellWidth, 0, kTimelineCellWidth, height());
    return {};
}

int _TimelineStrip::indexAt(const QPoint& pos) const {
    // Negative x must be refused before the division, which rounds towards zero: -10 / 54 is 0 and
    // would hit the first cell.
    if (pos.x() < 0 || pos.y() < 0 || pos.y() >= height()) return -1;
    const int i = pos.x() / kTimelineCellWidth;
    return i < m_days.size() ? i : -1;
}

void _TimelineStrip::mousePressEvent(QMouseEvent* e) {
    m_pressed = e->button() == Qt::LeftButton ? indexAt(e->position().toPoint()) : -1;
    e->accept();
}

void _TimelineStrip::mouseReleaseEvent(QMouseEvent* e) {
    const int i = indexAt(e->position().toPoint());
    // A tap needs the left button pressed and released over the same cell; sliding to another cell
    // before the release selects nothing.
    const bool tap = e->button() == Qt::LeftButton && i >= 0 && i == m_pressed;
    m_pressed = -1;
    if (tap && m_onSelect) m_onSelect(m_days.at(i));
}

void _TimelineStrip::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& th = activeTheme();
    const TolvaTokens& t = th.tokens;
    // Only cells touching the exposed area are painted, which also limits which pulses get worked
    // out. An exposed range of x 486 to 985 paints cells 9 to 18.
    const int first = std::max(0, event->rect().left() / kTimelineCellWidth);
    const int last = std::min(int(m_days.size()) - 1, event->rect().right() / kTimelineCellWidth);
    for (int i = first; i <= last; ++i) {
        const QDate d = m_days.at(i);
        const QRectF cell(i * kTimelineCellWidth, 0, kTimelineCellWidth, height());
        const bool selected = d == m_selected;
        const bool today = d == m_today;
        const bool future = d > m_today;
        if (timelineWeekSeparator(i, d))
            p.fillRect(QRectF(cell.left(), (height() - 28) / 2.0, 1, 28), withOpacity(t.borderStrong, 0.45));
        const TimelineCellLook look = timelineCellLook(t, selected, today, future);
        // The stroke is centred on its path, so the box is inset by half the border width to keep
        // the outer edge in the same place for both widths.
        const double half = look.borderWidth / 2;
        QPainterPath box;
        box.addRoundedRect(cell.adjusted(2 + half, 4 + half, -2 - half, -4 - half), 10, 10);
        p.fillPath(box, look.fill);
        p.strokePath(box, QPen(look.border, look.borderWidth));
        const bool strong = today || selected;
        const QString weekday = today && !selected ? u"Hoy"_s : weekdayLetter(d.dayOfWeek());
        const TextStyle weekStyle = th.text.bodySmall.withSize(12).withWeight(strong ? 600 : 400).withColor(look.weekday);
        const TextStyle dayStyle = TolvaType::figure(look.day, 14, false).withWeight(strong ? 700 : 400);
        const double wh = measureText(weekday, weekStyle).height();
        // Measured on a fixed text rather than the day's own number, so the height does not depend
        // on the digits shown.
        const double dh = measureText(u"30"_s, dayStyle).height();
        // Centres the weekday, the number, a gap of 4 and the bar of 3 as one block. The bar's
        // room is kept even when no bar is drawn, so days with and without one line up.
        const double top = cell.top() + (cell.height() - wh - dh - 4 - 3) / 2.0;
        drawText(p, QRectF(cell.left(), top, cell.width(), wh), weekday, weekStyle, {Qt::AlignHCenter | Qt::AlignTop, 1, false});
        drawText(p, QRectF(cell.left(), top + wh, cell.width(), dh), QString::number(d.day()), dayStyle,
                 {Qt::AlignHCenter | Qt::AlignTop, 1, false});
        const TimelineBar bar = timelineBar(t, pulseOf(i), selected, future);
        if (bar.shown) {
            const QRectF track(cell.center().x() - 9, top + wh + dh + 4, 18, 3);
            QPainterPath trackPath;
            trackPath.addRoundedRect(track, 1.5, 1.5);
            p.fillPath(trackPath, bar.track);
            if (bar.ratio > 0) {
                QPainterPath fill;
                // With a ratio of 2/3 the fill covers 12 of the track's 18 pixels.
                fill.addRoundedRect(QRectF(track.left(), track.top(), track.width() * bar.ratio, 3), 1.5, 1.5);
                p.fillPath(fill, bar.color);
            }
        }
    }
}

// ---- the timeline ------------------------------------------------------------------------------

_HabitWeekTimeline::_HabitWeekTimeline(HabitsPage* page, QWidget* parent) : QWidget(parent), m_page(page) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(4);
    m_previous = new KitButton(ButtonVariant::icon, {}, this);
    m_previous->setObjectName(keys::timelinePrevious());
    m_previous->setGlyph(kPreviousIcon);
    m_previous->setToolTip(plainToolTip(u"Ver días anteriores"_s));
    connect(m_previous, &QAbstractButton::clicked, this, [this] { _shiftBy(-7); });
    row->addWidget(m_previous);
    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->viewport()->setAutoFillBackground(false);
    m_area->setFixedHeight(kTimelineHeight);
    m_strip = new _TimelineStrip;
    // The strip is created without a parent because the scroll area takes ownership of it here.
    m_area->setWidget(m_strip);
    // An event filter installed later runs first, so this one sees the wheel before the scroll
    // area's own handling.
    m_area->viewport()->installEventFilter(this);
    row->addWidget(m_area, 1);
    m_next = new KitButton(ButtonVariant::icon, {}, this);
    m_next->setObjectName(keys::timelineNext());
    m_next->setGlyph(kNextIcon);
    m_next->setToolTip(plainToolTip(u"Ver días siguientes"_s));
    connect(m_next, &QAbstractButton::clicked, this, [this] { _shiftBy(7); });
    row->addWidget(m_next);
    m_today = new KitButton(ButtonVariant::text, u"Hoy"_s, this);
    m_today->setObjectName(keys::timelineToday());
    connect(m_today, &QAbstractButton::clicked, this, [this] {
        if (m_page) m_page->_selectTimelineDay(m_page->model().today);
    });
    row->addWidget(m_today);
    auto* day = new GlyphButton(this);
    day->setObjectName(keys::habitsDayButton());
    connect(day, &QAbstractButton::clicked, this, [this] {
        if (!m_page) return;
        // Must follow the same condition as the glyph and tooltip chosen in `refresh`, or the
        // button would do something other than what it shows.
        if (!m_wide && m_page->state().selectedDay != m_page->model().today) m_page->_selectTimelineDay(m_page->model().today);
        else m_page->_pickDay();
    });
    row->addWidget(day);
    m_dayButton = day;

    m_scroll = new QVariantAnimation(this);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_area->horizontalScrollBar()->setValue(v.toInt()); });

    if (page) connect(page, &HabitsPage::refreshed, this, &_HabitWeekTimeline::refresh);
    // Comes last because it uses the strip, the buttons and the layout built above.
    refresh();
}

void _HabitWeekTimeline::refresh() {
    HabitsPage* page = m_page;
    if (!page) return;
    const HabitsPageModel& m = page->model();
    const QDate selected = page->state().selectedDay;
    // Moved to the other width (the window crossed the desktop width), the strip opens on the
    // current week again, as a page opened at that width does.
    if (m.wide != m_wide && m_jumped) {
        // Clearing the flag lets `_jumpToCurrentWeek` run again; the call is deferred so that the
        // margins and arrow visibility set below can reach the layout first.
        m_jumped = false;
        QPointer<_HabitWeekTimeline> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->_jumpToCurrentWeek();
        });
    }
    // Updated only after the comparison above, which needs the previous width mode.
    m_wide = m.wide;
    layout()->setContentsMargins(m_wide ? 20 : 8, m_wide ? 0 : 6, m_wide ? 20 : 8, m_wide ? 8 : 6);
    m_previous->setVisible(m_wide);
    m_next->setVisible(m_wide);
    m_today->setVisible(m_wide && selected != m.today);
    const TolvaTokens& t = activeTheme().tokens;
    // The header holds this button as a plain QWidget because its class is local to this file; the
    // constructor assigns nothing else to it, so the cast holds.
    auto* day = static_cast<GlyphButton*>(m_dayButton);
    if (!m_wide && selected != m.today) day->set(kBackToTodayIcon, t.accent, u"Volver a hoy"_s);
    else day->set(kCalendarIcon, t.inkMuted, u"Elegir fecha"_s);
    // The strip keeps both callbacks beyond this call, so they hold a guarded pointer and do
    // nothing with the page once it is gone.
    QPointer<HabitsPage> guard(page);
    m_strip->set(
        m.today, selected,
        [guard](const QDate& d) {
            if (!guard) return HabitPulse{};
            const QDate today = guard->model().today;
            // The moment passed as now is noon of the model's today, not the clock's time, so the
            // pulses agree with the day the page is showing.
            return habitPulseForDay(guard->model().visible, guard->model().logs, d,
                                    dates::Now(QDateTime(today, QTime(12, 0))));
        },
        [guard](const QDate& d) {
            if (guard) guard->_selectTimelineDay(d);
        });
}

int _HabitWeekTimeline::offset() const { return m_area->horizontalScrollBar()->value(); }

int _HabitWeekTimeline::maximumOffset() const { return m_area->horizontalScrollBar()->maximum(); }

void _HabitWeekTimeline::_shiftBy(int days) {
    if (!m_area->isVisible() || m_area->viewport()->width() <= 0) return;
    // Counts from the current position, even in the middle of an animation. With a viewport 500
    // wide the maximum is 1188 - 500 = 688, so a week forward from 486 asks for 864 and stops at
    // 688, while a week back goes to 108.
    const int target = std::clamp(offset() + days * kTimelineCellWidth, 0, maximumOffset());
    // A running animation would go on setting the scroll bar and overwrite the new position, so it
    // stops before either path below.
    m_scroll->stop();
    const int ms = TolvaMotion::ofMs(180);
    if (ms <= 0) {
        m_area->horizontalScrollBar()->setValue(target);
        return;
    }
    m_scroll->setDuration(ms);
    m_scroll->setStartValue(offset());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

void _HabitWeekTimeline::_jumpToCurrentWeek() {
    // The flag is set only past this check, so an attempt made while hidden or without width does
    // not use up the jump and the next show tries again.
    if (m_jumped || !m_area->isVisible() || m_area->viewport()->width() <= 0) return;
    m_jumped = true;
    // On a wide viewport the strip's end limits the offset: at 900 wide the maximum is 288, and
    // today's cell at x 756 is still in view.
    m_area->horizontalScrollBar()->setValue(std::min(kTimelineOpeningOffset, maximumOffset()));
}

bool _HabitWeekTimeline::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // Mostly sideways movement is left to the scroll area.
        if (std::abs(delta.y()) > std::abs(delta.x())) {
            QScrollBar* bar = m_area->horizontalScrollBar();
            // One wheel notch is 120 units and moves one cell; turning down gives a negative delta
            // and so scrolls to later days. Smaller steps scale down in whole pixels: 15 units
            // move 6.
            bar->setValue(bar->value() - delta.y() * kTimelineCellWidth / 120);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void _HabitWeekTimeline::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_jumped) {
        QPointer<_HabitWeekTimeline> self(this);
        // Waits for the next turn of the event loop, when the layout can have given the viewport
        // its width and the scroll bar its range.
        QTimer::singleShot(0, this, [self] {
            if (self) self->_jumpToCurrentWeek();
        });
    }
}

}  // namespace verdanel
