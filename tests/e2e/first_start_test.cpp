// First start: the server's address, a new account, the home page; a second start restores the
// session without asking again, and its first sync shows the same lists.
#include "journey.h"

using namespace verdanel;
using namespace verdanel::test;

using FirstStartJourney = Journey;

TEST_F(FirstStartJourney, ANewAccountLandsOnTheHomePageAndTheNextStartRestoresItsSession) {
    launch(app);
    enterServer();
    click(waitFor(keys::loginModeSwitch()));
    ASSERT_TRUE(waitFor(keys::loginName()));
    typeInto(keys::loginName(), QStringLiteral("Eva Núñez"));
    signIn(QStringLiteral("eva@verdanel.test"), QStringLiteral("semillas & <b>riego</b> 2025"));

    const QString eva = server.userId(QStringLiteral("eva@verdanel.test"));
    ASSERT_FALSE(eva.isEmpty());
    EXPECT_EQ(me(), eva);
    EXPECT_EQ(app.controller->user()->displayName, QStringLiteral("Eva Núñez"));
    const QString inbox = server.inboxId(eva);
    ASSERT_TRUE(waitFor(keys::navListRow(inbox)));

    // A list of her own, from the sidebar's "Crear…".
    click(waitFor(keys::navCreate()));
    click(waitFor(keys::withId(u"crear", u"list")));
    typeInto(keys::areaComposerName(), QStringLiteral("Recados & <b>semillas</b>"));
    click(waitFor(keys::areaComposerSubmit()));
    QString errands;
    ASSERT_TRUE(waitUntil([&] {
        for (const TaskList& l : app.controller->lists())
            if (l.name == QStringLiteral("Recados & <b>semillas</b>")) errands = l.id;
        return !errands.isEmpty();
    }));
    ASSERT_TRUE(waitFor(keys::navListRow(errands)));
    ASSERT_TRUE(settled());
    EXPECT_EQ(server.row(eva, QStringLiteral("lists"), errands).value(QStringLiteral("name")).toString(),
              QStringLiteral("Recados & <b>semillas</b>"));
    EXPECT_EQ(server.rowCount(eva, QStringLiteral("lists")), 2);

    // Quit and start again: straight to the home page, no sign-in, the same lists after the first sync.
    quit(app);
    server.clearRequests();
    launch(app);
    ASSERT_TRUE(waitUntil([&] { return onHomePage(app); }));
    EXPECT_FALSE(findVisibleByKey(keys::connectServerStep()));
    EXPECT_EQ(app.controller->user()->id, eva);
    ASSERT_TRUE(waitUntil([&] {
        SyncEngine* engine = app.controller->syncEngine();
        return engine && engine->lastSync() && !engine->isSyncing();
    }, 10000));
    EXPECT_FALSE(server.requests(QStringLiteral("/sync")).isEmpty());
    EXPECT_TRUE(server.requests(QStringLiteral("/auth/login")).isEmpty());
    EXPECT_TRUE(server.requests(QStringLiteral("/auth/register")).isEmpty());
    EXPECT_TRUE(waitFor(keys::navListRow(inbox)));
    EXPECT_TRUE(waitFor(keys::navListRow(errands)));
    QStringList names;
    for (const TaskList& l : app.controller->lists()) names << l.name;
    EXPECT_EQ(names.size(), 2) << names.join(u'|').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Recados & <b>semillas</b>")));
}
