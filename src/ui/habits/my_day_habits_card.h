#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/dates.h"
#include "records/habit.h"

class QLabel;

namespace verdanel {

class AppController;
class KeyedColumn;
class PixelProgress;
struct TaskListSlots;

// Today's habits on My Day: which habits belong there, the card that lists them around the
// current day moment, and the section header the card and the page's tasks share.

// The habits of `day` in the controller's order: not to quit, not archived, and weekly, monthly
// or daily on that weekday. The day defaults to today's game day.
QList<Habit> myDayHabits(const QList<Habit>& habits, const QDate& day);
QList<Habit> myDayHabits(AppController& controller, std::optional<QDate> day = std::nullopt);

// What one habit's row shows.
struct MyDayHabitLine {
    bool done = false;
    bool skipped = false;
    bool counted = false;  // a target of 2 or more
    int value = 0;
    int ticked = 0;        // ticked steps
    QString meta;          // "2 de 3 veces · Esta semana", "Pasos 1 de 3", "Saltado"
    QString checkTip;      // "Desmarcar", "Sumar uno", "Marcar como hecho"
    bool plusOne = false;  // the "+1" button shows
    static MyDayHabitLine of(const Habit& habit, const std::optional<HabitLog>& log);
};

// The card's own state: the two folds and the habits whose steps are listed.
struct MyDayHabitsState {
    bool laterOpen = false;
    bool doneOpen = false;
    QSet<QString> stepsOpen;
};

// One entry of the card, top to bottom.
struct MyDayCardEntry {
    enum class Kind { strip, habit, fold };
    Kind kind = Kind::habit;
    QString key;     // the entry's objectName
    QString label;   // strip and fold
    QString detail;  // fold
    bool now = false;   // strip: the "Ahora" pill
    bool open = false;  // fold
    Habit habit;
    std::optional<HabitLog> log;
    bool stepsOpen = false;
};

struct MyDayHabitsCardModel {
    bool visible = false;  // some habit belongs to the day
    QDate day;
    int settled = 0;       // done or skipped
    int total = 0;
    QList<MyDayCardEntry> entries;

    // `logs` holds the day's period log of each habit that has one, by habit id.
    static MyDayHabitsCardModel compute(const QList<Habit>& dayHabits, const QList<HabitMoment>& moments,
                                        const QHash<QString, HabitLog>& logs, const QDate& day,
                                        const MyDayHabitsState& state, dates::Now now);
};

// "Hábitos: 2 de 4", what assistive technology hears for a section header.
QString myDaySectionName(const QString& label, int done, int total);

// A section's header on My Day: the label in upper case, "done de total", a small bar of
// progress and an optional action at the right. Announced as one heading.
class MyDaySectionHeader : public QWidget {
    Q_OBJECT
public:
    MyDaySectionHeader(const QString& label, int done, int total, QWidget* action = nullptr,
                       QWidget* parent = nullptr);
    void setCounts(int done, int total);
    int done() const { return m_done; }
    int total() const { return m_total; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString countsText() const;
    QString m_label;
    int m_done = 0;
    int m_total = 0;
    QWidget* m_title;
    QWidget* m_counts;
    PixelProgress* m_bar;
};

// The card of today's habits with its header "Hábitos"; no room at all when the day has none.
class MyDayHabitsCard : public QWidget {
    Q_OBJECT
public:
    explicit MyDayHabitsCard(std::function<void()> onOpenHabits, QWidget* parent = nullptr);
    const MyDayHabitsCardModel& model() const { return m_model; }
    void setSidePadding(int pad);
    void refresh();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void toggleSteps(const QString& habitId);

    AppController* m_controller = nullptr;
    std::function<void()> m_onOpenHabits;
    MyDayHabitsState m_state;
    MyDayHabitsCardModel m_model;
    bool m_wide = true;
    QWidget* m_body;
    MyDaySectionHeader* m_header;
    QWidget* m_open;
    KeyedColumn* m_rows;
};

// Fills the task list page's My Day habit slots.
void fillMyDayHabitsSlots(TaskListSlots& table);

}  // namespace verdanel
