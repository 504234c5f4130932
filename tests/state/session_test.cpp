// Starting, entering and leaving a session against the test server.
#include "controller_fixture.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrlQuery>

using namespace verdanel;
using namespace verdanel::test;

namespace {

using SessionTest = ControllerTest;

// Requests to the pull endpoint and the revision each asked for.
QList<QString> pullsSince(const TestServer& server) {
    // A request without a since parameter is listed as "?", so a pull that names no revision
    // cannot pass for one that asks for revision 0.
    QList<QString> out;
    for (const ServerRequest& r : server.requests(QStringLiteral("/sync"))) out << r.queryValue("since").value_or("?");
    return out;
}

QString anaEmail() { return QStringLiteral("ana@verdanel.test"); }

}  // namespace

// The link is delivered and the launch tap is set before there is a controller, and start() has to
// let both out exactly once, even though it finds no session to enter.
TEST_F(SessionTest, StartWithoutSavedSessionTurnsSignedOutThenReleasesLinksAndLaunchTap) {
    // A link and a notification tap that arrived before the controller was ready.
    facility.launchActivation = NotificationActivation{QStringLiteral(R"({"task": "t1"})"), QString()};
    setSystemZone(QStringLiteral("Europe/Madrid"));
    linkSource.deliver(QStringLiteral("verdanel://join?server=https://a.example&token=x"));
    // Both spies are attached after the link was delivered and before the controller is made. A
    // link passed on at delivery would be missed and counted as 0, so the 1 below can only be a
    // held link released later.
    QSignalSpy linked(&links, &DeepLinks::link);
    QSignalSpy tapped(&notifications, &NotificationService::action);

    AppController& c = make();
    EXPECT_EQ(c.phase(), AppPhase::loading);
    // Attached after make(), so it counts only what start() announces. The check asks for at least
    // one notification, because the exact number is not part of the rule.
    QSignalSpy changed(&c, &AppController::changed);
    ASSERT_FALSE(awaitTask(c.start()).error);
    EXPECT_EQ(c.phase(), AppPhase::signedOut);
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(links.isReady());
    EXPECT_EQ(linked.count(), 1);
    EXPECT_EQ(tapped.count(), 1);
    EXPECT_FALSE(c.serverInfo());
    EXPECT_FALSE(c.syncEngine());
}

TEST_F(SessionTest, SavedSessionEntersAtOnceSyncsAndRefreshesTheServerDescription) {
    const QString token = server.issueToken(server.anaId());
    // The provisional description says protocol 6. With 7 on the server, the two descriptions can
    // be told apart: 6 right after start(), 7 once the server has answered.
    server.serverInfo().insert(QStringLiteral("protocol"), 7);
    server.serverInfo().insert(QStringLiteral("name"), QStringLiteral("Huerto"));
    saveSession({server.url(), token, CurrentUser::fromJson({{"id", server.anaId()}, {"display_name", "Ana"}})});

    AppController& c = make();
    ASSERT_FALSE(awaitTask(c.start()).error);
    // Entered before the server said anything: provisional description, incremental sync.
    ASSERT_EQ(c.phase(), AppPhase::signedIn);
    ASSERT_TRUE(c.serverInfo());
    // None of these values comes from the server, which would say 7 here. They must be readable at
    // once, since the session is entered without waiting for a reply.
    EXPECT_EQ(c.serverInfo()->protocol, 6);
    EXPECT_EQ(c.serverInfo()->maxAttachmentMb, 25);
    EXPECT_EQ(c.serverInfo()->signupMode, QStringLiteral("invite"));
    ASSERT_TRUE(c.syncEngine());
    EXPECT_EQ(c.syncEngine()->userId(), server.anaId());
    EXPECT_TRUE(c.syncEngine()->isStarted());
    EXPECT_EQ(c.api()->token(), token);
    EXPECT_TRUE(links.isReady());

    // The session's first sync brings Ana's inbox into the store.
    const QString inbox = server.inboxId(server.anaId());
    // Both conditions are needed: lastSync shows that a sync has completed, and the idle status
    // that the engine has settled before the store is read.
    ASSERT_TRUE(waitUntil([&] {
        return c.syncEngine()->lastSync().has_value() && c.syncEngine()->status() == SyncStatus::idle;
    }));
    EXPECT_EQ(store->database().scalar(QStringLiteral("SELECT COUNT(*) FROM lists WHERE id = ?"), inbox)->toInteger(), 1);

    // The refreshed description arrives on its own, apart from the sync, so it gets its own wait.
    // The name needs none, as it belongs to the same description as the protocol.
    ASSERT_TRUE(waitUntil([&] { return c.serverInfo()->protocol == 7; }));
    EXPECT_EQ(c.serverInfo()->name, QStringLiteral("Huerto"));
}

