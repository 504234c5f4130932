#pragma once

#include "records/row.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace verdanel {

// An island work, an animal or an expedition of the garden.
struct GardenItem {
    QString id;
    QString kind;  // e.g. "expedicion"
    int level = 1;
    int spot = 0;
    int spent = 0;  // shells spent on it
    QJsonObject data;
    QDateTime createdAt;  // invalid when missing or unparsable

    static GardenItem fromRow(const Row& row);
};

// Shells granted by the server.
struct Reward {
    QString id;
    QString reason;  // server's reason code, e.g. "orden"
    int amount = 0;
    QDate day;  // the day the reward counts for; invalid when unparsable
    QString week;  // key of the week it counts for
    QDateTime at;  // when it was granted; invalid when unparsable

    static Reward fromRow(const Row& row);
};

// An achievement unlocked on the server.
struct Achievement {
    QString code;
    QDateTime unlockedAt;  // invalid when missing or unparsable

    static Achievement fromRow(const Row& row);
};

}  // namespace verdanel
