// What the controller does after the store changed: rewards, achievements and island works
// announced, activity notifications, reminders rescheduled.
#include "controller_fixture.h"
#include "support/pull_fixtures.h"

#include <QTimer>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// day and week are fixed whatever `at` says, so a test sets a reward's age through `at` alone.
QJsonObject rewardRow(const QString& id, const QString& reason, int amount, const QString& at) {
    return {{"id", id}, {"reason", reason}, {"subject", ""}, {"detail", ""},
            {"amount", amount}, {"day", "2025-03-10"}, {"week", "2025-W11"}, {"at", at}};
}

QJsonObject achievementRow(const QString& code, const QString& at) {
    return {{"id", "ach-" + code}, {"code", code}, {"unlocked_at", at}};
}

QJsonObject gardenRow(const QString& id, const QString& kind, int level, const QJsonObject& data) {
    return {{"id", id}, {"kind", kind}, {"level", level}, {"spot", 0}, {"spent", 0}, {"data", data},
            {"created_at", kFixtureStamp}};
}

// The revision also makes the id, so the event of revision 1 is e1 and its notification
// activity:e1. The time is the same for each event, which leaves the revision to put them in
// order.
QJsonObject activityRow(int rev, const QString& listId, const QString& actor, const QString& kind,
                        const QJsonValue& taskId = QJsonValue::Null, const QJsonObject& data = {}) {
    return {{"id", QStringLiteral("e%1").arg(rev)}, {"list_id", listId}, {"task_id", taskId}, {"actor_id", actor},
            {"kind", kind}, {"data", data}, {"at", kFixtureStamp}, {"rev", rev}};
}

class ReactionsTest : public ControllerTest {
protected:
    // The first check has taken its snapshots by then.
    AppController& ready() {
        AppController& c = signedInAndSynced();
        listen(c);
        return c;
    }

    // Kept apart from ready() for the tests that sign in themselves and must listen from before.
    // One call serves all sessions of a controller; a second would record each signal twice.
    void listen(AppController& c) {
        QObject::connect(&c, &AppController::shellGains, [this](const ShellGain& g) { gains << g; });
        QObject::connect(&c, &AppController::achievementGains, [this](const QString& code) { unlocked << code; });
        QObject::connect(&c, &AppController::obraReadyGains, [this](const ObraReady& w) { works << w; });
    }

    // Applies rows as a pull of the server would (keeping the store's revision in step with the server).
    void pull(PullBuilder builder) {
        store->applyPull(builder.rev(server.revision()).build(), server.anaId());
        flushEvents();
    }

    // Counts from the fixture's clock and not from real time: at(-60) stays a minute old however
    // long the test waits, until the test advances the clock.
    QString at(qint64 secondsFromNow) const { return isoUtc(clock.nowUtc().addSecs(secondsFromNow)); }

    // Found by object name, as the timer belongs to the controller; a timer renamed there makes
    // this null, and the tests use the result unchecked.
    QTimer* obraTimer() { return controller->findChild<QTimer*>(QStringLiteral("obraTimer")); }

    // Filled in the order of arrival and never emptied, so the sizes the tests compare are totals
    // since listen().
    QList<ShellGain> gains;
    QStringList unlocked;
    QList<ObraReady> works;
};

}  // namespace

TEST_F(ReactionsTest, NewRewardsOfTheLastTenMinutesMakeOneGainNamedByTheStrongestReason) {
    ready();
    pull(PullBuilder()
             .add("rewards", rewardRow("r1", "hacer", 1, at(0)))
             .add("rewards", rewardRow("r2", "orden", 5, at(-30)))
             .add("rewards", rewardRow("r3", "logro", 3, at(-11 * 60)))      // too old
             .add("rewards", rewardRow("r4", "cosecha", -2, at(0)))          // spending
             .add("rewards", rewardRow("r5", "bienvenida", 0, at(0)))        // nothing gained
             .add("rewards", rewardRow("r6", "desatascar", 4, "ayer")));     // unreadable time
    // Only r1 and r2 count: 1 + 5 = 6, in one gain. Had the spending been taken off it would be 4,
    // with the eleven-minute-old reward 9, with the unreadable time 10.
    ASSERT_EQ(gains.size(), 1);
    EXPECT_EQ(gains[0].amount, 6);
    EXPECT_EQ(gains[0].reason, "orden");

    // Everything stored is now known: another change announces nothing again.
    putLocalTask("t1");
    flushEvents();
    EXPECT_EQ(gains.size(), 1);
}