TEST_F(SessionTest, SavedSessionWithUnreachableServerKeepsTheProvisionalDescription) {
    // Port 1 on the loopback address normally has no listener, so the connection is refused
    // quickly and no real network is needed.
    const QString gone = QStringLiteral("http://127.0.0.1:1");
    saveSession({gone, QStringLiteral("tok"), CurrentUser::fromJson({{"id", "u1"}, {"display_name", "Ana"}})});
    AppController& c = make();
    ASSERT_FALSE(awaitTask(c.start()).error);
    EXPECT_EQ(c.phase(), AppPhase::signedIn);
    // The offline status shows that the engine has tried the server and failed. The session stays
    // signed in all the same, working from the saved user.
    ASSERT_TRUE(waitUntil([&] { return c.syncEngine()->status() == SyncStatus::offline; }));
    // Gives the failed request for the description time to finish too, so that a late failure
    // clearing or replacing the provisional values would be seen below.
    processFor(100);
    ASSERT_TRUE(c.serverInfo());
    EXPECT_EQ(c.serverInfo()->server, gone);
    EXPECT_EQ(c.serverInfo()->protocol, 6);
}

TEST_F(SessionTest, ConnectNormalisesAndRefusesBlankOrForeignAddresses) {
    AppController& c = make();
    ASSERT_FALSE(awaitTask(c.start()).error);

    // Three spaces are not an empty string: the answer "empty" shows that the address is trimmed
    // before it is judged.
    const auto blank = awaitTask(c.connect(QStringLiteral("   ")));
    EXPECT_EQ(apiError(blank).error(), QStringLiteral("empty"));
    EXPECT_EQ(apiError(blank).message(), QStringLiteral("Escribe la dirección del servidor."));
    EXPECT_FALSE(c.serverInfo());

    // Two leading spaces and two trailing slashes have to go: the description must carry exactly
    // server.url(), the form that saved sessions and the account key are compared with.
    const auto ok = awaitTask(c.connect(QStringLiteral("  ") + server.url() + QStringLiteral("//")));
    ASSERT_FALSE(ok.error);
    ASSERT_TRUE(c.serverInfo());
    EXPECT_EQ(c.serverInfo()->server, server.url());

    // A failure leaves the description that was there.
    const auto unreachable = awaitTask(c.connect(QStringLiteral("127.0.0.1:1")));
    // The address was given without a scheme, and still the failure is a network error and not a
    // refusal of the address: it was completed and tried.
    EXPECT_TRUE(apiError(unreachable).isNetwork());
    EXPECT_EQ(c.serverInfo()->server, server.url());

    c.disconnectServer();
    EXPECT_FALSE(c.serverInfo());
}

