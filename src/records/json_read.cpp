/*
 * Reads JSON text and object members with strict types, returning a fallback, nullopt or an empty
 * container when a value is missing or of another type. Text enters through parse, which reports
 * failure as Undefined, and the object and array forms turn that into empty results. The numeric
 * readers build on optNumber, and the date readers pass strings on to the clock parsers.
 */
#include "records/json_read.h"

#include "records/clock.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace verdanel::json {

QJsonValue parse(const QString& text) {
    if (text.isEmpty()) return QJsonValue(QJsonValue::Undefined);
    // QJsonDocument only takes objects and arrays at the top; wrap to read scalars too.
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray("[") + text.toUtf8() + QByteArray("]"), &err);
    // The size test rejects text that is valid only because of the wrapping: "1,2" would give two
    // elements, and blank text none.
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().at(0);
}

QJsonObject parseObject(const QString& text) { return parse(text).toObject(); }

QJsonArray parseArray(const QString& text) { return parse(text).toArray(); }

QString compact(const QJsonValue& v) {
    if (v.isObject()) return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray()) return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    // A scalar is written inside an array and the brackets are cut off: 5 becomes "[5]", then "5".
    QJsonArray wrap{v};
    QString s = QString::fromUtf8(QJsonDocument(wrap).toJson(QJsonDocument::Compact));
    return s.mid(1, s.size() - 2);
}

bool toBool(const QJsonValue& v, bool fallback) {
    if (v.isBool()) return v.toBool();
    // Among numbers, just 1 counts as true; 0 and 2 both give false.
    if (v.isDouble()) return v.toDouble() == 1.0;
    if (v.isUndefined() || v.isNull()) return fallback;
    // Strings, lists and objects give false even when the fallback is true, so the text "true" is
    // not accepted.
    return false;
}

QString string(const QJsonObject& o, QLatin1StringView key, const QString& fallback) {
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : fallback;
}

std::optional<QString> optString(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<QString> nonEmptyString(const QJsonObject& o, QLatin1StringView key) {
    auto s = optString(o, key);
    // Treats an empty text like a missing one, for callers that need something to show or use.
    if (s && s->isEmpty()) return std::nullopt;
    return s;
}

std::optional<double> optNumber(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<int> optInt(const QJsonObject& o, QLatin1StringView key) {
    const auto d = optNumber(o, key);
    if (!d) return std::nullopt;
    // Converting an out-of-range double to int is undefined behaviour, so the range is tested
    // first. The cast then drops the fraction toward zero: -2.7 gives -2.
    if (*d < std::numeric_limits<int>::min() || *d > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(std::trunc(*d));
}

int integer(const QJsonObject& o, QLatin1StringView key, int fallback) {
    return optInt(o, key).value_or(fallback);
}

qint64 int64(const QJsonObject& o, QLatin1StringView key, qint64 fallback) {
    const auto d = optNumber(o, key);
    // The largest qint64 rounds up to 2^63 as a double, which would no longer fit, so the limit
    // sits a little below it.
    if (!d || std::fabs(*d) > 9.0e18) return fallback;
    return static_cast<qint64>(std::trunc(*d));
}

double number(const QJsonObject& o, QLatin1StringView key, double fallback) {
    return optNumber(o, key).value_or(fallback);
}

bool boolean(const QJsonObject& o, QLatin1StringView key, bool fallback) {
    return toBool(o.value(key), fallback);
}

// Accepts an array or a string holding one: both ["a", 1] and its JSON text give the single entry
// "a", since elements that are not strings are skipped.
QStringList stringList(const QJsonValue& v) {
    QJsonArray arr;
    if (v.isArray()) arr = v.toArray();
    else if (v.isString()) arr = parseArray(v.toString());
    QStringList out;
    out.reserve(arr.size());
    for (const auto& e : arr)
        if (e.isString()) out.append(e.toString());
    return out;
}

QJsonObject object(const QJsonObject& o, QLatin1StringView key) { return o.value(key).toObject(); }

QJsonArray array(const QJsonObject& o, QLatin1StringView key) { return o.value(key).toArray(); }

std::optional<QDateTime> instant(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) return std::nullopt;
    return parseIsoInstant(v.toString());
}

std::optional<QDate> date(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) return std::nullopt;
    // Takes the date part as written, so a timestamp's offset does not shift the day, whereas
    // instant above converts to UTC.
    return parseDatePart(v.toString());
}

}  // namespace verdanel::json
