/*
 * Turns a line of Spanish text into a task title plus the repeat rule, date, time, importance,
 * labels, list and member found in it. The parser keeps one working text: each reader offers it
 * patterns in turn, a match that its handler accepts is cut out, and what remains is the title.
 * Repeat rules are read before dates and dates before times, because a looser pattern could take
 * words that belong to an earlier one. A missing date is filled in after the reading, and fields
 * and chips are set last.
 */
#include "core/quick_add.h"

#include "core/dates.h"
#include "core/digits.h"
#include "core/hashtags.h"
#include "core/recurrence.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace verdanel {

namespace {

// Digit classes are written [0-9]: with Unicode properties \d would also take other scripts' digits.
#define WEEKDAY_NAME "(?:lunes|martes|mi[eé]rcoles|jueves|viernes|s[aá]bados?|domingos?)"
// This is a capturing group of its own, unlike WEEKDAY_NAME, which the patterns wrap in a group
// where they need one. The handlers' group numbers depend on that.
#define UNIT "(d[ií]as?|semanas?|mes(?:es)?|a[ñn]os?)"

// The patterns contain accented letters, so they are decoded as UTF-8. Upper and lower case count
// as equal in all of them.
QRegularExpression rx(const char* pattern) {
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption |
                                                              QRegularExpression::UseUnicodePropertiesOption);
}

// The patterns, compiled once. Each starts with a blank and looks ahead for one, so that only whole
// words match in the padded working text.
struct Patterns {
    // Repeat rules.
    QRegularExpression ordinalRule = rx(R"(\s(?:el|cada|todos\s+los)\s+(primer|primeros|segundo|segundos|tercer|)"
                                        R"(terceros|cuarto|cuartos|[uú]ltimo|[uú]ltimos)\s+()" WEEKDAY_NAME
                                        R"()(?:\s+de(?:l|\s+cada)\s+mes)?(?=\s))");
    QRegularExpression monthDay = rx(R"(\s(?:(?:el|todos\s+los)\s+)?(?:d[ií]as?\s+)?([0-9]{1,2})\s+de\s+cada\s+mes(?=\s))");
    QRegularExpression workdays = rx(R"(\s(?:cada\s+d[ií]a\s+laborable|(?:los\s+)?d[ií]as\s+laborables|)"
                                     R"(cada\s+laborable|entre\s+semana)(?=\s))");
    QRegularExpression weekends = rx(R"(\s(?:(?:los|cada)\s+)?fines?\s+de\s+semana(?=\s))");
    // Group 1 holds the whole list, as in "lunes, miércoles y viernes"; the handler scans it again
    // with weekdayName to get the single days.
    QRegularExpression weekdayList = rx(R"(\s(?:cada|todos\s+los|todas\s+las)\s+()" WEEKDAY_NAME
                                        R"((?:\s*(?:,|y)\s*)" WEEKDAY_NAME R"()*)(?=\s))");
    QRegularExpression weekdayName = rx(WEEKDAY_NAME);
    // In "cada 2 semanas" group 1 is "2" and group 2 is "semanas". Without a number group 1 is
    // empty and the interval stays 1.
    QRegularExpression every = rx(R"(\s(?:cada|todos\s+los|todas\s+las)\s+(?:([0-9]+|dos|tres|cuatro|cinco|seis)\s+)?)" UNIT
                                  R"((?=\s))");
    QRegularExpression adverb = rx(R"(\s(diariamente|a\s+diario|semanalmente|mensualmente|anualmente)(?=\s))");
    // Dates.
    QRegularExpression dayAfterTomorrow = rx(R"(\spasado\s+ma[ñn]ana(?=\s))");
    // The lookbehind skips "la mañana": in "a las 9 de la mañana" the word belongs to the time,
    // which is read after the dates.
    QRegularExpression tomorrow = rx(R"((?<!\sla)\sma[ñn]ana(?=\s))");
    QRegularExpression today = rx(R"(\shoy(?=\s))");
    QRegularExpression inPeriod = rx(R"(\s(?:(?:en|dentro\s+de)\s+)([0-9]+|un|una|dos|tres|cuatro|cinco|seis|siete)\s+)" UNIT
                                     R"((?=\s))");
    QRegularExpression dayOfMonthName = rx(R"(\s(?:el\s+)?(?:d[ií]a\s+)?([0-9]{1,2})\s+de\s+(enero|febrero|marzo|)"
                                           R"(abril|mayo|junio|julio|agosto|septiembre|setiembre|octubre|noviembre|)"
                                           R"(diciembre)(?:\s+(?:de\s+)?([0-9]{4}))?(?=\s))");
    QRegularExpression slashDate = rx(R"(\s(?:el\s+)?([0-9]{1,2})/([0-9]{1,2})(?:/([0-9]{2,4}))?(?=\s))");
    // Only the weekday is required, so a bare "lunes" is a date. "cada lunes" does not get this
    // far when repeat rules are enabled, because its words have been cut out by then.
    QRegularExpression nextWeekday = rx(R"(\s(?:el\s+)?(?:(?:pr[oó]ximo|este)\s+)?()" WEEKDAY_NAME R"()(?=\s))");
    // The negative lookahead leaves alone a number that goes on as a longer date or a time. "el 31
    // de febrero" is declined as a date with a month name, and without this check it would then be
    // read as a plain day 31.
    QRegularExpression dayNumber = rx(R"(\sel\s+(?:d[ií]a\s+)?([0-9]{1,2})(?=\s)(?!\s*(?:de\s|/|:|h\b)))");
    // Times.
    QRegularExpression noon = rx(R"(\sa\s+mediod[ií]a(?=\s))");
    // Group 1 is the hour, group 2 the minutes and group 3 the part of the day. "y media" has no
    // group, so the handler looks for it in the whole match.
    QRegularExpression atHour = rx(R"(\sa\s+la(?:s)?\s+([0-9]{1,2}|una)(?::([0-9]{2}))?(?:\s*h)?(?:\s+(?:y\s+media))?)"
                                   R"((?:\s+de\s+la\s+(ma[ñn]ana|tarde|noche))?(?=\s))");
    QRegularExpression clock = rx(R"(\s([0-9]{1,2}):([0-9]{2})(?:\s*h)?(?=\s))");
    QRegularExpression hourH = rx(R"(\s([0-9]{1,2})\s?h(?=\s))");
    // Mark, list and member.
    QRegularExpression bang = rx(R"(\s!+(?=\s))");
    QRegularExpression list = rx(R"(\s\+([\p{L}\p{N}_-]+)(?=\s))");
    QRegularExpression member = rx(R"(\s@([\p{L}\p{N}_.-]+)(?=\s))");
    QRegularExpression whitespace = rx(R"(\s+)");
};