TEST_F(SessionTest, LoginSavesTheSessionEntersWithFullSyncAndDescribesTheDevice) {
    // The store already holds Ana's data up to revision 5: the sign-in still pulls everything.
    store->setMeta(QStringLiteral("account"), server.url() + QStringLiteral("|") + server.anaId());
    // The account recorded above matches the one signing in, so the store is not wiped and
    // revision 5 survives the account check. A sign-in that went on from the stored revision would
    // ask for since=5; the first pull must ask for 0.
    store->setMeta(QStringLiteral("rev"), QStringLiteral("5"));
    AppController& c = signedOut();
    // Drops what was requested on the way to the signed-out state, so the pulls and logins read
    // below belong to this sign-in.
    server.clearRequests();
    // The spaces around the address must not reach the server; the request body is compared with
    // the bare address further down.
    const auto done = awaitTask(c.login(QStringLiteral("  ") + anaEmail() + QStringLiteral(" "), TestServer::kPassword));
    ASSERT_FALSE(done.error);

    EXPECT_EQ(c.phase(), AppPhase::signedIn);
    ASSERT_TRUE(c.user());
    EXPECT_EQ(c.user()->id, server.anaId());
    const auto saved = savedSession();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->server, server.url());
    EXPECT_EQ(saved->user.id, server.anaId());
    EXPECT_EQ(saved->token, c.api()->token());
    EXPECT_EQ(store->meta(QStringLiteral("account")), server.url() + QStringLiteral("|") + server.anaId());
    ASSERT_TRUE(c.syncEngine());
    // login() may finish before the engine has sent its first pull, and first() must not be called
    // on an empty list.
    ASSERT_TRUE(waitUntil([&] { return !pullsSince(server).isEmpty(); }));
    EXPECT_EQ(pullsSince(server).first(), QStringLiteral("0"));

    const auto logins = server.requests(QStringLiteral("/auth/login"));
    ASSERT_EQ(logins.size(), 1);
    const QJsonObject body = logins[0].json().toObject();
    EXPECT_EQ(body.value("email").toString(), anaEmail());
    EXPECT_EQ(body.value("device_name").toString(), QStringLiteral("portatil-ana"));
    EXPECT_EQ(body.value("platform").toString(), QStringLiteral("linux"));
}

TEST_F(SessionTest, DeviceNameFallsBackToThePlatformWithoutHostName) {
    // A host name made only of blanks counts as none, so device_name takes the same value as
    // platform. It is set before the controller is made.
    hostName = QStringLiteral("  ");
    AppController& c = signedOut();
    ASSERT_FALSE(awaitTask(c.login(anaEmail(), TestServer::kPassword)).error);
    const QJsonObject body = server.requests(QStringLiteral("/auth/login")).last().json().toObject();
    EXPECT_EQ(body.value("device_name").toString(), QStringLiteral("linux"));
}

