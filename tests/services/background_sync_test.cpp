/*
 * Runs the background sync against a test server and a database that the application keeps open at
 * the same time. A run loads the saved session, pulls from the stored revision through its own
 * connection, schedules reminders and announces new activity. The tests then look at the result
 * through the application's connection, the server's request log and the fake notification
 * facility. The last two tests leave out the server and call the activity functions directly on
 * rows applied to the store.
 */
#include "services/background_sync.h"

#include "data/api_client.h"
#include "data/local_store.h"
#include "services/activity_notices.h"
#include "services/notification_service.h"
#include "services/session_store.h"

#include "support/await_task.h"
#include "support/printed_lines.h"
#include "support/pull_fixtures.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

const QString kPull = QStringLiteral("/sync");

// Builds one row of the activity feed. An empty taskId becomes JSON null, as for entries about a
// list as a whole. The rev given here belongs to the entry and is separate from the revision of
// the pull that carries it; activity_seen is compared with the entry's.
QJsonObject activityRow(const QString& id, qint64 rev, const QString& listId, const QString& taskId,
                        const QString& actor, const QString& kind, const QJsonObject& data = {}) {
    return {{"id", id},       {"list_id", listId}, {"task_id", taskId.isEmpty() ? QJsonValue() : QJsonValue(taskId)},
            {"actor_id", actor}, {"kind", kind},   {"data", data},
            {"at", "2025-03-10T08:00:00.000Z"}, {"rev", rev}};
}

// The members depend on their order: dbPath is built from dir and sessions from secrets, so each
// must follow what it uses. Destruction runs the other way, so the store goes before the directory
// that holds its file.
class BackgroundSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        ana = server.anaId();
        inbox = server.inboxId(ana);
        token = server.issueToken(ana);
        user.id = ana;
        user.displayName = QStringLiteral("Ana");
        // The background run gets the server address, token and user from this saved session and
        // from nowhere else.
        taskResult(sessions.save({server.url(), token, user}));
        // The running application's own connection, open for the whole test.
        app = LocalStore::open(dbPath, clock);
    }
    void TearDown() override { app->dispose(); }

    // Hands over the database path and not the open store, so the run has to open a second
    // connection to the same file.
    bool run() {
        BackgroundSyncSetup setup;
        setup.sessions = &sessions;
        setup.databasePath = dbPath;
        setup.facility = &facility;
        setup.clock = &clock;
        return taskResult(runBackgroundSync(setup));
    }
    // Lists the "since" value of each pull in the order the server received them, which shows
    // where each run resumed.
    QList<qint64> pullSinces() const {
        QList<qint64> out;
        for (const ServerRequest& r : server.requests(kPull)) out << r.queryValue(QStringLiteral("since"))->toLongLong();
        return out;
    }
    QString today() const { return isoDate(clock.today()); }

    TestServer server;
    TempDir dir;
    QString dbPath = dir.path(QStringLiteral("verdanel.db"));
    // Time stands at 09:00 UTC on 10 March 2025, so a reminder for 08:00 the next day is still
    // ahead and can be scheduled.
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC)};
    MemorySecretStore secrets;
    SessionStore sessions{secrets};
    FakeNotificationFacility facility;
    std::unique_ptr<LocalStore> app;
    CurrentUser user;
    QString ana, inbox, token;
};

}  // namespace

