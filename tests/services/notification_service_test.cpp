/*
 * Checks what the notification service asks of a facility, using a fake that records calls and
 * shows nothing. `reschedule` receives the complete set of reminders and habits, works out what is
 * still due and cancels what is no longer wanted; activity notices are shown immediately; taps
 * come back as payloads and become `ReminderAction` signals. The clock and the zone name are
 * injected, and `init` has to finish before anything else is asked. Expected times are written as
 * local times of the process or directly in UTC, and the local ones assume that the process runs
 * in Europe/Madrid.
 */
#include "services/notification_service.h"

#include "core/dates.h"

#include "support/await_task.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <time.h>

using namespace verdanel;
using verdanel::test::taskResult;

namespace {

// Read in the zone of the process, not in the zone given to the service; the difference matters
// where a test uses another zone.
QDateTime local(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// The task id follows from the reminder id ("r1" gives "task-r1"), so payloads can be predicted.
// List and notes stay unset.
ReminderNotice reminder(const QString& id, const QDateTime& at) {
    ReminderNotice r;
    r.reminderId = id;
    r.remindAt = at;
    r.taskId = QStringLiteral("task-") + id;
    r.taskTitle = QStringLiteral("Llamar a Ana");
    return r;
}

// Days count from 1 for Monday to 7 for Sunday, and the default is every day.
HabitReminder habit(const QString& id, const QString& time, QList<int> days = {1, 2, 3, 4, 5, 6, 7}) {
    HabitReminder h;
    h.habitId = id;
    h.name = QStringLiteral("Leer");
    h.reminderTime = time;
    h.daysOfWeek = std::move(days);
    return h;
}

// For comparisons where the order of the ids does not matter.
QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// The service works with the clock and the facility, so it is declared last: members are built in
// this order and destroyed in reverse.
struct Fixture {
    FakeClock clock;
    FakeNotificationFacility facility;
    NotificationService service;

    explicit Fixture(QDateTime now, QByteArray zone = "Europe/Madrid")
        : clock(now), service(facility, clock, [zone] { return zone; }) {
        // Runs the asynchronous `init` to its end, so that a test starts with a ready service.
        taskResult(service.init());
    }
};

}  // namespace

TEST(NotificationService, ReschedulesByDifference) {
    Fixture f(local(2025, 3, 3, 9, 0));
    f.service.reschedule({reminder("a", local(2025, 3, 3, 9, 30)), reminder("b", local(2025, 3, 3, 10, 0))}, {});
    EXPECT_EQ(sorted(f.facility.pendingIds()), (QStringList{"a", "b"}));

    // An hour later "a" is due one minute ago: neither scheduled nor kept.
    f.clock.set(local(2025, 3, 3, 9, 31));
    // Leaves only the calls of the second round to be checked.
    f.facility.scheduleCalls.clear();
    f.service.reschedule({reminder("a", local(2025, 3, 3, 9, 30)), reminder("b", local(2025, 3, 3, 10, 0))}, {});
    // "b" is placed again although it was already pending; scheduling the same id twice leaves one
    // entry.
    EXPECT_EQ(f.facility.scheduleCalls, QStringList{"b"});
    // The list was not cleared before, so this also shows that the first round cancelled nothing.
    EXPECT_EQ(f.facility.cancelled, QStringList{"a"});

    // The same data again: same ids, nothing cancelled.
    f.facility.cancelled.clear();
    f.service.reschedule({reminder("b", local(2025, 3, 3, 10, 0))}, {});
    EXPECT_TRUE(f.facility.cancelled.isEmpty());
    EXPECT_EQ(f.service.scheduledIds(), QSet<QString>{"b"});

    // After cancelAll nothing placed before is cancelled again.
    f.service.cancelAll();
    EXPECT_EQ(f.facility.cancelAllCalls, 1);
    // `cancelAll` made the service forget its ids. If it still knew "b", this empty round would
    // cancel it a second time.
    f.service.reschedule({}, {});
    EXPECT_TRUE(f.facility.cancelled.isEmpty());
}

// The body is built from the parts that exist: list with emoji and first line of the notes, list
// alone, or "Recordatorio" when there is neither.
TEST(NotificationService, TaskReminderContent) {
    Fixture f(local(2025, 3, 3, 9, 0));
    ReminderNotice plain = reminder("r1", local(2025, 3, 3, 12, 0));
    ReminderNotice full = reminder("r2", local(2025, 3, 3, 12, 0));
    full.listName = QStringLiteral("Casa");
    full.listEmoji = QStringLiteral("🏠");
    // Only the text before the line break may appear, without the carriage return.
    full.taskNotes = QStringLiteral("Primera línea\r\nsegunda");
    ReminderNotice noEmoji = reminder("r3", local(2025, 3, 3, 12, 0));
    noEmoji.listName = QStringLiteral("Casa");
    f.service.reschedule({plain, full, noEmoji}, {});

    const NotificationContent a = f.facility.scheduled.value("r1").content;
    EXPECT_EQ(a.title, QStringLiteral("Llamar a Ana"));
    EXPECT_EQ(a.body, QStringLiteral("Recordatorio"));
    // Compared as an object, so the order of the keys in the text is free.
    EXPECT_EQ(QJsonDocument::fromJson(a.payload.toUtf8()).object(),
              (QJsonObject{{"task", "task-r1"}, {"reminder", "r1"}}));
    ASSERT_EQ(a.buttons.size(), 2);
    EXPECT_EQ(a.buttons[0].actionId, QStringLiteral("complete"));
    EXPECT_EQ(a.buttons[0].label, QStringLiteral("Hecha"));
    EXPECT_EQ(a.buttons[1].actionId, QStringLiteral("snooze"));
    EXPECT_EQ(a.buttons[1].label, QStringLiteral("Posponer 10 min"));
    EXPECT_EQ(f.facility.scheduled.value("r1").at, local(2025, 3, 3, 12, 0).toUTC());
    EXPECT_EQ(f.facility.scheduled.value("r2").content.body, QStringLiteral("🏠 Casa · Primera línea"));
    // With no emoji and no notes, no leading space or separator is left over.
    EXPECT_EQ(f.facility.scheduled.value("r3").content.body, QStringLiteral("Casa"));
}

// Habits are placed for today and the next two days, leaving out times already past and days not
// chosen. The id ends in the date without leading zeros, which gives each day its own entry.
TEST(NotificationService, HabitRemindersForTheNextThreeDays) {
    const QList<int> weekdays{1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        QDateTime now;
        HabitReminder habit;
        QStringList ids;
    };
    HabitReminder weekly = habit("w", "20:00", {1});
    weekly.period = QStringLiteral("weekly");
    HabitReminder archived = habit("x", "20:00");
    archived.archived = true;
    HabitReminder noTime = habit("n", "");
    // A time that is missing altogether, unlike the malformed texts in the table.
    noTime.reminderTime.reset();
    // Expected ids are listed in sorted order, as they are compared with a sorted list. "7:5"
    // means 07:05. In "7:05:99" the third piece is ignored, and at 23:00 today's 07:05 is over, so
    // two days remain. A time without a colon or with a word for the hour places nothing.
    const Case cases[] = {
        // Saturday: only Monday (day offset 2) is one of its days.
        {"saturday", local(2025, 3, 8, 10, 0), habit("h", "07:30", weekdays), {"habit:h:2025-3-10"}},
        // Friday 08:00: Friday has passed, the weekend is not its days, Monday is too far.
        {"friday", local(2025, 3, 7, 8, 0), habit("h", "07:30", weekdays), {}},
        {"one-digit", local(2025, 3, 3, 7, 0), habit("h", "7:5"), {"habit:h:2025-3-3", "habit:h:2025-3-4", "habit:h:2025-3-5"}},
        {"extra pieces", local(2025, 3, 3, 23, 0), habit("h", "7:05:99"), {"habit:h:2025-3-4", "habit:h:2025-3-5"}},
        {"no colon", local(2025, 3, 3, 7, 0), habit("h", "0730"), {}},
        {"not a number", local(2025, 3, 3, 7, 0), habit("h", "siete:30"), {}},
        {"archived", local(2025, 3, 3, 7, 0), archived, {}},
        {"no time", local(2025, 3, 3, 7, 0), noTime, {}},
        // Weekly habits are reminded on each of the three days, whatever their days.
        {"weekly", local(2025, 3, 3, 7, 0), weekly, {"habit:w:2025-3-3", "habit:w:2025-3-4", "habit:w:2025-3-5"}},
    };
    for (const Case& c : cases) {
        // A new service for each case, so no id from the previous habit is pending.
        Fixture f(c.now);
        f.service.reschedule({}, {c.habit});
        EXPECT_EQ(sorted(f.facility.pendingIds()), c.ids) << c.name;
    }

    Fixture f(local(2025, 3, 3, 7, 0));
    f.service.reschedule({}, {habit("h", "7:5")});
    const auto entry = f.facility.scheduled.value("habit:h:2025-3-3");
    EXPECT_EQ(entry.at, local(2025, 3, 3, 7, 5).toUTC());
    EXPECT_EQ(entry.content.title, QStringLiteral("Leer"));
    EXPECT_EQ(entry.content.body, QStringLiteral("Hábito pendiente"));
    EXPECT_EQ(QJsonDocument::fromJson(entry.content.payload.toUtf8()).object(), (QJsonObject{{"habit", "h"}}));
}

// 01:00 on 3 March in Madrid is 00:00 UTC and still 19:00 on 2 March in New York (UTC-5). Today's
// 20:00 there is thus an hour away: the id carries 2 March and the instant is 01:00 UTC on the
// 3rd.
TEST(NotificationService, HabitTimesFollowTheSystemZoneOrMadrid) {
    const QDateTime now = local(2025, 3, 3, 1, 0);
    Fixture york(now, "America/New_York");
    EXPECT_EQ(york.service.timezone(), QStringLiteral("America/New_York"));
    york.service.reschedule({}, {habit("h", "20:00")});
    EXPECT_EQ(york.facility.scheduled.value("habit:h:2025-3-2").at,
              QDateTime(QDate(2025, 3, 3), QTime(1, 0), Qt::UTC));

    // An empty name and an unknown zone both fall back to Madrid, where 20:00 in winter is 19:00
    // UTC.
    for (const QByteArray zone : {QByteArray(), QByteArray("Mars/Olympus")}) {
        Fixture f(now, zone);
        EXPECT_EQ(f.service.timezone(), QStringLiteral("Europe/Madrid"));
        f.service.reschedule({}, {habit("h", "20:00")});
        EXPECT_EQ(f.facility.scheduled.value("habit:h:2025-3-3").at,
                  QDateTime(QDate(2025, 3, 3), QTime(19, 0), Qt::UTC));
    }
}

// Runs a test in another time zone and gives the process its own zone back afterwards.
struct ScopedZone {
    QByteArray before;
    // `qgetenv` gives an empty array both for an unset and for an empty TZ, so the difference is
    // kept apart to restore it exactly.
    bool had;
    explicit ScopedZone(const char* zone) : before(qgetenv("TZ")), had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        // Makes the C library read TZ again; changing the variable alone may leave the old zone in
        // use.
        tzset();
    }
    // Also runs when a failed ASSERT leaves the block early, so later tests do not inherit the
    // zone.
    ~ScopedZone() {
        if (had)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        tzset();
    }
};