// The store keeps one account's data: the same user on the same server keeps it, anyone else starts
// from an empty store.
TEST_F(SessionTest, AccountCheckWipesOnlyForAnotherAccount) {
    struct Case {
        const char* name;
        // An empty string means that no account is written to the store at all, not that an empty
        // one is.
        QString storedAccount;
        bool kept;
    };
    const QString anaHere = server.url() + QStringLiteral("|") + server.anaId();
    const QString brunoHere = server.url() + QStringLiteral("|") + server.userId(QStringLiteral("bruno@verdanel.test"));
    // Same port and same user, but the host is written as localhost. The key is compared as text,
    // so another spelling of the address counts as another server and the data goes.
    const QString anaElsewhere = QStringLiteral("http://localhost:") + QString::number(server.port()) +
                                 QStringLiteral("|") + server.anaId();
    const QList<Case> cases{
        {"same account", anaHere, true},
        {"another user of this server", brunoHere, false},
        {"same user of another server", anaElsewhere, false},
        {"no account recorded", QString(), false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Each round ends signed in, so the saved session has to go, or the next controller would
        // enter it instead of starting signed out. The wipe then removes the account and the
        // marker of the previous round.
        forgetSession();
        store->wipe();
        if (!tc.storedAccount.isEmpty()) store->setMeta(QStringLiteral("account"), tc.storedAccount);
        // A row of this installation that only a wipe removes (the sync never touches it).
        store->setMeta(QStringLiteral("island_name"), QStringLiteral("Marcador"));

        AppController& c = signedOut();
        ASSERT_FALSE(awaitTask(c.login(anaEmail(), TestServer::kPassword)).error);
        // The marker tells whether a wipe took place, while the account must end up as Ana's in
        // every case. With Bruno's key stored, for example, the marker is gone and the key has
        // been replaced.
        EXPECT_EQ(store->meta(QStringLiteral("island_name")).has_value(), tc.kept);
        EXPECT_EQ(store->meta(QStringLiteral("account")), anaHere);
        // The controller goes before the next round wipes the store it works on, and flushEvents()
        // runs what its end left queued.
        controller.reset();
        flushEvents();
    }
}

TEST_F(SessionTest, FailedSignInChangesNothing) {
    struct Case {
        const char* name;
        // Runs once the controller is already signed out, so a fault set here meets only the login
        // itself.
        std::function<void()> arrange;
        QString password;
        QString error;
    };
    const QList<Case> cases{
        {"wrong password", [] {}, QStringLiteral("otra"), QStringLiteral("invalid_credentials")},
        {"reply without token",
         [this] {
             // The status is 200, so the refusal has to come from reading the body: a user without
             // a token is not a session.
             server.addFault({ServerFault::Kind::Fail, "POST", QStringLiteral("/auth/login"), 1, 200,
                              R"({"user": {"id": "x", "display_name": "X"}})"});
         },
         TestServer::kPassword, QStringLiteral("bad_reply")},
        {"reply without user",
         [this] {
             // Here the token is present but user is a string and not an object, which must be
             // refused just the same.
             server.addFault({ServerFault::Kind::Fail, "POST", QStringLiteral("/auth/login"), 1, 200,
                              R"({"token": "abc", "user": "x"})"});
         },
         TestServer::kPassword, QStringLiteral("bad_reply")},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // This account is not Ana's, so a sign-in that got as far as the account check would wipe
        // the store. The key and the task still being there afterwards show that a failed login
        // stops before it.
        store->setMeta(QStringLiteral("account"), QStringLiteral("otro|u9"));
        // Every round stores the task under the same id, so the count expected below stays at 1
        // although the store is not emptied between rounds.
        putLocalTask(QStringLiteral("t-local"));
        AppController& c = signedOut();
        tc.arrange();
        const auto done = awaitTask(c.login(anaEmail(), tc.password));
        EXPECT_EQ(apiError(done).error(), tc.error);
        EXPECT_EQ(c.phase(), AppPhase::signedOut);
        EXPECT_FALSE(c.user());
        EXPECT_FALSE(savedSession());
        EXPECT_EQ(taskCount(), 1);
        EXPECT_EQ(store->meta(QStringLiteral("account")), QStringLiteral("otro|u9"));
        EXPECT_FALSE(c.syncEngine());
        controller.reset();
        server.clearFaults();
    }
}

TEST_F(SessionTest, OnlyOneSignInRunsAtATime) {
    AppController& c = signedOut();
    // Holds back the first login's reply, so that it is still under way when the second one is
    // made. Without the delay the first could finish early and the refusal would not be exercised.
    server.addFault({ServerFault::Kind::DelayHead, "POST", QStringLiteral("/auth/login"), 1, 200, {}, {}, 300});
    // startTask() returns at once with a handle whose done and error are read later, while
    // awaitTask() in the next line runs its task to the end.
    auto first = startTask(c.login(anaEmail(), TestServer::kPassword));
    const auto second = awaitTask(c.login(anaEmail(), TestServer::kPassword));
    EXPECT_EQ(apiError(second).error(), QStringLiteral("busy"));
    ASSERT_TRUE(waitUntil([&] { return first->done; }));
    EXPECT_FALSE(first->error);
    EXPECT_EQ(c.phase(), AppPhase::signedIn);
    // One request for two calls: the "busy" answer is given locally, without asking the server.
    EXPECT_EQ(server.requests(QStringLiteral("/auth/login")).size(), 1);

    // After a failure the next attempt is accepted again.
    forgetSession();
    AppController& d = signedOut();
    // Both attempts use the same controller, so the second succeeds only if the failed one has
    // released the mark that answers "busy".
    EXPECT_TRUE(awaitTask(d.login(anaEmail(), QStringLiteral("mal"))).error);
    EXPECT_FALSE(awaitTask(d.login(anaEmail(), TestServer::kPassword)).error);
}

TEST_F(SessionTest, RegistrationThatJoinsAListOpensIt) {
    const QString inbox = server.inboxId(server.anaId());
    // The invite leads to a list that already exists, Ana's inbox, which is why the registration
    // has somewhere to navigate to afterwards.
    const QString invite = server.addInvite(server.anaId(), inbox);
    AppController& c = signedOut();
    QSignalSpy nav(&c, &AppController::navigation);
    const auto done = awaitTask(c.registerAccount(QStringLiteral(" carla@verdanel.test "), invite,
                                                  QStringLiteral("  Carla  "), QStringLiteral("clave-larga")));
    ASSERT_FALSE(done.error);
    EXPECT_EQ(c.phase(), AppPhase::signedIn);
    EXPECT_EQ(c.user()->displayName, QStringLiteral("Carla"));
    const QJsonObject body = server.requests(QStringLiteral("/auth/register")).last().json().toObject();
    EXPECT_EQ(body.value("email").toString(), QStringLiteral("carla@verdanel.test"));
    EXPECT_EQ(body.value("invite_token").toString(), invite);
    EXPECT_EQ(body.value("platform").toString(), QStringLiteral("linux"));

    // The navigation may come after the registration has finished, so it is waited for. It must
    // name the tasks tab and the joined list, and no task.
    ASSERT_TRUE(waitUntil([&] { return nav.count() == 1; }));
    const auto request = nav.at(0).at(0).value<NavigationRequest>();
    EXPECT_EQ(request.tab, QStringLiteral("tasks"));
    ASSERT_TRUE(request.view);
    EXPECT_EQ(*request.view, ViewRef(ListViewRef{inbox}));
    EXPECT_FALSE(request.taskId);
}

// The browser is played by the test: it reads the start address, gets a code for Ana from the
// server and calls the redirect address back with it.
TEST_F(SessionTest, ProviderSignInExchangesTheBrowsersCodeAndEntersTheSession) {
    QNetworkAccessManager browserNet;
    browser.onOpen = [&](const QUrl& url) {
        const QUrlQuery query(url);
        // The code is tied to the code_challenge of the start address, as in PKCE, so it belongs
        // to this one sign-in attempt.
        const QString code = server.addExchangeCode(server.anaId(), query.queryItemValue("code_challenge"));
        // redirect_uri travels percent-encoded inside the query and must be fully decoded before
        // it can serve as an address of its own.
        QUrl callback(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        callback.setQuery(QStringLiteral("code=") + code);
        // The call back is posted to the event loop, so it leaves after onOpen has returned, as
        // with a browser running on its own. The callback address is copied because it is local to
        // this handler, and browserNet as context drops the timer if it is destroyed first.
        QTimer::singleShot(0, &browserNet, [&browserNet, callback] { browserNet.get(QNetworkRequest(callback)); });
    };
    AppController& c = signedOut();
    const auto done = awaitTask(c.loginWithProvider(QStringLiteral("huerta-id")));
    ASSERT_FALSE(done.error);
    EXPECT_EQ(c.phase(), AppPhase::signedIn);
    EXPECT_EQ(c.user()->id, server.anaId());
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].path(), QStringLiteral("/api/v1/auth/oidc/huerta-id/start"));
    const QJsonObject body = server.requests(QStringLiteral("/auth/exchange")).last().json().toObject();
    EXPECT_EQ(body.value("platform").toString(), QStringLiteral("linux"));
    EXPECT_EQ(body.value("device_name").toString(), QStringLiteral("portatil-ana"));

    // A browser that cannot be opened fails the sign-in and changes nothing.
    forgetSession();
    AppController& d = signedOut();
    browser.result = false;
    // Without this the fake browser would still call back with a code although it reports that it
    // could not open.
    browser.onOpen = nullptr;
    EXPECT_EQ(apiError(awaitTask(d.loginWithProvider(QStringLiteral("huerta-id")))).error(), QStringLiteral("browser"));
    EXPECT_EQ(d.phase(), AppPhase::signedOut);
}