TEST_F(BackgroundSyncTest, PullsIntoASecondConnectionWhileTheApplicationKeepsItsOwnOpen) {
    // Leaves one unsent change in the application's queue, which the background run must neither
    // push nor lose.
    app->mutate(QStringLiteral("task"), QStringLiteral("local"), QStringLiteral("upsert"),
                {{QStringLiteral("list_id"), inbox}, {QStringLiteral("title"), QStringLiteral("Sin enviar")}}, ana);
    server.injectChange(ana, QStringLiteral("task"), QStringLiteral("remote"), QStringLiteral("upsert"),
                        {{QStringLiteral("list_id"), inbox}, {QStringLiteral("title"), QStringLiteral("Podar")}});
    server.injectChange(ana, QStringLiteral("reminder"), QStringLiteral("r1"), QStringLiteral("upsert"),
                        {{QStringLiteral("task_id"), QStringLiteral("remote")},
                         {QStringLiteral("remind_at"), QStringLiteral("2025-03-11T08:00:00.000Z")}});

    EXPECT_TRUE(run());

    // A new database has revision 0, so the first pull asks for everything.
    EXPECT_EQ(pullSinces(), QList<qint64>{0});
    EXPECT_TRUE(server.requests(QStringLiteral("/sync/push")).isEmpty()) << "waiting changes stay for the application";
    // The application's connection sees what the second one wrote, and its own change is kept.
    const std::optional<Task> remote = app->task(QStringLiteral("remote"), today());
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->title, QStringLiteral("Podar"));
    EXPECT_TRUE(app->task(QStringLiteral("local"), today()));
    EXPECT_EQ(app->pendingCount(), 1);
    EXPECT_EQ(app->rev(), server.revision());
    // Reminders are scheduled from the pulled rows.
    ASSERT_TRUE(facility.scheduled.contains(QStringLiteral("r1")));
    EXPECT_EQ(facility.scheduled.value(QStringLiteral("r1")).content.title, QStringLiteral("Podar"));
    EXPECT_EQ(facility.scheduled.value(QStringLiteral("r1")).at,
              QDateTime(QDate(2025, 3, 11), QTime(8, 0), Qt::UTC));

    // The second connection is gone: the application writes as before, and the next run pulls
    // from the stored revision.
    app->mutate(QStringLiteral("task"), QStringLiteral("local2"), QStringLiteral("upsert"),
                {{QStringLiteral("list_id"), inbox}, {QStringLiteral("title"), QStringLiteral("Otra")}}, ana);
    // Read after the local edit and before the run: the second pull has to start from exactly this
    // value.
    const qint64 rev = app->rev();
    EXPECT_TRUE(run());
    EXPECT_EQ(pullSinces(), (QList<qint64>{0, rev}));
}

// The background pull's answer is held back while the application pushes an edit and pulls;
// applied after that it would bring back the older title and revision.
TEST_F(BackgroundSyncTest, ALateAnswerNeverOverwritesWhatTheApplicationPulledMeanwhile) {
    server.injectChange(ana, QStringLiteral("task"), QStringLiteral("t"), QStringLiteral("upsert"),
                        {{QStringLiteral("list_id"), inbox}, {QStringLiteral("title"), QStringLiteral("A")}});
    ApiClient api(server.url(), token);
    // The last argument is the revision the pull was asked from. applyPull accepts the answer only
    // while the store is still at that revision, here 0.
    ASSERT_TRUE(app->applyPull(*awaitTask(api.pull(0)).value, ana, 0));
    const qint64 before = app->rev();
    ASSERT_EQ(before, server.revision());

    // The server receives the pull but keeps its answer back until releaseHeld.
    server.addFault({.kind = ServerFault::Kind::HoldAnswer, .method = "GET", .path = kPull});
    BackgroundSyncSetup setup{&sessions, dbPath, &facility, &clock};
    // Starts the run without waiting for it; the handle is kept to learn when it is done.
    const auto background = startTask(runBackgroundSync(setup));
    // The background request must have reached the server before the application edits, or its
    // answer would not be out of date.
    ASSERT_TRUE(waitUntil([&] { return server.heldRequests() == 1; }));

    // The application edits, pushes and pulls while that answer (title "A") waits.
    app->mutate(QStringLiteral("task"), QStringLiteral("t"), QStringLiteral("upsert"),
                {{QStringLiteral("title"), QStringLiteral("B")}}, ana);
    // Does by hand what a sync of the application does: send the queued operations, drop them,
    // then pull from the revision known before.
    QJsonArray mutations;
    QList<qint64> seqs;
    for (const PendingOp& op : app->pendingOps(10)) {
        mutations.append(op.toJson());
        seqs.append(op.seq);
    }
    ASSERT_FALSE(awaitTask(api.push(mutations)).error);
    // Only the operations just sent are dropped, and only after the push returned no error, so a
    // failed push would lose nothing.
    app->removeOps(seqs);
    ASSERT_TRUE(app->applyPull(*awaitTask(api.pull(before)).value, ana, before));
    const qint64 after = app->rev();
    // The store must have moved past the revision the background pull started from; otherwise the
    // late answer would still be valid and the test would prove nothing.
    ASSERT_GT(after, before);

    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return background->done; }));
    // The held answer carries title "A" and was asked from before, but the store is now at after,
    // so it is discarded whole: both the title and the revision stay.
    EXPECT_EQ(app->task(QStringLiteral("t"), today())->title, QStringLiteral("B"));
    EXPECT_EQ(app->rev(), after);

    // Applied directly, the same late answer is refused as well, and so is one going back in revision.
    PullBuilder late;
    late.rev(before).add("tasks", with(taskRow("t", inbox), {{"title", "A"}}));
    // Asked from before while the store stands at after: an ordinary race, reported as false.
    EXPECT_FALSE(app->applyPull(late.build(), ana, before));
    // Here the starting point matches the store, but the answer's own revision is lower than it.
    // That would move the store backwards, so it is an exception and not a plain false.
    EXPECT_THROW(app->applyPull(late.build(), ana, after), std::invalid_argument);
    EXPECT_EQ(app->task(QStringLiteral("t"), today())->title, QStringLiteral("B"));
    EXPECT_EQ(app->rev(), after);
}

