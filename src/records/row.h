#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <optional>
#include <utility>

namespace verdanel {

// One result row, read by column name. Records are built from rows without knowing where they
// come from: the local store wraps its statements, tests and JSON-fed code use MapRow.
//
// `value` tells three cases apart:
//   - an invalid QVariant: the row has no such column;
//   - a null QVariant (holding std::nullptr_t, see `Row::null()`): the column is SQL NULL;
//   - otherwise the stored value: qint64 (or another integer type), double, QString or QByteArray
//     (UTF-8 text). Map rows may also hold bool, QVariantList/QStringList and QVariantMap.
// The typed readers below are lenient: an absent column, NULL or a value of the wrong type reads
// as the fallback or as absent, never as an error.
class Row {
public:
    virtual ~Row() = default;
    virtual QVariant value(QLatin1StringView column) const = 0;

    static QVariant null() { return QVariant::fromValue(nullptr); }

    bool has(QLatin1StringView column) const { return value(column).isValid(); }
    // True when the column is absent or NULL.
    bool isNull(QLatin1StringView column) const;

    // Text columns: only text reads as text (UTF-8 bytes are decoded).
    QString text(QLatin1StringView column, const QString& fallback = {}) const;
    std::optional<QString> optText(QLatin1StringView column) const;
    // True only for the boolean true or the number 1.
    bool boolean(QLatin1StringView column) const;
    // Integers; a real is truncated, text reads as the fallback. `integer` also falls back
    // when the value does not fit an int.
    int integer(QLatin1StringView column, int fallback = 0) const;
    std::optional<int> optInteger(QLatin1StringView column) const;
    qint64 integer64(QLatin1StringView column, qint64 fallback = 0) const;
    // Reals; an integer is taken as a real.
    double real(QLatin1StringView column, double fallback = 0.0) const;
    std::optional<double> optReal(QLatin1StringView column) const;
    // "YYYY-MM-DD" (a longer ISO timestamp reads as its date part); absent when unparsable.
    std::optional<QDate> date(QLatin1StringView column) const;
    // ISO 8601 timestamp as a UTC instant; absent when unparsable.
    std::optional<QDateTime> instant(QLatin1StringView column) const;
    // A stored JSON array of texts, see decodeLabels.
    QStringList labels(QLatin1StringView column) const;
    // A stored JSON value, see columnJson.
    QJsonValue json(QLatin1StringView column) const;
};

// A row held in a hash; an invalid QVariant stored under a name counts as NULL.
class MapRow final : public Row {
public:
    MapRow() = default;
    MapRow(std::initializer_list<std::pair<QString, QVariant>> values);
    explicit MapRow(QVariantHash values) : m_values(std::move(values)) {}
    explicit MapRow(const QVariantMap& values);
    // JSON null becomes NULL, nested arrays and objects become lists and maps.
    static MapRow fromJson(const QJsonObject& object);

    QVariant value(QLatin1StringView column) const override;
    void set(const QString& column, const QVariant& value) { m_values.insert(column, value); }

private:
    QVariantHash m_values;
};

// Value readers shared by the rows and by code that holds a single column value.

// True only for the boolean true or the number 1 (not the text "1").
bool readBool(const QVariant& v);
// Text of a text value (QString or UTF-8 bytes); absent for anything else.
std::optional<QString> readText(const QVariant& v);
// Integer of a number (a finite real is truncated); absent for anything else.
std::optional<qint64> readInteger(const QVariant& v);
std::optional<double> readReal(const QVariant& v);

// A column value as JSON: non-empty text is decoded (undefined when it is not valid JSON); lists,
// maps and JSON values are converted; anything else (NULL, empty text, numbers) is undefined.
QJsonValue columnJson(const QVariant& v);

// The text form of a JSON element: texts unchanged, whole numbers without decimals, other
// numbers in their shortest form, true/false/null as words, arrays and objects as compact JSON.
QString jsonText(const QJsonValue& v);

// A stored JSON array of texts as a list; non-text elements in their text form. NULL, empty
// text, invalid JSON or JSON that is not an array give the empty list.
QStringList decodeLabels(const QVariant& v);
// Same for an already decoded JSON value: only arrays give elements.
QStringList jsonStringList(const QJsonValue& v);

}  // namespace verdanel
