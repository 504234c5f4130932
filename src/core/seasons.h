#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace verdanel {

// The order (index) is fixed: species choice and the theme rely on it.
enum class Season { winter = 0, spring = 1, summer = 2, autumn = 3 };

// "Invierno", "Primavera", "Verano", "Otoño".
QString seasonLabel(Season s);
// "Season." followed by the value's name, e.g. "Season.autumn".
QString toString(Season s);
// winter <-> summer, spring <-> autumn.
Season oppositeSeason(Season s);
// winter -> spring -> summer -> autumn -> winter.
Season nextSeason(Season s);

struct MonthDay {
    int month = 0;
    int day = 0;
    friend bool operator==(const MonthDay&, const MonthDay&) = default;
};

// First day of each astronomical season in the northern hemisphere.
MonthDay seasonStart(Season s);

struct SeasonOptions {
    bool south = false;     // southern hemisphere: the opposite season
    bool byMonths = false;  // by calendar months (Dec-Feb winter, ...) instead of astronomical dates
};

// The season of a local date; only its calendar fields are read.
Season seasonOf(const QDate& date, SeasonOptions options = {});

struct SeasonSpan {
    QDate first;
    QDate last;
};
// The northern astronomical season holding the date: its first and last day.
SeasonSpan seasonSpan(const QDate& date);

struct SeasonDates {
    MonthDay first;
    MonthDay last;
};
// First and last day of a season in the given hemisphere.
SeasonDates seasonDates(Season season, bool south);

// The hemisphere of an IANA time-zone name (exact, case-sensitive).
bool isSouthernHemisphere(const QString& zoneName);

// 18 December to 6 January.
bool isChristmas(const QDate& date);

// Whether a planting at `at` (local) takes its season by calendar months: plantings before the
// island moved to astronomical seasons do.
bool plantedByMonths(const QDateTime& at);

// The tree species of a project, from its id and its planting time (local).
QString speciesKeyFor(const QString& projectId, const std::optional<QDateTime>& plantedAt, bool south = false);

// The creation time embedded in a version-7 UUID, as a local date-time; nullopt otherwise.
std::optional<QDateTime> uuidV7Time(const QString& uuid);

}  // namespace verdanel
