#pragma once

// The names of the changes the controller queues through `_mutate` (the store's catalogue and the
// server use the same ones) and the JSON values their fields are built from.

#include "records/clock.h"

#include <QDate>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace verdanel::mutation {

// Entities.
inline const QString kTask = QStringLiteral("task");
inline const QString kList = QStringLiteral("list");
inline const QString kMembership = QStringLiteral("membership");
inline const QString kReminder = QStringLiteral("reminder");
inline const QString kComment = QStringLiteral("comment");
inline const QString kAttachment = QStringLiteral("attachment");
inline const QString kMyDay = QStringLiteral("my_day");
inline const QString kFilter = QStringLiteral("filter");
inline const QString kHabit = QStringLiteral("habit");
inline const QString kHabitLog = QStringLiteral("habit_log");
inline const QString kHabitMoment = QStringLiteral("habit_moment");
inline const QString kGardenItem = QStringLiteral("garden_item");

// Operations.
inline const QString kUpsert = QStringLiteral("upsert");
inline const QString kDelete = QStringLiteral("delete");

// Field values: a missing value is sent as null, which clears the column.
inline QJsonValue textOrNull(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}
// Empty text clears the column as well.
inline QJsonValue nonEmptyOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}
// The current time (UTC ISO 8601) when `on`, else null: completing, archiving.
inline QJsonValue nowOrNull(bool on, const Clock& clock) {
    return on ? QJsonValue(isoUtc(clock.nowUtc())) : QJsonValue(QJsonValue::Null);
}
// "YYYY-MM-DD"; an invalid date counts as missing.
inline QJsonValue dateOrNull(const std::optional<QDate>& date) {
    return date && date->isValid() ? QJsonValue(isoDate(*date)) : QJsonValue(QJsonValue::Null);
}

}  // namespace verdanel::mutation
