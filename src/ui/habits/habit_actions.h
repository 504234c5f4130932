#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "records/habit.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/menus.h"

namespace verdanel {

class AppController;
struct HabitsPageSlots;

// What a user can do to one habit on one day, wherever the habit shows: mark the day, take the
// mark back, add to a counted amount, record a relapse, write the day's note, and the menu that
// offers them. A weekly or monthly habit's day stands for the period holding it. Everything is
// written through the controller of `context`'s scope; dialog and menu answers that arrive after
// `context` is gone are dropped.

// Marks the day "done", "skipped", "failed" or "pending"; the status it already has takes the
// mark back. A habit to quit answers only "failed": it undoes a relapse of that day, or opens
// the relapse dialog (without waiting for it).
void markHabitDay(QWidget* context, const Habit& habit, const QDate& day, const QString& status);

// Adds `delta` (possibly negative) to the period's amount, kept within 0..9999; done once the
// amount reaches the target, pending below it.
void addHabitAmount(QWidget* context, const Habit& habit, const QDate& day, int delta);

// The relapse dialog of a habit to quit; `done` gets true when a relapse was recorded.
void confirmHabitRelapse(QWidget* context, const Habit& habit, const QDate& day, std::function<void(bool)> done = {});

// The note dialog of the period; `done` runs when it has closed.
void editHabitNote(QWidget* context, const Habit& habit, const QDate& day, std::function<void()> done = {});

// The action menu's entries for the period's log (or none).
QList<MenuEntry> habitActionItems(const QWidget* context, const Habit& habit, const std::optional<HabitLog>& log);

// Opens the action menu at a global point and runs the choice. Returns the menu for callers
// that watch it.
QMenu* showHabitActionsAt(QWidget* context, const Habit& habit, const QDate& day, const QPoint& globalPos);

// Runs one menu choice: "note", "edit", or a status for markHabitDay.
void onHabitAction(QWidget* context, const Habit& habit, const QDate& day, const QString& action);

// The "Acciones" button of a row: opens the action menu below itself.
class HabitActionsButton : public KitButton {
    Q_OBJECT
public:
    HabitActionsButton(const Habit& habit, const QDate& day, QWidget* parent = nullptr);
    void set(const Habit& habit, const QDate& day);
    // The widget whose life the menu's answer depends on (the button itself by default); a row
    // that rebuilds its controls while its menu is open passes itself.
    void setMenuContext(QWidget* context) { m_context = context; }

private:
    Habit m_habit;
    QDate m_day;
    QPointer<QWidget> m_context;
};

// A relapse's time: a time later than `now` (the time picker allows it) is taken as `now`.
QDateTime habitRelapseTime(const QDateTime& chosen, const QDateTime& now);

// Fills the page's day-action slot.
void fillHabitActionSlots(HabitsPageSlots& table);

}  // namespace verdanel