TEST_F(BackgroundSyncTest, DoesNothingWithoutASessionOrADatabase) {
    // A session but no database file: the application never ran here.
    const QString missing = dir.path(QStringLiteral("nunca/verdanel.db"));
    BackgroundSyncSetup setup{&sessions, missing, &facility, &clock};
    // Having nothing to do counts as success, so the answer is true.
    EXPECT_TRUE(taskResult(runBackgroundSync(setup)));
    // Opening the store must not create the file or its directory as a side effect.
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A session and an empty database file: the file lost its data, which the application tells
    // the user at its next start; it is neither filled nor written here.
    const QString empty = dir.path(QStringLiteral("vacio/verdanel.db"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(empty).absolutePath()));
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    setup.databasePath = empty;
    {
        PrintedLines lines;
        EXPECT_TRUE(taskResult(runBackgroundSync(setup)));
        EXPECT_EQ(lines.lines(), QStringList{QStringLiteral("backgroundSync: el archivo de datos está vacío")});
    }
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    // No side files may appear next to the empty database either.
    EXPECT_EQ(QDir(QFileInfo(empty).absolutePath()).entryList(QDir::Files), QStringList{"verdanel.db"});

    // No saved session.
    taskResult(sessions.remove());
    // This run uses the fixture's good database, so the session is the one thing it lacks.
    EXPECT_TRUE(run());

    // Covers all three cases above: none of them may reach the server or touch the schedule.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(facility.scheduleCalls.isEmpty());
}

TEST_F(BackgroundSyncTest, AFailedRunIsPrintedAndStillAnswersTrue) {
    // A value set beforehand shows whether the failed run moved the counter.
    app->setMeta(QStringLiteral("activity_seen"), QStringLiteral("7"));
    server.addFault({.kind = ServerFault::Kind::Fail, .method = "GET", .path = kPull, .status = 500,
                     .body = R"({"error":"boom","message":"Se rompió"})"});
    bool answer = false;
    QStringList printed;
    {
        PrintedLines lines;
        answer = run();
        printed = lines.lines();
    }
    EXPECT_TRUE(answer);
    ASSERT_EQ(printed.size(), 1) << printed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(printed[0].startsWith(QStringLiteral("backgroundSync: "))) << printed[0].toStdString();
    // The printed error may describe the failure but must not reveal the session token.
    EXPECT_FALSE(printed[0].contains(token));
    // Nothing is stored from a failed pull, so the next run asks from the same revision again.
    EXPECT_EQ(app->rev(), 0);
    EXPECT_EQ(app->meta(QStringLiteral("activity_seen")), QStringLiteral("7"));
    EXPECT_TRUE(facility.shown.isEmpty());
}