#undef UNIT
#undef WEEKDAY_NAME

const Patterns& patterns() {
    static const Patterns p;
    return p;
}

// Gives 1 for Monday to 7 for Sunday, the numbering of QDate::dayOfWeek, or 0 for an unknown word.
// Folding first makes "miércoles" and "miercoles" equal.
int weekdayOf(const QString& word) {
    static const char* const kNames[] = {"lunes", "martes", "miercoles", "jueves", "viernes", "sabado", "domingo"};
    QString w = fold(word);
    // Only "sábados" and "domingos" have a plural "s" to lose; the other five names end in "s"
    // already and would no longer match the table.
    if (w.endsWith(u's') && w != QLatin1String("lunes") && w != QLatin1String("martes") &&
        w != QLatin1String("miercoles") && w != QLatin1String("jueves") && w != QLatin1String("viernes"))
        w.chop(1);
    for (int i = 0; i < 7; ++i)
        if (w == QLatin1String(kNames[i]))
            return i + 1;
    return 0;
}

// Decides by the start of the folded word, which covers plurals: "días" becomes "dias" and begins
// with "dia". Anything unrecognised is yearly, so callers must pass a word that UNIT has matched.
Freq freqOf(const QString& word) {
    const QString w = fold(word);
    if (w.startsWith(QLatin1String("dia")))
        return Freq::Daily;
    if (w.startsWith(QLatin1String("semana")))
        return Freq::Weekly;
    if (w.startsWith(QLatin1String("mes")))
        return Freq::Monthly;
    return Freq::Yearly;
}

