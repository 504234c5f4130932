// Quick add in the inbox: the tile reads the parsed date, time and label; the server holds the task
// after the push; completing, undoing and completing again earns the server's shells, which the
// reward toast announces and the garden's shell counter shows.
#include "journey.h"

#include "ui/shell/shell_pop_layer.h"
#include "ui/tasks/task_tile.h"

#include <QSignalSpy>

using namespace verdanel;
using namespace verdanel::test;

using QuickAddJourney = Journey;

namespace {

QString dateText(const TaskTile* tile) {
    for (const MetaItem& item : tile->model().meta)
        if (item.kind == MetaKind::date) return item.text;
    return {};
}

}  // namespace

TEST_F(QuickAddJourney, ATaskTypedInTheInboxIsPushedCompletedUndoneAndRewarded) {
    server.setShellsPerCompletion(1);
    seedDemoAccount(server, clock.today());
    launch(app);
    signInAsAna();
    const QString inbox = server.inboxId(me());
    ASSERT_TRUE(settled());
    openFromSidebar(keys::navListRow(inbox));

    QLineEdit* field = lineEditOf(waitFor(keys::composerField()));
    ASSERT_TRUE(field);
    click(field);
    typeText(field, QStringLiteral("Llamar a Ana mañana a las 10 #casa"));
    QTest::keyClick(field, Qt::Key_Return);
    flushEvents();
    EXPECT_TRUE(field->text().isEmpty());

    QString id;
    ASSERT_TRUE(waitUntil([&] {
        for (const Task& t : app.controller->tasksFor(ListViewRef{inbox}))
            if (t.title.startsWith(QStringLiteral("Llamar a Ana"))) id = t.id;
        return !id.isEmpty();
    }));
    const Task added = *app.controller->task(id);
    EXPECT_EQ(added.dueDate, clock.today().addDays(1));
    EXPECT_EQ(added.dueTime, QStringLiteral("10:00"));
    EXPECT_TRUE(added.labels.contains(QStringLiteral("casa")));

    // The tile: tomorrow at ten, and the tag.
    auto* tile = qobject_cast<TaskTile*>(waitFor(keys::taskRow(id)));
    ASSERT_TRUE(tile);
    EXPECT_TRUE(dateText(tile).contains(QStringLiteral("Mañana"))) << dateText(tile).toStdString();
    EXPECT_TRUE(dateText(tile).contains(QStringLiteral("10:00"))) << dateText(tile).toStdString();
    EXPECT_TRUE(!regionRect(tile, keys::titleHashtag(u"casa")).isEmpty() ||
                !regionRect(tile, keys::labelPill(u"casa")).isEmpty());

    // Pushed: the server holds it as typed.
    ASSERT_TRUE(waitUntil([&] { return !server.row(me(), QStringLiteral("tasks"), id).isEmpty(); }, 10000));
    const QJsonObject held = server.row(me(), QStringLiteral("tasks"), id);
    EXPECT_EQ(held.value(QStringLiteral("due_date")).toString(), clock.today().addDays(1).toString(Qt::ISODate));
    EXPECT_EQ(held.value(QStringLiteral("due_time")).toString(), QStringLiteral("10:00"));
    ASSERT_TRUE(settled());

    // Complete, undo from the snackbar, complete again.
    QSignalSpy gains(app.controller.get(), &AppController::shellGains);
    ASSERT_TRUE(clickRegion(tile, keys::taskCheck()));
    EXPECT_TRUE(app.controller->task(id)->isCompleted());
    EXPECT_TRUE(snackbar().startsWith(QStringLiteral("Hecha: Llamar a Ana"))) << snackbar().toStdString();
    click(waitFor(keys::snackbarAction()));
    EXPECT_FALSE(app.controller->task(id)->isCompleted());
    tile = qobject_cast<TaskTile*>(waitFor(keys::taskRow(id)));
    ASSERT_TRUE(tile);
    ASSERT_TRUE(waitUntil([&] { return !tile->model().done; }));
    ASSERT_TRUE(clickRegion(tile, keys::taskCheck()));
    EXPECT_TRUE(app.controller->task(id)->isCompleted());

    // The server takes the completion and grants its shell; the pull brings it back, the toast
    // pops and the counter on the garden page counts it.
    ASSERT_TRUE(waitUntil([&] {
        return server.row(me(), QStringLiteral("tasks"), id).value(QStringLiteral("completed_at")).isString();
    }, 10000));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitUntil([&] { return !gains.isEmpty(); }, 10000));
    const int earned = server.rowCount(me(), QStringLiteral("rewards"));
    EXPECT_GE(earned, 1);
    EXPECT_EQ(app.view->shellPop()->toast().text, shellPopLabel(1, QStringLiteral("hacer")));
    ASSERT_TRUE(app.view->shellPop()->toastWidget());
    EXPECT_EQ(app.view->shellPop()->toastWidget()->accessibleName(), QStringLiteral("+1"));

    click(waitFor(keys::navGarden()));
    QWidget* counter = waitFor(keys::scoreShells());
    ASSERT_TRUE(counter);
    EXPECT_TRUE(waitUntil([&] { return counter->accessibleName() == QString::number(earned); }))
        << counter->accessibleName().toStdString();
}
