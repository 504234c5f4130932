/*
 * Checks the daylight setting from its stored text to the phase of the day it yields. The text
 * holds either a place or fixed day hours, and unreadable text falls back to the default place of
 * the time zone. For a place, sunTimes gives sunrise and sunset, and the phase follows from where
 * an instant lies around them; day hours play the same part with their start and end. The sun
 * cases compare whole seconds in UTC, and the phase cases sit close to the borders, so a small
 * shift in either shows up.
 */
#include "core/daylight.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Turns a missing time into "-", so a table row can expect an absent sunrise in the same way as a
// real one. The format has whole seconds, so fractions do not count.
QString when(const std::optional<QDateTime>& t) {
    return t ? t->toUTC().toString(Qt::ISODate) : QStringLiteral("-");
}

}  // namespace

TEST(Daylight, DecodeAndEncode) {
    // The zone matters only for the fallback. The texts decoded with it in this test are all
    // readable, so it does not show in the results.
    const QString zone = QStringLiteral("Europe/Madrid");
    // Round trips.
    for (const char* text : {"place:Madrid|40.42|-3.7", "place:|0.0|180.0", "place:Casa|40.0|-0.0001",
                             "hours:07:05-21:30", "hours:00:00-23:59"})
        EXPECT_EQ(DaylightSetting::decode(QString::fromUtf8(text), zone).encode(), text);

    const DaylightSetting hours = DaylightSetting::decode(QStringLiteral("hours:07:00-21:00"), zone);
    EXPECT_FALSE(hours.place);
    EXPECT_EQ(hours.dayStart, 420);
    EXPECT_EQ(hours.dayEnd, 1260);
    // Single digits are accepted on input, 7:5 being 7 * 60 + 5 = 425, but encoding pads them to
    // two. Reading and writing back can therefore change the text without changing its meaning.
    const DaylightSetting loose = DaylightSetting::decode(QStringLiteral("hours:7:5-8:0"), zone);
    EXPECT_EQ(loose.dayStart, 425);
    EXPECT_EQ(loose.dayEnd, 480);
    EXPECT_EQ(loose.encode(), "hours:07:05-08:00");
    EXPECT_EQ(DaylightSetting::decode(QStringLiteral("place:X|40|-3"), zone).encode(), "place:X|40.0|-3.0");

    // Everything else is the zone's default place.
    for (const char* text : {"place:X|91|0", "place:X|0|180.5", "place:X|a|1", "place:A|B|1|2", "place:X|nan|1",
                             "place:X|inf|1", "hours:21:00-07:00", "hours:07:00-07:00", "hours:24:00-25:00",
                             "hours:07:00", "hours:+7:00-08:00", "hours:07:00-08:00-09:00",
                             "hours:99999999999999999999:00-08:00", "other", ""}) {
        // The texts cover latitudes past 90, longitudes past 180, nan and inf, surplus separators,
        // an end not after its start, hour 24, a signed hour and one too large for an integer.
        // Tokyo's zone is used so that a fallback ignoring the zone, and giving Madrid, would
        // fail.
        const DaylightSetting s = DaylightSetting::decode(QString::fromUtf8(text), QStringLiteral("Asia/Tokyo"));
        EXPECT_EQ(s.place, (DaylightPlace{35.68, 139.69, "Tokio"})) << text;
    }
    // A zone without a place of its own ends up at Madrid.
    EXPECT_EQ(DaylightSetting::decode(std::nullopt, QStringLiteral("Asia/Seoul")).place->name, "Madrid");
    EXPECT_EQ(DaylightSetting::decode(std::nullopt, QStringLiteral("Atlantic/Canary")).place->lat, 28.12);
}

TEST(Daylight, PlacesAndZones) {
    EXPECT_EQ(daylightPlaces().size(), 27);
    EXPECT_EQ(timezonePlaces().size(), 15);
    // Every zone names a built-in place.
    for (const auto& [zone, name] : timezonePlaces())
        EXPECT_EQ(placeForTimezone(zone).name, name) << qPrintable(zone);
    EXPECT_EQ(placeForTimezone(QStringLiteral("Australia/Sydney")).lon, 151.21);
}

TEST(Daylight, SunTimes) {
    // The hour of the instant does not matter, only its date. At 80 degrees north, December has no
    // sunrise or sunset, while June reports the full day from midnight to midnight. A longitude or
    // latitude that cannot be used gives no times instead of a wrong one.
    const struct {
        QDateTime at;
        double lat, lon;
        const char* sunrise;
        const char* sunset;
    } cases[] = {
        {utc(2025, 6, 21, 15), 40.42, -3.7, "2025-06-21T04:44:14Z", "2025-06-21T19:48:01Z"},
        {utc(2025, 12, 21), 40.42, -3.7, "2025-12-21T07:34:07Z", "2025-12-21T16:51:09Z"},
        {utc(2025, 12, 21), 80, 0, "-", "-"},
        {utc(2025, 6, 21), 80, 0, "2025-06-21T00:00:00Z", "2025-06-22T00:00:00Z"},
        {utc(2025, 6, 21), std::nan(""), 0, "-", "-"},
        {utc(2025, 6, 21), 40, 1e300, "-", "-"},
    };
    for (const auto& c : cases) {
        const SunTimes s = sunTimes(c.at, c.lat, c.lon);
        EXPECT_EQ(when(s.sunrise), c.sunrise) << c.lat;
        EXPECT_EQ(when(s.sunset), c.sunset) << c.lat;
    }
    // The date is read as it stands, without converting to UTC.
    const QDateTime localLate(QDate(2025, 6, 21), QTime(23, 30), QTimeZone("Pacific/Auckland"));
    EXPECT_EQ(when(sunTimes(localLate, 40.42, -3.7).sunrise), "2025-06-21T04:44:14Z");
}