// An hour the clocks skip when they go forward does not exist that night: the reminder moves on by
// the length of the gap, as a task's reminder set at that hour does, and the other days keep theirs.
TEST(NotificationService, AHabitReminderInTheHourTheClocksSkipStillComes) {
    {
        // Comes first in the block, because the local times below are read in the process zone.
        // The block ends before the Madrid half, which needs the original zone back.
        ScopedZone zone("America/Los_Angeles");
        FakeClock clock(QDateTime(QDate(2026, 3, 7), QTime(20, 0)));  // Saturday evening, standard time
        FakeNotificationFacility facility;
        NotificationService service(facility, clock);  // the system's zone, from TZ
        taskResult(service.init());
        // Everything after this depends on the zone having been picked up from TZ.
        ASSERT_EQ(service.timezone(), QStringLiteral("America/Los_Angeles"));
        service.reschedule({}, {habit("h", "02:30")});
        // Two ids and not three: at 20:00 on Saturday, that day's 02:30 is over.
        EXPECT_EQ(sorted(facility.pendingIds()), (QStringList{"habit:h:2026-3-8", "habit:h:2026-3-9"}));
        // 02:30 read in standard time (UTC-8) is 03:30 daylight time.
        EXPECT_EQ(facility.scheduled.value("habit:h:2026-3-8").at, QDateTime(QDate(2026, 3, 8), QTime(10, 30), Qt::UTC));
        // The day after the change is ordinary again: 02:30 at UTC-7 is 09:30 UTC.
        EXPECT_EQ(facility.scheduled.value("habit:h:2026-3-9").at, QDateTime(QDate(2026, 3, 9), QTime(9, 30), Qt::UTC));
        // Habits and task reminders must agree on the skipped hour, so the shared date helper has
        // to give the same instant.
        EXPECT_EQ(dates::localDateTime(QDate(2026, 3, 8), 2, 30).toUTC(),
                  facility.scheduled.value("habit:h:2026-3-8").at);
    }
    // Confirms that the zone was restored, which the rest of this test relies on.
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Madrid"));

    // Madrid's night: the last Sunday of March, 02:30 read in winter time (UTC+1) is 03:30 summer time.
    Fixture madrid(QDateTime(QDate(2026, 3, 28), QTime(12, 0)));
    madrid.service.reschedule({}, {habit("h", "2:30")});
    EXPECT_EQ(sorted(madrid.facility.pendingIds()), (QStringList{"habit:h:2026-3-29", "habit:h:2026-3-30"}));
    EXPECT_EQ(madrid.facility.scheduled.value("habit:h:2026-3-29").at,
              QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC));
    // From the next day on, summer time applies: 02:30 at UTC+2 is 00:30 UTC.
    EXPECT_EQ(madrid.facility.scheduled.value("habit:h:2026-3-30").at,
              QDateTime(QDate(2026, 3, 30), QTime(0, 30), Qt::UTC));
}

