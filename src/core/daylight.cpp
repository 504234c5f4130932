/*
 * Decides which part of the day a moment falls in, from computed sun times at a place or from
 * fixed hours. DaylightSetting::decode turns the stored text into a place or a pair of hours and
 * falls back to the place of the given time zone; encode writes the same forms back. dayMoment
 * then takes sunrise and sunset from sunTimes, or treats the fixed hours as sunrise and sunset,
 * and passes them to _moment, which draws the boundaries. Nothing is kept between calls except the
 * constant tables.
 */
#include "core/daylight.h"

#include "core/digits.h"

#include <QStringList>

#include <cmath>
#include <numbers>

namespace verdanel {

namespace {

// Shortest text that reads back as the same double, fixed notation, whole values with ".0".
QString numberText(double v) {
    QString s = QString::number(v, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(v) && !s.contains(u'.'))
        s += QStringLiteral(".0");
    return s;
}

std::optional<double> readNumber(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

const QList<DaylightPlace>& daylightPlaces() {
    // Order and spelling both matter: placeForTimezone falls back to index 4, Madrid, and finds
    // places by exact name.
    static const QList<DaylightPlace> places{
        {43.37, -8.4, QString::fromUtf8("A Coruña")},
        {41.39, 2.17, QStringLiteral("Barcelona")},
        {43.26, -2.93, QStringLiteral("Bilbao")},
        {28.12, -15.43, QStringLiteral("Las Palmas de Gran Canaria")},
        {40.42, -3.7, QStringLiteral("Madrid")},
        {36.72, -4.42, QString::fromUtf8("Málaga")},
        {37.99, -1.13, QStringLiteral("Murcia")},
        {43.36, -5.85, QStringLiteral("Oviedo")},
        {39.57, 2.65, QStringLiteral("Palma")},
        {28.46, -16.25, QStringLiteral("Santa Cruz de Tenerife")},
        {37.39, -5.98, QStringLiteral("Sevilla")},
        {39.47, -0.38, QStringLiteral("Valencia")},
        {41.65, -4.72, QStringLiteral("Valladolid")},
        {41.65, -0.88, QStringLiteral("Zaragoza")},
        {38.72, -9.14, QStringLiteral("Lisboa")},
        {48.86, 2.35, QString::fromUtf8("París")},
        {51.51, -0.13, QStringLiteral("Londres")},
        {52.52, 13.4, QString::fromUtf8("Berlín")},
        {41.9, 12.5, QStringLiteral("Roma")},
        {19.43, -99.13, QString::fromUtf8("Ciudad de México")},
        {4.71, -74.07, QString::fromUtf8("Bogotá")},
        {-12.05, -77.04, QStringLiteral("Lima")},
        {-33.45, -70.67, QStringLiteral("Santiago de Chile")},
        {-34.6, -58.38, QStringLiteral("Buenos Aires")},
        {40.71, -74.01, QStringLiteral("Nueva York")},
        {35.68, 139.69, QStringLiteral("Tokio")},
        {-33.87, 151.21, QString::fromUtf8("Sídney")},
    };
    return places;
}

const QList<std::pair<QString, QString>>& timezonePlaces() {
    static const QList<std::pair<QString, QString>> zones{
        {"Europe/Madrid", "Madrid"},
        {"Atlantic/Canary", "Las Palmas de Gran Canaria"},
        {"Europe/Lisbon", "Lisboa"},
        {"Europe/Paris", QString::fromUtf8("París")},
        {"Europe/London", "Londres"},
        {"Europe/Berlin", QString::fromUtf8("Berlín")},
        {"Europe/Rome", "Roma"},
        {"America/Mexico_City", QString::fromUtf8("Ciudad de México")},
        {"America/Bogota", QString::fromUtf8("Bogotá")},
        {"America/Lima", "Lima"},
        {"America/Santiago", "Santiago de Chile"},
        {"America/Argentina/Buenos_Aires", "Buenos Aires"},
        {"America/New_York", "Nueva York"},
        {"Asia/Tokyo", "Tokio"},
        {"Australia/Sydney", QString::fromUtf8("Sídney")},
    };
    return zones;
}

DaylightPlace placeForTimezone(const QString& zone) {
    QString name = QStringLiteral("Madrid");
    for (const auto& [z, place] : timezonePlaces())
        if (z == zone)
            name = place;
    for (const auto& p : daylightPlaces())
        if (p.name == name)
            return p;
    return daylightPlaces().at(4);
}

std::optional<int> _minutes(const QString& text) {
    const QStringList parts = text.split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    const auto h = parseDigits(parts[0], 99);
    const auto m = parseDigits(parts[1], 99);
    if (!h || !m || *h > 23 || *m > 59)
        return std::nullopt;
    return *h * 60 + *m;
}

QString _hhmm(int minutes) {
    const int h = minutes / 60;
    const int m = ((minutes % 60) + 60) % 60;
    return QString::number(h).rightJustified(2, u'0') + u':' + QString::number(m).rightJustified(2, u'0');
}

DaylightSetting DaylightSetting::decode(const std::optional<QString>& text, const QString& zone) {
    if (text && text->startsWith(QLatin1String("place:"))) {
        const QStringList parts = text->mid(6).split(u'|');
        // A name may not contain `|`: a fourth part sends the text to the fallback at the end.
        if (parts.size() == 3) {
            const auto lat = readNumber(parts[1]);
            const auto lon = readNumber(parts[2]);
            if (lat && lon && std::abs(*lat) <= 90 && std::abs(*lon) <= 180)
                return {DaylightPlace{*lat, *lon, parts[0]}, std::nullopt, std::nullopt};
        }
    }
    if (text && text->startsWith(QLatin1String("hours:"))) {
        const QStringList parts = text->mid(6).split(u'-');
        if (parts.size() == 2) {
            const auto start = _minutes(parts[0]);
            const auto end = _minutes(parts[1]);
            // The hours must lie within one day: "08:00-20:00" gives 480 and 1200, while
            // "20:00-08:00" drops to the zone's place.
            if (start && end && *start < *end)
                return {std::nullopt, start, end};
        }
    }
    return {placeForTimezone(zone), std::nullopt, std::nullopt};
}

QString DaylightSetting::encode() const {
    if (place)
        return QStringLiteral("place:") + place->name + u'|' + numberText(place->lat) + u'|' + numberText(place->lon);
    return QStringLiteral("hours:") + _hhmm(dayStart.value_or(0)) + u'-' + _hhmm(dayEnd.value_or(0));
}

SunTimes sunTimes(const QDateTime& t, double lat, double lon) {
    using std::cos, std::sin;
    constexpr double pi = std::numbers::pi;
    const QDate date = t.date();
    const QDateTime day(date, QTime(0, 0), Qt::UTC);
    const double n = QDate(date.year(), 1, 1).daysTo(date);
    const double g = n * 0.01721420632103996;
    // The equation of time, in minutes; the declination below is in radians.
    const double eqTime = 229.18 * (0.000075 + 0.001868 * cos(g) - 0.032077 * sin(g) - 0.014615 * cos(2 * g) -
                                    0.040849 * sin(2 * g));
    const double decl = 0.006918 - 0.399912 * cos(g) + 0.070257 * sin(g) - 0.006758 * cos(2 * g) +
                        0.000907 * sin(2 * g) - 0.002697 * cos(3 * g) + 0.00148 * sin(3 * g);
    const double phi = lat * pi / 180;
    const double zenith = 90.833 * pi / 180;
    // k is the cosine of the hour angle at which the sun reaches the zenith angle above. Over 1
    // the sun stays below that height all day, under -1 it stays above it, and acos accepts
    // neither.
    const double k = cos(zenith) / (cos(phi) * cos(decl)) - std::tan(phi) * std::tan(decl);
    // Non-finite or absurd coordinates give no sun rather than an overflowing second count.
    if (!std::isfinite(k) || !std::isfinite(lon) || std::abs(lon) > 1e6 || k > 1)
        return {};
    if (k < -1)
        return {day, day.addSecs(24 * 3600)};
    const double h = std::acos(k) * 180 / pi;
    // Four minutes per degree, counted from 00:00 UTC. With lon 0, h 90 and eqTime 0 sunrise is
    // (720 - 360) * 60 = 21600 seconds, 06:00. A place far to the east can give a negative count,
    // which addSecs carries into the day before.
    const double rise = std::round((720 - 4 * (lon + h) - eqTime) * 60);
    const double set = std::round((720 - 4 * (lon - h) - eqTime) * 60);
    return {day.addSecs(static_cast<qint64>(rise)), day.addSecs(static_cast<qint64>(set))};
}

QString toString(DayMoment m) {
    // Indexed by the enumerator's value, so the names must stay in the order of DayMoment.
    static const char* const kNames[] = {"dawn", "morning", "noon", "afternoon", "dusk", "night"};
    return QStringLiteral("DayMoment.") + QLatin1String(kNames[static_cast<int>(m)]);
}

DayMoment _moment(const QDateTime& t, const QDateTime& sunrise, const QDateTime& sunset) {
    constexpr qint64 minute = 60;
    // The outer limits come first and dawn is tested before dusk, so dawn wins on a day too short
    // for both. Sunrise at 06:00 and sunset at 18:00 give night until 05:45, dawn until 06:30, and
    // dusk from 17:00 until 18:30.
    if (t < sunrise.addSecs(-15 * minute))
        return DayMoment::Night;
    if (t >= sunset.addSecs(30 * minute))
        return DayMoment::Night;
    if (t < sunrise.addSecs(30 * minute))
        return DayMoment::Dawn;
    if (t >= sunset.addSecs(-60 * minute))
        return DayMoment::Dusk;
    const QDateTime a = sunrise.addSecs(30 * minute);
    const QDateTime b = sunset.addSecs(-60 * minute);
    const qint64 w = a.secsTo(b) / minute;
    // Dawn and dusk less than a minute apart make w 0, which must not reach the division below.
    if (w <= 0)
        return DayMoment::Noon;
    // With sunrise at 06:00 and sunset at 18:00 w is 630 minutes: morning lasts 189 of them, until
    // 09:39, and afternoon starts at 14:04.
    const double x = double(a.secsTo(t) / minute) / double(w);
    if (x < 0.3)
        return DayMoment::Morning;
    if (x < 0.72)
        return DayMoment::Noon;
    return DayMoment::Afternoon;
}

DayMoment dayMoment(const DaylightSetting& setting, const QDateTime& t) {
    if (!setting.place) {
        const QDateTime local = t.toLocalTime();
        const QDateTime midnight(local.date(), QTime(0, 0));
        return _moment(local, midnight.addSecs(qint64(setting.dayStart.value_or(0)) * 60),
                       midnight.addSecs(qint64(setting.dayEnd.value_or(0)) * 60));
    }
    const QDateTime utc = t.toUTC();
    // Checked before the cast below, since converting a double that does not fit the integer type
    // is undefined.
    if (!std::isfinite(setting.place->lon) || std::abs(setting.place->lon) > 1e6)
        return DayMoment::Night;
    // Longitude moves the clock by four minutes per degree so that the date is the place's own.
    // For Tokio, 139.69 gives 559 minutes, so 22:00 UTC becomes 07:19 of the next day and that
    // day's sun is used.
    const qint64 shiftMinutes = static_cast<qint64>(std::round(setting.place->lon * 4));
    const SunTimes sun = sunTimes(utc.addSecs(shiftMinutes * 60), setting.place->lat, setting.place->lon);
    if (!sun.sunrise || !sun.sunset)
        return DayMoment::Night;
    // Takes utc, not the shifted time, because the sun times are real UTC moments.
    return _moment(utc, *sun.sunrise, *sun.sunset);
}

}  // namespace verdanel
