// The garden: a project planted from the island, its tasks completed for the server's shells, a
// work bought in the market, and the work finishing once its hours have passed on the clock.
#include "journey.h"

#include "ui/shell/shell_pop_layer.h"
#include "ui/tasks/task_tile.h"

#include <QAbstractButton>
#include <QCursor>
#include <QTimer>

using namespace verdanel;
using namespace verdanel::test;

using GardenJourney = Journey;

TEST_F(GardenJourney, APlantedProjectEarnsShellsThatBuildAWorkWhichFinishesOnTime) {
    server.setShellsPerCompletion(13);
    launch(app);
    enterServer();
    signIn(QStringLiteral("ana@verdanel.test"));
    ASSERT_TRUE(settled());

    // Plant a project from the island.
    click(waitFor(keys::navGarden()));
    click(waitFor(keys::gardenPlant()));
    typeInto(keys::projectComposerName(), QStringLiteral("Bancal de fresas & <b>menta</b>"));
    click(waitFor(keys::projectComposerSubmit()));
    QString project;
    ASSERT_TRUE(waitUntil([&] {
        for (const TaskList& l : app.controller->projects())
            if (l.name == QStringLiteral("Bancal de fresas & <b>menta</b>")) project = l.id;
        return !project.isEmpty();
    }));
    ASSERT_TRUE(waitUntil([&] { return !server.row(me(), QStringLiteral("lists"), project).isEmpty(); }, 10000));
    EXPECT_EQ(server.row(me(), QStringLiteral("lists"), project).value(QStringLiteral("kind")).toString(),
              QStringLiteral("project"));

    // Two tasks done in it: the server grants their shells.
    openFromSidebar(keys::navListRow(project));
    QLineEdit* field = lineEditOf(waitFor(keys::composerField()));
    ASSERT_TRUE(field);
    for (const QString& title : {QStringLiteral("Preparar la tierra"), QStringLiteral("Plantar los esquejes")}) {
        click(field);
        typeText(field, title);
        QTest::keyClick(field, Qt::Key_Return);
        flushEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return app.controller->tasksFor(ListViewRef{project}).size() == 2; }));
    for (const Task& t : app.controller->tasksFor(ListViewRef{project})) {
        auto* tile = qobject_cast<TaskTile*>(waitFor(keys::taskRow(t.id)));
        ASSERT_TRUE(tile);
        ASSERT_TRUE(clickRegion(tile, keys::taskCheck()));
    }
    ASSERT_TRUE(waitUntil([&] { return server.rowCount(me(), QStringLiteral("rewards")) == 2; }, 10000));
    ASSERT_TRUE(settled());

    // The island counts 26 shells and grows the plant.
    click(waitFor(keys::navGarden()));
    QWidget* counter = waitFor(keys::scoreShells());
    ASSERT_TRUE(counter);
    EXPECT_TRUE(waitUntil([&] { return counter->accessibleName() == QStringLiteral("26"); }))
        << counter->accessibleName().toStdString();
    EXPECT_TRUE(waitUntil([&] { return findByKey(app.view.get(), keys::gardenIslandPlant(project)); }));

    // The cabin's second level from the market: 25 shells, four hours of building.
    click(waitFor(keys::gardenMarket()));
    ASSERT_TRUE(waitFor(keys::islandPanel()));
    if (!waitFor(keys::obraBuild(u"casa2"), 1000)) click(waitFor(keys::obraCard(u"casa2")));
    auto* build = qobject_cast<QAbstractButton*>(waitFor(keys::obraBuild(u"casa2")));
    ASSERT_TRUE(build);
    EXPECT_EQ(build->text(), QStringLiteral("Construir · 25"));
    click(build);
    ASSERT_TRUE(waitUntil([&] { return server.rowCount(me(), QStringLiteral("garden_items")) == 1; }, 10000));
    const QJsonObject work = server.rows(me(), QStringLiteral("garden_items")).first();
    EXPECT_EQ(work.value(QStringLiteral("kind")).toString(), QStringLiteral("casa"));
    EXPECT_EQ(work.value(QStringLiteral("level")).toInt(), 2);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(waitUntil([&] { return counter && counter->accessibleName() == QStringLiteral("1"); }));

    // The controller waits for the work's end: four hours (and a second) on the clock.
    auto* timer = app.controller->findChild<QTimer*>(QStringLiteral("obraTimer"));
    ASSERT_TRUE(timer);
    ASSERT_TRUE(waitUntil([&] { return timer->isActive(); }));
    EXPECT_NEAR(timer->interval(), 4 * 3600 * 1000 + 1000, 5000);
    QList<ObraReady> ready;
    QObject::connect(app.controller.get(), &AppController::obraReadyGains, app.view.get(),
                     [&ready](const ObraReady& work) { ready << work; });
    clock.advanceMs(timer->interval());
    timer->start(0);  // the wait has run out
    ASSERT_TRUE(waitUntil([&] { return !ready.isEmpty(); }));
    const ObraReady done = ready.first();
    EXPECT_EQ(done.kind, QStringLiteral("casa"));
    EXPECT_EQ(done.level, 2);
    ASSERT_TRUE(waitUntil([&] { return app.view->shellPop()->toast().obra; }));
    EXPECT_FALSE(app.view->shellPop()->toast().text.isEmpty());
}

// The sidebar is built anew for the island under a still pointer: its rows keep no hover that the
// pointer is not over, and the island's card, under it, has it.
TEST_F(GardenJourney, OpeningTheIslandFromTheSidebarLeavesNoHoverBehind) {
    seedDemoAccount(server, clock.today());
    launch(app);
    signInAsAna();
    ASSERT_TRUE(settled());
    hover(waitFor(keys::navMyDay()));
    click(waitFor(keys::navMyDay()));
    flushEvents();
    QWidget* card = waitFor(keys::navGarden());
    ASSERT_TRUE(card);
    hover(card);
    click(waitFor(keys::navGarden()));
    ASSERT_TRUE(waitFor(keys::gardenPlant()));
    flushEvents();

    QWidget* profile = waitFor(keys::navProfile());
    ASSERT_TRUE(profile);
    EXPECT_FALSE(profile->underMouse());
    QStringList stale;
    for (QWidget* w : app.view->findChildren<QWidget*>())
        if (w->underMouse() && w->isVisible() && !w->rect().contains(w->mapFromGlobal(QCursor::pos())))
            stale << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    EXPECT_TRUE(stale.isEmpty()) << stale.join(QStringLiteral(", ")).toStdString();
    // The card under the pointer has it once the pointer moves.
    card = waitFor(keys::navGarden());
    hover(card, card->rect().center() + QPoint(2, 1));
    EXPECT_TRUE(card->underMouse());
    EXPECT_FALSE(profile->underMouse());
}
