// Today's habits on My Day: which habits belong, the card's entries around the current moment, the
// rows' texts, the card over a window ticking, adding and opening steps, and the card on a My Day
// without tasks.
#include "state/task_ops_fixture.h"

#include "core/day_moments.h"
#include "core/habit_fixtures.h"
#include "core/habit_calendar.h"
#include "support/ui_driver.h"
#include "ui/habits/my_day_habits_card.h"
#include "ui/harness.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/keys.h"
#include "ui/navigator_window.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"

#include <QApplication>
#include <QImage>
#include <QMenu>

using namespace verdanel;
using namespace verdanel::test;

namespace {

const QString kMorning = QString::fromLatin1(kMorningMomentId);
const QString kAfternoon = QString::fromLatin1(kAfternoonMomentId);
const QString kNight = QString::fromLatin1(kNightMomentId);
const QDate kTuesday(2025, 7, 15);

// The id doubles as the name, so the texts from shape() can be read back to the habits. By default
// the habit is daily and tied to no moment.
Habit habit(const QString& id, const QStringList& moments = {}, const QString& period = QStringLiteral("daily")) {
    Habit h;
    h.id = id;
    h.name = id;
    h.moments = moments;
    h.period = period;
    return h;
}

// The habit's log of the day (the period key plays no part in the card's rules).
HabitLog log(const QString& id, const QString& status, int value = 0, const QStringList& checked = {}) {
    HabitLog l = verdanel::testing::logFor(id, {}, status, value);
    l.checkedItems = checked;
    return l;
}

// The entries as short texts: "strip:<label>[*]", "<habit id>", "fold:<label>:<detail>[+]".
QStringList shape(const MyDayHabitsCardModel& m) {
    QStringList out;
    for (const MyDayCardEntry& e : m.entries) {
        switch (e.kind) {
        case MyDayCardEntry::Kind::strip: out << u"strip:"_qs + e.label + (e.now ? u"*"_qs : QString()); break;
        case MyDayCardEntry::Kind::habit: out << e.habit.id; break;
        case MyDayCardEntry::Kind::fold:
            out << u"fold:"_qs + e.label + u":"_qs + e.detail + (e.open ? u"+"_qs : QString());
            break;
        }
    }
    return out;
}

// Filters with myDayHabits first and then computes the card, so the totals count only habits that
// belong to the day. Date and time are passed in, so these tests need no clock or controller.
MyDayHabitsCardModel card(const QList<Habit>& habits, const QHash<QString, HabitLog>& logs, QTime at,
                          const MyDayHabitsState& state = {},
                          const QList<HabitMoment>& moments = builtInHabitMoments()) {
    return MyDayHabitsCardModel::compute(myDayHabits(habits, kTuesday), moments, logs, kTuesday, state,
                                         QDateTime(kTuesday, at));
}

}  // namespace

TEST(MyDayHabits, OnlyHabitsToBuildThatAreDueThatDay) {
    Habit quit = habit("dejar");
    quit.kind = QStringLiteral("negative");
    Habit weekend = habit("finde");
    // Days are numbered from Monday as 1, so 6 and 7 are the weekend and a Tuesday is left out.
    weekend.daysOfWeek = {6, 7};
    Habit archived = habit("viejo");
    archived.archivedAt = QDateTime(kTuesday, QTime(8, 0));
    Habit ended = habit("acabado");
    // An end date a month back doesn't take the habit off the day, whereas being archived does:
    // this one is in the expected list.
    ended.endDate = kTuesday.addDays(-30);
    const QList<Habit> all{quit, weekend, archived, habit("semana", {}, "weekly"), habit("mes", {}, "monthly"), ended};
    QStringList ids;
    for (const Habit& h : myDayHabits(all, kTuesday)) ids << h.id;
    // The weekly and the monthly habit belong on this Tuesday too, and the result keeps the order
    // of the input.
    EXPECT_EQ(ids, (QStringList{"semana", "mes", "acabado"}));
    // With every habit filtered out, the whole card is hidden.
    EXPECT_FALSE(card({quit, weekend}, {}, QTime(15, 0)).visible);
}