TEST_F(ReactionsTest, FirstCheckOfASessionOnlyTakesTheSnapshot) {
    // Rewards of this minute already in the store when a saved session is restored.
    store->applyPull(PullBuilder().rev(server.revision()).add("rewards", rewardRow("old", "logro", 9, at(0))).build(),
                     server.anaId());
    const QString token = server.issueToken(server.anaId());
    // Store and saved session are both ready before start(), so the reward is already there at the
    // first check. It is dated now and falls within the window: the snapshot alone has to keep it
    // quiet.
    saveSession({server.url(), token, CurrentUser::fromJson({{"id", server.anaId()}, {"display_name", "Ana"}})});
    AppController& c = make();
    listen(c);
    ASSERT_FALSE(awaitTask(c.start()).error);
    ASSERT_TRUE(waitUntil([&] { return c.syncEngine()->lastSync().has_value(); }));
    flushEvents();
    EXPECT_TRUE(gains.isEmpty());

    // A reason outside the precedence list names the gain "hacer".
    pull(PullBuilder().add("rewards", rewardRow("new", "racha", 2, at(0))));
    ASSERT_EQ(gains.size(), 1);
    EXPECT_EQ(gains[0].amount, 2);
    EXPECT_EQ(gains[0].reason, "hacer");
}

TEST_F(ReactionsTest, RewardsArrivingWhileShellsAreOffAreNeverAnnouncedButAchievementsAre) {
    AppController& c = ready();
    c.setShellsEnabled(false);
    pull(PullBuilder()
             .add("rewards", rewardRow("r1", "logro", 1, at(0)))
             .add("achievements", achievementRow("primera_cosecha", at(-60)))
             .add("achievements", achievementRow("diez_tareas", at(0)))
             .add("achievements", achievementRow("antiguo", at(-20 * 60))));
    // The reward is passed over, while the two achievements of the last minute come through; the
    // one from twenty minutes ago is too old.
    EXPECT_TRUE(gains.isEmpty());
    EXPECT_EQ(unlocked, (QStringList{"primera_cosecha", "diez_tareas"}));

    // Turning shells back on must not bring r1 back: it is still recent enough, so a gain of 3
    // would mean it had not been marked as known.
    c.setShellsEnabled(true);
    pull(PullBuilder().add("rewards", rewardRow("r2", "habito", 2, at(0))));
    ASSERT_EQ(gains.size(), 1);
    EXPECT_EQ(gains[0].amount, 2) << "the reward of the shell-less time stays unannounced";
    EXPECT_EQ(gains[0].reason, "habito");
}

