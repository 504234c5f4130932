#pragma once

#include "core/progress.h"
#include "ui/progress/progress_models.h"
#include "records/garden_records.h"
#include "records/habit.h"
#include "records/task.h"
#include "records/task_list.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// What the history tab shows for a period, gathered from the store's rows without widgets: the
// entries by game day, the day groups, the habit counts and the shells, and the period's copy
// as text.
namespace verdanel {

// Which entries the history gathers.
enum class HistoryKind { all = 0, tasks = 1, hitos = 2 };

struct HistoryEntry {
    enum class Type { task, harvest, obra, logro };
    Type type = Type::task;
    QDateTime at;  // local time of the event
    Task task;
    TaskList project;
    QString title;        // the work's title, the achievement's title
    QString code;         // the achievement's code
    QString description;  // the achievement's description
    QString listLabel;    // a task's list, as its row and the copy show it

    bool isHito() const { return type != Type::task; }
};

struct HistoryDay {
    QDate date;
    QList<HistoryEntry> entries;  // newest first
    QStringList habits;           // one name per done log of the day
    QStringList relapses;         // one name per relapse of the day

    int tasks() const;
    int hitos() const;
};

struct HistoryGroup {
    QDate key;  // the day (week), the game week's Monday (month) or the first of the month (year)
    QList<HistoryDay> days;  // newest first
    int tasks = 0;
    int hitos = 0;
    int habits = 0;
    int relapses = 0;
    int shells = 0;
};

// What the digest reads. `tasks`: completed top-level tasks (newest first is the store's order;
// any order works); `logs`: every habit log by habit; `listLabels`: the list label by list id of
// the lists found, other tasks show the list name and emoji stored with them. A day's habit names
// come in period key order, habits of one key in the order of `habits`.
struct HistoryInputs {
    QList<Task> tasks;
    QList<TaskList> projects;
    QList<GardenItem> gardenItems;
    QList<Achievement> achievements;
    QList<Habit> habits;  // archived ones included
    HabitLogsByHabit logs;
    QList<Reward> rewards;
    bool shellsOff = false;
    QHash<QString, QString> listLabels;
};

struct HistoryDigest {
    QList<HistoryGroup> groups;          // newest first
    QHash<QString, int> doneCounts;      // habit id -> done logs in the period
    QHash<QString, int> relapseCounts;   // habit id -> relapses in the period
    QMap<QString, int> shellsPerDay;     // "yyyy-MM-dd" -> shells
    int weeksInOrder = 0;
    int totalTasks = 0;
    int totalHitos = 0;
    int totalShells = 0;
    QString periodWord;  // "la semana", "el mes", "el año"

    // The trimmed, lower-cased search; empty for none.
    static QString query(const QString& search);
    static HistoryDigest build(const HistoryInputs& in, const ProgressPeriod& period, HistoryKind kind,
                               const QString& search, dates::Now now = {});
    // Days newest first, across the groups.
    QList<HistoryDay> days() const;
    int doneTotal() const;
    int relapseTotal() const;
};

// The list label of a completed task: the found list's label, else the emoji and name stored
// with the task, joined by a space and trimmed.
QString historyListLabel(const Task& task, const QHash<QString, QString>& listLabels);

// "Hoy · Miércoles 5 de marzo", "Ayer · …", "Lunes 3 de marzo", "Martes 31 de diciembre de 2024".
QString dayTitle(const QDate& day, dates::Now now = {});

// Group folding: a year opens with only its newest group unfolded; the set toggles the default.
bool historyGroupFolded(const ProgressPeriod& period, int index, const QDate& key, const QSet<QDate>& toggled);

// A group header's texts.
struct HistoryGroupHeader {
    QString title;
    QString span;    // month periods only
    QString counts;  // "3 tareas · 1 hábito · 2 hitos"
};
HistoryGroupHeader historyGroupHeader(const HistoryGroup& group, const ProgressPeriod& period, dates::Now now = {});

// A day line's segments (title only in month and year periods) and its tooltip.
struct HistoryDayLine {
    QString title;
    QString habits;    // "2 hábitos", empty without
    QString relapses;  // "1 recaída", empty without
    QString tooltip;
    bool empty() const { return title.isEmpty() && habits.isEmpty() && relapses.isEmpty(); }
};
HistoryDayLine historyDayLine(const HistoryDay& day, const ProgressPeriod& period, dates::Now now = {});

// A milestone row's texts.
struct HistoryHitoTexts {
    QString title;
    QString subtitle;
};
HistoryHitoTexts historyHitoTexts(const HistoryEntry& entry);

// ---- the summary card

struct HistoryFigure {
    enum class Icon { none, shell, week };
    QString key;  // element key, empty for none
    int value = 0;
    QString label;
    Ink ink = Ink::ink;
    Icon icon = Icon::none;
};

struct HistoryHabitRow {
    Habit habit;
    QString symbol;  // the habit's icon, or "🚫" / "✅"
    int count = 0;
    int expected = 0;
    std::optional<double> bar;  // count / expected in 0..1, cultivated habits expecting any
    QString text;
    Ink ink = Ink::muted;
};

struct HistoryHabitBlock {
    QString title;  // "Hábitos que cultivas", "Hábitos que dejas"
    bool negative = false;
    QList<HistoryHabitRow> rows;
};

struct HistorySummary {
    QString title;    // periodLabel
    QString span;     // periodSpan
    QString copyTip;  // "Copiar la semana como texto"
    QList<HistoryFigure> figures;
    QList<HistoryHabitBlock> blocks;

    // `habits`: every habit, archived ones included, in the store's order.
    static HistorySummary build(const HistoryDigest& digest, const QList<Habit>& habits, const ProgressPeriod& period,
                                dates::Now now = {});
};

// The period as Markdown, as the copy puts it on the clipboard.
QString historyCopyText(const HistoryDigest& digest, const ProgressPeriod& period, dates::Now now = {});

// "1 tarea", "2 tareas".
QString countText(int n, const QString& one, const QString& many);

}  // namespace verdanel
