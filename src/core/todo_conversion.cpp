#include "core/todo_conversion.h"

#include "core/csv_import.h"
#include "core/iso8601.h"
#include "core/recurrence.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace verdanel {

namespace {

QString htmlToText(QString html) {
    static const QRegularExpression lineBreak(QStringLiteral("<[bB][rR]\\s*/?>"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    // Line breaks have to be converted before the general pattern removes all tags, or the lines
    // would run together.
    html.replace(lineBreak, QStringLiteral("\n"));
    html.remove(tag);
    return html;
}

// Text of a scalar value: the number 3 gives "3" and true gives "true". Null, arrays and objects
// give an empty string, which the caller skips.
QString jsonText(const QJsonValue& v) {
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// 1 for Monday to 7 for Sunday, ignoring case; 0 marks an unknown name, so the result can be
// tested as a condition.
int weekdayByName(const QString& name) {
    static const char* const kNames[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    const QString n = name.toLower();
    for (int i = 0; i < 7; ++i)
        if (n == QLatin1String(kNames[i]))
            return i + 1;
    return 0;
}

}  // namespace

bool todoIsDefaultList(const QJsonObject& list) {
    // A missing or non-string value reads as empty and therefore counts as not the default.
    return list.value(QLatin1String("wellknownListName")).toString() == QLatin1String("defaultList");
}

std::optional<QString> todoRecurrence(const QJsonValue& recurrence) {
    const QJsonValue pattern = recurrence.toObject().value(QLatin1String("pattern"));
    if (!pattern.isObject())
        return std::nullopt;
    const QJsonObject p = pattern.toObject();
    // Stays at 1 when the interval is missing or is not a number.
    int interval = 1;
    if (const QJsonValue v = p.value(QLatin1String("interval")); v.isDouble()) {
        // Truncated; clamped so that an absurd value cannot overflow.
        const double d = std::trunc(v.toDouble());
        // Converting a double outside int's range is undefined, so the clamp comes before the
        // cast: 2.9 becomes 2 and 1e12 becomes 2147483647.
        interval = static_cast<int>(std::clamp(d, double(std::numeric_limits<int>::min()),
                                               double(std::numeric_limits<int>::max())));
    }
    Recurrence r;
    r.interval = interval;
    const QString type = p.value(QLatin1String("type")).toString();
    if (type == QLatin1String("daily")) {
        r.freq = Freq::Daily;
    } else if (type == QLatin1String("weekly")) {
        r.freq = Freq::Weekly;
        // Unknown names and repeats are dropped, then the days are sorted, so Friday, Monday,
        // Friday ends as 1, 5 and the order of the input does not affect the rule.
        for (const QJsonValue day : p.value(QLatin1String("daysOfWeek")).toArray()) {
            const int wd = weekdayByName(day.toString());
            if (wd && !r.byDay.contains(wd))
                r.byDay.append(wd);
        }
        std::sort(r.byDay.begin(), r.byDay.end());
    } else if (type == QLatin1String("absoluteMonthly") || type == QLatin1String("relativeMonthly")) {
        r.freq = Freq::Monthly;
    } else if (type == QLatin1String("absoluteYearly") || type == QLatin1String("relativeYearly")) {
        r.freq = Freq::Yearly;
    } else {
        // An unknown type yields no rule, so the task is imported without repetition.
        return std::nullopt;
    }
    return r.format();
}

ImportedTask todoTask(const QJsonObject& task, const Clock& clock) {
    ImportedTask out;

    const QJsonObject body = task.value(QLatin1String("body")).toObject();
    QString notes = body.value(QLatin1String("content")).toString();
    // Tags go before the trim, since removing them can leave blank space at either end.
    if (body.value(QLatin1String("contentType")).toString() == QLatin1String("html"))
        notes = htmlToText(notes);
    out.notes = notes.trimmed();

    out.title = task.value(QLatin1String("title")).toString().trimmed();
    // A task without a title is kept under a placeholder, unlike a checklist item, which is
    // skipped.
    if (out.title.isEmpty())
        out.title = QString::fromUtf8("(sin título)");

    if (const QJsonValue due = task.value(QLatin1String("dueDateTime")); due.isObject())
        out.dueDate = normalizeDate(due.toObject().value(QLatin1String("dateTime")).toString());

    out.important = task.value(QLatin1String("importance")).toString() == QLatin1String("high");

    const bool completed = task.value(QLatin1String("status")).toString() == QLatin1String("completed");
    if (completed) {
        const QString when = task.value(QLatin1String("completedDateTime"))
                                 .toObject()
                                 .value(QLatin1String("dateTime"))
                                 .toString();
        // The time is read as UTC by adding the suffix. If it is missing or does not read, the
        // clock's now stands in, so a completed task still gets a completion time.
        const auto at = readIso8601(when + u'Z');
        out.completedAt = isoUtc(at ? *at : clock.nowUtc());
    }

    // Labels are lower-cased, and scalar values other than strings are accepted through jsonText.
    for (const QJsonValue c : task.value(QLatin1String("categories")).toArray())
        if (const QString label = jsonText(c); !label.isEmpty())
            out.labels.append(label.toLower());

    out.recurrence = todoRecurrence(task.value(QLatin1String("recurrence")));

    const QJsonValue reminder = task.value(QLatin1String("reminderDateTime"));
    const QJsonValue reminderText = reminder.toObject().value(QLatin1String("dateTime"));
    if (task.value(QLatin1String("isReminderOn")).toBool() && reminder.isObject() && reminderText.isString()) {
        QString text = reminderText.toString();
        // The suffix is added only when the zone is named as UTC and the text does not end in it
        // yet; with another zone the text is passed on unchanged.
        if (reminder.toObject().value(QLatin1String("timeZone")).toString().toUpper() == QLatin1String("UTC") &&
            !text.endsWith(u'Z'))
            text += u'Z';
        // Strictly later than now: a reminder due at this very instant is dropped, as is one on a
        // completed task.
        if (const auto at = readIso8601(text); at && *at > clock.nowUtc() && !completed)
            out.reminderAt = *at;
    }

    for (const QJsonValue item : task.value(QLatin1String("checklistItems")).toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject o = item.toObject();
        ImportedTask sub;
        sub.title = o.value(QLatin1String("displayName")).toString().trimmed();
        if (sub.title.isEmpty())
            continue;
        // Just the checked flag is read, so the moment of the import becomes the completion time.
        if (o.value(QLatin1String("isChecked")).toBool())
            sub.completedAt = isoUtc(clock.nowUtc());
        out.subtasks.append(sub);
    }
    return out;
}

}  // namespace verdanel
