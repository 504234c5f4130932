#pragma once

#include <QAbstractButton>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/habits/habit_detail_model.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/tolva_card.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace verdanel {

class Clock;
class DioramaChip;
class ElidedLine;
class KeyedColumn;
class KitButton;
class LiveElapsedText;
class TolvaIcon;

// The cards of the habit detail. Each is updated in place from the detail's model on every
// refresh; their actions go through the day actions and the controller of their own scope.

QColor detailInk(const TolvaTokens& tokens, DetailInk ink);

// "RACHA", "MEJOR" and "30 DÍAS" side by side.
class DetailMetricsCard : public TolvaCard {
    Q_OBJECT
public:
    DetailMetricsCard();
    void set(const QList<HabitDetailMetric>& metrics);

private:
    QList<QWidget*> m_cells;
};

// The day's period of a habit to build: its title and amount, the status chips and the amount
// buttons.
class DetailPeriodCard : public TolvaCard {
    Q_OBJECT
public:
    DetailPeriodCard();
    void set(const HabitDetailModel& m, const QDate& day);

private:
    Habit m_habit;
    QDate m_day;
    ElidedLine* m_title;
    ElidedLine* m_amount;
    QList<DioramaChip*> m_chips;
    QWidget* m_amountRow;
    KitButton* m_minus;
    KitButton* m_plus;
};

// The steps of the period, each row toggling its step.
class DetailStepsCard : public TolvaCard {
    Q_OBJECT
public:
    DetailStepsCard();
    void set(const HabitDetailModel& m);

private:
    Habit m_habit;
    QString m_periodKey;
    ElidedLine* m_title;
    KeyedColumn* m_rows;
};

// The clean time of a habit to quit, its next milestone and the relapse buttons.
class DetailHeroCard : public TolvaCard {
    Q_OBJECT
public:
    explicit DetailHeroCard(const Clock& clock, const Habit& habit);
    void set(const HabitDetailModel& m, const QDate& day);

private:
    Habit m_habit;
    QDate m_day;
    QString m_periodKey;
    LiveElapsedText* m_elapsed;
    QWidget* m_bar;
    ElidedLine* m_milestone;
    KitButton* m_undo;
};

// The month calendar with its counts; `onMonth` gets the first day of another month.
class DetailMonthCard : public TolvaCard {
    Q_OBJECT
public:
    explicit DetailMonthCard(std::function<void(const QDate&)> onMonth);
    void set(const Habit& habit, const HabitDetailMonth& month);

private:
    std::function<void(const QDate&)> m_onMonth;
    QDate m_first;
    ElidedLine* m_title;
    KitButton* m_previous;
    KitButton* m_next;
    QHBoxLayout* m_countsRow;
    QList<QWidget*> m_counts;
    QWidget* m_grid;
    QList<QAbstractButton*> m_cells;
};

// The notes of other periods, read-only.
class DetailNoteRow : public QWidget {
    Q_OBJECT
public:
    DetailNoteRow();
    void set(const HabitDetailNote& note);

private:
    ElidedLine* m_label;
    QLabel* m_text;
};

// The history lines in one card.
class DetailHistoryCard : public TolvaCard {
    Q_OBJECT
public:
    DetailHistoryCard();
    void set(const QList<HabitDetailHistoryLine>& lines);

private:
    KeyedColumn* m_rows;
};

// The description field and the rows of what the habit is.
class DetailAboutCard : public TolvaCard {
    Q_OBJECT
public:
    explicit DetailAboutCard(QWidget* description);
    void set(const QList<HabitDetailAboutRow>& rows);

private:
    KeyedColumn* m_rows;
};

// A card of the period's label and the note field.
class DetailNoteCard : public TolvaCard {
    Q_OBJECT
public:
    explicit DetailNoteCard(QWidget* field);
    void set(const QString& periodLabel);

private:
    ElidedLine* m_label;
};

}  // namespace verdanel
