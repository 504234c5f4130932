#pragma once

#include "core/progress.h"
#include "records/garden_records.h"
#include "records/habit.h"
#include "records/task.h"
#include "records/task_list.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What the progress page shows, computed from the store's rows without widgets. "Today" is always
// today's game day; "this year" is the calendar year of the present moment.
namespace verdanel {

// "Esta semana", "La semana pasada", "3 mar – 9 mar", "29 dic – 4 ene de 2026", "Este mes",
// "Marzo", "Marzo de 2025", "Este año", "2025".
QString periodLabel(const ProgressPeriod& period, dates::Now now = {});
// "2 mar – 8 mar 2026", "Marzo de 2026", "2026".
QString periodSpan(const ProgressPeriod& period, dates::Now now = {});

// ---- the period navigator

struct PeriodNavigatorModel {
    PeriodKind kind = PeriodKind::week;
    QString name;  // periodLabel
    QString span;  // the name's tooltip
    bool hasNext = false;
    bool showToday = false;  // "Hoy", only off the current period

    static PeriodNavigatorModel of(const ProgressPeriod& shown, dates::Now now = {});
    // The period shown after switching the scale: around today on the current period, else
    // around the shown period's start.
    static ProgressPeriod rescaled(const ProgressPeriod& shown, PeriodKind kind, dates::Now now = {});
};

// ---- the period strip

struct StripColumn {
    ProgressPeriod period = ProgressPeriod::containing(PeriodKind::week, QDate(2000, 1, 3));
    int count = 0;
    double fraction = 0;  // of the bar's height: 0.15 + 0.85 × count / max, or 0.06 when empty
    QString label;        // Monday's day, the month's initial or the year
    QString tooltip;      // "Esta semana · 1 hecho"
    bool selected = false;
};

// What the strip counts, by game day: completed tasks on the game day of their completion and
// done daily habit logs on their date.
using DoneByDay = QHash<QDate, int>;

struct PeriodStripModel {
    QList<StripColumn> columns;  // oldest first, ending at the current period
    int max = 1;

    // `completed`: the completed tasks since the first column's start; `logs`: every habit log.
    static PeriodStripModel build(const ProgressPeriod& shown, const QList<Task>& completed,
                                  const QList<HabitLog>& logs, dates::Now now = {});
    // Over counts already made (countDone); days outside the strip are ignored.
    static PeriodStripModel build(const ProgressPeriod& shown, const DoneByDay& done, dates::Now now = {});
    // Completion times and logs of any kind counted by day; `from` and `until` (excluded) bound
    // the days kept.
    static DoneByDay countDone(const QList<QDateTime>& completions, const HabitLogsByHabit& logs, const QDate& from,
                               const QDate& until);
    // The same over completions already counted by game day.
    static DoneByDay countDone(const CompletionDays& completions, const HabitLogsByHabit& logs, const QDate& from,
                               const QDate& until);
    // The days the strip of that kind counts: [first column's start, current period's end).
    static std::pair<QDate, QDate> countedDays(PeriodKind kind, dates::Now now = {});
    // 12 for weeks and months, 5 for years.
    static int columnCount(PeriodKind kind);
    // The first column's period (what `completed` must reach back to).
    static ProgressPeriod firstPeriod(PeriodKind kind, dates::Now now = {});
};

// ---- the summary tab

// Colour roles the charts and cards paint with; the widgets resolve them with the theme's tokens.
enum class Ink { accent, accentSoft, muted, faint, ink, info, border, panel, onAccent, none, warn, danger, borderStrong };

struct KpiCardModel {
    QString id;  // "tareas", "habitos", "cosechas", "orden", "conchas"
    QString label;
    int value = 0;
    int previous = 0;
    QString caption;
    char32_t icon = 0;
    QString change;  // "▲ 2 vs anterior", "▼ 2 vs anterior", "= igual vs anterior"
    Ink changeInk = Ink::faint;
    QString changeTip;  // "3 en la semana anterior"
};

struct HabitStatItemModel {
    Habit habit;
    QString percent;  // "40 %" or "—"
    double value = 0;  // the bar's fill
    QString streaks;   // "Racha actual 3 · Mejor 5"
};

struct BarColumn {
    int tasks = 0;
    int habits = 0;
    std::optional<QString> total;  // the number above the bar (weeks and years only)
    QString label;
    QString tip;
    bool today = false;
    double taskHeight = 0;   // 0, or at least 4 of 96
    double habitHeight = 0;  // likewise
    bool empty() const { return tasks + habits == 0; }
};

struct BarsChartModel {
    QString title;  // "POR DÍA", "POR MES"
    double inset = 4;  // the bar's horizontal inset on either side
    QList<BarColumn> columns;

    static BarsChartModel build(const ProgressPeriod& period, const QList<int>& tasks, const QList<int>& habits,
                                dates::Now now = {});
};

struct HeatCell {
    QDate day;
    bool inPeriod = false;
    bool blank = false;  // outside the period or after today
    bool today = false;
    int level = 0;
    Ink fill = Ink::none;
    double fillAlpha = 1;
    std::optional<QString> number;  // the day's number, months only
    Ink numberInk = Ink::faint;
    QString tip;  // empty outside the period
};

struct HeatmapModel {
    bool year = false;
    double radius = 6;
    QList<QList<HeatCell>> weeks;  // Monday first

    static HeatmapModel build(const QList<QList<HeatmapCell>>& weeks, const ProgressPeriod& period,
                              HeatLayers layers, dates::Now now = {});
    // The fill of a level, as colour role and opacity.
    static std::pair<Ink, double> levelFill(int level);
};

struct WeekdayColumn {
    int count = 0;
    std::optional<QString> number;
    double height = 4;  // count × 52 / max + 4
    bool highlighted = false;
    QString label;
};

struct WeekdayChartModel {
    QList<WeekdayColumn> columns;
    static WeekdayChartModel build(const std::array<int, 7>& counts);
};

enum class HeatFilter { all = 0, tasks = 1, habits = 2 };

struct SummaryInputs {
    CompletionDays completed;  // completed top-level tasks by game day (SummaryModel::countedDays)
    HabitLogsByHabit logs;  // every habit log
    QList<Habit> habits;   // archived ones included
    QList<TaskList> projects;
    QList<Reward> rewards;
    bool shellsOff = false;
};

struct SummaryModel {
    ProgressStats stats;
    ProgressStats before;  // the period compared with: its counts only
    QList<KpiCardModel> cards;
    BarsChartModel bars;
    bool showHeatmap = false;  // months and years, with the weekday card
    HeatmapModel heatmap;
    WeekdayChartModel weekday;
    QList<HabitStatItemModel> habits;  // empty: no habits card

    static SummaryModel build(const SummaryInputs& in, const ProgressPeriod& period, HeatFilter filter,
                              dates::Now now = {});
    // The game days whose completed tasks `build` counts, [first, until): the period before, the
    // period and, for the heatmap, the whole weeks around it. `history` needs no others.
    static std::pair<QDate, QDate> countedDays(const ProgressPeriod& period);
    // All cards in one row from an inner width of 660, else two per row.
    static int kpiColumns(int cardCount, int innerWidth);
};

// "40 %": the share × 100 rounded half away from zero; "—" without one.
QString percentText(std::optional<double> share);

}  // namespace verdanel