// At 15:00 the afternoon is current. Its strip also takes the habit without a moment and the one
// whose moment isn't in the list. Unsettled morning habits come next as pending, and the night's
// go into the later fold. A habit of both morning and night is listed once, under the morning.
TEST(MyDayHabits, AtThreeTheHabitsGoAroundTheAfternoon) {
    const QList<Habit> habits{habit("desayuno", {kMorning}),        habit("leer", {kNight}),
                              habit("correr", {kMorning}),          habit("comer", {kAfternoon}),
                              habit("ambos", {kMorning, kNight}),   habit("libre"),
                              habit("borrado", {"gone"})};
    const QHash<QString, HabitLog> logs{{"correr", log("correr", "done")}, {"comer", log("comer", "done")}};
    const MyDayHabitsCardModel m = card(habits, logs, QTime(15, 0));
    EXPECT_EQ(shape(m), (QStringList{"strip:Tarde*", "comer", "libre", "borrado", "strip:Mañana · pendiente",
                                     "desayuno", "ambos", "fold:Más tarde:leer", "fold:Hechos:1"}));
    // Two are settled though the fold says 1: the one done in the current moment stays in its
    // strip, and only the morning's moves into the fold. The total of 7 is all the habits,
    // wherever they are shown.
    EXPECT_EQ(m.settled, 2);
    EXPECT_EQ(m.total, 7);
    // Opened, the folds list their habits.
    const MyDayHabitsCardModel open = card(habits, logs, QTime(15, 0), {true, true, {}});
    EXPECT_EQ(shape(open).mid(7), (QStringList{"fold:Más tarde:leer+", "leer", "fold:Hechos:1+", "correr"}));
}

TEST(MyDayHabits, AllSettledIsOneClosedFoldAndNoCurrentMomentPutsAllInNow) {
    const QList<Habit> habits{habit("a", {kMorning}), habit("b", {kNight})};
    // A skipped habit counts as settled just like a done one. The one for the night gets no later
    // fold, since nothing is left to do.
    const MyDayHabitsCardModel all =
        card(habits, {{"a", log("a", "done")}, {"b", log("b", "skipped")}}, QTime(15, 0));
    EXPECT_EQ(shape(all), QStringList{"fold:Todos hechos:2"});
    EXPECT_EQ(std::pair(all.settled, all.total), std::pair(2, 2));

    // Only the morning exists and it is afternoon: no strip, everything in now, settled ones too.
    const QList<HabitMoment> morningOnly{builtInHabitMoments().first()};
    // The second habit's moment isn't in the list at all, and the first one's is over; with no
    // current moment neither matters. The done habit stays in its place, without a done fold.
    const MyDayHabitsCardModel none = card(habits, {{"a", log("a", "done")}}, QTime(15, 0), {}, morningOnly);
    EXPECT_EQ(shape(none), (QStringList{"a", "b"}));
}

TEST(MyDayHabits, RowTextsByKindAmountStepsAndPeriod) {
    Habit water = habit("agua");
    water.target = 3;
    Habit steps = habit("pasos");
    steps.checklist = {{"s1", "Uno"}, {"s2", "Dos"}, {"s3", "Tres"}};
    Habit weekly = habit("semana", {}, "weekly");
    Habit monthly = habit("mes", {}, "monthly");
    // What a row shows for one habit and its log: the text under the name, the tooltip of the
    // check and whether there is a button to add one. No log at all is a case of its own.
    struct Case {
        Habit habit;
        std::optional<HabitLog> log;
        QString meta, tip;
        bool plusOne;
    };
    // An amount counts towards its target: at 2 of 3 the check adds one, at 3 of 3 it undoes.
    // Skipped hides the count but still offers to add one. Steps are counted from the checked
    // items, not from the value, so one of three checked reads 1 de 3.
    const QList<Case> cases{
        {water, log("agua", "pending", 2), "2 de 3 veces", "Sumar uno", true},
        {water, log("agua", "done", 3), "3 de 3 veces", "Desmarcar", false},
        {water, log("agua", "skipped", 1), "Saltado", "Sumar uno", true},
        {steps, log("pasos", "pending", 0, {"s2"}), "Pasos 1 de 3", "Marcar como hecho", false},
        {weekly, std::nullopt, "Esta semana", "Marcar como hecho", false},
        {monthly, std::nullopt, "", "Marcar como hecho", false},
    };
    for (const Case& c : cases) {
        const MyDayHabitLine l = MyDayHabitLine::of(c.habit, c.log);
        EXPECT_EQ(l.meta, c.meta) << c.habit.id.toStdString();
        EXPECT_EQ(l.checkTip, c.tip) << c.habit.id.toStdString();
        EXPECT_EQ(l.plusOne, c.plusOne) << c.habit.id.toStdString();
    }
}