// A written number: digits (bounded, never overflowing) or a word of one to seven.
std::optional<int> numberOf(const QString& word) {
    if (word.isEmpty())
        return std::nullopt;
    if (word.front().isDigit())
        return parseDigits(word);
    static const char* const kWords[][2] = {{"un", "1"},   {"una", "1"},    {"uno", "1"},   {"dos", "2"},
                                            {"tres", "3"}, {"cuatro", "4"}, {"cinco", "5"}, {"seis", "6"},
                                            {"siete", "7"}};
    const QString w = fold(word);
    for (const auto& entry : kWords)
        if (w == QLatin1String(entry[0]))
            return QByteArray(entry[1]).toInt();
    return std::nullopt;
}

int monthOf(const QString& word) {
    static const char* const kMonths[][2] = {
        {"enero", "1"},      {"febrero", "2"},   {"marzo", "3"},  {"abril", "4"},      {"mayo", "5"},
        {"junio", "6"},      {"julio", "7"},     {"agosto", "8"}, {"septiembre", "9"}, {"setiembre", "9"},
        {"octubre", "10"},   {"noviembre", "11"}, {"diciembre", "12"}};
    const QString w = fold(word);
    for (const auto& entry : kMonths)
        if (w == QLatin1String(entry[0]))
            return QByteArray(entry[1]).toInt();
    return 0;
}

// Makes two passes, and the first candidate in list order wins within each. The first compares the
// start of the whole name with its blanks removed, so "casanueva" finds "Casa Nueva"; the second
// accepts the start of any single word. A name that begins with the query therefore beats an
// earlier one where only a later word does. The result points into the given list and is valid
// only as long as that list is.
const QuickCandidate* matchCandidate(const QList<QuickCandidate>& candidates, const QString& query) {
    const QString q = fold(query);
    for (const auto& c : candidates) {
        QString name = fold(c.name);
        name.remove(patterns().whitespace);
        if (name.startsWith(q))
            return &c;
    }
    for (const auto& c : candidates) {
        const QStringList words = fold(c.name).split(patterns().whitespace, Qt::SkipEmptyParts);
        if (std::any_of(words.begin(), words.end(), [&](const QString& w) { return w.startsWith(q); }))
            return &c;
    }
    return nullptr;
}

// "HH:MM" for an hour and minutes with an optional period word (mañana/tarde/noche).
std::optional<QString> clockTime(int hour, int minutes, const QString& period) {
    const QString p = fold(period);
    // "8 de la tarde" becomes 20, while an hour already written in 24-hour form, as in "14 de la
    // tarde", is left as it is.
    if ((p == QLatin1String("tarde") || p == QLatin1String("noche")) && hour <= 11)
        hour += 12;
    // Folding keeps "ñ": only the spelling without the tilde turns 12 into midnight.
    if (p == QLatin1String("manana") && hour == 12)
        hour = 0;
    if (hour > 23 || minutes > 59)
        return std::nullopt;
    return dates::hhmm(hour, minutes);
}

