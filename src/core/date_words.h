#pragma once

#include <QDate>
#include <QString>

// Spanish date texts needed by the rules of this folder (the recurrence end label and the quick-add
// date chip). Kept private to core/ until the shared date labels are available to it.
namespace verdanel::date_words {

// "5 mar" in `today`'s year, else "5 mar 2026"; no periods.
QString shortDate(const QDate& d, const QDate& today);
// "Hoy", "Mañana", "Ayer"; else "mié, 5 mar" in today's year, else "5 mar 2026".
QString dueLabel(const QDate& d, const QDate& today);

}  // namespace verdanel::date_words
