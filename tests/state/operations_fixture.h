#pragma once

#include "controller_fixture.h"

#include <QJsonArray>

namespace verdanel::test {

// A controller signed in as Ana whose sync never pushes on its own, so every mutation an operation
// queues can be read back from the outbox.
class OperationsTest : public ControllerTest {
protected:
    OperationsTest() {
        timings.changeDelayMs = 3600000;
        timings.eventDelayMs = 3600000;
    }

    // Signed in, first pull applied (the inbox is there), the outbox empty.
    AppController& ready() {
        AppController& c = signedInAsAna();
        ana = server.anaId();
        EXPECT_TRUE(waitUntil(
            [&] { return store->inbox(ana).has_value() && c.syncEngine() && !c.syncEngine()->isSyncing(); }));
        c.onPause();
        takeOps();
        return c;
    }

    // The mutations queued since the last call, taken out of the outbox (they stay applied).
    QList<PendingOp> takeOps() {
        const QList<PendingOp> ops = store->pendingOps(100000);
        QList<qint64> seqs;
        for (const PendingOp& op : ops) seqs.append(op.seq);
        store->removeOps(seqs);
        return ops;
    }
    // The one mutation queued since the last call.
    PendingOp takeOne() {
        const QList<PendingOp> ops = takeOps();
        EXPECT_EQ(ops.size(), 1);
        return ops.isEmpty() ? PendingOp{} : ops.first();
    }

    // A list owned by Ana, written without an operation under test.
    QString putList(const QString& id, const QString& name, const QString& kind = QStringLiteral("list")) {
        store->mutate(QStringLiteral("list"), id, QStringLiteral("upsert"),
                      {{QStringLiteral("name"), name}, {QStringLiteral("kind"), kind}}, ana);
        takeOps();
        return id;
    }
    // A list of someone else that Ana may only read.
    void putForeignList(const QString& id, const QString& name, const QString& role) {
        store->database().exec(QStringLiteral("INSERT INTO lists (id, name, owner_id) VALUES (?, ?, 'otra')"), id, name);
        store->database().exec(QStringLiteral("INSERT INTO members (list_id, user_id, role) VALUES (?, ?, ?)"), id, ana,
                               role);
    }
    void putTask(const QString& id, const QString& listId, const QJsonObject& more = {}) {
        QJsonObject fields{{QStringLiteral("list_id"), listId}, {QStringLiteral("title"), id}};
        for (auto it = more.begin(); it != more.end(); ++it) fields.insert(it.key(), it.value());
        store->mutate(QStringLiteral("task"), id, QStringLiteral("upsert"), fields, ana);
        takeOps();
    }
    void putReward(const QString& id, int amount) {
        store->database().exec(QStringLiteral("INSERT INTO rewards (id, reason, subject, amount, day, week, at)"
                                              " VALUES (?, 'orden', '', ?, '2025-03-01', '2025-02-24',"
                                              " '2025-03-01T10:00:00.000Z')"),
                               id, amount);
    }

    QString ana;
};

inline const QJsonValue kNull{QJsonValue::Null};

// A time-ordered id (UUID version 7).
inline bool isUuid7(const QString& id) {
    return id.size() == 36 && id.at(14) == QLatin1Char('7');
}

}  // namespace verdanel::test