TEST_F(BackgroundSyncTest, AnnouncesNewActivityOfOthersByTheChosenMode) {
    const QString bruno = server.userId(QStringLiteral("bruno@verdanel.test"));
    PullBuilder base;
    // The first answer is a full one with the list, its member, Bruno's profile and one task by
    // each user. Later answers bring just activity and rely on these rows for names and for who
    // created what.
    base.full().rev(10)
        .add("lists", with(listRow("L", "Huerto", ana), {{"emoji", "🌱"}}))
        .add("members", memberRow("L", ana))
        .add("users", userRow(bruno, "Bruno"))
        .add("tasks", with(taskRow("theirs", "L", "Abonar"), {{"created_by", bruno}}))
        .add("tasks", with(taskRow("mine", "L", "Regar"), {{"created_by", ana}}))
        .add("activity", activityRow("a1", 1, "L", "theirs", bruno, "comment_added", {{"title", "Abonar"}}));
    QJsonObject answer = base.build();
    // The handler refers to answer itself, so assigning a new value changes what the next pull
    // returns.
    server.route("GET", kPull, [&](const ServerRequest&, const QString&) { return ServerResponse::json(200, answer); });
    // Prepares the next answer as a partial pull. The lists and tasks already stored stay, because
    // a partial pull holds changes only.
    const auto pullWith = [&](qint64 rev, const QList<QJsonObject>& entries) {
        PullBuilder next;
        next.full(false).rev(rev);
        for (const QJsonObject& e : entries) next.add("activity", e);
        answer = next.build();
    };

    // The first run records where the feed stands and announces nothing.
    EXPECT_TRUE(run());
    // The counter takes the entry's rev 1, not the pull's revision 10.
    EXPECT_EQ(app->meta(QStringLiteral("activity_seen")), QStringLiteral("1"));
    EXPECT_TRUE(facility.shown.isEmpty());

    // "mine" (the default): a comment on a task the user never touched is not announced; a
    // task the user created being completed is.
    pullWith(11, {activityRow("a2", 2, "L", "theirs", bruno, "comment_added", {{"title", "Abonar"}, {"excerpt", "ya"}}),
                  activityRow("a3", 3, "L", "mine", bruno, "task_completed", {{"title", "Regar"}})});
    EXPECT_TRUE(run());
    // Only a3 is shown: a2 is a comment on Bruno's own task, where Ana has neither created, been
    // assigned nor commented.
    ASSERT_EQ(facility.shown.size(), 1);
    EXPECT_EQ(facility.shown[0].first, QStringLiteral("activity:a3"));
    EXPECT_EQ(facility.shown[0].second.title, QStringLiteral("🌱 Huerto"));
    EXPECT_EQ(facility.shown[0].second.body, QStringLiteral("Bruno ha marcado como hecha «Regar»"));
    // The counter passes a2 as well, although it was not announced, so it is not looked at again.
    EXPECT_EQ(app->meta(QStringLiteral("activity_seen")), QStringLiteral("3"));

    // "all": the same kind of comment is announced.
    app->setMeta(QStringLiteral("activity_notify"), QStringLiteral("all"));
    pullWith(12, {activityRow("a4", 4, "L", "theirs", bruno, "comment_added", {{"title", "Abonar"}, {"excerpt", "hecho"}})});
    EXPECT_TRUE(run());
    // Two and not three: switching to "all" does not bring back a2, because its rev 2 is below the
    // stored 3.
    ASSERT_EQ(facility.shown.size(), 2);
    EXPECT_EQ(facility.shown[1].first, QStringLiteral("activity:a4"));
    EXPECT_EQ(facility.shown[1].second.body, QStringLiteral("Bruno ha comentado en «Abonar»: hecho"));
}

TEST_F(BackgroundSyncTest, ActivityChecksKeepTheirCountersAndLimits) {
    const QString bruno = QStringLiteral("bruno");
    QList<QJsonObject> entries;
    // Entries e1 to e7 by Bruno get revs 1 to 7, and Ana's own entry follows with 8, which makes 8
    // the highest rev in the store.
    for (int i = 1; i <= 7; ++i)
        entries << activityRow(QStringLiteral("e%1").arg(i), i, "L", "t", bruno, "task_created", {{"title", "T"}});
    entries << activityRow("own", 8, "L", "t", ana, "task_created", {{"title", "T"}});
    PullBuilder pull;
    pull.full().rev(8).add("lists", listRow("L", "Huerto", ana)).add("members", memberRow("L", ana))
        .add("tasks", taskRow("t", "L"));
    for (const QJsonObject& e : entries) pull.add("activity", e);
    app->applyPull(pull.build(), ana);

    NotificationService notifications(facility, clock);
    taskResult(notifications.init());
    // Calls the check directly on the stored rows, so each step below depends on nothing but the
    // two meta values set before it.
    const auto check = [&] { announceNewActivity(*app, notifications, user, today()); };

    // Seen above everything stored (the table was emptied): lowered, nothing shown.
    app->setMeta(QStringLiteral("activity_seen"), QStringLiteral("50"));
    check();
    // 50 is lowered to 8. Left as it was, it would hide every new entry until the feed had passed
    // 50.
    EXPECT_EQ(app->meta(QStringLiteral("activity_seen")), QStringLiteral("8"));
    // Unreadable: treated as absent.
    app->setMeta(QStringLiteral("activity_seen"), QStringLiteral("siete"));
    check();
    // An absent counter means a first run: it is set to the newest entry and the seven older ones
    // by Bruno are not announced.
    EXPECT_EQ(app->meta(QStringLiteral("activity_seen")), QStringLiteral("8"));
    EXPECT_TRUE(facility.shown.isEmpty());

    // "off": the counter moves, nothing is shown.
    app->setMeta(QStringLiteral("activity_notify"), QStringLiteral("off"));
    app->setMeta(QStringLiteral("activity_seen"), QStringLiteral("0"));
    check();
    // The counter has to move even when announcing is off, or turning it on later would bring up
    // all the old entries at once.
    EXPECT_EQ(app->meta(QStringLiteral("activity_seen")), QStringLiteral("8"));
    EXPECT_TRUE(facility.shown.isEmpty());

    // Seven entries by others at once: the five oldest are shown, the rest never; the user's own
    // entry is not among them.
    app->setMeta(QStringLiteral("activity_notify"), QStringLiteral("all"));
    app->setMeta(QStringLiteral("activity_seen"), QStringLiteral("0"));
    // With the counter at 0 all eight entries are new. Ana's own is left out, and of the other
    // seven e1 to e5 fit the limit of five.
    check();
    QStringList ids;
    for (const auto& [id, content] : facility.shown) ids << id;
    EXPECT_EQ(ids, (QStringList{"activity:e1", "activity:e2", "activity:e3", "activity:e4", "activity:e5"}));
    EXPECT_EQ(facility.shown[0].second.body, QStringLiteral("Alguien ha añadido «T»")) << "no profile for the actor";
    // A repeated check adds nothing, so the counter has also passed e6 and e7, which were cut off
    // by the limit.
    check();
    EXPECT_EQ(facility.shown.size(), 5);
}