namespace {

// Shows the real card over a controller, where the tests above only compute its model. Clicks go
// through the card to the controller, and today() reads the log back from there.
class MyDayCardTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        // Has to be the day that today() builds its period keys from; otherwise the card would
        // write one period's log and the tests read another's.
        clock.setLocal(kTuesday, QTime(15, 0));
    }
    void TearDown() override {
        // Menus are top-level windows of their own, so they are closed separately, before the
        // window they may have been opened from.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top)) menu->close();
        window.reset();
        flushEvents();
    }
    // The habit starts ten days before the fixed day, whatever start the options had. It is read
    // back from the controller as a whole, because setHabitLog and habitPeriodKey take the habit
    // and not its id; if it isn't found, an empty one is returned.
    Habit add(const QString& name, const AppController::NewHabit& options = {}) {
        AppController::NewHabit o = options;
        o.startedAt = QDateTime(kTuesday.addDays(-10), QTime(9, 0));
        const QString id = ctl->createHabit(name, o);
        flushEvents();
        for (const Habit& h : ctl->allHabits())
            if (h.id == id) return h;
        return {};
    }
    // The card's callback only counts its calls. The window owns the card, so cardWidget is good
    // until TearDown.
    void open(QSize size = {1000, 800}) {
        window = openNavigatorWindow(ctl, size, [&] {
                     return cardWidget = new MyDayHabitsCard([this] { ++opened; });
                 }).window;
    }
    QWidget* key(const QString& k) { return findByKey(window.get(), k); }
    bool shows(const QString& k) {
        QWidget* w = key(k);
        // Asks whether anything between the widget and the window hides it; unlike isVisible, this
        // doesn't depend on the window itself being on screen.
        return w && w->isVisibleTo(window.get());
    }
    // Read anew from the controller on each call and empty while the period has no log, so tests
    // dereference it only after something has written one.
    std::optional<HabitLog> today(const Habit& h) { return ctl->habitLogFor(h.id, habitPeriodKey(h, kTuesday)); }

    std::unique_ptr<QWidget> window;
    MyDayHabitsCard* cardWidget = nullptr;
    int opened = 0;
};

}  // namespace

TEST_F(MyDayCardTest, ACountedHabitCountsUpThenTurnsDone) {
    AppController::NewHabit o;
    o.target = 3;
    const Habit water = add(QStringLiteral("Beber agua & té"), o);
    // Two of the three are logged before the card opens, so a single click takes the value to the
    // target: 2 + 1 = 3 turns pending into done.
    ctl->setHabitLog(water, habitPeriodKey(water, kTuesday), {QStringLiteral("pending"), 2, {}, {}, {}});
    open();
    ASSERT_TRUE(shows(keys::myDayHabit(water.id)));
    EXPECT_EQ(key(keys::myDayHabitCheck(water.id))->toolTip(), "Sumar uno");
    click(key(keys::myDayPlusOne(water.id)));
    EXPECT_EQ(today(water)->status, "done");
    EXPECT_EQ(today(water)->value, 3);
    EXPECT_FALSE(shows(keys::myDayPlusOne(water.id)));
    // Settled and the only habit: a closed "Todos hechos"; opened, the row says "Desmarcar".
    ASSERT_TRUE(shows(keys::myDayDoneFold()));
    // The row is inside the closed fold now and has to be brought out before its check can be
    // read.
    click(key(keys::myDayDoneFold()));
    EXPECT_EQ(key(keys::myDayHabitCheck(water.id))->toolTip(), "Desmarcar");
    EXPECT_EQ(findByKey(window.get(), keys::myDayHabitsHeader())->accessibleName(), "Hábitos: 1 de 1");
    click(key(keys::myDayOpenHabits()));
    EXPECT_EQ(opened, 1);
}

TEST_F(MyDayCardTest, StepsOpenUnderTheRowAndTheLastOneDoesTheHabit) {
    AppController::NewHabit o;
    o.checklist = {{"s1", "Llenar la jarra"}, {"s2", "Un vaso <b>al despertar</b>"}};
    const Habit steps = add(QStringLiteral("Rutina"), o);
    const Habit skip = add(QStringLiteral("Estirar"));
    add(QStringLiteral("Leer"));
    add(QStringLiteral("Meditar"));
    // Skipped counts as settled, which gives the header its 1 of 4. The two habits without a log
    // keep the card from folding up as all done.
    ctl->setHabitLog(skip, habitPeriodKey(skip, kTuesday), {QStringLiteral("skipped"), {}, {}, {}, {}});
    open();
    auto* header = findByKey(window.get(), keys::myDayHabitsHeader());
    EXPECT_EQ(header->accessibleName(), "Hábitos: 1 de 4");
    EXPECT_FALSE(shows(keys::myDayStep(steps.id, u"s1")));
    // Clicking the title only opens the steps; no status has changed yet.
    click(key(keys::myDayHabitTitle(steps.id)));
    ASSERT_TRUE(shows(keys::myDayStep(steps.id, u"s1")));
    click(key(keys::myDayStep(steps.id, u"s1")));
    // One step of two leaves the habit pending. The second completes the list and settles the
    // habit without its own check being clicked, so the header goes from 1 to 2.
    EXPECT_EQ(today(steps)->status, "pending");
    click(key(keys::myDayStep(steps.id, u"s2")));
    EXPECT_EQ(today(steps)->status, "done");
    EXPECT_EQ(header->accessibleName(), "Hábitos: 2 de 4");
}