TEST(Daylight, MomentBetweenSunriseAndSunset) {
    const QDateTime rise = utc(2025, 5, 1, 7), set = utc(2025, 5, 1, 21);
    // With sunrise at 07:00 and sunset at 21:00, dawn runs from 15 minutes before sunrise to 30
    // after, and dusk from an hour before sunset to 30 minutes after. The rows pair the last
    // minute of a phase with the first of the next, so the borders belong to the later phase.
    const struct {
        int h, m;
        DayMoment moment;
    } cases[] = {
        {6, 44, DayMoment::Night},   {6, 45, DayMoment::Dawn},  {7, 29, DayMoment::Dawn},
        {7, 30, DayMoment::Morning}, {11, 14, DayMoment::Morning}, {11, 15, DayMoment::Noon}, {11, 30, DayMoment::Noon},
        {16, 29, DayMoment::Noon},   {16, 30, DayMoment::Afternoon}, {19, 59, DayMoment::Afternoon},
        {20, 0, DayMoment::Dusk},    {21, 29, DayMoment::Dusk}, {21, 30, DayMoment::Night},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toString(_moment(utc(2025, 5, 1, c.h, c.m), rise, set)), toString(c.moment)) << c.h << ":" << c.m;
}

TEST(Daylight, DayMomentInBothModes) {
    // Day hours 08:00-09:00 (local): dawn runs into dusk, the middle phases never occur.
    const DaylightSetting hours = DaylightSetting::decode(QStringLiteral("hours:08:00-09:00"), "Europe/Madrid");
    // Without a zone these are system local times, so the results do not depend on where the tests
    // run.
    const auto local = [](int h, int m) { return QDateTime(QDate(2025, 5, 1), QTime(h, m)); };
    EXPECT_EQ(dayMoment(hours, local(7, 44)), DayMoment::Night);
    EXPECT_EQ(dayMoment(hours, local(7, 45)), DayMoment::Dawn);
    // Dusk would open an hour before 09:00, at 08:00, but dawn takes precedence until 08:30.
    EXPECT_EQ(dayMoment(hours, local(8, 29)), DayMoment::Dawn);
    EXPECT_EQ(dayMoment(hours, local(8, 30)), DayMoment::Dusk);
    EXPECT_EQ(dayMoment(hours, local(9, 29)), DayMoment::Dusk);
    EXPECT_EQ(dayMoment(hours, local(9, 30)), DayMoment::Night);
    // The same instant given in UTC reads as local time.
    EXPECT_EQ(dayMoment(hours, local(8, 0).toUTC()), DayMoment::Dawn);

    // Madrid, 21 June 2025: sunrise 04:44:14, sunset 19:48:01 UTC.
    const DaylightSetting madrid = DaylightSetting::decode(std::nullopt, "Europe/Madrid");
    // Dawn opens 15 minutes before sunrise, at 04:29:14, so 04:20 is still night.
    EXPECT_EQ(dayMoment(madrid, utc(2025, 6, 21, 4, 20)), DayMoment::Night);
    EXPECT_EQ(dayMoment(madrid, utc(2025, 6, 21, 5, 0)), DayMoment::Dawn);
    EXPECT_EQ(dayMoment(madrid, utc(2025, 6, 21, 12, 0)), DayMoment::Noon);
    // Dusk spans 18:48:01 to 20:18:01, which takes in 19:00 and leaves 20:30 to the night.
    EXPECT_EQ(dayMoment(madrid, utc(2025, 6, 21, 19, 0)), DayMoment::Dusk);
    EXPECT_EQ(dayMoment(madrid, utc(2025, 6, 21, 20, 30)), DayMoment::Night);
    // Polar night and midnight sun.
    const DaylightSetting north = DaylightSetting::decode(QStringLiteral("place:Norte|80.0|0.0"), "Europe/Madrid");
    EXPECT_EQ(dayMoment(north, utc(2025, 12, 21, 12)), DayMoment::Night);
    EXPECT_EQ(dayMoment(north, utc(2025, 6, 21, 12)), DayMoment::Noon);
    // Far east: the shifted time picks the place's own date (Tokyo 23:30 UTC is the next morning).
    const DaylightSetting tokyo = DaylightSetting::decode(std::nullopt, "Asia/Tokyo");
    // By Tokyo's clock this is 08:30 on the 21st. The sunrise that counts is the one of the 21st,
    // though in UTC it falls on the 20th.
    EXPECT_EQ(dayMoment(tokyo, utc(2025, 6, 20, 23, 30)), DayMoment::Morning);
    EXPECT_EQ(toString(DayMoment::Afternoon), "DayMoment.afternoon");
}
