/*
 * Reads repeat rules from text, writes them back in one fixed form, steps through the dates they
 * produce and describes them in Spanish. Parsing checks everything before it fills a rule, and the
 * date methods lean on what it guarantees: distinct weekdays in ascending order, and an ordinal
 * weekday just in monthly rules. Stepping rests on nextAfter, which the next due date, the first
 * occurrence and the list of upcoming dates call in turn. It ignores the end of a series, so count
 * and until are applied separately when a rule is continued or its dates are listed.
 */
#include "core/recurrence.h"

#include "core/dates.h"
#include "core/digits.h"

#include <QStringList>

#include <algorithm>

namespace verdanel {

namespace {

// The order matters: index plus one is the weekday number, 1 for Monday to 7 for Sunday, the same
// numbering as QDate::dayOfWeek.
const char* const kCodes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// Counts steps of the rule's interval, so at interval 2 the search reaches up to 96 months ahead.
constexpr int kMaxOrdinalMonths = 48;
// Bounds the catch-up loop of nextDue for tasks long overdue. When it runs out, the date reached
// so far is returned.
constexpr int kMaxCatchUpSteps = 5000;
constexpr int kMaxRuleNumber = 999;

// Inverse of weekdayCode. 0 means an unknown code, which cannot clash with a weekday because those
// start at 1.
int codeIndex(QStringView code) {
    for (int i = 0; i < 7; ++i)
        if (code == QLatin1String(kCodes[i]))
            return i + 1;
    return 0;
}

// Remainder that stays in 0..m-1 for a negative a as well, where the plain % operator would give a
// negative one: mod(-1, 12) is 11.
int mod(qint64 a, int m) { return static_cast<int>(((a % m) + m) % m); }

// A number of a rule part (INTERVAL, COUNT): plain digits, 1..999.
std::optional<int> ruleNumber(QStringView text) {
    auto v = parseDigits(text, kMaxRuleNumber);
    if (!v || *v < 1)
        return std::nullopt;
    return v;
}

// The ordinal prefix of a BYDAY item ("-1", "2", "+3"): -1, 1, 2, 3 or 4.
std::optional<int> ordinalPrefix(QString prefix) {
    const int plus = prefix.indexOf(u'+');
    if (plus >= 0)
        prefix.remove(plus, 1);
    // The minus sign is matched as text here, before the digits are read, so -1 is the one
    // negative position accepted.
    if (prefix == QLatin1String("-1"))
        return -1;
    auto v = parseDigits(prefix, 9);
    if (!v || *v < 1 || *v > 4)
        return std::nullopt;
    return v;
}

QString ordinalWord(int pos) {
    switch (pos) {
    case 1: return QStringLiteral("primer");
    case 2: return QStringLiteral("segundo");
    case 3: return QStringLiteral("tercer");
    case 4: return QStringLiteral("cuarto");
    case -1: return QStringLiteral("último");
    default: return {};
    }
}

// Pads to two places ("9" becomes "09"), since parse cuts month and day out of UNTIL by fixed
// position.
QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

QString weekdayCode(int weekday) {
    return weekday >= 1 && weekday <= 7 ? QString::fromLatin1(kCodes[weekday - 1]) : QString();
}

// Collects the parts in local variables and builds the rule at the end, so parts may come in any
// order and the checks between them see the whole text. A repeated FREQ, INTERVAL, COUNT or UNTIL
// replaces the earlier value.
std::optional<Recurrence> Recurrence::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    std::optional<Freq> freq;
    int interval = 1;
    QList<int> plain;
    std::optional<int> setPos, posWeekday, count;
    std::optional<QDate> until;