TEST_F(SessionTest, LogoutTellsTheServerAndEmptiesEverythingButTheLastServer) {
    AppController& c = signedInAsAna();
    putLocalTask(QStringLiteral("t1"));
    // A QPointer turns null when its object is deleted. The check after the logout accepts either
    // outcome: engine already deleted, or disposed and still waiting for deletion.
    QPointer<SyncEngine> engineOfSession = c.syncEngine();
    // Copied now because api() is null after the logout, and the request to the server must still
    // have carried this token.
    const QString token = c.api()->token();
    QSignalSpy said(&c, &AppController::messages);

    ASSERT_FALSE(awaitTask(c.logout()).error);
    EXPECT_EQ(c.phase(), AppPhase::signedOut);
    const auto logouts = server.requests(QStringLiteral("/auth/logout"));
    ASSERT_EQ(logouts.size(), 1);
    EXPECT_EQ(logouts[0].header("authorization"), QByteArray("Bearer ") + token.toUtf8());
    EXPECT_FALSE(c.user());
    EXPECT_FALSE(c.api());
    EXPECT_FALSE(c.syncEngine());
    EXPECT_TRUE(!engineOfSession || engineOfSession->isDisposed());
    EXPECT_FALSE(savedSession());
    // The outer optional tells that the task gave a value, the inner one is lastServer()'s own
    // answer. The address survives the logout although the saved session does not.
    EXPECT_EQ(awaitTask(c.lastServer()).value, std::optional<std::optional<QString>>(server.url()));
    EXPECT_EQ(taskCount(), 0);
    EXPECT_EQ(store->pendingCount(), 0);
    EXPECT_FALSE(store->meta(QStringLiteral("account")));
    EXPECT_EQ(facility.cancelAllCalls, 1);
    // The connect screen can offer the same server again.
    EXPECT_TRUE(c.serverInfo());
    // Lets any queued message arrive first; a count of 0 taken earlier would prove nothing.
    flushEvents();
    EXPECT_EQ(said.count(), 0);
}

