// Offline: with the server unreachable the edits keep being made and queued; once it answers again
// every edit arrives exactly once, even when the answer to the first push is lost on the way.
#include "journey.h"

#include "ui/tasks/task_tile.h"

#include <QSet>

using namespace verdanel;
using namespace verdanel::test;

using OfflineJourney = Journey;

namespace {

QString findTask(AppController& c, const QString& listId, const QString& title) {
    for (const Task& t : c.tasksFor(ListViewRef{listId}))
        if (t.title == title) return t.id;
    return {};
}

}  // namespace

TEST_F(OfflineJourney, EditsMadeWhileTheServerIsUnreachableArriveOnceWhenItReturns) {
    seedDemoAccount(server, clock.today());
    launch(app);
    signInAsAna();
    const QString inbox = server.inboxId(me());
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitUntil([&] { return server.openEventStreams() == 1; }));
    openFromSidebar(keys::navListRow(inbox));
    const QString plumber = findTask(*app.controller, inbox, QStringLiteral("Llamar al fontanero"));
    ASSERT_FALSE(plumber.isEmpty());
    const int serverTasks = server.rowCount(me(), QStringLiteral("tasks"));

    // The server goes away: every request dropped, the event stream cut.
    ServerFault unreachable;
    unreachable.kind = ServerFault::Kind::Drop;
    unreachable.times = TestServer::kAlways;
    server.addFault(unreachable);
    server.closeEventStreams();

    // Two quick adds and a completion, all on screen at once.
    QLineEdit* field = lineEditOf(waitFor(keys::composerField()));
    ASSERT_TRUE(field);
    for (const QString& title : {QStringLiteral("Comprar pilas 🔋 #casa"), QStringLiteral("Devolver «El jardín» & <b>ya</b>")}) {
        click(field);
        typeText(field, title);
        QTest::keyClick(field, Qt::Key_Return);
        flushEvents();
    }
    auto* tile = qobject_cast<TaskTile*>(waitFor(keys::taskRow(plumber)));
    ASSERT_TRUE(tile);
    ASSERT_TRUE(clickRegion(tile, keys::taskCheck()));
    const QString batteries = findTask(*app.controller, inbox, QStringLiteral("Comprar pilas 🔋 #casa"));
    const QString book = findTask(*app.controller, inbox, QStringLiteral("Devolver «El jardín» & <b>ya</b>"));
    ASSERT_FALSE(batteries.isEmpty());
    ASSERT_FALSE(book.isEmpty());
    EXPECT_TRUE(waitFor(keys::taskRow(batteries)));
    EXPECT_TRUE(waitFor(keys::taskRow(book)));
    EXPECT_TRUE(app.controller->task(plumber)->isCompleted());

    // The push fails as a lost connection: shown offline, everything still queued.
    ASSERT_TRUE(waitUntil([&] { return app.controller->syncEngine()->status() == SyncStatus::offline; }, 10000));
    QSet<QString> queued;
    for (const PendingOp& op : app.store->pendingOps(1000)) queued.insert(op.opId);
    EXPECT_GE(queued.size(), 3);
    EXPECT_EQ(server.rowCount(me(), QStringLiteral("tasks")), serverTasks);
    const int appliedBefore = server.appliedMutations();

    // Back: the answer to the first push is lost once more, after the server saved it.
    server.clearRequests();
    server.clearFaults();
    ServerFault lostAnswer;
    lostAnswer.kind = ServerFault::Kind::DropAfterHandling;
    lostAnswer.method = "POST";
    lostAnswer.path = QStringLiteral("/sync/push");
    server.addFault(lostAnswer);

    ASSERT_TRUE(waitUntil([&] { return app.store->pendingCount() == 0; }, 30000));
    ASSERT_TRUE(settled());
    EXPECT_EQ(app.controller->syncEngine()->status(), SyncStatus::idle);

    // Each queued change applied once; the repeated push was answered as a duplicate.
    EXPECT_EQ(server.appliedMutations() - appliedBefore, int(queued.size()));
    QSet<QString> pushed;
    int sends = 0;
    for (const ServerRequest& r : server.requests(QStringLiteral("/sync/push")))
        for (const QJsonValue& m : r.json().toObject().value(QStringLiteral("mutations")).toArray())
            if (queued.contains(m.toObject().value(QStringLiteral("op_id")).toString())) {
                pushed.insert(m.toObject().value(QStringLiteral("op_id")).toString());
                ++sends;
            }
    EXPECT_EQ(pushed, queued);
    EXPECT_GT(sends, queued.size()) << "the lost answer made the device send again";
    EXPECT_EQ(server.rowCount(me(), QStringLiteral("tasks")), serverTasks + 2);
    EXPECT_EQ(server.row(me(), QStringLiteral("tasks"), book).value(QStringLiteral("title")).toString(),
              QStringLiteral("Devolver «El jardín» & <b>ya</b>"));
    EXPECT_TRUE(server.row(me(), QStringLiteral("tasks"), plumber).value(QStringLiteral("completed_at")).isString());
    EXPECT_TRUE(waitFor(keys::taskRow(batteries)));
}
