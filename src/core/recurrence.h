#pragma once

#include "records/clock.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace verdanel {

enum class Freq { Daily, Weekly, Monthly, Yearly };

// A repeat rule. Its text form is a subset of the iCalendar RRULE:
// FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;COUNT=10. Weekdays are 1 = Monday .. 7 = Sunday.
// Two rules are equal when their text forms are equal.
class Recurrence {
public:
    Freq freq = Freq::Daily;
    int interval = 1;
    QList<int> byDay;                 // weekly rules only, ascending, distinct
    std::optional<int> setPos;        // monthly rules only: 1..4 or -1 (last)
    std::optional<int> posWeekday;    // present exactly when setPos is
    std::optional<int> count;         // occurrences left, this one included
    std::optional<QDate> until;       // last day an occurrence may fall on (inclusive)

    // Strict reader of the text form; nullopt for absent, blank or invalid text. Never throws.
    static std::optional<Recurrence> parse(const QString& text);
    QString format() const;

    // First occurrence strictly after the day `date`.
    QDate nextAfter(const QDate& date) const;
    // First occurrence on or after the day `date`.
    QDate firstOnOrAfter(const QDate& date) const;
    // Due date of the next occurrence when the task is completed at `now` (local time).
    QDate nextDue(const QDateTime& now, const std::optional<QDate>& due, const QString& recurFrom) const;
    // The rule the occurrence on `date` carries; nullopt when the series has ended by then.
    std::optional<Recurrence> continueTo(const QDate& date) const;
    // At most n occurrence dates from `from` on, honouring count and until.
    QList<QDate> upcoming(const QDate& from, int n) const;

    // A copy with count and/or until replaced. An outer nullopt keeps the field; an inner nullopt
    // clears it: copyWith(std::optional<int>{}) clears the count.
    Recurrence copyWith(std::optional<std::optional<int>> newCount,
                        std::optional<std::optional<QDate>> newUntil = std::nullopt) const;

    // Spanish descriptions: "Cada 2 semanas: lun, mié", "esta es la última", ...
    QString label() const;
    // Absent when the rule has neither count nor until. The clock decides whether the
    // until date shows its year.
    std::optional<QString> endLabel(const Clock& clock = Clock::real()) const;
    QString fullLabel(const Clock& clock = Clock::real()) const;

    // The same day `months` months later, clamped to the end of the target month.
    static QDate _addMonths(const QDate& date, qint64 months);
    // The n-th weekday of a month (n = -1: the last one); nullopt when the month has none.
    static std::optional<QDate> nthWeekday(int year, int month, int n, int weekday);
    // Which occurrence of its weekday the date is in its month (1..5), or -1 for the last
    // one when preferLast is set.
    static int positionInMonth(const QDate& date, bool preferLast = false);
    // "el último viernes", "el segundo lunes".
    static QString positionLabel(int pos, int weekday);
    // Whether two weekday lists hold the same days.
    static bool _same(const QList<int>& list, const QList<int>& other);

    bool operator==(const Recurrence& other) const { return format() == other.format(); }
    bool operator!=(const Recurrence& other) const { return !(*this == other); }
};

inline size_t qHash(const Recurrence& r, size_t seed = 0) { return qHash(r.format(), seed); }

// The rule code of a weekday 1..7: "MO" .. "SU"; empty out of range.
QString weekdayCode(int weekday);

// The next due date of a stored rule as "YYYY-MM-DD"; nullopt when the rule text does not parse.
// An unreadable or absent due text counts as no due date.
std::optional<QString> nextDueIso(const QString& rule, const std::optional<QString>& due,
                                  const QString& recurFrom, const Clock& clock = Clock::real());

}  // namespace verdanel
