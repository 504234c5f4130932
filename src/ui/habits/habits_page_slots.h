#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/habit_calendar.h"
#include "records/habit.h"

namespace verdanel {

class HabitsPage;

// The parts of the habits page that are built on their own: its views, the detail panel and the
// flows it opens. The page asks this one table for each of them; an empty view slot shows the
// habits' names, an empty flow does nothing. Tests fill slots with fakes and reset the table.
struct HabitsPageSlots {
    // ---- views of the body, built for the visible habits on every refresh
    // The list view; the page hands it the visible habits (it refreshes in place by key).
    std::function<QWidget*(HabitsPage* page, QWidget* parent)> listView;
    // The grid of the visible habits over the days of its window.
    std::function<QWidget*(HabitsPage* page, QWidget* parent)> gridView;
    // The week timeline: under the header on wide windows, in a bar at the bottom on narrow ones.
    std::function<QWidget*(HabitsPage* page, QWidget* parent)> weekTimeline;
    // The detail of one habit: beside the list (`onClose` clears the selection) or a pushed page
    // (`onClose` pops it).
    std::function<QWidget*(const QString& habitId, const QDate& day, std::function<void()> onClose, QWidget* parent)>
        habitDetailPanel;
    // Hands a detail made by `habitDetailPanel` another habit or day, keeping its own state
    // (its tab, its shown month, the fields). Without it the page makes a new detail instead.
    std::function<void(QWidget* panel, const QString& habitId, const QDate& day)> retargetHabitDetailPanel;

    // ---- flows
    // The habit editor for a new habit, starting in the area and the moment when given.
    std::function<void(QWidget* context, const std::optional<QString>& areaId,
                       const std::optional<QString>& initialMomentId)>
        showHabitEditor;
    // Marks one day of a habit "done", "skipped" or "failed" (the same status again undoes it).
    std::function<void(QWidget* context, const Habit& habit, const QDate& day, const QString& status)> markHabitDay;
    // The day moments' editor.
    std::function<void(QWidget* context)> showHabitMomentsDialog;
    // The habit editor for an existing habit (the day actions' "Editar hábito").
    std::function<void(QWidget* context, const Habit& habit)> editHabit;
};

// The application's one table.
HabitsPageSlots& habitsPageSlots();

}  // namespace verdanel
