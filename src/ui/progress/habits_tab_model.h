#pragma once

#include "core/habit_stats.h"
#include "core/progress.h"
#include "records/habit.h"
#include "records/task_list.h"
#include "ui/progress/progress_models.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What the "Hábitos" tab of the progress page shows, computed without widgets from the unarchived
// habits, their logs, the day moments and the areas. Only daily habits to build score days (the
// figures, the map, the day outcomes and the rhythm); every habit to build counts its own periods
// in the moments and the table; habits to quit have the relapse card.
namespace verdanel {

enum class HabitsTabView { empty, positive, negative };

// A colour role at an opacity (`Ink::none`: nothing is drawn).
struct InkFill {
    Ink ink = Ink::none;
    double alpha = 1;
    friend bool operator==(const InkFill&, const InkFill&) = default;
};

struct HabitsTabInputs {
    QList<Habit> habits;  // the unarchived ones, in the store's order
    QHash<QString, QList<HabitLog>> logsByHabit;
    QList<HabitMoment> moments;  // resolved, by position
    QList<TaskList> areas;       // groups and visions, in the controller's order
};

// One of the four figures: its key ("evolucion-kpi-<key>"), caption, figure and the line under
// it, whose colour follows the sign of `trend`.
struct HabitKpi {
    QString key;
    QString label;
    QString note;
    int trend = 0;
    QString value;
    friend bool operator==(const HabitKpi&, const HabitKpi&) = default;
};

// The consistency map laid out for one width: week columns from the oldest, each seven places
// from Monday; a blank place has no score.
struct HabitMapLayout {
    static constexpr double kGap = 2;
    int columns = 0;
    double cell = 0;
    QList<std::optional<HabitDayScore>> places;  // columns × 7
    QStringList monthLabels;                     // one per column, empty where none shows

    double width() const { return columns * (cell + kGap); }
    // `scores` are consecutive days, oldest first; `today` stands in for the first day without any.
    static HabitMapLayout of(const QList<HabitDayScore>& scores, double width, const QDate& today);
};

struct OutcomeSegment {
    int count = 0;
    Ink ink = Ink::panel;
    friend bool operator==(const OutcomeSegment&, const OutcomeSegment&) = default;
};

struct DayOutcomes {
    QString sentence;
    QList<OutcomeSegment> segments;  // from the start; a single panel bar when no day counted
    int full = 0;
    int partial = 0;
    int empty = 0;

    static DayOutcomes of(const HabitScoreSummary& summary, std::optional<double> previousAverage);
};

struct RhythmBar {
    QString number;  // "50", empty without a value
    double height = 2;
    Ink ink = Ink::panel;
    QString letter;

    // Monday first, over the period's day scores.
    static QList<RhythmBar> of(const QList<HabitDayScore>& scores);
};

struct MomentRow {
    QString id;    // the moment's id, "any" for habits without one
    QString name;  // "A cualquier hora" for "any"
    QString icon;
    std::optional<HabitMoment> moment;  // with `index`, picks the row's colour; none: muted ink
    int index = -1;                     // the moment's place in the moments' list
    int done = 0;
    int netDue = 0;
    QString figure;  // "5 · 83 %"
};

struct HabitTableRow {
    Habit habit;
    HabitCounts counts;
    QString detail;  // "4 de 5 · Cada día"
    QString rate;    // "80 %" or "—"
    QList<InkFill> strip;  // one per strip day, when the strip shows
};

struct AreaTableRow {
    std::optional<QString> id;  // none for "Sin área"
    QString name;
    QString detail;  // "2 hábitos · 3 de 4"
    double fill = 0;
    QString rate;
};

struct RelapseTotals {
    int clean = 0;
    int relapses = 0;
    int current = 0;
    int best = 0;
};

struct RelapseRow {
    Habit habit;
    HabitCounts counts;
    int current = 0;
    int best = 0;
    QString detail;  // "2 recaídas · racha 3 (máx. 9)"
    QString share;   // "71 %" or "—"
};

struct HabitsTabModel {
    HabitsTabView view = HabitsTabView::empty;
    bool showKindSwitch = false;  // both kinds exist
    bool showNoNegatives = false;  // "Dejar" chosen with no habit to quit
    QList<Habit> positives;
    QList<Habit> negatives;
    QDate first;  // the period's first and last day
    QDate last;
    QDate today;

    // The positive view.
    QList<HabitDayScore> scores;
    HabitScoreSummary summary;
    HabitScoreSummary previous;
    std::optional<int> trend;  // percentage points
    QList<HabitDayScore> heat;  // 372 days through today
    QList<HabitKpi> kpis;
    DayOutcomes outcomes;
    QList<RhythmBar> rhythm;
    QList<MomentRow> moments;  // the rows with something due
    int momentScale = 1;
    QString tableTitle;
    bool showStrip = false;
    QList<QDate> stripDays;
    QList<HabitTableRow> habitRows;
    QList<AreaTableRow> areaRows;

    // The negative view.
    RelapseTotals totals;
    QList<RelapseRow> relapses;

    // `kind`: "positive" or "negative" as chosen; `tableMode`: "habits" or "areas"; `wide`: the
    // window is at least 840 wide.
    static HabitsTabModel build(const HabitsTabInputs& in, const ProgressPeriod& period, const QString& kind,
                                const QString& tableMode, bool wide, dates::Now now = {});

    // Four columns from 620 px, else two.
    static int kpiColumns(double width);
    // The day outcomes and the rhythm stand side by side from 620 px.
    static bool sideBySide(double rowWidth);
    // A moment's bar: done × width / scale within 4..width; the full width (in the panel colour)
    // when nothing was done.
    static double momentBarWidth(int done, int scale, double width);
};

// The colour of a day score in the map and its legend.
InkFill habitScoreFill(const HabitDayScore& score);
// The colour of a habit's day in the table's strip.
InkFill habitStripFill(HabitDayState state);
// A map cell's tooltip: "mié 11 mar: 2 de 3".
QString habitMapTip(const HabitDayScore& score);
// The change of an average in whole percentage points; none without both.
std::optional<int> habitTrend(std::optional<double> average, std::optional<double> previous);
// d of n as a whole percentage, halves up, in integers; none when n is 0.
std::optional<int> sharePercent(int d, int n);

}  // namespace verdanel
