#pragma once

// Small builders for the garden's rule tests. Local times are those of the test time zone
// (Europe/Madrid).
#include "records/garden_records.h"
#include "records/task.h"
#include "records/task_list.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace verdanel::garden_test {

inline QDateTime local(int y, int m, int d, int h = 12, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

inline TaskList project(const QString& id, const char* status, int done = 0, int open = 0) {
    TaskList p;
    p.id = id;
    p.name = id;
    p.kind = QStringLiteral("project");
    if (status) p.status = QString::fromLatin1(status);
    p.doneCount = done;
    p.openCount = open;
    return p;
}

// A project at percent / 100 of its numeric goal: exactly the threshold's value.
inline TaskList projectAt(const QString& id, const char* status, int percent) {
    TaskList p = project(id, status);
    p.kpiTarget = 100;
    p.kpiCurrent = percent;
    return p;
}

inline GardenItem item(const QString& kind, int level, const QJsonObject& data = {}, int spot = 0) {
    GardenItem i;
    i.id = kind + QString::number(level);
    i.kind = kind;
    i.level = level;
    i.data = data;
    i.spot = spot;
    return i;
}

inline Reward reward(const QString& reason, int amount, const QDateTime& at, const QString& week = {}) {
    Reward r;
    r.id = reason + QString::number(amount) + at.toString(Qt::ISODateWithMs);
    r.reason = reason;
    r.amount = amount;
    r.at = at.toUTC();
    r.week = week;
    return r;
}

}  // namespace verdanel::garden_test