// One id that the facility rejects does not stop the others. Without a facility the service never
// becomes ready, and its calls do nothing instead of failing.
TEST(NotificationService, FailuresAndAMissingFacility) {
    Fixture f(local(2025, 3, 3, 9, 0));
    f.facility.failingIds = {"bad"};
    f.service.reschedule({reminder("bad", local(2025, 3, 3, 10, 0)), reminder("ok", local(2025, 3, 3, 11, 0))}, {});
    EXPECT_EQ(f.facility.pendingIds(), QStringList{"ok"});

    FakeClock clock(local(2025, 3, 3, 9, 0));
    FakeNotificationFacility none;
    // Has to be set before `init`, which decides whether the service is ready.
    none.available = false;
    NotificationService off(none, clock, [] { return QByteArray("Europe/Madrid"); });
    taskResult(off.init());
    EXPECT_FALSE(off.isReady());
    off.reschedule({reminder("a", local(2025, 3, 3, 10, 0))}, {habit("h", "20:00")});
    off.showActivity("x", "k", std::nullopt, std::nullopt);
    off.cancelAll();
    EXPECT_TRUE(none.scheduleCalls.isEmpty());
    EXPECT_TRUE(none.shown.isEmpty());
    EXPECT_EQ(none.cancelAllCalls, 0);
}

