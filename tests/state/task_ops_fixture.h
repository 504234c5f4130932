#pragma once

// A controller signed in as Ana whose sync engine is stopped for good once her inbox has arrived:
// every operation's mutations stay in the outbox, where the tests read them. Local rows are seeded
// through the store and their outbox rows dropped again, so `ops()` shows only what an operation sent.

#include "controller_fixture.h"

#include "core/fractional_index.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <ostream>

// Readable values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QJsonObject& o, std::ostream* os) {
    *os << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}
inline void PrintTo(const QJsonArray& a, std::ostream* os) {
    *os << QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
}
inline void PrintTo(const QJsonValue& v, std::ostream* os) {
    *os << QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString();
}

namespace verdanel::test {

class TaskOpsTest : public ControllerTest {
protected:
    void SetUp() override {
        AppController& c = signedInAsAna();
        ASSERT_TRUE(waitUntil([&] { return store->inbox(ana()).has_value(); }));
        ASSERT_TRUE(waitUntil([&] { return !c.syncEngine()->isSyncing(); }));
        c.syncEngine()->dispose();
        ctl = &c;
        inbox = store->inbox(ana())->id;
        clearOutbox();
    }

    QString ana() const { return server.anaId(); }
    QString today() const { return isoDate(clock.today()); }

    // A row applied locally as Ana, leaving no outbox trace.
    void seed(const QString& entity, const QString& id, const QJsonObject& fields) {
        store->mutate(entity, id, QStringLiteral("upsert"), fields, ana());
        clearOutbox();
    }
    void seedList(const QString& id, const QJsonObject& extra = {}) {
        QJsonObject fields{{"name", id}};
        for (auto it = extra.begin(); it != extra.end(); ++it) fields.insert(it.key(), it.value());
        seed("list", id, fields);
    }
    void seedTask(const QString& id, const QString& listId, const QJsonObject& extra = {}) {
        QJsonObject fields{{"list_id", listId}, {"title", id}};
        for (auto it = extra.begin(); it != extra.end(); ++it) fields.insert(it.key(), it.value());
        seed("task", id, fields);
    }
    Task task(const QString& id) {
        const std::optional<Task> t = store->task(id, today());
        EXPECT_TRUE(t.has_value()) << id.toStdString();
        return t.value_or(Task{});
    }

    void clearOutbox() {
        QList<qint64> seqs;
        for (const PendingOp& op : store->pendingOps(100000)) seqs.append(op.seq);
        store->removeOps(seqs);
    }
    QList<PendingOp> ops() { return store->pendingOps(100000); }
    // The one mutation an operation sent (an empty one, after a failure, when there were more or none).
    PendingOp onlyOp() {
        const QList<PendingOp> all = ops();
        EXPECT_EQ(all.size(), 1);
        return all.size() == 1 ? all.first() : PendingOp{};
    }

    // Everything said on `messages` while `action` ran.
    QStringList said(const std::function<void()>& action) {
        QSignalSpy spy(ctl, &AppController::messages);
        action();
        flushEvents();
        QStringList texts;
        for (const QList<QVariant>& args : spy) texts.append(args.at(0).toString());
        return texts;
    }

    static QJsonArray array(const QStringList& texts) { return QJsonArray::fromStringList(texts); }

    AppController* ctl = nullptr;
    QString inbox;
};

}  // namespace verdanel::test
