#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <optional>

// Lenient readers: a missing key, a wrong type or unparsable text reads as the default or as
// absent, never as an error. Records are built with these.
namespace verdanel::json {

// Parses JSON text; anything invalid reads as an undefined value.
QJsonValue parse(const QString& text);
QJsonObject parseObject(const QString& text);
// Array from stored JSON text; invalid or non-array text reads as [].
QJsonArray parseArray(const QString& text);
QString compact(const QJsonValue& v);

// True only for true or 1 (1.0).
bool toBool(const QJsonValue& v, bool fallback = false);
// True only for the JSON literal true.
inline bool isTrue(const QJsonValue& v) { return v.isBool() && v.toBool(); }
QString string(const QJsonObject& o, QLatin1StringView key, const QString& fallback = {});
// Absent when the key is missing, null or not a string.
std::optional<QString> optString(const QJsonObject& o, QLatin1StringView key);
// Like optString, but an empty string also reads as absent.
std::optional<QString> nonEmptyString(const QJsonObject& o, QLatin1StringView key);
int integer(const QJsonObject& o, QLatin1StringView key, int fallback = 0);
qint64 int64(const QJsonObject& o, QLatin1StringView key, qint64 fallback = 0);
std::optional<int> optInt(const QJsonObject& o, QLatin1StringView key);
double number(const QJsonObject& o, QLatin1StringView key, double fallback = 0.0);
std::optional<double> optNumber(const QJsonObject& o, QLatin1StringView key);
bool boolean(const QJsonObject& o, QLatin1StringView key, bool fallback = false);
// Strings of an array (non-strings skipped). The value may also be JSON text holding an array.
QStringList stringList(const QJsonValue& v);
QJsonObject object(const QJsonObject& o, QLatin1StringView key);
QJsonArray array(const QJsonObject& o, QLatin1StringView key);
// Timestamp; absent when missing or unparsable.
std::optional<QDateTime> instant(const QJsonObject& o, QLatin1StringView key);
// Calendar date "YYYY-MM-DD" (a longer ISO timestamp reads as its date part); absent when unparsable.
std::optional<QDate> date(const QJsonObject& o, QLatin1StringView key);

}  // namespace verdanel::json
