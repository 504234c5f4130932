#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace verdanel {

// A place whose sunrise and sunset light the garden.
struct DaylightPlace {
    double lat = 0;  // degrees, north positive
    double lon = 0;  // degrees, east positive
    QString name;
    bool operator==(const DaylightPlace&) const = default;
};

// The user's daylight: a place (its sun times decide the phases) or fixed day hours.
struct DaylightSetting {
    std::optional<DaylightPlace> place;  // place mode
    std::optional<int> dayStart;         // hours mode: minutes after local midnight, 0..1439
    std::optional<int> dayEnd;           // hours mode: minutes after local midnight, after dayStart

    // Reads the stored text ("place:Madrid|40.42|-3.7" or "hours:07:05-21:30"); anything else is
    // the default place of the time zone. Never fails.
    static DaylightSetting decode(const std::optional<QString>& text, const QString& zone);
    QString encode() const;
};

// The built-in places, in menu order.
const QList<DaylightPlace>& daylightPlaces();
// IANA zones with a default place: (zone, place name).
const QList<std::pair<QString, QString>>& timezonePlaces();
// The default place of a zone; Madrid for a zone without one.
DaylightPlace placeForTimezone(const QString& zone);

struct SunTimes {
    std::optional<QDateTime> sunrise;  // UTC; both absent when the sun does not rise
    std::optional<QDateTime> sunset;
};

// Sunrise and sunset (UTC) of the calendar date of `t` as it reads, at a latitude and longitude, by
// the NOAA general solar position formulas. Where the sun does not set the day runs 00:00 to 24:00 UTC.
SunTimes sunTimes(const QDateTime& t, double lat, double lon);

// Phases of the day; the island's light relies on this order.
enum class DayMoment { Dawn, Morning, Noon, Afternoon, Dusk, Night };

// "DayMoment.dawn", ...
QString toString(DayMoment m);

// The phase of the day at `t` (any time zone) under a setting.
DayMoment dayMoment(const DaylightSetting& setting, const QDateTime& t);
// The phase of `t` between a sunrise and a sunset.
DayMoment _moment(const QDateTime& t, const QDateTime& sunrise, const QDateTime& sunset);

// "H:M" (0..23, 0..59, leading zeros optional) to minutes after midnight.
std::optional<int> _minutes(const QString& text);
// Minutes after midnight to "HH:MM".
QString _hhmm(int minutes);

}  // namespace verdanel