TEST_F(SessionTest, LogoutWithTheServerDownCompletesLocallyWithoutMessage) {
    AppController& c = signedInAsAna();
    QSignalSpy said(&c, &AppController::messages);
    // kAlways makes the fault hit every logout request and not just the first, so a repeated
    // attempt would not get through either.
    server.addFault({ServerFault::Kind::Drop, "POST", QStringLiteral("/auth/logout"), TestServer::kAlways});
    ASSERT_FALSE(awaitTask(c.logout()).error);
    EXPECT_EQ(c.phase(), AppPhase::signedOut);
    EXPECT_FALSE(savedSession());
    flushEvents();
    EXPECT_EQ(said.count(), 0);

    // Without the server: nothing posted at all.
    AppController& d = signedInAsAna();
    // Removes the logout request of the first half, so an empty list means that logout(false)
    // posted none.
    server.clearRequests();
    ASSERT_FALSE(awaitTask(d.logout(false)).error);
    EXPECT_TRUE(server.requests(QStringLiteral("/auth/logout")).isEmpty());
}

// An expired session signs out without losing unsent changes; the same account sends them later.
TEST_F(SessionTest, ExpiryKeepsLocalDataForgetsTheTokenAndTurnsSignedOut) {
    AppController& c = signedInAsAna();
    // The first sync must be over before the token expires, so that the unsent task's push is what
    // runs into the refusal.
    ASSERT_TRUE(waitUntil([&] { return c.syncEngine()->lastSync().has_value(); }));
    QSignalSpy said(&c, &AppController::messages);
    server.expireToken(c.api()->token());
    server.clearRequests();

    putLocalTask(QStringLiteral("t-unsent"));  // its push meets the 401
    ASSERT_TRUE(waitUntil([&] { return c.phase() == AppPhase::signedOut; }));
    flushEvents();
    ASSERT_EQ(said.count(), 1);  // once, though the event stream may report it too
    EXPECT_EQ(said.at(0).at(0).toString(), QStringLiteral("Tu sesión ha caducado. Vuelve a iniciar sesión."));
    // The server has already refused the token, so there is no session left to close there.
    EXPECT_TRUE(server.requests(QStringLiteral("/auth/logout")).isEmpty());
    EXPECT_FALSE(savedSession());
    EXPECT_FALSE(c.user());
    EXPECT_FALSE(c.syncEngine());
    // Unlike a logout, expiry keeps the task and its entry in the queue. The account key must stay
    // as well, or the next sign-in would wipe both.
    EXPECT_EQ(taskCount(), 1);
    EXPECT_EQ(store->pendingCount(), 1);
    processFor(100);
    EXPECT_EQ(said.count(), 1);

    // The same user on the same server passes the account check without a wipe, so the queued
    // change is still there to be pushed and ends up as a row on the server.
    ASSERT_FALSE(awaitTask(c.login(anaEmail(), TestServer::kPassword)).error);
    ASSERT_TRUE(waitUntil([&] { return store->pendingCount() == 0; }));
    EXPECT_FALSE(server.row(server.anaId(), QStringLiteral("tasks"), QStringLiteral("t-unsent")).isEmpty());
}

