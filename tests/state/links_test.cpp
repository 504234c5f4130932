// Invitation links, the invitation waiting for a sign-in, and the actions of reminder notifications.
#include "controller_fixture.h"

#include <QUrl>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Fixture that records what the controller emits. The three lists at the end grow through a whole
// test, so a test that compares an exact list must clear it between steps or look only at its last
// entry. The recording lambdas capture `this`, so they write straight into these members.
class LinksTest : public ControllerTest {
protected:
    // Records only what is emitted after this call. Each call adds two more connections, so a
    // second call on the same controller would record every message twice; ready() already calls
    // it, tests that start from make() do it themselves.
    void listen(AppController& c) {
        QObject::connect(&c, &AppController::messages, [this](const QString& text) { said << text; });
        QObject::connect(&c, &AppController::navigation, [this](const NavigationRequest& r) { asked << r; });
    }

    // Listens only once sign-in and the first sync are done, so nothing emitted during them
    // reaches `said` or `asked`, and a test can expect both to be empty at its start.
    AppController& ready() {
        AppController& c = signedInAndSynced();
        listen(c);
        return c;
    }

    // The server accepts `token` by making Ana a member of a list named `name` (no list when empty).
    void acceptInvitations(const QString& encodedToken, const QString& name = QStringLiteral("Compras")) {
        // The token goes into the route as it stands, so the caller passes it already
        // percent-encoded. `name` is captured by value because the handler runs long after this
        // call has returned.
        server.route("POST", "/invitations/" + encodedToken + "/accept", [this, name](const ServerRequest&, const QString& user) {
            if (name.isEmpty()) return ServerResponse::json(200, QJsonObject{});
            // The change is on the server before the reply names the list, so a sync that starts
            // on that reply can already bring it.
            server.injectChange(user, "list", "shared", "upsert", {{"name", name}});
            return ServerResponse::json(200, QJsonObject{{"list_id", "shared"}});
        });
    }

    QString joinLink(const QString& serverAddress, const QString& token) {
        return "verdanel://join?server=" + QString::fromLatin1(QUrl::toPercentEncoding(serverAddress)) +
               "&token=" + QString::fromLatin1(QUrl::toPercentEncoding(token));
    }

    // Matches by path fragment, so it counts acceptances of any token, whether or not a route
    // answers them. Zero therefore means that no invitation was sent at all.
    int invitationRequests() const {
        int n = 0;
        for (const ServerRequest& r : server.requests())
            if (r.path.contains("/invitations/")) ++n;
        return n;
    }

    // Strict on purpose: a request that opens the right list but also names a task or a habit does
    // not count.
    static bool opensList(const NavigationRequest& r, const QString& listId) {
        return r.tab == "tasks" && r.view == ViewRef(ListViewRef{listId}) && !r.taskId && !r.habitId;
    }

    // The view's question before a signed-out start contacts an unknown server: answers `yes`.
    void agreeToServers(AppController& c, bool yes) {
        // The address is recorded when the question is put, before the answer is awaited, so
        // `askedAbout` also shows questions that were declined.
        c.setInviteServerCheck([this, yes](QString server) {
            askedAbout << server;
            return answer(yes);
        });
    }
    // A separate function, not a coroutine lambda: the parameter is copied into the coroutine's
    // own frame, while the captures of a lambda would live in the lambda object and could be gone
    // by the time the task resumes.
    static QCoro::Task<bool> answer(bool yes) { co_return yes; }

    QStringList said;
    QList<NavigationRequest> asked;
    QStringList askedAbout;
};

}  // namespace

TEST_F(LinksTest, LinkOfTheCurrentServerIsAcceptedAtOnceAndOpensTheJoinedList) {
    AppController& c = ready();
    acceptInvitations("tok-1");
    linkSource.deliver(joinLink(server.url() + "/", "tok-1"));  // trailing slash: same server
    // The navigation request comes at the end of a network round trip, so it is waited for; the
    // flush after it lets the message land whichever of the two is emitted first.
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
    flushEvents();

    EXPECT_TRUE(opensList(asked[0], "shared"));
    EXPECT_EQ(said, QStringList{"Te has unido a «Compras»"});
    EXPECT_FALSE(c.pendingInvite());
    ASSERT_TRUE(c.listById("shared")) << "a sync brought the joined list before the message";
    const auto accepts = server.requests("/invitations/tok-1/accept");
    ASSERT_EQ(accepts.size(), 1);
    EXPECT_EQ(accepts[0].method, "POST");
}