TEST_F(ReactionsTest, IslandWorksAreAnnouncedOnceWhenReadyAndTheCheckSleepsAtMostSixHours) {
    AppController& c = ready();
    QSignalSpy changed(&c, &AppController::changed);
    pull(PullBuilder()
             .add("garden_items", gardenRow("g1", "faro", 2, {{"ready_at", at(10 * 3600)}}))
             .add("garden_items", gardenRow("g2", "expedicion", 1, {{"ready_at", at(-60)}}))
             .add("garden_items", gardenRow("g3", "torre", 1, {{"ready_at", 12}})));  // not a time
    // g1 is ready in ten hours, beyond the six-hour limit, so the timer takes the limit; g2 is
    // overdue but an expedition; g3 has a number where a time text belongs.
    ASSERT_TRUE(obraTimer()->isActive());
    EXPECT_EQ(obraTimer()->interval(), 6 * 3600 * 1000);
    EXPECT_TRUE(works.isEmpty()) << "an expedition never finishes as a work";

    pull(PullBuilder().add("garden_items", gardenRow("g4", "muelle", 1, {{"ready_at", at(30)}})));
    // Thirty seconds to go plus one more, so the work is already ready when the timer fires.
    EXPECT_EQ(obraTimer()->interval(), 31 * 1000);

    // The timer fires when the work is ready: announced, remembered, the screens told.
    clock.advanceMs(31 * 1000);
    changed.clear();
    // The test clock does not drive a QTimer, so it is started with no delay instead. That sets
    // its interval to 0, and the six hours found further down prove that the check armed it again.
    obraTimer()->start(0);
    ASSERT_TRUE(waitUntil([&] { return !works.isEmpty(); }));
    flushEvents();
    ASSERT_EQ(works.size(), 1);
    EXPECT_EQ(works[0].kind, "muelle");
    EXPECT_EQ(works[0].level, 1);
    EXPECT_GE(changed.count(), 1);
    // Kind and level are remembered together and in the store, which keeps a later change from
    // announcing the work again.
    EXPECT_EQ(store->meta("seen_ready_obras"), "muelle:1");
    EXPECT_EQ(obraTimer()->interval(), 6 * 3600 * 1000) << "re-armed for the lighthouse";

    putLocalTask("t1");
    flushEvents();
    EXPECT_EQ(works.size(), 1);
}

TEST_F(ReactionsTest, ActivityOfOthersBecomesAtMostFiveNotificationsPerCheck) {
    AppController& c = ready();
    c.setActivityNotifications("all");
    const QString ana = server.anaId();
    PullBuilder b;
    b.add("lists", with(listRow("L", "Compras", ana), {{"emoji", "🛒"}}))
        .add("members", memberRow("L", ana, "owner"))
        .add("users", userRow("bruno", "Bruno"));
    for (int rev = 1; rev <= 7; ++rev)
        b.add("activity", activityRow(rev, "L", "bruno", "task_created", QJsonValue::Null,
                                      {{"title", QStringLiteral("Tarea %1").arg(rev)}}));
    pull(b);

    // Fatal on purpose, as the lines below index into the list. The five oldest events win, in
    // revision order.
    ASSERT_EQ(facility.shown.size(), 5);
    EXPECT_EQ(facility.shown[0].first, "activity:e1");
    EXPECT_EQ(facility.shown[4].first, "activity:e5");
    EXPECT_EQ(facility.shown[0].second.title, "🛒 Compras");
    EXPECT_EQ(facility.shown[0].second.body, "Bruno ha añadido «Tarea 1»");
    // The mark goes to the newest stored event and not to the last one shown, which is why e6 and
    // e7 are given up rather than left for the next check.
    EXPECT_EQ(store->meta("activity_seen"), "7");

    // The two left over never come later.
    putLocalTask("t1");
    flushEvents();
    EXPECT_EQ(facility.shown.size(), 5);
}

TEST_F(ReactionsTest, MineModeShowsOnlyWhatConcernsTheUser) {
    AppController& c = ready();
    ASSERT_EQ(c.activityNotifications(), "mine");
    const QString ana = server.anaId();
    // Sets up the ties that count: the user owns L but only edits M, created mine, and has
    // commented on talked, whereas his is another's task.
    pull(PullBuilder()
             .add("lists", listRow("L", "Casa", ana))
             .add("members", memberRow("L", ana, "owner"))
             .add("lists", listRow("M", "Club", "bruno"))
             .add("members", memberRow("M", ana, "editor"))
             .add("users", userRow("bruno", "Bruno"))
             .add("tasks", with(taskRow("mine", "L", "Mía"), {{"created_by", ana}}))
             .add("tasks", with(taskRow("his", "L", "Suya"), {{"created_by", "bruno"}}))
             .add("tasks", with(taskRow("talked", "L", "Charla"), {{"created_by", "bruno"}}))
             .add("comments", with(commentRow("c1", "talked", "L"), {{"user_id", ana}})));
    // Only e2 and e3 pass. e1 assigns to a third person, e4 completes another's task, and e5 is in
    // a list owned by someone else.
    pull(PullBuilder()
             .add("activity", activityRow(1, "L", "bruno", "task_assigned", "his", {{"assignee_id", "carla"}}))
             .add("activity", activityRow(2, "L", "bruno", "task_assigned", "his", {{"assignee_id", ana}, {"title", "Suya"}}))
             .add("activity", activityRow(3, "L", "bruno", "comment_added", "talked", {{"title", "Charla"}, {"excerpt", "hola"}}))
             .add("activity", activityRow(4, "L", "bruno", "task_completed", "his", {{"title", "Suya"}}))
             .add("activity", activityRow(5, "M", "bruno", "member_joined")));  // Ana is no owner there

    QStringList shown;
    for (const auto& n : facility.shown) shown << n.first + " " + n.second.body;
    EXPECT_EQ(shown, (QStringList{"activity:e2 Bruno ha asignado «Suya» a ti",
                                  "activity:e3 Bruno ha comentado en «Charla»: hola"}));

    pull(PullBuilder()
             .add("activity", activityRow(6, "L", "bruno", "member_joined"))
             .add("activity", activityRow(7, "L", "bruno", "task_created", "mine", {{"title", "Mía"}})));
    EXPECT_EQ(facility.shown.size(), 4);
}

