// A signed-in user adds a tagged task through the composer and keeps receiving what another device
// of the same account changes: every sync goes through, none is logged as failed.
#include "app_fixture.h"
#include "data/sync_engine.h"
#include "support/printed_lines.h"

#include <QTest>

using namespace verdanel;
using namespace verdanel::test;

using SyncFlow = AppTest;

TEST_F(SyncFlow, ATaggedQuickAddThenAnotherDevicesChangeReachesTheList) {
    PrintedLines printed;
    signInAsAna();
    ASSERT_TRUE(waitUntil([&] {
        return controller->syncEngine() && controller->syncEngine()->lastSync() && server.openEventStreams() > 0;
    }));
    const QString ana = controller->user()->id;
    const QString inbox = server.inboxId(ana);
    QList<SyncStatus> statuses;
    const QMetaObject::Connection watching = QObject::connect(
        controller->syncEngine(), &SyncEngine::changed, [&] { statuses.append(controller->syncEngine()->status()); });

    // The inbox, from the sidebar; then the composer's own example, typed and entered.
    ASSERT_TRUE(waitUntil([&] { return findVisibleByKey(keys::navListRow(inbox)); }));
    click(findVisibleByKey(keys::navListRow(inbox)));
    ASSERT_TRUE(waitUntil([&] { return findVisibleByKey(keys::composerField()); }));
    auto* field = findVisibleByKey<QLineEdit>(keys::composerField());
    ASSERT_NE(field, nullptr);
    click(field);
    typeText(field, QStringLiteral("Llamar a Ana mañana a las 10 #casa"));
    QTest::keyClick(field, Qt::Key_Return);

    // Added here, labelled by its tag, then pushed and pulled back.
    QString added;
    ASSERT_TRUE(waitUntil([&] {
        for (const Task& t : store->tasksFor(ViewRef(ListViewRef{inbox}), ana, QDate::currentDate().toString(Qt::ISODate)))
            if (t.title.startsWith(QStringLiteral("Llamar a Ana"))) added = t.id;
        return !added.isEmpty();
    }));
    EXPECT_TRUE(waitUntil([&] { return findVisibleByKey(keys::taskRow(added)); }));
    ASSERT_TRUE(waitUntil([&] { return !server.row(ana, QStringLiteral("tasks"), added).isEmpty(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return store->pendingCount() == 0 && !controller->syncEngine()->isSyncing(); }));
    const std::optional<Task> stored = controller->task(added);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->labels.contains(QStringLiteral("casa")));

    // Another device adds a tagged task and retitles this one: both reach the list by themselves.
    server.injectChange(ana, QStringLiteral("task"), QStringLiteral("de-otro-dispositivo"), QStringLiteral("upsert"),
                        {{QStringLiteral("list_id"), inbox}, {QStringLiteral("title"), QStringLiteral("🌱 Regar #huerto & <b>podar</b>")}});
    server.injectChange(ana, QStringLiteral("task"), added, QStringLiteral("upsert"),
                        {{QStringLiteral("title"), QStringLiteral("Llamar a Ana #casa #urgente")}});
    ASSERT_TRUE(waitUntil([&] { return findVisibleByKey(keys::taskRow(u"de-otro-dispositivo")); }, 10000));
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<Task> t = controller->task(added);
        return t && t->title == QStringLiteral("Llamar a Ana #casa #urgente");
    }));
    ASSERT_TRUE(waitUntil([&] { return !controller->syncEngine()->isSyncing(); }));
    EXPECT_TRUE(controller->task(added)->labels.contains(QStringLiteral("urgente")));

    EXPECT_EQ(controller->syncEngine()->status(), SyncStatus::idle);
    EXPECT_FALSE(statuses.contains(SyncStatus::error));
    EXPECT_FALSE(statuses.contains(SyncStatus::offline));
    EXPECT_TRUE(printed.startingWith(QStringLiteral("sync:")).isEmpty()) << printed.lines().join('\n').toStdString();
    QObject::disconnect(watching);
}
