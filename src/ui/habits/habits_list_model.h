#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "core/dates.h"
#include "records/habit.h"
#include "ui/habits/habits_model.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

// One day of the habits list computed without widgets: which habits are due, pending, settled
// or to quit, the sections of the pending ones by the grouping preference, and the texts of the
// day's summary, banner and folds.

// A section of pending habits under an optional header.
struct HabitsDaySection {
    QString key;            // a moment's or area's id, "any", "none", "daily", "periodic", "all"
    bool hasHeader = false;
    QString label;
    int count = 0;
    std::optional<IconGlyph> icon;
    QString momentIcon;     // a moment's icon text (emoji or key), drawn as the moment's glyph
    QString emoji;          // an area's emoji
    QString badge;          // "Ahora" on the current moment
    QString headerKey;      // the header's objectName; empty for none
    QList<Habit> habits;
};

// A highlight of the day's summary: a habit's name and its figure ("12 d", "3 sem", "5 h").
struct HabitsDayHighlight {
    QString name;
    QString value;
    bool operator==(const HabitsDayHighlight&) const = default;
};

struct HabitsDayList {
    QDate day;
    QDate today;
    bool isToday = false;
    bool preview = false;  // a day after today: every due habit pending and nothing acts
    QList<Habit> due;
    QList<Habit> negatives;
    QList<Habit> pending;
    QList<Habit> settled;
    QHash<QString, QString> status;  // by habit id: "pending", "done", "skipped", "failed"
    QHash<QString, int> streaks;     // current streaks of the habits to build; none in the preview
    int doneCount = 0;
    int skippedCount = 0;
    int failedCount = 0;
    std::optional<HabitMoment> currentMoment;
    QString groupMode;
    QList<HabitsDaySection> sections;
    QString hint;  // empty without pending habits
    std::optional<HabitsDayHighlight> bestStreak;    // wide windows, outside the preview
    std::optional<HabitsDayHighlight> longestClean;  // likewise
    bool summary = false;      // the day's summary shows (outside the preview, something due)
    int summaryDone = 0;
    int summaryDue = 0;        // due habits less the skipped ones
    QString previewText;       // "Vista previa · 3 hábitos programados"; empty outside the preview
    QString allDoneText;       // "Todo listo por hoy" / "Nada pendiente este día"; empty when not shown
    QString countsLine;        // "2 hechos · 1 saltado"

    // `logs` holds every habit's logs by habit id (as read once per refresh).
    static HabitsDayList compute(const QList<Habit>& visible, const HabitsData& data, const QDate& day, bool wide,
                                 dates::Now now);
};

// "2 hechos · 1 saltado · 1 fallado": the counts above 0.
QString habitsCountsLine(int done, int skipped, int failed);

}  // namespace verdanel
