// Habits: one made in the editor for the morning, ticked on two days running: its row shows the
// streak and the progress page counts it in the week.
#include "journey.h"

#include "core/day_moments.h"
#include "ui/habits/habit_day_summary.h"
#include "ui/kit/elided_line.h"

#include <QLabel>
#include <algorithm>

using namespace verdanel;
using namespace verdanel::test;

using HabitsJourney = Journey;

namespace {

// The visible texts painted inside `root` (kit text blocks carry theirs as accessible names).
QStringList textsIn(QWidget* root) {
    QStringList out;
    if (!root) return out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root)) continue;
        if (auto* line = qobject_cast<ElidedLine*>(w)) out << line->text();
        else if (auto* label = qobject_cast<QLabel*>(w)) out << label->text();
        else if (!w->accessibleName().isEmpty()) out << w->accessibleName();
    }
    return out;
}

}  // namespace

TEST_F(HabitsJourney, AMorningHabitTickedTwoDaysRunningShowsItsStreakAndCountsInTheWeek) {
    const QDate today = clock.today();
    clock.setLocal(today.addDays(-1), QTime(11, 0));
    seedDemoAccount(server, clock.today());
    launch(app);
    signInAsAna();
    ASSERT_TRUE(settled());

    // Yesterday: a new habit for the morning, ticked off.
    click(waitFor(keys::navHabits()));
    click(waitFor(keys::habitsAdd()));
    ASSERT_TRUE(waitFor(keys::habitEditor()));
    typeInto(keys::habitNameField(), QStringLiteral("Estirar 🧘 & <b>respirar</b>"));
    const QString morning = builtInHabitMoments().first().id;
    click(waitFor(keys::habitMoment(morning)));
    click(waitFor(keys::habitSave()));
    ASSERT_TRUE(waitUntil([&] { return !findVisibleByKey(keys::habitEditor()); }));
    QString id;
    ASSERT_TRUE(waitUntil([&] {
        for (const Habit& h : app.controller->habits())
            if (h.name == QStringLiteral("Estirar 🧘 & <b>respirar</b>")) id = h.id;
        return !id.isEmpty();
    }));
    for (const Habit& h : app.controller->habits())
        if (h.id == id) EXPECT_EQ(h.moments, QStringList{morning});
    EXPECT_TRUE(waitFor(keys::habitsGroup(morning)));
    click(waitFor(keys::habitCheck(id)));
    ASSERT_TRUE(waitUntil([&] { return server.rowCount(me(), QStringLiteral("habit_logs")) == 1; }, 10000));

    // Today: the page opened again reads the new day; ticked once more.
    clock.setLocal(today, QTime(11, 0));
    openFromSidebar(keys::navMyDay());
    click(waitFor(keys::navHabits()));
    ASSERT_TRUE(waitFor(keys::habitCheck(id)));
    click(waitFor(keys::habitCheck(id)));
    ASSERT_TRUE(waitUntil([&] { return server.rowCount(me(), QStringLiteral("habit_logs")) == 2; }, 10000));
    // The day's summary names it as the best streak.
    auto* summary = qobject_cast<_DaySummary*>(waitFor(keys::habitsProgress()));
    ASSERT_TRUE(summary);
    EXPECT_TRUE(waitUntil([&] {
        summary = qobject_cast<_DaySummary*>(findVisibleByKey(keys::habitsProgress()));
        return summary && summary->statCaptions().contains(QStringLiteral("Racha: Estirar 🧘 & <b>respirar</b>"));
    })) << (summary ? summary->statCaptions().join(u'|').toStdString() : std::string());

    // The progress page: the habit in this week, with its streak.
    click(waitFor(keys::navHistory()));
    QWidget* item = waitFor(keys::progressHabit(id));
    ASSERT_TRUE(item);
    const QStringList shown = textsIn(item);
    EXPECT_TRUE(shown.contains(QStringLiteral("Estirar 🧘 & <b>respirar</b>"))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString& s) { return s.startsWith(QStringLiteral("Racha actual 2")); }))
        << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("—"))) << shown.join(u'|').toStdString();
}
