#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace verdanel {

// Reads an ISO 8601 date or date-time as importers meet it: a year of 4 to 6 digits with an optional
// sign, month and day with or without "-"; optionally "T" or a space and hh[[:]mm[[:]ss[(.|,)fraction]]];
// then optionally "Z" or an offset ±hh[[:]mm], optionally after one space. Without a zone the value
// is local time. The result is in UTC; nullopt when the text does not have that shape or names a
// day or time that does not exist (2024-13-45, 25:00).
std::optional<QDateTime> readIso8601(const QString& text);

}  // namespace verdanel
