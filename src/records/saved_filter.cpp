/*
 * Converts a filter definition between its JSON form and typed conditions, and builds saved
 * filters from rows. Reading ignores conditions of the wrong type and writing leaves out what does
 * not restrict, so a trip through both leaves a reduced form. withValue relies on this: it edits
 * the written form and reads it back, and isEmpty asks only whether anything was written.
 */
#include "records/saved_filter.h"

#include "records/json_read.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

std::optional<int> percent(const QJsonArray& arr, qsizetype index) {
    if (index >= arr.size() || !arr.at(index).isDouble()) return std::nullopt;
    const double d = arr.at(index).toDouble();
    if (!std::isfinite(d)) return std::nullopt;
    // Clamped while still a double, since casting a value outside the range of int is undefined.
    // 49.6 gives 50, 130 gives 100 and -5 gives 0.
    return static_cast<int>(std::clamp(std::round(d), 0.0, 100.0));
}

QJsonArray toArray(const QStringList& list) { return QJsonArray::fromStringList(list); }

// The number 0 and an empty object do not clear a condition.
bool isClearing(const QJsonValue& v) {
    return v.isNull() || v.isUndefined() || (v.isBool() && !v.toBool()) || (v.isArray() && v.toArray().isEmpty()) ||
           (v.isString() && v.toString().isEmpty());
}

}  // namespace

FilterDef FilterDef::fromJson(const QJsonValue& value) {
    QJsonObject o;
    if (value.isObject()) o = value.toObject();
    else if (value.isString()) o = json::parseObject(value.toString());

    FilterDef f;
    f.lists = jsonStringList(o.value("lists"_L1));
    f.areas = jsonStringList(o.value("areas"_L1));
    f.kind = json::optString(o, "kind"_L1);
    f.statuses = jsonStringList(o.value("statuses"_L1));
    // Each end is read by itself: [null, 60] sets only the maximum. toJson writes that as [0, 60],
    // so after a further read the minimum is 0 and no longer absent.
    if (o.value("progress"_L1).isArray()) {
        const QJsonArray p = o.value("progress"_L1).toArray();
        f.progressMin = percent(p, 0);
        f.progressMax = percent(p, 1);
    }
    f.target = json::optString(o, "target"_L1);
    f.labels = jsonStringList(o.value("labels"_L1));
    f.assignee = json::optString(o, "assignee"_L1);
    f.due = json::optString(o, "due"_L1);
    f.important = json::isTrue(o.value("important"_L1));
    f.myDay = json::isTrue(o.value("my_day"_L1));
    f.reminder = json::isTrue(o.value("reminder"_L1));
    // `true` is the older form of "any repeat".
    f.repeat = json::isTrue(o.value("repeat"_L1)) ? std::optional<QString>(u"any"_s) : json::optString(o, "repeat"_L1);
    f.state = json::optString(o, "state"_L1);
    f.created = json::optString(o, "created"_L1);
    f.text = json::string(o, "text"_L1);
    return f;
}

FilterDef FilterDef::fromColumn(const QVariant& value) { return fromJson(columnJson(value)); }

QJsonObject FilterDef::toJson() const {
    QJsonObject o;
    const auto optional = [&o](const char* key, const std::optional<QString>& v) {
        if (v) o.insert(QLatin1String(key), *v);
    };
    const auto list = [&o](const char* key, const QStringList& v) {
        if (!v.isEmpty()) o.insert(QLatin1String(key), toArray(v));
    };
    const auto flag = [&o](const char* key, bool v) {
        if (v) o.insert(QLatin1String(key), true);
    };
    list("lists", lists);
    list("areas", areas);
    optional("kind", kind);
    list("statuses", statuses);
    if (progressMin || progressMax) o.insert("progress"_L1, QJsonArray{progressMin.value_or(0), progressMax.value_or(100)});
    optional("target", target);
    list("labels", labels);
    optional("assignee", assignee);
    optional("due", due);
    flag("important", important);
    flag("my_day", myDay);
    flag("reminder", reminder);
    optional("repeat", repeat);
    optional("state", state);
    optional("created", created);
    if (!text.isEmpty()) o.insert("text"_L1, text);
    return o;
}

FilterDef FilterDef::withValue(const QString& key, const QJsonValue& value) const {
    QJsonObject o = toJson();
    if (isClearing(value)) o.remove(key);
    else o.insert(key, value);
    // Reading back applies the same rules to the new value: progress [20, 130] becomes 20 to 100,
    // an unknown key vanishes, and a value of the wrong type leaves its condition absent, not as
    // it was before.
    return fromJson(o);
}

const FilterDef& FilterDef::empty() {
    static const FilterDef def;
    return def;
}

SavedFilter SavedFilter::fromRow(const Row& row) {
    SavedFilter f;
    f.id = row.text("id"_L1);
    f.name = row.text("name"_L1);
    f.emoji = row.optText("emoji"_L1);
    // A NULL column or invalid JSON gives the empty definition.
    f.definition = FilterDef::fromColumn(row.value("definition"_L1));
    return f;
}

}  // namespace verdanel
