// My Day: the day planned from the suggestions, a task's detail given a reminder and a weekly
// repeat, then completed: its next occurrence follows a week later, here and on the server.
#include "journey.h"

#include "ui/tasks/task_tile.h"

#include <QAbstractButton>

using namespace verdanel;
using namespace verdanel::test;

using MyDayJourney = Journey;

namespace {

std::optional<Task> openTaskTitled(AppController& c, const QString& title) {
    for (const Task& t : c.plainTasks())
        if (t.title == title && !t.isCompleted()) return t;
    return std::nullopt;
}

}  // namespace

TEST_F(MyDayJourney, ASuggestionPlannedForTodayRepeatsWeeklyAndItsNextOccurrenceFollows) {
    seedDemoAccount(server, clock.today());
    launch(app);
    signInAsAna();
    ASSERT_TRUE(settled());
    const std::optional<Task> plumber = openTaskTitled(*app.controller, QStringLiteral("Llamar al fontanero"));
    const std::optional<Task> seeds = openTaskTitled(*app.controller, QStringLiteral("Comprar semillas"));
    ASSERT_TRUE(plumber && seeds);
    ASSERT_FALSE(app.controller->task(plumber->id)->inMyDay);

    // Plan the day: today's task and one of the coming days, from the suggestions.
    openFromSidebar(keys::navMyDay());
    click(waitFor(keys::suggestionsButton()));
    ASSERT_TRUE(waitFor(keys::suggestionsPanel()));
    for (const QString& id : {plumber->id, seeds->id}) {
        QWidget* add = waitFor(keys::suggestionAdd(id));
        ASSERT_TRUE(add) << id.toStdString();
        click(add);
    }
    EXPECT_TRUE(app.controller->task(plumber->id)->inMyDay);
    EXPECT_TRUE(app.controller->task(seeds->id)->inMyDay);
    QTest::keyClick(findVisibleByKey(keys::suggestionsPanel()), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !findVisibleByKey(keys::suggestionsPanel()); }));
    auto* tile = qobject_cast<TaskTile*>(waitFor(keys::taskRow(plumber->id)));
    ASSERT_TRUE(tile);
    EXPECT_TRUE(waitFor(keys::taskRow(seeds->id)));
    ASSERT_TRUE(waitUntil([&] { return server.rowCount(me(), QStringLiteral("my_day")) == 3; }, 10000));

    // The detail: a reminder for tomorrow morning and a weekly repeat on today's weekday.
    click(tile, Qt::LeftButton, regionRect(tile, keys::taskCheck()).topRight() + QPoint(120, 4));
    ASSERT_TRUE(waitFor(keys::taskDetail()));
    click(waitFor(keys::detailAdd()));
    ASSERT_TRUE(pickMenuValue(QStringLiteral("reminder")));
    click(waitFor(keys::reminderChoice(u"manana")));
    ASSERT_TRUE(waitUntil([&] { return app.controller->reminders(plumber->id).size() == 1; }));
    EXPECT_EQ(app.controller->reminders(plumber->id).first().remindAt,
              QDateTime(clock.today().addDays(1), QTime(9, 0)).toUTC());

    click(waitFor(keys::detailAdd()));
    ASSERT_TRUE(pickMenuValue(QStringLiteral("repeat")));
    auto* weekly = qobject_cast<QAbstractButton*>(waitFor(keys::repeatChoice(2)));
    ASSERT_TRUE(weekly);
    EXPECT_TRUE(weekly->text().startsWith(QStringLiteral("Cada semana"))) << weekly->text().toStdString();
    click(weekly);
    ASSERT_TRUE(waitUntil([&] { return app.controller->task(plumber->id)->recurrence.has_value(); }));
    EXPECT_TRUE(app.controller->task(plumber->id)->recurrence->startsWith(QStringLiteral("FREQ=WEEKLY")));
    ASSERT_TRUE(waitFor(keys::repeatRow()));

    // Done: the next occurrence, due a week later with its reminder moved along.
    click(waitFor(keys::detailCheck()));
    ASSERT_TRUE(waitUntil([&] { return app.controller->task(plumber->id)->isCompleted(); }));
    std::optional<Task> next;
    ASSERT_TRUE(waitUntil([&] {
        next = openTaskTitled(*app.controller, QStringLiteral("Llamar al fontanero"));
        return next.has_value();
    }));
    EXPECT_NE(next->id, plumber->id);
    EXPECT_EQ(next->dueDate, clock.today().addDays(7));
    EXPECT_TRUE(next->recurrence.has_value());
    ASSERT_EQ(app.controller->reminders(next->id).size(), 1);
    EXPECT_EQ(app.controller->reminders(next->id).first().remindAt,
              QDateTime(clock.today().addDays(8), QTime(9, 0)).toUTC());

    // The server made the same occurrence under the same id, and the inbox lists it.
    ASSERT_TRUE(settled());
    const QJsonObject held = server.row(me(), QStringLiteral("tasks"), next->id);
    EXPECT_EQ(held.value(QStringLiteral("due_date")).toString(), clock.today().addDays(7).toString(Qt::ISODate));
    EXPECT_TRUE(server.row(me(), QStringLiteral("tasks"), plumber->id).value(QStringLiteral("completed_at")).isString());
    EXPECT_EQ(server.rowCount(me(), QStringLiteral("reminders")), 2);
    openFromSidebar(keys::navListRow(server.inboxId(me())));
    EXPECT_TRUE(waitFor(keys::taskRow(next->id)));
}
