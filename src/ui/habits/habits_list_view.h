#pragma once

#include <QAbstractButton>
#include <QDate>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <optional>

#include "records/habit.h"
#include "ui/habits/habits_list_model.h"
#include "ui/kit/press_hold.h"

class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace verdanel {

class AppController;
class FlowLayout;
class HabitActionsButton;
class HabitsPage;
class KeyedColumn;
class LiveElapsedText;
class TaskCheck;
struct HabitsPageSlots;

// Fills the page's list view and day-action slots.
void fillHabitsListSlots(HabitsPageSlots& table);

// The habits page's body in list mode: one day's summary (or a future day's banner), the pending
// habits in sections, the habits to quit and the settled ones in folds. It follows the page's
// refreshes and reuses its rows by key, so what is typed in a row survives them.
class HabitsListView : public QScrollArea {
    Q_OBJECT
public:
    HabitsListView(HabitsPage* page, QWidget* parent = nullptr);
    const HabitsDayList& model() const { return m_model; }
    void refresh();

protected:
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void pointerGone();

    QPointer<HabitsPage> m_page;
    KeyedColumn* m_column;
    HabitsDayList m_model;
};

// What a row is shown for.
struct HabitRowArgs {
    Habit habit;
    QDate day;
    bool wide = true;
    bool preview = false;
    bool selected = false;
    bool stepsOpen = false;
    bool showMoments = true;
    bool swipe = false;  // narrow, outside the preview
    std::optional<HabitLog> log;  // the period's log; none in the preview
    int streak = 0;
};

// The amount field of a counted habit: "+5", "-2", "" (one) add to the day's amount.
class _AmountField : public QWidget {
    Q_OBJECT
public:
    _AmountField(QWidget* parent = nullptr);
    void set(const Habit& habit, const QDate& day);
    QLineEdit* field() const { return m_field; }
    // Adds what the field holds; letters, 0 and numbers out of range change nothing.
    void _add();

private:
    Habit m_habit;
    QDate m_day;
    QLineEdit* m_field;
    QAbstractButton* m_ok;
};

// The amount typed in the field: "+" signs dropped, empty counts as 1; none for letters, 0 or a
// number past an int.
std::optional<int> parseHabitAmount(const QString& text);

// One positive habit's row: check, glyph, title and meta line, the trailing controls the row's
// state asks for and, when open, its steps. Reused across refreshes; `set` brings it up to date.
class _HabitListRow : public QWidget {
    Q_OBJECT
public:
    _HabitListRow(HabitsPage* page, QWidget* parent = nullptr);
    void set(const HabitRowArgs& args);
    void setHovered(bool hovered);
    bool isHovered() const { return m_hovered; }
    _AmountField* amountField() const { return m_amount; }

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    void swiped(int direction);
    void held();

    QPointer<HabitsPage> m_page;
    HabitRowArgs m_args;
    QString m_shown;  // what the parts were last built for
    bool m_hovered = false;
    QAbstractButton* m_body;
    QHBoxLayout* m_line;
    QWidget* m_lead = nullptr;     // the check, glyph and texts; made anew on each rebuild
    QWidget* m_trailing = nullptr;
    QWidget* m_steps = nullptr;
    _AmountField* m_amount;        // kept across rebuilds for its text
    QPoint m_pressAt;
    int m_dragX = 0;
    bool m_dragging = false;
    // A long press opens the day's actions, as a right click does.
    PressHold m_hold{[this] { held(); }};
    QPoint m_heldAt;  // global
};

// One habit to quit: its glyph, the clean time or "Recaída hoy", the badge and the actions.
class _NegativeHabitRow : public QWidget {
    Q_OBJECT
public:
    _NegativeHabitRow(HabitsPage* page, QWidget* parent = nullptr);
    void set(const Habit& habit, const QDate& day, bool wide, bool selected, bool preview);
    void setHovered(bool hovered);

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    void held();
    QPointer<HabitsPage> m_page;
    Habit m_habit;
    QDate m_day;
    bool m_wide = true;
    bool m_selected = false;
    bool m_preview = false;
    bool m_hovered = false;
    QString m_shown;  // what the inner part was last built for
    QAbstractButton* m_body;
    QWidget* m_inner = nullptr;
    // A long press opens the day's actions, as a right click does.
    PressHold m_hold{[this] { held(); }};
    QPoint m_heldAt;  // global
};

}  // namespace verdanel