// The title is the list name, or the application name when none is given. Without a task the
// payload stays empty, so a tap on such a notice leads nowhere in particular. The "activity:"
// prefix keeps these ids apart from those of reminders.
TEST(NotificationService, ActivityNotices) {
    Fixture f(local(2025, 3, 3, 9, 0));
    f.service.showActivity("Ana completó «Pan»", "act1", QStringLiteral("t1"), QStringLiteral("🛒 Compra"));
    f.service.showActivity("Ana creó una lista", "act2", std::nullopt, std::nullopt);
    ASSERT_EQ(f.facility.shown.size(), 2);
    EXPECT_EQ(f.facility.shown[0].first, QStringLiteral("activity:act1"));
    EXPECT_EQ(f.facility.shown[0].second.title, QStringLiteral("🛒 Compra"));
    EXPECT_EQ(f.facility.shown[0].second.body, QStringLiteral("Ana completó «Pan»"));
    EXPECT_EQ(QJsonDocument::fromJson(f.facility.shown[0].second.payload.toUtf8()).object(), (QJsonObject{{"task", "t1"}}));
    EXPECT_EQ(f.facility.shown[1].second.title, QStringLiteral("Verdanel"));
    EXPECT_TRUE(f.facility.shown[1].second.payload.isEmpty());
    EXPECT_TRUE(f.facility.shown[1].second.buttons.isEmpty());
}