// A date built from parts with ordinary normalisation (month 13 is January of the next year,
// day 31 of a 30-day month is the 1st of the next); invalid when out of the calendar's range.
QDate normalisedDate(qint64 year, qint64 month, qint64 day) {
    // Counts months from year 0 with January as 0. Month 14 of 2024 gives 24301, which splits into
    // year 2025 and a remainder of 1, so February 2025.
    const qint64 index = year * 12 + (month - 1);
    // Division rounds towards zero, so negative indexes need their own branch to round down; that
    // keeps the month between 1 and 12.
    const qint64 y = index >= 0 ? index / 12 : -((-index + 11) / 12);
    const int m = static_cast<int>(index - y * 12) + 1;
    // The range is checked before the cast to int, so a huge year cannot wrap round to a plausible
    // one.
    if (y < 1 || y > 999'999)
        return {};
    const QDate first(static_cast<int>(y), m, 1);
    // Counting from the 1st lets the day run over: 31 April is 1 April plus 30 days, which is 1
    // May.
    return first.isValid() ? first.addDays(day - 1) : QDate();
}

// The same day and month a year later; 29 February becomes 28 February in a common year.
QDate nextYear(const QDate& d) { return d.addYears(1); }

// Holds the working text and what has been read from it so far. An instance serves one input,
// since accepted matches are cut from m_text and the results stay in the members.
class Parser {
public:
    // The blanks on both sides let the first and last words match patterns that need a blank
    // around them. The clock is read once, so the date and the time come from the same moment.
    Parser(const QString& input, const QSet<QuickKind>& disabled, const Clock& clock)
        : m_text(u' ' + input.trimmed() + u' '), m_disabled(disabled), m_now(clock.nowLocal()),
          m_today(m_now.date()) {}

    using Handler = std::function<bool(const QRegularExpressionMatch&)>;

    // Tries one pattern and tells whether it was used up. A disabled kind, a text without a match
    // and a handler that declines all leave the text untouched, so the || chains go on to the next
    // pattern and unused words stay in the title. Only the first match in the text is offered to
    // the handler.
    bool take(QuickKind kind, const QRegularExpression& pattern, const Handler& handler) {
        if (m_disabled.contains(kind))
            return false;
        const auto match = pattern.match(m_text);
        if (!match.hasMatch() || !handler(match))
            return false;
        // The match includes its leading blank but not the one after it, so two blanks may be left
        // side by side; run() collapses them.
        m_text.replace(match.capturedStart(0), match.capturedLength(0), QStringLiteral(" "));
        return true;
    }

    // Reads at most one rule, since the || chain ends at the first pattern accepted. The order
    // matters: "cada día laborable" must meet the workdays pattern before the general one, which
    // would take "cada día" and leave "laborable" in the title.
    void readRule() {
        const auto setRule = [this](Freq freq, int interval, QList<int> days = {}, std::optional<int> pos = {},
                                    std::optional<int> posWeekday = {}) {
            Recurrence r;
            r.freq = freq;
            r.interval = interval;
            r.byDay = days;
            r.setPos = pos;
            r.posWeekday = posWeekday;
            m_rule = r;
            return true;
        };
        const auto k = QuickKind::Recurrence;
        take(k, patterns().ordinalRule, [&](const QRegularExpressionMatch& m) {
            const QString whole = m.captured(0);
            const QString first = whole.trimmed().split(patterns().whitespace).value(0);
            if (fold(first) == QLatin1String("el") && !whole.contains(QLatin1String("mes"), Qt::CaseInsensitive))
                return false;
            const QString ord = fold(m.captured(1));
            // The first three letters cover singular and plural. What is left can only be "último"
            // or "últimos", which becomes -1.
            const int pos = ord.startsWith(QLatin1String("pri"))   ? 1
                            : ord.startsWith(QLatin1String("seg")) ? 2
                            : ord.startsWith(QLatin1String("ter")) ? 3
                            : ord.startsWith(QLatin1String("cua")) ? 4
                                                                   : -1;
            return setRule(Freq::Monthly, 1, {}, pos, weekdayOf(m.captured(2)));
        }) || take(k, patterns().monthDay, [&](const QRegularExpressionMatch& m) {
            // "el día 1 de cada mes": monthly, first due on the next day 1 (the rule repeats from it).
            const int day = m.captured(1).toInt();
            if (day < 1 || day > 31)
                return false;
            // readDate runs later, so another date written in the text replaces this one. With
            // dates disabled the rule is still kept, but no date is set here.
            if (!m_disabled.contains(QuickKind::Date))
                m_date = nextWithDay(day);
            return setRule(Freq::Monthly, 1);
        }) || take(k, patterns().workdays, [&](const auto&) { return setRule(Freq::Weekly, 1, {1, 2, 3, 4, 5}); }) ||
            take(k, patterns().weekends, [&](const auto&) { return setRule(Freq::Weekly, 1, {6, 7}); }) ||
            take(k, patterns().weekdayList, [&](const QRegularExpressionMatch& m) {
                QList<int> days;
                auto it = patterns().weekdayName.globalMatch(m.captured(1));
                while (it.hasNext()) {
                    const int wd = weekdayOf(it.next().captured(0));
                    // Repeated names count once and the days are sorted afterwards: "viernes,
                    // lunes y viernes" gives 1 and 5.
                    if (wd && !days.contains(wd))
                        days.append(wd);
                }
                std::sort(days.begin(), days.end());
                return setRule(Freq::Weekly, 1, days);
            }) ||
            take(k, patterns().every, [&](const QRegularExpressionMatch& m) {
                int interval = 1;
                if (m.capturedLength(1) > 0) {
                    const auto n = numberOf(m.captured(1));
                    // "cada 0 días" is declined here, and so are intervals above 999; the words
                    // then stay in the title.
                    if (!n || *n < 1 || *n > 999)
                        return false;
                    interval = *n;
                }
                return setRule(freqOf(m.captured(2)), interval);
            }) ||
            take(k, patterns().adverb, [&](const QRegularExpressionMatch& m) {
                const QString w = fold(m.captured(1));
                // "diariamente" and "a diario" match none of the three prefixes and end as daily.
                const Freq f = w.startsWith(QLatin1String("sem"))   ? Freq::Weekly
                               : w.startsWith(QLatin1String("men")) ? Freq::Monthly
                               : w.startsWith(QLatin1String("anu")) ? Freq::Yearly
                                                                    : Freq::Daily;
                return setRule(f, 1);
            });
    }

    void readDate() {
        // Dates outside four-digit years are declined: the words stay in the title.
        const auto set = [this](const QDate& d) {
            if (!d.isValid() || d.year() < 1 || d.year() > 9999)
                return false;
            m_date = d;
            return true;
        };
        const auto k = QuickKind::Date;
        // "pasado mañana" has to come before "mañana", which would match its second word and leave
        // "pasado" behind. The bare day number comes last, as the loosest form.
        take(k, patterns().dayAfterTomorrow, [&](const auto&) { return set(m_today.addDays(2)); }) ||
            take(k, patterns().tomorrow, [&](const auto&) { return set(m_today.addDays(1)); }) ||
            take(k, patterns().today, [&](const auto&) { return set(m_today); }) ||
            take(k, patterns().inPeriod, [&](const QRegularExpressionMatch& m) {
                const auto n = numberOf(m.captured(1));
                if (!n)
                    return false;
                const QDate t = m_today;
                switch (freqOf(m.captured(2))) {
                // The counts are widened to 64 bits before they are multiplied or added, and
                // normalisedDate returns an invalid date when the year or month sum leaves its
                // range, which set() declines.
                case Freq::Daily: return set(normalisedDate(t.year(), t.month(), t.day() + qint64(*n)));
                case Freq::Weekly: return set(normalisedDate(t.year(), t.month(), t.day() + 7 * qint64(*n)));
                // The day is kept and may run over: one month after 31 January is asked for as 31
                // February, which becomes 3 March in a common year and 2 March in a leap year.
                case Freq::Monthly: return set(normalisedDate(t.year(), t.month() + qint64(*n), t.day()));
                case Freq::Yearly: return set(normalisedDate(t.year() + qint64(*n), t.month(), t.day()));
                }
                return false;
            }) ||
            take(k, patterns().dayOfMonthName, [&](const QRegularExpressionMatch& m) {
                const int day = m.captured(1).toInt();
                const int month = monthOf(m.captured(2));
                const bool hasYear = m.capturedLength(3) > 0;
                const QDate d(hasYear ? m.captured(3).toInt() : m_today.year(), month, day);
                if (!d.isValid())
                    return false;
                // Without a written year, a day that has passed moves to the next one: on 10 June
                // "3 de mayo" is next year's 3 May, while "10 de junio" is still today. A written
                // year is kept even if the date is past.
                return set(!hasYear && d < m_today ? nextYear(d) : d);
            }) ||
            take(k, patterns().slashDate, [&](const QRegularExpressionMatch& m) {
                const int day = m.captured(1).toInt();
                const int month = m.captured(2).toInt();
                const bool hasYear = m.capturedLength(3) > 0;
                int year = hasYear ? m.captured(3).toInt() : m_today.year();
                // A two-digit year belongs to this century, so 3/5/27 is 3 May 2027, with the day
                // before the month.
                if (hasYear && year < 100)
                    year += 2000;
                if (month < 1 || month > 12)
                    return false;
                const QDate d(year, month, day);
                if (!d.isValid())
                    return false;
                return set(!hasYear && d < m_today ? nextYear(d) : d);
            }) ||
            take(k, patterns().nextWeekday, [&](const QRegularExpressionMatch& m) {
                const int wd = weekdayOf(m.captured(1));
                if (!wd)
                    return false;
                // The added 7 keeps the remainder from being negative: from Friday (5) to Tuesday
                // (2) is -3, which becomes 4 days ahead. Today's own weekday gives 0 and is taken
                // as a week from now.
                int ahead = ((wd - m_today.dayOfWeek()) % 7 + 7) % 7;
                return set(m_today.addDays(ahead == 0 ? 7 : ahead));
            }) ||
            take(k, patterns().dayNumber, [&](const QRegularExpressionMatch& m) {
                const int day = m.captured(1).toInt();
                if (day < 1 || day > 31)
                    return false;
                return set(nextWithDay(day));
            });
    }

    // The next date, today included, that has the given day of the month; today when none of
    // the next 24 months qualifies.
    QDate nextWithDay(int day) const {
        // Steps from the 1st so that no month is skipped or shortened, then tests the wanted day
        // in each one. On 10 April, day 31 does not exist in April and the result is 31 May.
        const QDate first(m_today.year(), m_today.month(), 1);
        for (int i = 0; i < 24; ++i) {
            const QDate month = first.addMonths(i);
            const QDate d(month.year(), month.month(), day);
            if (d.isValid() && d >= m_today)
                return d;
        }
        return m_today;
    }

    void readTime() {
        const auto set = [this](std::optional<QString> t) {
            if (!t)
                return false;
            m_time = t;
            return true;
        };
        const auto k = QuickKind::Time;
        // The "a las" form is tried before the bare clock, which would match only the "9:30" of "a
        // las 9:30" and leave "a las" in the title.
        take(k, patterns().noon, [&](const auto&) { return set(QStringLiteral("12:00")); }) ||
            take(k, patterns().atHour, [&](const QRegularExpressionMatch& m) {
                const QString h = m.captured(1);
                // "una" is the one hour the pattern accepts as a word; toInt would turn it into 0.
                const int hour = fold(h) == QLatin1String("una") ? 1 : h.toInt();
                int minutes = 0;
                // The half hour takes precedence over written minutes. "a las 5 y media de la
                // tarde" gives hour 5 and minutes 30, which clockTime turns into 17:30.
                if (m.captured(0).contains(QLatin1String("media"), Qt::CaseInsensitive))
                    minutes = 30;
                else if (m.capturedLength(2) > 0)
                    minutes = m.captured(2).toInt();
                return set(clockTime(hour, minutes, m.captured(3)));
            }) ||
            take(k, patterns().clock, [&](const QRegularExpressionMatch& m) {
                return set(clockTime(m.captured(1).toInt(), m.captured(2).toInt(), {}));
            }) ||
            take(k, patterns().hourH, [&](const QRegularExpressionMatch& m) {
                return set(clockTime(m.captured(1).toInt(), 0, {}));
            });
    }

    QuickAdd run(const QString& input, const QList<QuickCandidate>& lists, const QList<QuickCandidate>& members) {
        readRule();
        readDate();
        readTime();
        // The pattern needs blanks on both sides, so a separate "!" or "!!" sets the mark, while
        // the "!" in "ya!" stays in the title.
        const bool important = take(QuickKind::Important, patterns().bang, [](const auto&) { return true; });
        // Labels do not go through take(), so nothing is cut from the text for them. They are read
        // once the date and time words are gone.
        const QStringList labels = m_disabled.contains(QuickKind::Label) ? QStringList() : titleHashtags(m_text);

        const QuickCandidate* list = nullptr;
        const QuickCandidate* member = nullptr;
        // A name that fits no candidate is declined, so "+algo" stays in the title. The pointers
        // lead into the caller's lists and are used only within this call.
        if (!lists.isEmpty())
            take(QuickKind::List, patterns().list, [&](const QRegularExpressionMatch& m) {
                list = matchCandidate(lists, m.captured(1));
                return list != nullptr;
            });
        if (!members.isEmpty())
            take(QuickKind::Assignee, patterns().member, [&](const QRegularExpressionMatch& m) {
                member = matchCandidate(members, m.captured(1));
                return member != nullptr;
            });

        // A time without a date means its next occurrence: at 15:20, "16:00" is today, while
        // "15:20" and earlier are tomorrow. The times are compared as text, which relies on both
        // having the same padded HH:MM form.
        if (!m_date && m_time)
            m_date = *m_time > dates::hhmm(m_now.time().hour(), m_now.time().minute()) ? m_today : m_today.addDays(1);
        if (!m_date && m_rule)
            m_date = m_rule->firstOnOrAfter(m_today);

        QuickAdd out;
        out.title = m_text.simplified();
        // When every word was used up, as with "mañana" alone, the whole input becomes the title.
        // Returning here drops all that was read, since no other field has been set yet.
        if (out.title.isEmpty()) {
            out.title = input.trimmed();
            return out;
        }
        if (m_date) {
            // From here on each value is set together with its chip, so the chips describe what
            // the result holds. Their order is fixed and does not follow the order in the text.
            out.dueDate = isoDate(*m_date);
            out.chips.append({QuickKind::Date, dates::dueLabel(isoDate(*m_date), std::nullopt, m_now)});
        }
        if (m_time) {
            out.dueTime = m_time;
            out.chips.append({QuickKind::Time, *m_time});
        }
        if (m_rule) {
            out.recurrence = m_rule->format();
            out.chips.append({QuickKind::Recurrence, m_rule->label()});
        }
        out.important = important;
        if (important)
            out.chips.append({QuickKind::Important, QStringLiteral("Importante")});
        out.labels = labels;
        for (const QString& label : labels)
            out.chips.append({QuickKind::Label, u'#' + label});
        if (list) {
            out.listId = list->id;
            out.chips.append({QuickKind::List, list->name});
        }
        if (member) {
            out.assigneeId = member->id;
            out.chips.append({QuickKind::Assignee, member->name});
        }
        return out;
    }

private:
    QString m_text;
    // Held by reference, so the caller's set must outlive the parser.
    const QSet<QuickKind>& m_disabled;
    // Has to stay declared before m_today, which is initialised from it.
    QDateTime m_now;
    QDate m_today;
    std::optional<Recurrence> m_rule;
    // Can be set by readRule, replaced by readDate and, if still empty, filled in by run().
    std::optional<QDate> m_date;
    std::optional<QString> m_time;
};

}  // namespace

// Makes words comparable without regard to case or accents. "ñ" is not in the table and survives,
// so "mañana" and "manana" stay different.
QString fold(const QString& text) {
    // The two strings run in parallel: the letter at one index in the first is replaced by the
    // letter at the same index in the second. They must keep the same length, or a lookup would
    // pick a wrong letter or run past the end.
    static const QString from = QString::fromUtf8("áéíóúüàèìòùÁÉÍÓÚÜ");
    static const QString to = QStringLiteral("aeiouuaeiouAEIOUU");
    QString out = text;
    for (QChar& c : out) {
        const int i = from.indexOf(c);
        if (i >= 0)
            c = to.at(i);
    }
    return out.toLower();
}

QuickAdd parseQuickAdd(const QString& input, const QList<QuickCandidate>& lists,
                       const QList<QuickCandidate>& members, const QSet<QuickKind>& disabled,
                       const Clock& clock) {
    // The input goes in twice: the constructor makes the working text that is cut down, and run()
    // keeps the original for the title it falls back on.
    return Parser(input, disabled, clock).run(input, lists, members);
}

}  // namespace verdanel