TEST_F(SessionTest, RejectedChangesAreOneMessageNamingTheCountAndReason) {
    struct Case {
        int count;
        std::optional<QString> reason;
        QString expected;
    };
    const QString closing =
        QStringLiteral(". Si acabas de actualizar la app, puede que el servidor necesite actualizarse también.");
    const QList<Case> cases{
        {3, std::nullopt, QStringLiteral("El servidor no aceptó 3 cambios: sin motivo") + closing},
        {1, QStringLiteral("Lista archivada"), QStringLiteral("El servidor no aceptó un cambio: Lista archivada") + closing},
    };
    AppController& c = signedInAsAna();
    ASSERT_TRUE(waitUntil([&] { return c.syncEngine()->lastSync().has_value(); }));
    // Runs on across the cases, giving t-1 to t-3 and then t-4, so the second case creates a new
    // task instead of changing an old one.
    int n = 0;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.count);
        // A new spy for each case, so the count starts from 0 again.
        QSignalSpy said(&c, &AppController::messages);
        server.rejectNext(tc.count, tc.reason);
        for (int i = 0; i < tc.count; ++i) putLocalTask(QStringLiteral("t-%1").arg(++n));
        ASSERT_TRUE(waitUntil([&] { return said.count() >= 1; }));
        // The wait above ends at the first message. This gives a second one time to appear, so
        // three refusals reported one by one would fail the count of 1.
        processFor(100);
        ASSERT_EQ(said.count(), 1);
        EXPECT_EQ(said.at(0).at(0).toString(), tc.expected);
        EXPECT_EQ(c.phase(), AppPhase::signedIn);
    }
}

TEST_F(SessionTest, DeviceTimeZoneIsSentOnlyWhenItDiffers) {
    int patches = 0;
    // Stands in for the server's own handler: it counts the calls and echoes the zone it was sent,
    // so the reply agrees with the device.
    server.route("PATCH", QStringLiteral("/me"), [&](const ServerRequest& request, const QString& userId) {
        ++patches;
        return ServerResponse::json(200, QJsonObject{{"id", userId}, {"display_name", "Ana"},
                                                     {"timezone", request.json()["timezone"]}});
    });
    signedInAsAna();
    // Nothing can be waited for when no request is expected, so time is allowed for one to arrive
    // before the count is read.
    processFor(100);
    EXPECT_EQ(patches, 0);  // the device is in Madrid like the account

    controller.reset();
    // The old session is dropped before the zone changes, so the comparison is made again by a new
    // sign-in.
    forgetSession();
    setSystemZone(QStringLiteral("America/Santiago"));
    AppController& c = signedInAsAna();
    ASSERT_TRUE(waitUntil([&] { return c.user() && c.user()->timezone == QStringLiteral("America/Santiago"); }));
    EXPECT_EQ(patches, 1);
    const auto sent = server.requests(QStringLiteral("/me"));
    ASSERT_EQ(sent.size(), 1);
    // The whole object is compared: the request may carry the zone and no other profile field.
    EXPECT_EQ(sent[0].json().toObject(), QJsonObject({{"timezone", "America/Santiago"}}));
    // The new zone must also reach the saved session; otherwise the next start would compare the
    // device with the old one.
    EXPECT_EQ(savedSession()->user.timezone, QStringLiteral("America/Santiago"));
}

TEST_F(SessionTest, PauseStopsTheEngineAndResumeRestartsAndSyncsOnlyWhenSignedIn) {
    AppController& c = signedInAsAna();
    ASSERT_TRUE(waitUntil([&] { return c.syncEngine()->lastSync().has_value(); }));
    QPointer<SyncEngine> engine = c.syncEngine();
    // Pausing stops the engine but keeps it, and the user stays signed in; onResume() starts the
    // same object again.
    c.onPause();
    EXPECT_FALSE(engine->isStarted());
    EXPECT_EQ(c.phase(), AppPhase::signedIn);

    server.clearRequests();
    c.onResume();
    EXPECT_TRUE(engine->isStarted());
    // Resuming does two things, a pull and a new request for the server description, and both must
    // have been seen.
    ASSERT_TRUE(waitUntil([&] { return !pullsSince(server).isEmpty() && !server.requests("/server/info").isEmpty(); }));

    ASSERT_FALSE(awaitTask(c.logout()).error);
    // What the engine sent while the logout was on its way may reach the server after it.
    processFor(100);
    server.clearRequests();
    c.onResume();  // signed out: nothing to resume
    processFor(100);
    EXPECT_FALSE(c.syncEngine());
    // Method and target are collected as text so that a failing comparison shows which requests
    // were sent, not just how many.
    QStringList sent;
    for (const ServerRequest& r : server.requests()) sent << QString::fromLatin1(r.method + ' ' + r.target);
    EXPECT_EQ(sent, QStringList());
}