// A response counts only if it names a task or a habit as text. The action may come from the
// payload or from the pressed button; an empty action id, or one that repeats the payload, is a
// plain tap. Fields of another type are treated as absent, so a task of 5 leaves just the habit.
TEST(NotificationService, ParsesReminderResponses) {
    const QString withSnooze = QStringLiteral(R"({"task":"t1","reminder":"r1","action":"snooze"})");
    const QString taskOnly = QStringLiteral(R"({"task":"t1","reminder":"r1"})");
    struct Case {
        QString payload;
        QString actionId;
        std::optional<QString> task, habit, action;
        bool some;
    } cases[] = {
        {withSnooze, "", "t1", std::nullopt, "snooze", true},
        {taskOnly, "complete", "t1", std::nullopt, "complete", true},
        {taskOnly, taskOnly, "t1", std::nullopt, std::nullopt, true},  // a body tap repeats the payload
        {taskOnly, "", "t1", std::nullopt, std::nullopt, true},
        {R"({"habit":"h1"})", "", std::nullopt, "h1", std::nullopt, true},
        {R"({"task":5,"habit":"h1","action":7})", "", std::nullopt, "h1", std::nullopt, true},
        {R"({"reminder":"r1"})", "complete", {}, {}, {}, false},
        {"", "complete", {}, {}, {}, false},
        {"[1,2]", "", {}, {}, {}, false},
        {"{no json", "", {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        const auto a = NotificationService::parseReminderResponse(c.payload, c.actionId);
        ASSERT_EQ(a.has_value(), c.some) << c.payload.toStdString();
        // For a rejected response there is nothing more to compare.
        if (!a) continue;
        EXPECT_EQ(a->task, c.task) << c.payload.toStdString();
        EXPECT_EQ(a->habit, c.habit) << c.payload.toStdString();
        EXPECT_EQ(a->action, c.action) << c.payload.toStdString();
    }
}

// A tap that launched the application is held back until `deliverLaunchAction`, so that a listener
// can connect first, and is then handed over once.
TEST(NotificationService, TapsBecomeActionsAndTheLaunchTapIsDeliveredOnce) {
    FakeClock clock(local(2025, 3, 3, 9, 0));
    FakeNotificationFacility facility;
    // Set before `init`, as it would be when a tap starts the application.
    facility.launchActivation = NotificationActivation{R"({"habit":"h1"})", QString()};
    NotificationService service(facility, clock, [] { return QByteArray("Europe/Madrid"); });
    taskResult(service.init());
    QSignalSpy spy(&service, &NotificationService::action);

    emit facility.activated({R"({"task":"t1","reminder":"r1"})", QStringLiteral("complete")});
    // Names neither task nor habit, so no signal may follow.
    emit facility.activated({R"({"reminder":"r1"})", QStringLiteral("complete")});
    service.deliverLaunchAction();
    service.deliverLaunchAction();
    // Four calls but two signals: the valid tap and one launch tap. The reminder without a task
    // and the second delivery add nothing.
    ASSERT_EQ(spy.size(), 2);
    const auto first = spy.at(0).at(0).value<ReminderAction>();
    EXPECT_EQ(first.task, QStringLiteral("t1"));
    EXPECT_EQ(first.action, QStringLiteral("complete"));
    const auto launch = spy.at(1).at(0).value<ReminderAction>();
    EXPECT_EQ(launch.habit, QStringLiteral("h1"));
    EXPECT_EQ(launch.action, std::nullopt);
}