TEST_F(ReactionsTest, SeenMarkAboveTheStoredActivityIsLoweredWithoutNotifying) {
    AppController& c = ready();
    c.setActivityNotifications("all");
    pull(PullBuilder()
             .add("lists", listRow("L", "Casa", server.anaId()))
             .add("activity", activityRow(3, "L", "bruno", "task_created")));
    ASSERT_EQ(facility.shown.size(), 1);
    // A mark far above the highest stored revision, 3. Left there, events 4 to 99 would pass as
    // seen; it must drop to 3 instead, and without announcing e3 a second time.
    store->setMeta("activity_seen", "99");
    putLocalTask("t1");
    flushEvents();
    EXPECT_EQ(store->meta("activity_seen"), "3");
    EXPECT_EQ(facility.shown.size(), 1);
}

TEST_F(ReactionsTest, DescribeActivityNamesTheUserAndOthers) {
    AppController& c = ready();
    const QString ana = server.anaId();
    pull(PullBuilder().add("users", userRow("bruno", "Bruno")));
    const auto entry = [](const QString& actor, const QString& assignee) {
        Activity a;
        a.actorId = actor;
        a.kind = "task_assigned";
        a.data = {{"title", "Pan"}, {"assignee_id", assignee}};
        return a;
    };
    struct Case {
        QString actor, assignee, sentence;
    };
    // The user is named differently as actor and as assignee, Tú and ti. An id without a user row
    // becomes Alguien at the start of the sentence and alguien at its end.
    const QList<Case> cases = {
        {ana, "bruno", "Tú ha asignado «Pan» a Bruno"},
        {"bruno", ana, "Bruno ha asignado «Pan» a ti"},
        {"nadie", "tampoco", "Alguien ha asignado «Pan» a alguien"},
    };
    for (const Case& k : cases) EXPECT_EQ(c.describeActivity(entry(k.actor, k.assignee)), k.sentence);
}

TEST_F(ReactionsTest, LocalChangeIsPushedAndRemindersAreRescheduledAfterAQuietSecond) {
    ready();
    putLocalTask("t1");
    // Goes straight to the store, so both reactions must come from the store's change and not from
    // a controller method.
    store->mutate("reminder", "rem1", "upsert", {{"task_id", "t1"}, {"remind_at", at(3600)}}, server.anaId());
    ASSERT_TRUE(waitUntil([&] { return !server.row(server.anaId(), "tasks", "t1").isEmpty(); }));
    // Waits up to four seconds of real time, as rescheduling holds back until a second has passed
    // without changes.
    ASSERT_TRUE(waitUntil([&] { return !facility.scheduled.isEmpty(); }, 4000));
    EXPECT_EQ(facility.scheduled.begin()->at, clock.nowUtc().addSecs(3600));
}

