/*
 * Reads loosely typed column values into definite types. The free readers look at the type a
 * QVariant holds and convert only the types they accept, giving false, undefined or an absent
 * result for the rest; the methods of Row fetch a value by name, pass it to one of these readers
 * and put the caller's fallback in place of an absent result. Stored JSON takes a longer path:
 * columnJson decodes it and jsonStringList turns the elements into texts. MapRow supplies the
 * values from a hash.
 */
#include "records/row.h"

#include "records/clock.h"
#include "records/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

// A typed null, such as a null QString, is not counted here: it reads as empty text, not as SQL
// NULL.
bool isNullValue(const QVariant& v) {
    return !v.isValid() || v.metaType() == QMetaType::fromType<std::nullptr_t>();
}

bool isIntegerType(int id) {
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool readBool(const QVariant& v) {
    const int id = v.metaType().id();
    if (id == QMetaType::Bool) return v.toBool();
    if (isIntegerType(id)) return v.toLongLong() == 1;
    if (id == QMetaType::Double || id == QMetaType::Float) return v.toDouble() == 1.0;
    if (id == QMetaType::QJsonValue) return json::toBool(v.value<QJsonValue>());
    return false;
}

// Going by the stored type instead of QVariant's own conversions keeps the number 5 from reading
// as "5".
std::optional<QString> readText(const QVariant& v) {
    const int id = v.metaType().id();
    if (id == QMetaType::QString) return v.toString();
    if (id == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    if (id == QMetaType::QJsonValue) {
        const QJsonValue j = v.value<QJsonValue>();
        if (j.isString()) return j.toString();
    }
    return std::nullopt;
}

std::optional<double> readReal(const QVariant& v) {
    const int id = v.metaType().id();
    double d = 0;
    if (isIntegerType(id)) d = v.toDouble();
    else if (id == QMetaType::Double || id == QMetaType::Float) d = v.toDouble();
    else if (id == QMetaType::QJsonValue && v.value<QJsonValue>().isDouble()) d = v.value<QJsonValue>().toDouble();
    else return std::nullopt;
    // NaN and infinity count as absent, which also keeps them out of the integer cast in
    // readInteger.
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<qint64> readInteger(const QVariant& v) {
    const int id = v.metaType().id();
    // Integers do not pass through double, which would lose digits beyond 2^53: 9007199254740993
    // would come back as 9007199254740992.
    if (isIntegerType(id)) {
        if (id == QMetaType::ULongLong || id == QMetaType::ULong) {
            const qulonglong u = v.toULongLong();
            // A larger unsigned value would turn negative when read as qint64.
            if (u > qulonglong(std::numeric_limits<qint64>::max())) return std::nullopt;
        }
        return v.toLongLong();
    }
    const auto d = readReal(v);
    // The limit lies below 2^63, about 9.22e18, so the cast cannot overflow; -2.9 then gives -2.
    if (!d || std::fabs(*d) > 9.0e18) return std::nullopt;
    return static_cast<qint64>(std::trunc(*d));
}

QJsonValue columnJson(const QVariant& v) {
    if (isNullValue(v)) return QJsonValue(QJsonValue::Undefined);
    // This also takes a QJsonValue that holds a string, so its text is decoded like that of a text
    // column; the QJsonValue case below sees only the other JSON types.
    if (const auto text = readText(v)) {
        // Stored lists and maps are mostly "[]" and "{}"; skip the parser for those.
        if (*text == "[]"_L1) return QJsonArray();
        if (*text == "{}"_L1) return QJsonObject();
        return json::parse(*text);
    }
    const int id = v.metaType().id();
    switch (id) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return QJsonArray::fromVariantList(v.toList());
    case QMetaType::QVariantMap:
        return QJsonObject::fromVariantMap(v.toMap());
    case QMetaType::QVariantHash:
        return QJsonObject::fromVariantHash(v.toHash());
    case QMetaType::QJsonArray:
        return v.toJsonArray();
    case QMetaType::QJsonObject:
        return v.toJsonObject();
    case QMetaType::QJsonValue:
        return v.value<QJsonValue>();
    default:
        return QJsonValue(QJsonValue::Undefined);
    }
}

QString jsonText(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Below 9.0e15 a double holds whole numbers exactly. Going through qint64 writes 100000000
        // in full, where the shortest form would give "1e+08".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Array:
    case QJsonValue::Object:
        return json::compact(v);
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

QStringList jsonStringList(const QJsonValue& v) {
    QStringList out;
    if (!v.isArray()) return out;
    const QJsonArray arr = v.toArray();
    out.reserve(arr.size());
    // No element is dropped: [1, "a", null] gives "1", "a" and "null".
    for (const auto& e : arr) out.append(jsonText(e));
    return out;
}

QStringList decodeLabels(const QVariant& v) {
    // The common case first: stored JSON text.
    return jsonStringList(columnJson(v));
}

bool Row::isNull(QLatin1StringView column) const { return isNullValue(value(column)); }

QString Row::text(QLatin1StringView column, const QString& fallback) const {
    return readText(value(column)).value_or(fallback);
}

std::optional<QString> Row::optText(QLatin1StringView column) const { return readText(value(column)); }

bool Row::boolean(QLatin1StringView column) const { return readBool(value(column)); }

std::optional<int> Row::optInteger(QLatin1StringView column) const {
    const auto v = readInteger(value(column));
    // Checked before narrowing: 3000000000 fits qint64 but not int, so it reads as absent instead
    // of wrapping.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

int Row::integer(QLatin1StringView column, int fallback) const { return optInteger(column).value_or(fallback); }

qint64 Row::integer64(QLatin1StringView column, qint64 fallback) const {
    return readInteger(value(column)).value_or(fallback);
}

double Row::real(QLatin1StringView column, double fallback) const {
    return readReal(value(column)).value_or(fallback);
}

std::optional<double> Row::optReal(QLatin1StringView column) const { return readReal(value(column)); }

std::optional<QDate> Row::date(QLatin1StringView column) const {
    // Only text can hold a date: a number in the column gives an absent date.
    const auto s = optText(column);
    if (!s) return std::nullopt;
    return parseDatePart(*s);
}

std::optional<QDateTime> Row::instant(QLatin1StringView column) const {
    const auto s = optText(column);
    if (!s) return std::nullopt;
    return parseIsoInstant(*s);
}

QStringList Row::labels(QLatin1StringView column) const { return decodeLabels(value(column)); }

QJsonValue Row::json(QLatin1StringView column) const { return columnJson(value(column)); }

MapRow::MapRow(std::initializer_list<std::pair<QString, QVariant>> values) {
    // A name given twice keeps its last value.
    for (const auto& [k, v] : values) m_values.insert(k, v);
}

MapRow::MapRow(const QVariantMap& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) m_values.insert(it.key(), it.value());
}

MapRow MapRow::fromJson(const QJsonObject& object) { return MapRow(object.toVariantHash()); }

QVariant MapRow::value(QLatin1StringView column) const {
    const auto it = m_values.constFind(QString(column));
    if (it == m_values.cend()) return {};
    // Returned as it is, an invalid variant would mean a missing column, and has() would be false
    // for a name that is stored.
    if (!it->isValid()) return Row::null();
    return *it;
}

}  // namespace verdanel
