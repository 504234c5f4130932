#pragma once

#include "records/row.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace verdanel {

// One step of a habit's checklist.
struct HabitChecklistItem {
    QString id;
    QString title;

    // {"id", "title"}.
    QJsonObject toJson() const;
    // The checklist from a column value (JSON text or a list): every element that is an object
    // whose "id" and "title" are texts, in order; anything else is skipped.
    static QList<HabitChecklistItem> decodeList(const QVariant& value);
};

struct Habit {
    QString id;
    QString name;
    QString icon;
    QString color = QStringLiteral("moss");
    QStringList moments;  // ids of the day moments the habit belongs to
    QString description;
    std::optional<QDate> endDate;
    std::optional<int> endStreak;
    QString kind = QStringLiteral("positive");  // "positive" or "negative"
    QString period = QStringLiteral("daily");   // "daily", "weekly" or "monthly"
    QList<int> daysOfWeek{1, 2, 3, 4, 5, 6, 7};  // 1 = Monday .. 7 = Sunday, ascending
    int target = 1;
    QString unit = QStringLiteral("veces");
    QList<HabitChecklistItem> checklist;
    std::optional<QString> reminderTime;  // "HH:MM"
    QDateTime startedAt;  // invalid when missing or unparsable
    QDateTime initialStartedAt;  // startedAt when the row has none
    double position = 0.0;
    std::optional<QDateTime> archivedAt;  // absent = active
    std::optional<QString> areaId;
    QDateTime createdAt;

    static Habit fromRow(const Row& row);

    bool isWeekly() const { return period == QLatin1String("weekly"); }
    bool isMonthly() const { return period == QLatin1String("monthly"); }
    bool isNegative() const { return kind == QLatin1String("negative"); }
    bool isArchived() const { return archivedAt.has_value(); }

    // Weekdays from a column value: numbers 1..7 (reals truncated), sorted, duplicates kept;
    // anything unreadable or an empty result gives all seven days.
    static QList<int> decodeDays(const QVariant& value);
    // The text elements of a stored JSON array; anything else gives the empty list.
    static QStringList decodeIds(const QVariant& value);
};

// A habit's log for one period key (date, ISO week or month).
struct HabitLog {
    QString habitId;
    QString periodKey;
    QString status = QStringLiteral("pending");  // "pending", "done", "skipped" or "failed"
    int value = 0;
    QStringList checkedItems;  // ids of the ticked checklist steps
    QString note;
    std::optional<QDateTime> relapsedAt;
    QDateTime updatedAt;  // invalid when missing or unparsable

    static HabitLog fromRow(const Row& row);

    bool isDone() const { return status == QLatin1String("done"); }
    bool isSkipped() const { return status == QLatin1String("skipped"); }
    bool isFailed() const { return status == QLatin1String("failed"); }
};

// A block of the day to which habits belong. `end` below `start` wraps past midnight.
struct HabitMoment {
    QString id;
    QString name;
    QString icon;
    int start = 0;  // minutes since midnight, 0..1439
    int end = 0;
    double position = 0.0;

    // Minutes since midnight of "HH:MM", wrapped into 0..1439; a text that is not two parts
    // separated by ':' gives 0, an unreadable part counts as 0.
    static int minutes(const QString& text);
    // "06:00 – 09:30".
    QString range() const;
};

}  // namespace verdanel