TEST_F(LinksTest, LinkOfAnotherServerWhileSignedInOnlySaysSo) {
    AppController& c = ready();
    linkSource.deliver(joinLink("https://otro.example/", "tok-1"));
    flushEvents();
    // The address is shown without the trailing slash of the link. Nothing is left pending either,
    // so signing out later does not bring this invitation back by itself.
    EXPECT_EQ(said, QStringList{"Esta invitación es de otro servidor (https://otro.example). Cierra sesión para usarla."});
    EXPECT_EQ(invitationRequests(), 0);
    EXPECT_FALSE(c.pendingInvite());
}

// Follows the invitation through its two stages: the link makes the controller contact the server
// and hold the token, and only the sign-in turns the held token into a request, because accepting
// needs a user.
TEST_F(LinksTest, LinkWhileSignedOutConnectsAndIsAcceptedAfterSignIn) {
    AppController& c = make();
    ASSERT_FALSE(awaitTask(c.start()).error);
    listen(c);
    // Needed before the link is delivered: without a check installed, a signed-out start refuses
    // an unknown server.
    agreeToServers(c, true);
    QSignalSpy changed(&c, &AppController::changed);
    acceptInvitations("tok-2");

    linkSource.deliver(joinLink(server.url(), "tok-2"));
    ASSERT_TRUE(waitUntil([&] { return c.serverInfo().has_value(); }));
    flushEvents();
    ASSERT_TRUE(c.pendingInvite());
    EXPECT_EQ(c.pendingInvite()->token, "tok-2");
    EXPECT_EQ(c.serverInfo()->server, server.url());
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(invitationRequests(), 0) << "nothing to accept it with yet";

    ASSERT_FALSE(awaitTask(c.login("ana@verdanel.test", TestServer::kPassword)).error);
    flushEvents();
    // Exactly one request: the sign-in takes the waiting invitation and clears it, so it is not
    // sent again.
    EXPECT_EQ(server.requests("/invitations/tok-2/accept").size(), 1);
    EXPECT_FALSE(c.pendingInvite());
    ASSERT_FALSE(asked.isEmpty());
    // Only the last request is compared, so other navigation during the sign-in does not matter
    // here.
    EXPECT_TRUE(opensList(asked.last(), "shared"));
}

TEST_F(LinksTest, UnreachableServerOfALinkKeepsTheInvitationAndShowsWhy) {
    AppController& c = make();
    ASSERT_FALSE(awaitTask(c.start()).error);
    listen(c);
    // Called directly and with no check installed, yet the outcome is the connection text and not
    // a refusal: the question about unknown servers belongs to links that arrive, not to this
    // method. The task itself ends without error; the failure reaches the user as a message.
    ASSERT_FALSE(awaitTask(c.openInvite({"http://127.0.0.1:1", "tok"})).error);
    flushEvents();
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said[0], apitext::noConnection);
    ASSERT_TRUE(c.pendingInvite());
    EXPECT_EQ(c.pendingInvite()->server, "http://127.0.0.1:1");
}

