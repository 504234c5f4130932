#pragma once

// Small readers of mutation fields shared by the store's handlers.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace verdanel::store_fields {

inline const QJsonValue kNull{QJsonValue::Null};

// The key is there with a value other than null.
inline bool has(const QJsonObject& fields, const QString& key) {
    const QJsonValue v = fields.value(key);
    return !v.isUndefined() && !v.isNull();
}

// The field when it holds a value, else `fallback`.
inline QJsonValue valueOr(const QJsonObject& fields, const QString& key, const QJsonValue& fallback) {
    return has(fields, key) ? fields.value(key) : fallback;
}

}  // namespace verdanel::store_fields
