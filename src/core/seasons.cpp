/*
 * Works out the season of a date and, from it, the tree species of a project. seasonOf classifies
 * a date in northern terms and flips the result for the south; seasonSpan and seasonDates build on
 * it and on seasonStart. speciesKeyFor joins the pieces: a stable hash of the project id, the
 * season rule in force at the planting time, then a weighted draw. The species is recomputed on
 * each call, so a change to a table or a threshold also alters the tree of existing ids.
 */
#include "core/seasons.h"

#include "core/stable_hash.h"

#include <QSet>

#include <array>
#include <vector>

namespace verdanel {
namespace {

struct SpeciesWeight {
    const char* key;
    int weight;
};

// Rows in draw order; summer totals 7 because the palm weighs 1.
const std::array<std::vector<SpeciesWeight>, 4>& speciesWeights() {
    // The outer index is the numeric value of Season. Row order and weights are part of the
    // result, because speciesKeyFor walks them with a number derived from the id.
    static const std::array<std::vector<SpeciesWeight>, 4> table{{
        {{"abeto", 2}, {"abedul", 2}, {"acebo", 2}},
        {{"cerezo", 2}, {"almendro", 2}, {"sauce", 2}},
        {{"roble", 2}, {"olivo", 2}, {"palmera", 1}, {"cipres", 2}},
        {{"arce", 2}, {"alamo", 2}, {"castano", 2}},
    }};
    return table;
}

// Exact names that the prefixes tested in isSouthernHemisphere do not cover; a zone found by
// neither route counts as northern.
const QSet<QString>& southernZones() {
    static const QSet<QString> zones{
        QStringLiteral("Pacific/Auckland"),     QStringLiteral("Pacific/Chatham"),
        QStringLiteral("Pacific/Fiji"),         QStringLiteral("Pacific/Tongatapu"),
        QStringLiteral("Pacific/Apia"),         QStringLiteral("Pacific/Noumea"),
        QStringLiteral("America/Santiago"),     QStringLiteral("America/Punta_Arenas"),
        QStringLiteral("America/Montevideo"),   QStringLiteral("America/Asuncion"),
        QStringLiteral("America/La_Paz"),       QStringLiteral("America/Lima"),
        QStringLiteral("America/Sao_Paulo"),    QStringLiteral("America/Bahia"),
        QStringLiteral("America/Recife"),       QStringLiteral("America/Fortaleza"),
        QStringLiteral("America/Belem"),        QStringLiteral("America/Maceio"),
        QStringLiteral("America/Araguaina"),    QStringLiteral("America/Cuiaba"),
        QStringLiteral("America/Campo_Grande"), QStringLiteral("America/Porto_Velho"),
        QStringLiteral("America/Rio_Branco"),   QStringLiteral("America/Manaus"),
        QStringLiteral("America/Noronha"),      QStringLiteral("Africa/Johannesburg"),
        QStringLiteral("Africa/Maputo"),        QStringLiteral("Africa/Harare"),
        QStringLiteral("Africa/Lusaka"),        QStringLiteral("Africa/Windhoek"),
        QStringLiteral("Africa/Gaborone"),      QStringLiteral("Africa/Maseru"),
        QStringLiteral("Africa/Mbabane"),       QStringLiteral("Africa/Blantyre"),
        QStringLiteral("Africa/Luanda"),        QStringLiteral("Africa/Lubumbashi"),
        QStringLiteral("Africa/Dar_es_Salaam"), QStringLiteral("Indian/Antananarivo"),
        QStringLiteral("Indian/Mauritius"),     QStringLiteral("Indian/Reunion"),
        QStringLiteral("Asia/Jakarta"),         QStringLiteral("Asia/Makassar"),
        QStringLiteral("Asia/Jayapura"),        QStringLiteral("Asia/Dili"),
        QStringLiteral("Pacific/Port_Moresby"), QStringLiteral("Pacific/Guadalcanal"),
        QStringLiteral("Pacific/Efate"),        QStringLiteral("Pacific/Tahiti"),
    };
    return zones;
}

// Plantings before this moment take their season by calendar months.
const QDateTime& astronomicalSeasonsSince() {
    // Local midnight in the system's zone, computed at the first call and kept for the rest of the
    // run.
    static const QDateTime since = QDate(2026, 12, 8).startOfDay();
    return since;
}

// 0 to 15 for an ASCII hex digit, -1 for anything else, including digits of other scripts.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Indexed by the enum's numeric value, so it must keep the enum's order for the modular steps
// below to work.
constexpr Season kSeasonOrder[] = {Season::winter, Season::spring, Season::summer, Season::autumn};

}  // namespace

QString seasonLabel(Season s) {
    switch (s) {
    case Season::winter: return QStringLiteral("Invierno");
    case Season::spring: return QStringLiteral("Primavera");
    case Season::summer: return QStringLiteral("Verano");
    case Season::autumn: return QStringLiteral("Otoño");
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return {};
}

QString toString(Season s) {
    switch (s) {
    case Season::winter: return QStringLiteral("Season.winter");
    case Season::spring: return QStringLiteral("Season.spring");
    case Season::summer: return QStringLiteral("Season.summer");
    case Season::autumn: return QStringLiteral("Season.autumn");
    }
    return {};
}

// Two steps round the cycle of four: autumn is 3, (3 + 2) % 4 = 1, which is spring.
Season oppositeSeason(Season s) { return kSeasonOrder[(static_cast<int>(s) + 2) % 4]; }

Season nextSeason(Season s) { return kSeasonOrder[(static_cast<int>(s) + 1) % 4]; }

// seasonOf holds the same dates as month * 100 + day. Both must change together, or seasonSpan
// would return a span that does not contain its date.
MonthDay seasonStart(Season s) {
    switch (s) {
    case Season::spring: return {3, 20};
    case Season::summer: return {6, 21};
    case Season::autumn: return {9, 23};
    case Season::winter: return {12, 21};
    }
    return {};
}

Season seasonOf(const QDate& date, SeasonOptions options) {
    const int month = date.month();
    Season s;
    if (options.byMonths) {
        if (month == 12 || month <= 2) s = Season::winter;
        else if (month <= 5) s = Season::spring;
        else if (month <= 8) s = Season::summer;
        else s = Season::autumn;
    } else {
        // Month and day as one sortable number: 19 March is 319, still winter, and 20 March is
        // 320, spring. Winter crosses the year end, hence its two-sided test. An invalid date
        // gives 0 and lands in winter.
        const int k = month * 100 + date.day();
        if (k >= 1221 || k < 320) s = Season::winter;
        else if (k < 621) s = Season::spring;
        else if (k < 923) s = Season::summer;
        else s = Season::autumn;
    }
    return options.south ? oppositeSeason(s) : s;
}

SeasonSpan seasonSpan(const QDate& date) {
    const Season s = seasonOf(date);
    const MonthDay start = seasonStart(s);
    // A winter day in January to March belongs to the winter that began the previous December: 15
    // January 2026 gives the start 21 December 2025.
    const int y = (s == Season::winter && date.month() < 12) ? date.year() - 1 : date.year();
    const MonthDay next = seasonStart(nextSeason(s));
    // The next season starts in an earlier month only after winter, so that span ends in the
    // following year, here on 19 March 2026.
    const int lastYear = next.month < start.month ? y + 1 : y;
    return {QDate(y, start.month, start.day), QDate(lastYear, next.month, next.day).addDays(-1)};
}

SeasonDates seasonDates(Season season, bool south) {
    const Season s = south ? oppositeSeason(season) : season;
    const MonthDay start = seasonStart(s);
    // The year only completes the date and is dropped from the result. Southern summer maps to
    // northern winter and gives 21 December to 19 March.
    const SeasonSpan span = seasonSpan(QDate(2001, start.month, start.day));
    return {{span.first.month(), span.first.day()}, {span.last.month(), span.last.day()}};
}

bool isSouthernHemisphere(const QString& zoneName) {
    return zoneName.startsWith(QLatin1String("America/Argentina/")) ||
           zoneName.startsWith(QLatin1String("Australia/")) ||
           zoneName.startsWith(QLatin1String("Antarctica/")) || southernZones().contains(zoneName);
}

bool isChristmas(const QDate& date) {
    // The range crosses the new year, so it is tested as two pieces and holds in any year.
    return (date.month() == 12 && date.day() >= 18) || (date.month() == 1 && date.day() <= 6);
}

// The comparison is strict: a planting at the very moment of the change already uses astronomical
// dates.
bool plantedByMonths(const QDateTime& at) { return at < astronomicalSeasonsSince(); }

QString speciesKeyFor(const QString& projectId, const std::optional<QDateTime>& plantedAt, bool south) {
    const qint64 h = stableHash(projectId);
    // Without a planting time the two lowest bits of the hash pick the season, and the hemisphere
    // plays no part.
    Season season = kSeasonOrder[h & 3];
    if (plantedAt) {
        const QDate day = plantedAt->date();
        // The rule depends on the planting moment: in the north, 5 December 2026 is winter by
        // months, while 10 December 2026 is autumn because 1210 is below 1221.
        season = seasonOf(day, {.south = south, .byMonths = plantedByMonths(*plantedAt)});
        // Takes precedence over the seasonal draw for even hashes, in both hemispheres; odd ones
        // go on to the table.
        if (isChristmas(day) && h % 2 == 0) return QStringLiteral("abeto_navidad");
    }
    const auto& entries = speciesWeights()[static_cast<int>(season)];
    int total = 0;
    for (const auto& e : entries) total += e.weight;
    // Dividing first keeps the draw from repeating the low bits used above: h % 6 would share its
    // parity with h & 3. For h = 100 and no planting time the season is winter, 100 / 7 = 14 and
    // 14 % 6 = 2; abeto uses up 2, leaving 0, so abedul is chosen.
    qint64 r = (h / 7) % total;
    for (const auto& e : entries) {
        if (r < e.weight) return QString::fromLatin1(e.key);
        r -= e.weight;
    }
    return QString::fromLatin1(entries.back().key);  // not reached: r < total
}

std::optional<QDateTime> uuidV7Time(const QString& uuid) {
    QString hex = uuid;
    hex.remove(QLatin1Char('-'));
    // The length is checked first so that reading index 12, the version digit, stays within the
    // string.
    if (hex.size() != 32 || hex.at(12) != QLatin1Char('7')) return std::nullopt;
    // The first 48 bits are the milliseconds since the epoch; only plain hex digits count.
    qint64 ms = 0;
    for (qsizetype i = 0; i < 12; ++i) {
        const int value = hexValue(hex.at(i));
        if (value < 0) return std::nullopt;
        // Twelve digits of 4 bits make 48 bits, which fit a qint64. A prefix of 0000000003e8 gives
        // 1000 ms.
        ms = ms * 16 + value;
    }
    return QDateTime::fromMSecsSinceEpoch(ms);
}

}  // namespace verdanel