// Three rounds with the same link on one controller. The first two must leave no server and no
// pending invitation, or the third would prove nothing.
TEST_F(LinksTest, SignedOutAnUnknownServerIsContactedOnlyOnceTheUserAgrees) {
    AppController& c = make();
    ASSERT_FALSE(awaitTask(c.start()).error);
    listen(c);
    const QString link = joinLink(server.url(), "tok-3");

    // Nobody to ask: refused, and the server hears nothing.
    linkSource.deliver(link);
    ASSERT_TRUE(waitUntil([&] { return !said.isEmpty(); }));
    EXPECT_EQ(said, QStringList{"No se ha abierto la invitación de " + server.url() + "."});
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(c.pendingInvite());

    // Declined: nothing either, and the question named the full address.
    said.clear();
    agreeToServers(c, false);
    linkSource.deliver(link);
    // A declined question produces no message, so the question itself is the only thing to wait
    // for; the flush then gives an unwanted request the chance to show up.
    ASSERT_TRUE(waitUntil([&] { return !askedAbout.isEmpty(); }));
    flushEvents();
    EXPECT_EQ(askedAbout, QStringList{server.url()});
    EXPECT_TRUE(said.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(c.pendingInvite());
    EXPECT_FALSE(c.serverInfo());

    // The last server used is not asked about.
    SavedSession saved;
    // Saving a session and then forgetting it leaves the user signed out but the server's address
    // remembered, and that address is what spares the question.
    saved.server = server.url();
    saved.token = QStringLiteral("t");
    saved.user.id = QStringLiteral("u");
    saveSession(saved);
    forgetSession();
    askedAbout.clear();
    linkSource.deliver(link);
    // The check installed above still answers no, so getting as far as the server info shows that
    // it was not consulted.
    ASSERT_TRUE(waitUntil([&] { return c.serverInfo().has_value(); }));
    EXPECT_TRUE(askedAbout.isEmpty());
    ASSERT_TRUE(c.pendingInvite());
    EXPECT_EQ(c.pendingInvite()->token, "tok-3");
}

TEST_F(LinksTest, OtherLinksAreIgnored) {
    AppController& c = ready();
    // Each entry breaks one condition: another action than `join`, a web address, another scheme,
    // a server that is neither http nor https, and no server at all. All are dropped without a
    // message, whereas openInvite() given an ftp server says that the invitation is not valid.
    const QStringList links = {
        "verdanel://abrir?server=" + server.url() + "&token=tok",
        server.url() + "/i/tok",  // a web invitation link is not one of the scheme
        "mailto:ana@verdanel.test",
        "verdanel://join?server=ftp://x.example&token=tok",
        "verdanel://join?token=tok",
    };
    for (const QString& link : links) linkSource.deliver(link);
    // Nothing is expected to happen, so there is no condition to wait for, only queued events to
    // drain.
    flushEvents();
    EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
    EXPECT_EQ(invitationRequests(), 0);
    EXPECT_FALSE(c.pendingInvite());
}

TEST_F(LinksTest, TokensAreOneSegmentAndUnusableOnesAreRefused) {
    AppController& c = ready();
    acceptInvitations("a%2F..%2Fb");
    // The slashes are encoded and the token stays a single path segment. Sent raw, the path would
    // be `/invitations/a/../b/accept`, which can resolve to `/invitations/b/accept`, the
    // invitation of another token.
    ASSERT_FALSE(awaitTask(c.openInvite({server.url(), "a/../b"})).error);
    EXPECT_EQ(server.requests("/invitations/a%2F..%2Fb/accept").size(), 1);
    // What the acceptance queued (its message and the list it opens) lands before the next step.
    ASSERT_TRUE(waitUntil([&] { return !said.isEmpty() && !asked.isEmpty(); }));
    flushEvents();
    EXPECT_EQ(said, QStringList{"Te has unido a «Compras»"});

    struct Case {
        PendingInvite invite;
        const char* why;
    };
    // Encoding cannot help with `.` and `..`: dots are left as they are, and a segment made only
    // of them still means a step in the path. That is why these are refused instead of being
    // encoded.
    const QList<Case> refused = {
        {{server.url(), ".."}, "dot-dot"},
        {{server.url(), "."}, "dot"},
        {{server.url(), ""}, "empty"},
        {{server.url(), "a\nb"}, "control character"},
        {{"ftp://x.example", "tok"}, "not http or https"},
    };
    for (const Case& k : refused) {
        said.clear();
        // The acceptance above is still among the recorded requests; without this the first round
        // would count one instead of zero.
        server.clearRequests();
        ASSERT_FALSE(awaitTask(c.openInvite(k.invite)).error) << k.why;
        ASSERT_TRUE(waitUntil([&] { return !said.isEmpty(); })) << k.why;
        flushEvents();
        EXPECT_EQ(said, QStringList{"La invitación no es válida."}) << k.why;
        EXPECT_EQ(invitationRequests(), 0) << k.why;
        EXPECT_FALSE(c.pendingInvite()) << k.why;
    }
}

TEST_F(LinksTest, AcceptanceWithoutListOrRefusedByTheServer) {
    AppController& c = ready();
    acceptInvitations("bare", QString());
    // The error text given here is the one expected on screen: the server's own wording is shown,
    // not a text of the client.
    server.route("POST", "/invitations/gone/accept", [](const ServerRequest&, const QString&) {
        return ServerResponse::error(410, "expired", "Esta invitación ha caducado.");
    });

    ASSERT_FALSE(awaitTask(c.openInvite({server.url(), "bare"})).error);
    flushEvents();
    // Without a `list_id` in the reply there is neither a list to open nor a name for the message,
    // so the acceptance succeeds in silence.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(said.isEmpty());

    ASSERT_FALSE(awaitTask(c.openInvite({server.url(), "gone"})).error);
    flushEvents();
    EXPECT_EQ(said, QStringList{"Esta invitación ha caducado."});
    EXPECT_FALSE(c.pendingInvite()) << "a failed acceptance is not retried";
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(LinksTest, PreviewAsksWithoutTokenAndIsSilentOnFailure) {
    AppController& c = make();
    server.routePublic("GET", "/invitations/tok-3", [](const ServerRequest&, const QString&) {
        return ServerResponse::json(200, QJsonObject{{"list_name", "Compras"}, {"role", "editor"}});
    });
    // The trailing slash is dropped before the path is joined; otherwise the request would go to
    // `//invitations/tok-3` and the lookup below would not find it.
    const auto preview = awaitTask(c.previewInvite({server.url() + "/", "tok-3"}));
    // Two levels: the outer value says that the task ended without error, the inner one that there
    // is a preview to show. Failures below keep the outer and leave the inner empty.
    ASSERT_TRUE(preview.value && *preview.value);
    EXPECT_EQ((*preview.value)->value("list_name").toString(), "Compras");
    const auto request = server.requests("/invitations/tok-3");
    ASSERT_EQ(request.size(), 1);
    EXPECT_TRUE(request[0].header("authorization").isEmpty());

    const auto missing = awaitTask(c.previewInvite({server.url(), "nope"}));
    ASSERT_TRUE(missing.value);
    EXPECT_FALSE(*missing.value);
    const auto unreachable = awaitTask(c.previewInvite({"http://127.0.0.1:1", "tok"}));
    ASSERT_TRUE(unreachable.value);
    EXPECT_FALSE(*unreachable.value);
}

// ---- reminder actions

TEST_F(LinksTest, CompleteActionCompletesTheTaskAndSnoozeAddsAReminderInTenMinutes) {
    AppController& c = ready();
    putLocalTask("Pan");
    flushEvents();

    // The fields are the task, the habit and the action; the one that does not apply stays empty.
    emit notifications.action(ReminderAction{"Pan", std::nullopt, "complete"});
    flushEvents();
    EXPECT_EQ(said, QStringList{"«Pan» hecha"});
    ASSERT_TRUE(c.task("Pan"));
    EXPECT_EQ(c.task("Pan")->completedAt, clock.nowUtc());

    putLocalTask("Leche");
    emit notifications.action(ReminderAction{"Leche", std::nullopt, "snooze"});
    flushEvents();
    EXPECT_EQ(said.last(), "Te lo recordaremos en 10 minutos");
    const QList<Reminder> reminders = store->remindersFor("Leche");
    ASSERT_EQ(reminders.size(), 1);
    // Ten minutes are 600 seconds from now, stored as a fixed time and not as an offset from the
    // due date. The exact comparison relies on the test clock standing still between the action
    // and this line.
    EXPECT_EQ(reminders[0].remindAt, clock.nowUtc().addSecs(600));
    EXPECT_FALSE(reminders[0].isRelative());
}

TEST_F(LinksTest, CompletingARepeatingTaskFromItsReminderSpawnsTheNextOne) {
    AppController& c = ready();
    store->mutate("task", "Riego", "upsert",
                  {{"list_id", server.inboxId(server.anaId())}, {"title", "Regar"}, {"due_date", "2025-03-10"},
                   {"recurrence", "FREQ=DAILY"}},
                  server.anaId());
    // Counted after the task is stored, so the difference below is only the spawned one: the
    // completed task stays and a new row joins it.
    const int before = taskCount();
    emit notifications.action(ReminderAction{"Riego", std::nullopt, "complete"});
    flushEvents();
    EXPECT_TRUE(c.task("Riego")->isCompleted());
    EXPECT_EQ(taskCount(), before + 1);
    const QList<PendingOp> ops = store->pendingOps(100);
    ASSERT_FALSE(ops.isEmpty());
    // The completion is the last operation queued and carries the id of the task it spawned.
    EXPECT_TRUE(ops.last().fields.value("next_id").isString());
}

TEST_F(LinksTest, TapsOpenTheTaskOrHabitAndGoneOrSignedOutActionsAreDropped) {
    AppController& c = ready();
    putLocalTask("Pan");
    flushEvents();
    const QString inbox = server.inboxId(server.anaId());

    // No action means a plain tap, which opens instead of changing anything. A task opens inside
    // the view of its own list, here the inbox; a habit needs no view.
    emit notifications.action(ReminderAction{"Pan", std::nullopt, std::nullopt});
    emit notifications.action(ReminderAction{std::nullopt, "h1", std::nullopt});
    flushEvents();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].tab, "tasks");
    EXPECT_EQ(asked[0].taskId, "Pan");
    EXPECT_EQ(asked[0].view, ViewRef(ListViewRef{inbox}));
    EXPECT_EQ(asked[1].tab, "habits");
    EXPECT_EQ(asked[1].habitId, "h1");
    EXPECT_FALSE(asked[1].view);

    // A task deleted meanwhile: nothing happens.
    const int pending = store->pendingCount();
    emit notifications.action(ReminderAction{"borrada", std::nullopt, "complete"});
    flushEvents();
    EXPECT_TRUE(said.isEmpty());
    // The outbox is compared as well, since a completion queued for a task that does not exist
    // would give no message.
    EXPECT_EQ(store->pendingCount(), pending);

    ASSERT_FALSE(awaitTask(c.logout()).error);
    emit notifications.action(ReminderAction{"Pan", std::nullopt, std::nullopt});
    emit notifications.action(ReminderAction{std::nullopt, "h1", std::nullopt});
    flushEvents();
    // Still the two requests from before the sign-out: the later taps are dropped, not kept for
    // the next sign-in.
    EXPECT_EQ(asked.size(), 2);
}
