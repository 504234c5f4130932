#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/dates.h"
#include "core/habit_stats.h"
#include "records/habit.h"
#include "records/task_list.h"

namespace verdanel {

class AppController;

// What the habit detail shows, computed from the stored habit, its logs, the day moments and the
// areas for one day and one shown month. Pure: the panel reads the controller, the model decides
// every text, colour and state, and the widgets only draw it.

// The colour a text or a fill takes, by the theme's token of that name.
enum class DetailInk { none, ink, inkMuted, inkFaint, accent, warn, warnSoft, danger, dangerSoft, panel, onAccent };

// What the panel reads from the controller on every refresh.
struct HabitDetailData {
    std::optional<Habit> habit;  // archived habits included
    QList<HabitLog> logs;
    QList<HabitMoment> moments;  // resolved, in their order
    QList<TaskList> areas;
    static HabitDetailData read(AppController& controller, const QString& habitId);
};

struct HabitDetailMetric {
    QString label;
    QString value;
    DetailInk ink = DetailInk::ink;
    bool operator==(const HabitDetailMetric&) const = default;
};

struct HabitDetailStep {
    QString id;
    QString title;
    bool ticked = false;
    bool operator==(const HabitDetailStep&) const = default;
};

// The clean-time card of a habit to quit.
struct HabitDetailHero {
    int days = 0;
    int next = 7;
    double progress = 0;  // 0..1
    QString milestone;    // "a 4 d de 14"
    bool canUndoRelapse = false;  // the shown period's log is "failed"
};

struct HabitDetailCount {
    QString label;
    QString value;
    int delta = 0;
    DetailInk ink = DetailInk::ink;
    bool higherIsBetter = true;
    bool neutral = false;
    QString suffix;
    // "+3", "−12 %"; empty for no change.
    QString deltaText() const;
    // inkFaint when neutral; accent when the change is good news, danger when not.
    DetailInk deltaInk() const;
};

enum class HabitDetailJoin { none, left, right, both };

struct HabitDetailCell {
    QDate date;  // invalid for an empty cell
    HabitDayState state = HabitDayState::none;
    bool joinLeft = false;
    bool joinRight = false;
    bool today = false;
    bool interactive = false;
    QString text;  // "→", "×" or the day of the month
    DetailInk fill = DetailInk::none;
    DetailInk textInk = DetailInk::inkFaint;
};

struct HabitDetailMonth {
    QDate first;  // first day of the shown month
    QString title;  // "Marzo 2026"
    bool nextEnabled = false;
    QList<HabitDetailCount> counts;
    QList<HabitDetailCell> cells;  // a multiple of 7, weeks from Monday
};

struct HabitDetailNote {
    QString periodKey;
    QString label;
    QString note;  // as stored
};

struct HabitDetailHistoryLine {
    QString periodKey;
    QString status;  // "done", "skipped", "failed", or "partial" for a pending log with an amount
    QString label;   // the period's label
    QString detail;  // "Hecho · 5/8", "Recaída · 22:15", "A medias · 2/5"
    QString note;
    DetailInk ink = DetailInk::inkMuted;
};

struct HabitDetailAboutRow {
    QString label;
    QString value;
    bool operator==(const HabitDetailAboutRow&) const = default;
};

inline constexpr int kHabitDetailHistoryMax = 90;

// The 24 emojis the glyph's chooser suggests.
const QStringList& habitDetailEmojiSuggestions();

struct HabitDetailModel {
    bool found = false;  // false: "Hábito no encontrado" and nothing else
    Habit habit;
    QString periodKey;
    std::optional<HabitLog> log;  // the shown period's

    // Header.
    QString subtitle;
    QString archiveLabel;  // "Archivar" or "Recuperar"
    bool ended = false;
    QStringList momentNames;

    QList<HabitDetailMetric> metrics;  // "RACHA", "MEJOR", "30 DÍAS"

    // The period card (any habit but one to quit).
    QString periodTitle;
    QString amountText;  // empty at target 1
    DetailInk amountInk = DetailInk::warn;
    bool doneSelected = false;
    bool skippedSelected = false;
    bool failedSelected = false;
    bool amountRow = false;
    bool minusEnabled = false;
    QString plusLabel;  // "1 vasos"
    // The steps card, shown when `steps` is not empty.
    QString stepsTitle;  // "PASOS · 1/3"
    QList<HabitDetailStep> steps;

    std::optional<HabitDetailHero> hero;  // habits to quit only

    HabitDetailMonth month;

    // The notes tab.
    QString periodLabel;
    QList<HabitDetailNote> otherNotes;
    // The history tab, newest first, at most kHabitDetailHistoryMax.
    QList<HabitDetailHistoryLine> history;
    // The about tab.
    QString descriptionHint;
    QList<HabitDetailAboutRow> about;

    // `shownMonth`: the first day of the month the card shows; none for the month of `day`.
    static HabitDetailModel compute(const HabitDetailData& data, const QDate& day,
                                    const std::optional<QDate>& shownMonth, dates::Now now = {});
};

// The month grid on its own: leading empties from Monday, the days, trailing empties.
HabitDetailMonth habitDetailMonth(const Habit& habit, const QList<HabitLog>& logs, const QDate& firstOfMonth,
                                  dates::Now now = {});

// The history tab's lines for the logs, newest first, at most kHabitDetailHistoryMax.
QList<HabitDetailHistoryLine> habitDetailHistory(const Habit& habit, const QList<HabitLog>& logs);

}  // namespace verdanel
