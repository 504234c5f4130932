#pragma once

// What the repeat row, the chooser of ready-made rules and the custom rule dialog show and save.
// Pure: rules, anchors and texts, no widgets.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/recurrence.h"
#include "data/store_query_types.h"
#include "records/task.h"

namespace verdanel {

// The day the ready-made rules and the dialog take their weekday and day of the month from:
// the task's due date, or today when it has none.
struct RepeatAnchor {
    QDate date;
    int weekday = 1;    // 1 = Monday .. 7 = Sunday
    int day = 1;        // of the month
    int position = 1;   // which such weekday of the month, 1..5
    bool last = false;  // the same weekday a week later falls in the next month
};
RepeatAnchor repeatAnchor(const QDate& date);

// The rows of the chooser: the ready-made rules for the anchor, in order, each marked when it
// is the rule in use (its count and until left out).
struct RepeatChoice {
    QString label;
    Recurrence rule;
    bool current = false;
};
QList<RepeatChoice> repeatChoices(const RepeatAnchor& anchor, const std::optional<Recurrence>& current);

// A ready-made rule as it is saved: the current rule's count and until carried over.
Recurrence carriedRule(const Recurrence& chosen, const std::optional<Recurrence>& current);

// What "Personalizar…" starts from: the current rule, or weekly on the anchor's weekday.
Recurrence customStart(const std::optional<Recurrence>& current, const RepeatAnchor& anchor);

// The repeat row of the detail.
struct RepeatTileModel {
    bool hasRule = false;  // the text reads as a rule
    QString title;         // its label, or "Repetir"
    QStringList lines;     // the subtitle's lines
    bool showSkip = false;
    bool showRemove = false;
    bool enabled = false;
};
RepeatTileModel repeatTile(const Task& task, bool canEdit, const SeriesStats& stats, const QDateTime& now);

// The custom rule dialog's state. Set once from the starting rule, the task's repeat-from value
// and the anchor; then changed only by the user.
struct RecurrenceDraft {
    Freq freq = Freq::Weekly;
    int interval = 1;          // 1..99
    QList<int> days;           // weekly: the chosen weekdays, in the order chosen
    QString monthMode;         // "day", "pos" or "last"
    QString end;               // "never", "count" or "until"
    int count = 10;            // 1..999
    QDate until;
    QString from;              // "due" or "completion"
    RepeatAnchor anchor;

    static constexpr int kMaxInterval = 99;
    static constexpr int kMaxCount = 999;

    static RecurrenceDraft start(const Recurrence& rule, const QString& recurFrom, const QDate& anchorDate);

    void setInterval(int value);
    void setCount(int value);
    void toggleDay(int weekday);

    // Unless weekly without a weekday.
    bool valid() const;
    // The rule the state describes.
    Recurrence rule() const;
    // Whether the monthly choices by weekday position are offered.
    bool offersPosition() const { return anchor.position <= 4; }
    bool offersLast() const { return anchor.last; }

    // "día" or "días" (by the interval) for a frequency.
    QString unitLabel(Freq f) const;
    // The month choices' texts: "El día 31", "El segundo martes", "El último viernes".
    QString monthDayLabel() const;
    QString positionLabel() const;
    QString lastLabel() const;
    // "vez, contando la próxima" or "veces, contando la próxima".
    QString countSuffix() const;
    // The preview: its first line (the rule's full label, or "Elige al menos un día") and the
    // line under it (the next five dates, or how completion counts; empty when none).
    QString previewTitle(const QDateTime& now) const;
    QString previewDetail(const QDateTime& now) const;
};

// The first letter upper-cased ("Esta es la última").
QString firstUpper(const QString& text);

}  // namespace verdanel