TEST_F(BackgroundSyncTest, WhichActivityConcernsTheUser) {
    const QString other = QStringLiteral("otro");
    PullBuilder pull;
    // Ana owns one list and is an editor in the other. The four tasks in the shared list differ in
    // a single point each: created by her, assigned to her, commented on by her, or none of these.
    pull.full().rev(1)
        .add("lists", listRow("owned", "Mía", ana)).add("members", memberRow("owned", ana))
        .add("lists", listRow("shared", "Compartida", other)).add("members", memberRow("shared", ana, "editor"))
        .add("tasks", with(taskRow("byMe", "shared"), {{"created_by", ana}}))
        .add("tasks", with(taskRow("toMe", "shared"), {{"created_by", other}, {"assignee_id", ana}}))
        .add("tasks", with(taskRow("commented", "shared"), {{"created_by", other}}))
        .add("tasks", with(taskRow("untouched", "shared"), {{"created_by", other}}))
        .add("comments", with(commentRow("c1", "commented", "shared"), {{"user_id", ana}}))
        .add("comments", with(commentRow("c2", "untouched", "shared"), {{"user_id", other}}));
    app->applyPull(pull.build(), ana);

    // An assignment counts by the assignee_id in the entry's data, so byMe given to someone else
    // does not concern Ana although she created it. A new member concerns the list's owner only.
    // Completion counts for tasks she created or was assigned, while a comment also counts where
    // she has commented before. An unknown list or task, or an entry without a task, gives false.
    struct Case {
        const char* kind;
        QString list;
        QString task;
        QJsonObject data;
        bool concerns;
    } cases[] = {
        {"task_assigned", "shared", "untouched", {{"assignee_id", ana}}, true},
        {"task_assigned", "shared", "byMe", {{"assignee_id", other}}, false},
        {"member_joined", "owned", {}, {}, true},
        {"member_joined", "shared", {}, {}, false},
        {"member_joined", "gone", {}, {}, false},
        {"task_completed", "shared", "byMe", {}, true},
        {"task_completed", "shared", "toMe", {}, true},
        {"task_completed", "shared", "commented", {}, false},
        {"comment_added", "shared", "commented", {}, true},
        {"comment_added", "shared", "untouched", {}, false},
        {"comment_added", "shared", "missing", {}, false},
        {"task_deleted", "shared", {}, {}, false},
    };
    for (const Case& c : cases) {
        Activity entry;
        entry.id = QStringLiteral("x");
        entry.listId = c.list;
        // An empty name leaves taskId unset, as in an entry that refers to no task.
        if (!c.task.isEmpty()) entry.taskId = c.task;
        // The actor is someone else in each case, so the result depends on the relation to the
        // list or task alone.
        entry.actorId = other;
        entry.kind = QString::fromLatin1(c.kind);
        entry.data = c.data;
        EXPECT_EQ(activityConcernsUser(*app, entry, ana, today()), c.concerns) << c.kind << " " << c.task.toStdString();
    }
}
