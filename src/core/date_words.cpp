/*
 * Builds short Spanish date texts from fixed name tables, leaving out the year when it is today's;
 * shortDate and dueLabel both turn away invalid dates first, then share the helpers dayMonth and
 * dayMonthYear.
 */
#include "core/date_words.h"

namespace verdanel::date_words {

namespace {

const char* const kMonthAbbrev[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                    "jul", "ago", "sept", "oct", "nov", "dic"};
const char* const kWeekdayAbbrev[] = {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"};

QString dayMonth(const QDate& d) {
    return QString::number(d.day()) + u' ' + QString::fromUtf8(kMonthAbbrev[d.month() - 1]);
}

QString dayMonthYear(const QDate& d) { return dayMonth(d) + u' ' + QString::number(d.year()); }

}  // namespace

QString shortDate(const QDate& d, const QDate& today) {
    // An invalid QDate reports month 0, so dayMonth would read index -1; this check has to stay
    // ahead of the lookups.
    if (!d.isValid())
        return {};
    return d.year() == today.year() ? dayMonth(d) : dayMonthYear(d);
}

QString dueLabel(const QDate& d, const QDate& today) {
    if (!d.isValid())
        return {};
    const qint64 days = today.daysTo(d);
    if (days == 0)
        return QStringLiteral("Hoy");
    if (days == 1)
        return QStringLiteral("Mañana");
    if (days == -1)
        return QStringLiteral("Ayer");
    // Qt counts Monday as 1, hence the -1.
    if (d.year() == today.year())
        return QString::fromUtf8(kWeekdayAbbrev[d.dayOfWeek() - 1]) + QStringLiteral(", ") + dayMonth(d);
    return dayMonthYear(d);
}

}  // namespace verdanel::date_words