TEST_F(MyDayCardTest, WithoutHabitsForTodayTheCardTakesNoRoomAndTheSlotsSaySo) {
    AppController::NewHabit quit;
    quit.kind = QStringLiteral("negative");
    add(QStringLiteral("Fumar"), quit);
    // A table of the test's own is filled, so the shared one stays untouched. Its answer is worked
    // out from the controller on each call: the same table says no here and yes once a daily habit
    // exists.
    TaskListSlots table;
    fillMyDayHabitsSlots(table);
    EXPECT_FALSE(table.hasMyDayHabits(ctl));
    open();
    EXPECT_FALSE(shows(keys::myDayHabitsHeader()));
    // Hiding the header wouldn't be enough: a height left in the size hint would still make a gap
    // on the page.
    EXPECT_EQ(cardWidget->sizeHint().height(), 0);
    // The card is already open and has to appear by itself when the first habit that belongs to
    // the day is created.
    add(QStringLiteral("Caminar"));
    flushEvents();
    EXPECT_TRUE(table.hasMyDayHabits(ctl));
    EXPECT_TRUE(shows(keys::myDayHabitsHeader()));
}

TEST_F(MyDayCardTest, MyDayWithoutTasksKeepsTodaysHabitsAboveItsEmptyState) {
    add(QStringLiteral("Beber agua & té"));
    // Copies the shared slot table when it is made and puts it back at the end of the scope, also
    // when an ASSERT leaves the test early. It has to be declared before the table is filled.
    struct Slots {
        TaskListSlots saved = taskListSlots();
        ~Slots() { taskListSlots() = saved; }
    } restore;
    fillMyDayHabitsSlots(taskListSlots());
    TaskPageArgs args;
    args.ref = SmartViewRef{SmartView::myDay};
    window = openNavigatorWindow(ctl, {1000, 800}, [&] { return new TaskListPage(args); }).window;
    flushEvents();
    ASSERT_TRUE(shows(keys::myDayHabitsCard()));
    ASSERT_TRUE(shows(keys::taskListEmpty()));
    // The card and the empty state may have different parents, so both tops are mapped to the
    // window before they are compared.
    const auto top = [&](const QString& k) { return key(k)->mapTo(window.get(), QPoint()).y(); };
    EXPECT_LE(top(keys::myDayHabitsCard()) + key(keys::myDayHabitsCard())->height(), top(keys::taskListEmpty()));

    // A task planned for today takes the empty state's place; the habits stay.
    ASSERT_TRUE(ctl->addTask(SmartViewRef{SmartView::myDay}, QStringLiteral("Regar #huerto")));
    flushEvents();
    EXPECT_TRUE(shows(keys::myDayHabitsCard()));
    EXPECT_FALSE(shows(keys::taskListEmpty()));
}

// The theme switched while the card shows (from the settings or the command palette): the rows
// are drawn in the new theme's ink, not kept in the old one's.
TEST_F(MyDayCardTest, RowsTakeTheNewThemesInkWhenTheThemeChanges) {
    // The theme is shared with other tests, so light is set again on every way out of this one,
    // failed ASSERTs included.
    struct Light {
        ~Light() { testTheme().setBrightness(Brightness::light); }
    } restore;
    const Habit water = add(QStringLiteral("Beber agua & té"));
    open();
    ASSERT_TRUE(shows(keys::myDayHabitTitle(water.id)));
    // The lightest pixel of the title: its ink, over a card darker than it in the dark theme.
    const auto lightestInk = [&] {
        const QImage image = key(keys::myDayHabitTitle(water.id))->grab().toImage();
        int lightest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                lightest = std::max(lightest, QColor(image.pixel(x, y)).lightness());
        return lightest;
    };
    // Switched only after the card is open: the rows already exist and have to be redrawn, not
    // just made in the right colour.
    testTheme().setBrightness(Brightness::dark);
    flushEvents();
    const int darkInk = activeTheme().tokens.ink.lightness();
    // Makes sure that the dark theme's ink really is light; with a dark ink the comparison below
    // would pass whatever colour the rows had.
    ASSERT_GT(darkInk, 180);
    // Thin strokes may not reach the full ink, hence the 40: an ink of 230 asks for a pixel of at
    // least 190.
    EXPECT_GE(lightestInk(), darkInk - 40);
}
