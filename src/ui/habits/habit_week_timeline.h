#pragma once

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/habit_stats.h"
#include "ui/kit/design_tokens.h"

class QScrollArea;
class QVariantAnimation;

namespace verdanel {

class HabitsPage;
class KitButton;

inline constexpr int kTimelineCellWidth = 54;
inline constexpr int kTimelineHeight = 62;
inline constexpr int kTimelineDays = 22;
inline constexpr int kTimelineOpeningOffset = 486;  // nine cells: the fifth day before today comes first

// The 22 consecutive days from 14 days before `today` to 7 after it, oldest first.
QList<QDate> _days(const QDate& today);

// Whether the cell at `index` (of `_days`) is preceded by the week separator: a Monday that is
// not the first cell.
bool timelineWeekSeparator(int index, const QDate& day);

// How one day cell of the timeline is coloured.
struct TimelineCellLook {
    QColor fill;
    QColor border;
    QColor weekday;
    QColor day;
    double borderWidth = 1;
    bool operator==(const TimelineCellLook&) const = default;
};
TimelineCellLook timelineCellLook(const TolvaTokens& tokens, bool selected, bool today, bool future);

// The cell's bar of done over due: none for a future day or a day with nothing due.
struct TimelineBar {
    bool shown = false;
    double ratio = 0;
    QColor color;
    QColor track;
    bool operator==(const TimelineBar&) const = default;
};
TimelineBar timelineBar(const TolvaTokens& tokens, const HabitPulse& pulse, bool selected, bool future);

class _TimelineStrip;

// The week timeline of the habits page: 22 day cells around today in a horizontal strip, each
// with a bar of how much of its due habits was done; a tap selects the day on the page. Wide
// windows add week arrows, "Hoy" while another day is selected, and the calendar; narrow ones
// one button, back to today or the calendar. It follows the page's refreshes and scrolls to the
// current week once, after it is first shown.
class _HabitWeekTimeline : public QWidget {
    Q_OBJECT
public:
    _HabitWeekTimeline(HabitsPage* page, QWidget* parent = nullptr);
    void refresh();

    // Scrolls the strip by whole days (180 ms, at once under reduced motion), within its ends.
    void _shiftBy(int days);
    // The opening scroll, once in the timeline's life.
    void _jumpToCurrentWeek();

    int offset() const;
    int maximumOffset() const;
    QScrollArea* scroller() const { return m_area; }
    _TimelineStrip* strip() const { return m_strip; }

protected:
    void showEvent(QShowEvent* event) override;
    // A vertical wheel over the strip scrolls it sideways.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<HabitsPage> m_page;
    QScrollArea* m_area;
    _TimelineStrip* m_strip;
    KitButton* m_previous;
    KitButton* m_next;
    KitButton* m_today;
    QWidget* m_dayButton;
    QVariantAnimation* m_scroll;
    bool m_jumped = false;
    bool m_wide = true;
};

// The painted strip of day cells ("habits-timeline"); each cell is the region "timeline-<date>".
class _TimelineStrip : public QWidget {
    Q_OBJECT
public:
    _TimelineStrip(QWidget* parent = nullptr);
    void set(const QDate& today, const QDate& selected, std::function<HabitPulse(const QDate&)> pulse,
             std::function<void(const QDate&)> onSelect);
    Q_INVOKABLE QRect regionRect(const QString& key) const;
    const QList<QDate>& days() const { return m_days; }
    // The cell's pulse, worked out when first asked for and kept until the next `set`.
    HabitPulse pulseOf(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int indexAt(const QPoint& pos) const;

    QDate m_today;
    QDate m_selected;
    QList<QDate> m_days;
    std::function<HabitPulse(const QDate&)> m_pulse;
    std::function<void(const QDate&)> m_onSelect;
    mutable QHash<int, HabitPulse> m_pulses;
    int m_pressed = -1;
};

}  // namespace verdanel