TEST_F(SessionTest, DismissUpdateNotifiesOnce) {
    AppController& c = make();
    QSignalSpy changed(&c, &AppController::changed);
    c.dismissUpdate();
    // The second call finds the update already dismissed and must not notify again, which keeps
    // listeners from refreshing for nothing.
    c.dismissUpdate();
    EXPECT_TRUE(c.updateDismissed());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SessionTest, ReadersGiveTheUsersOwnProfileAndTheStoresRecords) {
    AppController& c = signedInAsAna();
    ASSERT_TRUE(waitUntil([&] { return c.syncEngine()->lastSync().has_value(); }));
    const QString ana = server.anaId();
    const QString inbox = server.inboxId(ana);
    // REPLACE is needed because the sync may already have stored a row for Ana. The old name
    // differs from the session's on purpose, so the source of profile() can be told.
    store->database().exec(QStringLiteral("INSERT OR REPLACE INTO users (id, display_name) VALUES (?, ?)"), ana, QStringLiteral("Nombre viejo"));
    store->database().exec(QStringLiteral("INSERT INTO users (id, display_name) VALUES (?, ?)"), QStringLiteral("u2"), QStringLiteral("Bruno"));

    EXPECT_EQ(c.profile(ana)->displayName, c.user()->displayName);  // the session's, not the stored row
    EXPECT_EQ(c.profile(QStringLiteral("u2"))->displayName, QStringLiteral("Bruno"));
    EXPECT_FALSE(c.profile(QStringLiteral("nadie")));

    ASSERT_TRUE(c.listById(inbox));
    EXPECT_EQ(c.listById(inbox)->role, QStringLiteral("owner"));
    EXPECT_FALSE(c.listById(QStringLiteral("otra")));

    store->mutate("task", "t1", "upsert", {{"list_id", inbox}, {"title", "Regar"}}, ana);
    // The My Day entry uses the task's own id. Its day comes from the fixture's clock, the same
    // one the store was given, so the result does not depend on the real date.
    store->mutate("my_day", "t1", "upsert", {{"day", isoDate(clock.today())}}, ana);
    ASSERT_TRUE(c.task(QStringLiteral("t1")));
    EXPECT_EQ(c.task(QStringLiteral("t1"))->title, QStringLiteral("Regar"));
    EXPECT_TRUE(c.task(QStringLiteral("t1"))->inMyDay);
    EXPECT_FALSE(c.task(QStringLiteral("t9")));
}

TEST_F(SessionTest, RemindersAreRescheduledASecondAfterTheLastChangeWhileSignedIn) {
    AppController& c = signedInAsAna();
    ASSERT_TRUE(waitUntil([&] { return c.syncEngine()->lastSync().has_value(); }));
    const QString inbox = server.inboxId(server.anaId());
    store->mutate("task", "t1", "upsert", {{"list_id", inbox}, {"title", "Regar"}}, server.anaId());
    // An hour ahead of the fixture's clock, so the reminder is still due when the schedule is
    // built.
    store->mutate("reminder", "r1", "upsert",
                  {{"task_id", "t1"}, {"remind_at", isoUtc(clock.nowUtc().addSecs(3600))}}, server.anaId());
    // The longer limit leaves room for the one-second delay that starts over with each change;
    // both writes above then end in a single scheduled notification.
    ASSERT_TRUE(waitUntil([&] { return facility.scheduled.size() == 1; }, 3000));
    EXPECT_EQ(facility.scheduled.begin()->content.title, QStringLiteral("Regar"));

    // Signing out cancels them, and nothing is scheduled again while signed out.
    ASSERT_FALSE(awaitTask(c.logout()).error);
    EXPECT_TRUE(facility.scheduled.isEmpty());
    // Longer than the one-second delay, so a rescheduling still pending at the logout would have
    // run by now and filled the list again.
    processFor(1200);
    EXPECT_TRUE(facility.scheduled.isEmpty());
}
