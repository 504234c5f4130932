#pragma once

#include "records/row.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace verdanel {

// The conditions of a smart list or of a view's ad-hoc filter. An absent condition does not
// restrict; the empty definition matches every task. Stored and sent in its JSON form.
struct FilterDef {
    QStringList lists;   // list ids
    QStringList areas;   // area ids
    std::optional<QString> kind;
    QStringList statuses;  // project stages
    std::optional<int> progressMin;  // percent, 0..100
    std::optional<int> progressMax;
    std::optional<QString> target;
    QStringList labels;
    std::optional<QString> assignee;
    std::optional<QString> due;
    bool important = false;
    bool myDay = false;
    bool reminder = false;
    std::optional<QString> repeat;
    std::optional<QString> state;
    std::optional<QString> created;
    QString text;

    // From a JSON object, or from JSON text holding one; anything else gives the empty
    // definition. Values of the wrong type read as absent.
    static FilterDef fromJson(const QJsonValue& value);
    // From a column value (JSON text or a map).
    static FilterDef fromColumn(const QVariant& value);
    // Only what is set, in this key order: lists, areas, kind, statuses, progress ([min or 0,
    // max or 100]), target, labels, assignee, due, important, my_day, reminder (only when true),
    // repeat, state, created, text.
    QJsonObject toJson() const;
    // A copy with one JSON key set, or removed when the value is null, false, [] or "".
    FilterDef withValue(const QString& key, const QJsonValue& value) const;
    bool isEmpty() const { return toJson().isEmpty(); }

    static const FilterDef& empty();
    bool operator==(const FilterDef&) const = default;
};

// A saved smart list.
struct SavedFilter {
    QString id;
    QString name;
    std::optional<QString> emoji;
    FilterDef definition;

    static SavedFilter fromRow(const Row& row);
    bool hasEmoji() const { return emoji && !emoji->isEmpty(); }
    bool operator==(const SavedFilter&) const = default;
};

}  // namespace verdanel