    // Empty pieces are skipped, so a trailing ";" is harmless; a piece without "=" rejects the
    // rule.
    for (const QString& piece : trimmed.split(u';', Qt::SkipEmptyParts)) {
        const int eq = piece.indexOf(u'=');
        if (eq < 0)
            return std::nullopt;
        const QString key = piece.left(eq).trimmed().toUpper();
        const QString value = piece.mid(eq + 1).trimmed().toUpper();
        if (key == QLatin1String("FREQ")) {
            if (value == QLatin1String("DAILY"))
                freq = Freq::Daily;
            else if (value == QLatin1String("WEEKLY"))
                freq = Freq::Weekly;
            else if (value == QLatin1String("MONTHLY"))
                freq = Freq::Monthly;
            else if (value == QLatin1String("YEARLY"))
                freq = Freq::Yearly;
            else
                return std::nullopt;
        } else if (key == QLatin1String("INTERVAL")) {
            // One leading "+" is a sign other writers of rules put there; the value stays 1..999.
            auto v = ruleNumber(value.startsWith(u'+') ? QStringView(value).mid(1) : QStringView(value));
            if (!v)
                return std::nullopt;
            interval = *v;
        } else if (key == QLatin1String("COUNT")) {
            auto v = ruleNumber(value);
            if (!v)
                return std::nullopt;
            count = v;
        } else if (key == QLatin1String("UNTIL")) {
            // Keeps the digits and reads the first eight as year, month and day, so "2025-03-09"
            // and "20250309T235959Z" both give 9 March 2025. A time of day is dropped with no time
            // zone conversion.
            QString digits;
            for (QChar c : value)
                if (c >= u'0' && c <= u'9')
                    digits.append(c);
            if (digits.size() < 8)
                return std::nullopt;
            const QDate d(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
            if (!d.isValid())
                return std::nullopt;
            until = d;
        } else if (key == QLatin1String("BYDAY")) {
            // Empty items are kept by this split, so "MO,,WE" fails the length check below.
            for (const QString& raw : value.split(u',')) {
                const QString item = raw.trimmed();
                if (item.size() < 2)
                    return std::nullopt;
                const int wd = codeIndex(QStringView(item).right(2));
                if (wd == 0)
                    return std::nullopt;
                const QString prefix = item.left(item.size() - 2);
                if (prefix.isEmpty()) {
                    // A repeated weekday is dropped, which keeps byDay distinct as _same needs.
                    if (!plain.contains(wd))
                        plain.append(wd);
                    continue;
                }
                auto pos = ordinalPrefix(prefix);
                // One ordinal weekday is the limit: "1MO,3MO" is rejected, since setPos holds a
                // single position.
                if (!pos || setPos)
                    return std::nullopt;
                setPos = pos;
                posWeekday = wd;
            }
        } else {
            // An unknown key rejects the rule, because ignoring it would quietly change which
            // dates the rule yields.
            return std::nullopt;
        }
    }

    if (!freq)
        return std::nullopt;
    if (!plain.isEmpty() && *freq != Freq::Weekly)
        return std::nullopt;
    // An ordinal needs a monthly rule and cannot be mixed with plain weekdays.
    if (setPos && (*freq != Freq::Monthly || !plain.isEmpty()))
        return std::nullopt;

    // Sorted so that "WE,MO" and "MO,WE" format alike, and so compare equal and hash the same.
    std::sort(plain.begin(), plain.end());
    Recurrence r;
    r.freq = *freq;
    r.interval = interval;
    r.byDay = plain;
    r.setPos = setPos;
    r.posWeekday = posWeekday;
    r.count = count;
    r.until = until;
    return r;
}

QString Recurrence::format() const {
    // Indexed by the numeric value of Freq, so the two orders must stay in step.
    static const char* const kFreq[] = {"DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
    QStringList parts;
    parts << QStringLiteral("FREQ=") + QLatin1String(kFreq[static_cast<int>(freq)]);
    // Written even when it is 1, so a rule that leaves INTERVAL out equals one that states
    // INTERVAL=1.
    parts << QStringLiteral("INTERVAL=") + QString::number(interval);
    if (!byDay.isEmpty()) {
        QStringList codes;
        for (int d : byDay)
            codes << weekdayCode(d);
        parts << QStringLiteral("BYDAY=") + codes.join(u',');
    }
    if (setPos && posWeekday)
        parts << QStringLiteral("BYDAY=") + QString::number(*setPos) + weekdayCode(*posWeekday);
    if (count)
        parts << QStringLiteral("COUNT=") + QString::number(*count);
    if (until)
        parts << QStringLiteral("UNTIL=") + QString::number(until->year()).rightJustified(4, u'0') +
                     twoDigits(until->month()) + twoDigits(until->day());
    return parts.join(u';');
}

QDate Recurrence::_addMonths(const QDate& date, qint64 months) {
    if (!date.isValid())
        return {};
    // Months counted from January of the date's own year. One month before January gives index -1,
    // and the rounding below turns that into a year shift of -1 and month 12.
    const qint64 index = (date.month() - 1) + months;
    const qint64 yearShift = index >= 0 ? index / 12 : -((-index + 11) / 12);
    const qint64 year = date.year() + yearShift;
    // Checked while the year is still 64-bit, so the cast to int below cannot overflow.
    if (year < -9999 || year > 9999'9999)  // far outside any calendar a task needs
        return {};
    const int month = mod(index, 12) + 1;
    const QDate first(static_cast<int>(year), month, 1);
    if (!first.isValid())
        return {};
    // The day is cut to the length of the target month: 31 January plus one month is 28 February,
    // or 29 in a leap year.
    return QDate(first.year(), month, std::min(date.day(), first.daysInMonth()));
}

std::optional<QDate> Recurrence::nthWeekday(int year, int month, int n, int weekday) {
    const QDate first(year, month, 1);
    if (!first.isValid())
        return std::nullopt;
    const int days = first.daysInMonth();
    int day;
    // Counts back from the last day. January 2025 ends on a Friday (5), so for Monday the offset
    // is mod(5 + 7 - 1, 7) = 4 and the day is 27.
    if (n == -1) {
        const QDate last(year, month, days);
        day = days - mod(last.dayOfWeek() + 7 - weekday, 7);
    } else {
        // Finds the first such weekday, then adds whole weeks. January 2025 starts on a Wednesday
        // (3), so the third Monday is mod(1 + 7 - 3, 7) + 21 - 6 = 20.
        day = mod(weekday + 7 - first.dayOfWeek(), 7) + 7 * n - 6;
    }
    if (day < 1 || day > days)
        return std::nullopt;
    return QDate(year, month, day);
}

QDate Recurrence::nextAfter(const QDate& d) const {
    if (!d.isValid())
        return {};
    switch (freq) {
    case Freq::Daily:
        return d.addDays(interval);
    case Freq::Weekly: {
        if (byDay.isEmpty())
            return d.addDays(7 * qint64(interval));
        const int wd = d.dayOfWeek();
        // Looks for the nearest listed weekday later in the same Monday-to-Sunday week; the
        // interval does not apply to that move.
        std::optional<int> later;
        int first = 8;
        for (int day : byDay) {
            first = std::min(first, day);
            if (day > wd && (!later || day < *later))
                later = day;
        }
        if (later)
            return d.addDays(*later - wd);
        // No listed day is left this week, so it jumps interval weeks and back to the first listed
        // day. From a Wednesday with Monday and Wednesday at interval 2, that is 14 + (1 - 3) = 12
        // days, a Monday.
        return d.addDays(7 * qint64(interval) + (first - wd));
    }
    case Freq::Monthly: {
        if (setPos && posWeekday) {
            // This month's occurrence counts if it is still ahead, whatever the interval. The
            // strict comparison keeps the result after d, which the loops in nextDue and upcoming
            // need to make progress.
            if (auto here = nthWeekday(d.year(), d.month(), *setPos, *posWeekday); here && *here > d)
                return *here;
            // Steps from the first of the month, so clamping by month length plays no part.
            const QDate start(d.year(), d.month(), 1);
            for (int step = 1; step <= kMaxOrdinalMonths; ++step) {
                const QDate m = _addMonths(start, qint64(interval) * step);
                if (!m.isValid())
                    break;
                if (auto found = nthWeekday(m.year(), m.month(), *setPos, *posWeekday))
                    return *found;
            }
        }
        return _addMonths(d, interval);
    }
    case Freq::Yearly:
        // Goes through months to get the same clamping: 29 February plus one year is 28 February.
        return _addMonths(d, 12 * qint64(interval));
    }
    return {};
}

// A rule with no weekday condition accepts d itself. Otherwise d is kept if it matches, and
// nextAfter finds the first date that does.
QDate Recurrence::firstOnOrAfter(const QDate& d) const {
    if (freq == Freq::Weekly && !byDay.isEmpty() && !byDay.contains(d.dayOfWeek()))
        return nextAfter(d);
    if (!setPos || !posWeekday)
        return d;
    auto here = nthWeekday(d.year(), d.month(), *setPos, *posWeekday);
    return here && *here == d ? d : nextAfter(d);
}

// With "completion", or without a valid due date, counts from today. Otherwise it steps from the
// old due date to keep the rhythm: weekly, due on 1 March and completed on 20 March, it passes 8
// and 15 and returns 22 March. Count and until are not consulted; continueTo decides whether the
// series goes on.
QDate Recurrence::nextDue(const QDateTime& now, const std::optional<QDate>& due,
                          const QString& recurFrom) const {
    const QDate today = now.toLocalTime().date();
    if (due && due->isValid() && recurFrom != QLatin1String("completion")) {
        QDate t = nextAfter(*due);
        for (int step = 0; step < kMaxCatchUpSteps && t.isValid() && t <= today; ++step)
            t = nextAfter(t);
        return t;
    }
    return nextAfter(today);
}

std::optional<QString> nextDueIso(const QString& rule, const std::optional<QString>& due,
                                  const QString& recurFrom, const Clock& clock) {
    const auto r = Recurrence::parse(rule);
    if (!r)
        return std::nullopt;
    const auto dueAt = dates::parseIsoDate(due);
    // Just the day is used, so a time in the due text has no effect on the result.
    const std::optional<QDate> dueDate = dueAt ? std::optional<QDate>(dueAt->date()) : std::nullopt;
    const QDate next = r->nextDue(clock.nowLocal(), dueDate, recurFrom);
    if (!next.isValid())
        return std::nullopt;
    return isoDate(next);
}

// The last day of until still belongs to the series. A count of 3 is passed on as 2, and a count
// of 1 ends the series because it stood for the occurrence before this one. Until is carried over
// unchanged.
std::optional<Recurrence> Recurrence::continueTo(const QDate& date) const {
    if (until && date > *until)
        return std::nullopt;
    if (!count)
        return *this;
    if (*count > 1)
        return copyWith(std::optional<int>(*count - 1));
    return std::nullopt;
}

Recurrence Recurrence::copyWith(std::optional<std::optional<int>> newCount,
                                std::optional<std::optional<QDate>> newUntil) const {
    Recurrence r = *this;
    if (newCount)
        r.count = *newCount;
    if (newUntil)
        r.until = *newUntil;
    return r;
}

QList<QDate> Recurrence::upcoming(const QDate& from, int n) const {
    QList<QDate> out;
    QDate t = firstOnOrAfter(from);
    // A local copy is counted down, so the rule itself is untouched. The first date found uses up
    // one occurrence, even when it falls on from.
    std::optional<int> remaining = count;
    while (out.size() < n && t.isValid()) {
        if (until && t > *until)
            break;
        if (remaining && *remaining < 1)
            break;
        out.append(t);
        if (remaining)
            --*remaining;
        t = nextAfter(t);
    }
    return out;
}

// Days 1 to 7 are position 1, 8 to 14 position 2, and so on. Monday 27 January 2025 is 4, or -1
// with preferLast because a week later is February. Days 29 to 31 give 5 without preferLast, a
// position that parse does not accept.
int Recurrence::positionInMonth(const QDate& date, bool preferLast) {
    if (date.addDays(7).month() == date.month() || !preferLast)
        return (date.day() - 1) / 7 + 1;
    return -1;
}

QString Recurrence::positionLabel(int pos, int weekday) {
    return QStringLiteral("el ") + ordinalWord(pos) + u' ' + dates::weekdayName(weekday);
}

// Order does not matter, but both lists must be free of duplicates: equal size plus containment
// proves equality just for distinct days.
bool Recurrence::_same(const QList<int>& list, const QList<int>& other) {
    if (list.size() != other.size())
        return false;
    return std::all_of(list.begin(), list.end(), [&](int d) { return other.contains(d); });
}

QString Recurrence::label() const {
    // The named sets apply at interval 1 alone; every second week with the same days falls through
    // to the general text, which states the interval.
    if (freq == Freq::Weekly && interval == 1) {
        if (_same(byDay, {1, 2, 3, 4, 5}))
            return QStringLiteral("Días laborables");
        if (_same(byDay, {6, 7}))
            return QStringLiteral("Fines de semana");
    }
    if (setPos && posWeekday) {
        const QString head = dates::capitalize(positionLabel(*setPos, *posWeekday));
        if (interval == 1)
            return head + QStringLiteral(" de cada mes");
        return head + QStringLiteral(", cada ") + QString::number(interval) + QStringLiteral(" meses");
    }
    QString singular, plural;
    switch (freq) {
    case Freq::Daily: singular = QStringLiteral("día"), plural = QStringLiteral("días"); break;
    case Freq::Weekly: singular = QStringLiteral("semana"), plural = QStringLiteral("semanas"); break;
    case Freq::Monthly: singular = QStringLiteral("mes"), plural = QStringLiteral("meses"); break;
    case Freq::Yearly: singular = QStringLiteral("año"), plural = QStringLiteral("años"); break;
    }
    QString text = interval == 1 ? QStringLiteral("Cada ") + singular
                                 : QStringLiteral("Cada ") + QString::number(interval) + u' ' + plural;
    if (!byDay.isEmpty()) {
        QStringList names;
        for (int d : byDay)
            names << dates::weekdayAbbr(d);
        text += QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    return text;
}

// Count takes precedence: a rule with both ends shows the remaining number and leaves the until
// date out.
std::optional<QString> Recurrence::endLabel(const Clock& clock) const {
    if (count) {
        if (*count == 1)
            return QStringLiteral("esta es la última");
        return QString::number(*count) + QStringLiteral(" veces más, contando esta");
    }
    if (until)
        return QStringLiteral("hasta el ") + dates::shortDate(*until, clock);
    return std::nullopt;
}

QString Recurrence::fullLabel(const Clock& clock) const {
    const auto end = endLabel(clock);
    return end ? label() + QStringLiteral(" · ") + *end : label();
}

}  // namespace verdanel