TEST_F(ReactionsTest, SigningInAgainNeverAnnouncesWhatTheAccountAlreadyHad) {
    // Each account's rewards and achievements as the server holds them, handed out whole by every pull
    // (still within the announcing window: only the snapshots keep them quiet).
    const QString ana = server.anaId();
    const QString bruno = server.userId("bruno@verdanel.test");
    QHash<QString, PullBuilder> held;
    held[ana].add("rewards", rewardRow("ana-1", "orden", 2, at(-60)))
        .add("achievements", achievementRow("diez_tareas", at(-60)));
    held[bruno].add("rewards", rewardRow("bruno-1", "logro", 3, at(-60)))
        .add("achievements", achievementRow("primera_cosecha", at(-60)));
    server.route("GET", "/sync", [&](const ServerRequest& request, const QString& user) {
        // A copy, so that the revision and the full flag of this answer do not stick to the rows
        // held. The route reads held anew for each request, which lets the test add rows between
        // syncs.
        PullBuilder answer = held.value(user);
        answer.rev(server.revision()).full(request.queryValue("since").value_or(QString()) == "0");
        return ServerResponse::json(200, answer.build());
    });
    const auto signIn = [&](AppController& c, const QString& email) {
        ASSERT_FALSE(awaitTask(c.login(email, TestServer::kPassword)).error);
        ASSERT_EQ(c.phase(), AppPhase::signedIn);
        ASSERT_TRUE(waitUntil([&] { return c.syncEngine()->lastSync().has_value(); }));
        flushEvents();
    };

    // First session: what the account had stays quiet, what arrives during the session is announced.
    AppController& c = signedOut();
    listen(c);
    signIn(c, "ana@verdanel.test");
    ASSERT_EQ(store->rewards().size(), 1);
    EXPECT_TRUE(gains.isEmpty());
    EXPECT_TRUE(unlocked.isEmpty());
    const QJsonObject earned = rewardRow("ana-2", "hacer", 1, at(0));
    const QJsonObject unlockedNow = achievementRow("racha", at(0));
    // The new rows go both to the server's answer and into the store: the next sign-in must find
    // the same ids again.
    held[ana].add("rewards", earned).add("achievements", unlockedNow);
    pull(PullBuilder().add("rewards", earned).add("achievements", unlockedNow));
    ASSERT_EQ(gains.size(), 1);
    ASSERT_EQ(unlocked, QStringList{"racha"});

    // Signed out (the store emptied) and in again: the same rows come back, nothing is announced.
    ASSERT_FALSE(awaitTask(c.logout(true)).error);
    ASSERT_EQ(c.phase(), AppPhase::signedOut);
    ASSERT_TRUE(store->rewards().isEmpty());
    signIn(c, "ana@verdanel.test");
    // ana-1 and ana-2 are both back and still inside the window, so silence depends on the
    // snapshot being taken again for this session.
    ASSERT_EQ(store->rewards().size(), 2);
    EXPECT_EQ(gains.size(), 1);
    EXPECT_EQ(unlocked, QStringList{"racha"});

    // The session expires (the store kept) and another account signs in, emptying the store: its own
    // rows are not news, nor Ana's when she comes back the same way.
    const auto expire = [&] {
        server.expireToken(c.api()->token());
        putLocalTask("t-unsent");  // its push meets the 401
        ASSERT_TRUE(waitUntil([&] { return c.phase() == AppPhase::signedOut; }));
    };
    expire();
    signIn(c, "bruno@verdanel.test");
    // One row, not three: signing in with another account emptied the kept store.
    ASSERT_EQ(store->rewards().size(), 1);
    expire();
    signIn(c, "ana@verdanel.test");
    ASSERT_EQ(store->rewards().size(), 2);
    EXPECT_EQ(gains.size(), 1);
    EXPECT_EQ(unlocked, QStringList{"racha"});

    // The new session took its snapshot: what arrives now is still announced.
    pull(PullBuilder().add("rewards", rewardRow("ana-3", "habito", 4, at(0))));
    ASSERT_EQ(gains.size(), 2);
    // The four of ana-3 alone, with nothing added from the rows that came with the sign-in.
    EXPECT_EQ(gains[1].amount, 4);
}
