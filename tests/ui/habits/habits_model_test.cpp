// The habits page's rules without widgets: which habits show, the header's texts, the empty state,
// the shortcuts' target, the day choice, the detail's placement, and the toolbar's faces and menus.
#include "state/task_ops_fixture.h"

#include "core/day_moments.h"
#include "ui/habits/habits_model.h"

using namespace verdanel;
using namespace verdanel::test;

namespace {

// A summer morning: the game day is 15 July 2025.
const QDateTime kNow(QDate(2025, 7, 15), QTime(10, 0), Qt::LocalTime);
// The same date as in kNow. Some calls take the moment and others take the day, so the two
// constants must be moved together or the tests would mix two todays.
const QDate kToday(2025, 7, 15);

// Fields not set here keep the struct's own defaults, and the tests lean on that: a habit built
// this way passes the "positive" filter without having its kind set. The January dates put the
// start well before kNow, so no test habit is still to begin.
Habit habit(const QString& id, const QString& name, double position) {
    Habit h;
    h.id = id;
    h.name = name;
    h.position = position;
    h.createdAt = QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
    h.initialStartedAt = h.createdAt;
    h.startedAt = h.createdAt;
    return h;
}

TaskList area(const QString& id, const QString& name, std::optional<QString> emoji = std::nullopt) {
    TaskList a;
    a.id = id;
    a.name = name;
    a.emoji = std::move(emoji);
    a.kind = QStringLiteral("group");
    return a;
}

// Water (morning), meditation (no moment of its own), smoking to quit (night, in "Salud"), an
// ended habit, an archived one.
HabitsData garden() {
    // Tests reach into this data by place. habits[3] and habits[4] must stay the ended and the
    // archived habit, "salud" must stay the first area and the night moment the last, because
    // removeFirst and removeLast are used to delete exactly those two.
    HabitsData d;
    Habit water = habit("agua", "Beber agua 💧", 1);
    water.moments = {kMorningMomentId};
    water.areaId = QStringLiteral("salud");
    Habit meditate = habit("meditar", "Meditar & respirar", 2);
    // An id that matches none of the moments in d.moments, as is left behind when a moment is
    // deleted. Such a habit must not vanish from the page, so it passes the morning filter and the
    // night filter alike.
    meditate.moments = {QStringLiteral("momento-borrado")};
    Habit smoke = habit("fumar", "Dejar de fumar", 3);
    smoke.kind = QStringLiteral("negative");
    smoke.moments = {kNightMomentId};
    smoke.areaId = QStringLiteral("salud");
    Habit course = habit("curso", "Curso de cerámica", 4);
    // Two weeks before kToday, so the habit has ended by kNow and shows only with showEnded.
    course.endDate = QDate(2025, 6, 30);
    Habit old = habit("viejo", "Correr por el parque", 5);
    old.archivedAt = QDateTime(QDate(2025, 5, 1), QTime(9, 0), Qt::UTC);
    d.habits = {water, meditate, smoke, course, old};
    d.moments = builtInHabitMoments();
    d.areas = {area("salud", "Salud", QStringLiteral("🩺")), area("casa", "Casa")};
    return d;
}

// Keeps the order of the list, so comparing its result checks the sorting as well as the choice of
// habits.
QStringList ids(const QList<Habit>& habits) {
    QStringList out;
    for (const Habit& h : habits) out << h.id;
    return out;
}

}  // namespace

TEST(HabitsModelRules, FiltersChooseTheVisibleHabits) {
    const HabitsData d = garden();
    struct Case {
        const char* name;
        HabitsFilters filters;
        QStringList visible;
    };
    // Each object sets one criterion and leaves the rest at their defaults, so a failing case
    // points at one rule. Only the last sets two, since an archived habit and an ended one are let
    // in by separate switches.
    HabitsFilters positive, negative, morning, night, salud, everything;
    positive.kind = "positive";
    negative.kind = "negative";
    morning.moment = kMorningMomentId;
    night.moment = kNightMomentId;
    salud.area = "salud";
    everything.showArchived = everything.showEnded = true;
    const QList<Case> cases = {
        {"no filter: neither ended nor archived", {}, {"agua", "meditar", "fumar"}},
        {"Cultivar hides habits to quit", positive, {"agua", "meditar"}},
        {"Dejar shows only them", negative, {"fumar"}},
        // A habit naming no existing moment belongs to every moment.
        {"morning", morning, {"agua", "meditar"}},
        {"night", night, {"meditar", "fumar"}},
        {"an area", salud, {"agua", "fumar"}},
        {"archived and ended shown", everything, {"agua", "meditar", "fumar", "curso", "viejo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call gets a copy because it may clear filters that point at something deleted.
        // Comparing the copy with the case afterwards proves that filters naming existing areas
        // and moments are left alone.
        HabitsFilters f = c.filters;
        EXPECT_EQ(ids(_visible(d, f, kNow)), c.visible);
        EXPECT_EQ(f, c.filters);  // nothing stale to drop
    }
}

TEST(HabitsModelRules, StaleAreaAndMomentFiltersAreDropped) {
    HabitsData d = garden();
    HabitsPageState state;
    state.filters.area = "salud";
    state.filters.kind = "positive";
    state.filters.showEnded = true;
    // Area, kind and showEnded count one each, so the switches weigh as much as the choices.
    EXPECT_EQ(HabitsPageModel::compute(d, state, 1200, kNow).filterCount, 3);

    // The area is deleted elsewhere, the moment too: both go at the next refresh.
    d.areas.removeFirst();
    // Set while the night moment still exists and deleted on the next line, so the coming compute
    // finds a moment filter that has just gone stale.
    state.filters.moment = kNightMomentId;
    d.moments.removeLast();
    // compute also writes to the state it is given: it clears the area and the moment, and the
    // count of 2 is what remains, kind and showEnded. With the area filter gone, "meditar" and
    // "curso" come back, "fumar" is still held out by its kind and "viejo" by being archived.
    const HabitsPageModel m = HabitsPageModel::compute(d, state, 1200, kNow);
    EXPECT_EQ(m.filterCount, 2);
    EXPECT_FALSE(state.filters.area.has_value());
    EXPECT_FALSE(state.filters.moment.has_value());
    EXPECT_EQ(ids(m.visible), (QStringList{"agua", "meditar", "curso"}));
}

TEST(HabitsModelRules, EmptyStateOnlyWithoutFilters) {
    HabitsData d = garden();
    d.habits = {d.habits[3], d.habits[4]};  // only an ended and an archived habit
    HabitsPageState state;
    HabitsPageModel m = HabitsPageModel::compute(d, state, 1200, kNow);
    // Empty does not mean that there are no habits: two are stored, but neither shows under the
    // default filters.
    EXPECT_TRUE(m.empty);
    EXPECT_FALSE(m.timeline);

    // A filter that matches nothing leaves an empty body with its timeline.
    state.filters.kind = "negative";
    m = HabitsPageModel::compute(d, state, 1200, kNow);
    EXPECT_TRUE(m.visible.isEmpty());
    EXPECT_FALSE(m.empty);
    EXPECT_TRUE(m.timeline);
}

TEST(HabitsModelRules, SortModesOrderTheVisibleHabits) {
    HabitsData d;
    // The positions follow the order of creation and differ from both other orders, so a sort that
    // did nothing would be caught. Capitals are mixed in on purpose: by raw code units "Leer" (L
    // is 76) would come before "agua" (a is 97), and the expected order shows that case is
    // ignored.
    Habit zumo = habit("z", "zumo de naranja", 1);
    Habit abaco = habit("a", "Ábaco", 2);
    Habit leer = habit("l", "Leer 📚", 3);
    leer.reminderTime = "21:30";
    Habit agua = habit("w", "agua", 4);
    agua.reminderTime = "08:00";
    d.habits = {zumo, abaco, leer, agua};
    const QList<std::pair<QString, QStringList>> cases = {
        {"manual", {"z", "a", "l", "w"}},
        // Code units: "á" comes after every plain letter.
        {"name", {"w", "l", "z", "a"}},
        {"reminder", {"w", "l", "z", "a"}},
        {"unknown", {"z", "a", "l", "w"}},
    };
    // By reminder, 08:00 comes before 21:30, and the two habits without one follow in their manual
    // order, "z" at 1 and "a" at 2. An unknown mode falls back to the manual order.
    for (const auto& [mode, want] : cases) {
        SCOPED_TRACE(mode.toStdString());
        d.sortMode = mode;
        HabitsFilters f;
        EXPECT_EQ(ids(_visible(d, f, kNow)), want);
    }
}

TEST(HabitsModelRules, DateLineMarksTodayAndComingDays) {
    // The last argument picks the long form of the date; false gives the short weekday and month.
    // Today gets a prefix, a coming day a suffix, and a past day neither.
    EXPECT_EQ(habitsDateLine(kToday, kToday, true), QStringLiteral("Hoy · Martes, 15 de julio"));
    EXPECT_EQ(habitsDateLine(kToday.addDays(1), kToday, true), QStringLiteral("Miércoles, 16 de julio · Próximo"));
    EXPECT_EQ(habitsDateLine(kToday.addDays(-1), kToday, true), QStringLiteral("Lunes, 14 de julio"));
    EXPECT_EQ(habitsDateLine(kToday, kToday, false), QStringLiteral("Hoy · Mar 15 jul"));
}

TEST(HabitsModelRules, ShortcutsAimAtTheHoveredThenTheSelectedHabit) {
    const HabitsData d = garden();
    HabitsPageState s;
    s.selectedDay = kToday.addDays(-2);
    EXPECT_FALSE(habitShortcutTarget(s, d.habits, kToday).has_value());  // no target at all

    s.selectedHabitId = "agua";
    s.hoveredHabitId = "fumar";
    auto target = habitShortcutTarget(s, d.habits, kToday);
    // An ASSERT, since the next lines dereference the optional and must not run without a value.
    ASSERT_TRUE(target);
    EXPECT_EQ(target->habit.id, "fumar");
    // In the list the target carries the selected day, here 13 July, so a shortcut can mark a past
    // day.
    EXPECT_EQ(target->day, kToday.addDays(-2));

    s.hoveredHabitId.reset();
    EXPECT_EQ(habitShortcutTarget(s, d.habits, kToday)->habit.id, "agua");
    // An archived habit, hidden by the filters, is still a target.
    s.selectedHabitId = "viejo";
    EXPECT_EQ(habitShortcutTarget(s, d.habits, kToday)->habit.id, "viejo");

    // The grid acts on today whatever day is selected; the list does nothing on a future day.
    s.selectedDay = kToday.addDays(3);
    EXPECT_FALSE(habitShortcutTarget(s, d.habits, kToday).has_value());
    s.viewMode = HabitsViewMode::grid;
    EXPECT_EQ(habitShortcutTarget(s, d.habits, kToday)->day, kToday);
    // An id found in no habit gives no target, even in the grid, where the day alone would be
    // valid.
    s.selectedHabitId = "borrado";
    EXPECT_FALSE(habitShortcutTarget(s, d.habits, kToday).has_value());
}

TEST(HabitsModelRules, ChoosingADayKeepsTheGridOnIt) {
    HabitsPageState s;
    s.viewMode = HabitsViewMode::grid;
    // At 1200 wide the grid shows 14 days, so 5 July is already on screen with offset 0 and the
    // grid does not jump.
    _selectTimelineDay(s, kToday.addDays(-10), kToday, 1200);  // inside the 14 days
    EXPECT_EQ(s.gridOffsetDays, 0);
    // 25 June lies outside those days, so the grid moves. The offset is today minus the chosen
    // day: 15 July minus 25 June is 20.
    _selectTimelineDay(s, kToday.addDays(-20), kToday, 1200);
    EXPECT_EQ(s.selectedDay, kToday.addDays(-20));
    EXPECT_EQ(s.gridOffsetDays, 20);
    _selectTimelineDay(s, kToday.addDays(3), kToday, 1200);  // a future day: a negative offset
    EXPECT_EQ(s.gridOffsetDays, -3);
    // Back to the window that ends today, so that the narrow case starts from a known place. The
    // same 5 July that fitted among 14 days is outside 7, and the offset becomes 10.
    s.gridOffsetDays = 0;
    _selectTimelineDay(s, kToday.addDays(-10), kToday, 600);  // narrow: 7 days
    EXPECT_EQ(s.gridOffsetDays, 10);

    HabitsPageState list;
    // The list has no window to move: the same day that shifted the grid by 20 leaves the offset
    // at 0.
    _selectTimelineDay(list, kToday.addDays(-20), kToday, 1200);
    EXPECT_EQ(list.gridOffsetDays, 0);

    // Nine days ahead is beyond the last day on offer, 22 July. The picker then opens on today and
    // not on the nearest allowed day; a day within the range, like 15 June below, is kept.
    const HabitsDayPick pick = habitsDayPick(kToday.addDays(9), kToday);
    EXPECT_EQ(pick.first, QDate(2020, 1, 1));
    EXPECT_EQ(pick.last, kToday.addDays(7));
    EXPECT_EQ(pick.initial, kToday);
    EXPECT_EQ(habitsDayPick(kToday.addDays(-30), kToday).initial, kToday.addDays(-30));
}

TEST(HabitsModelRules, DetailBesideTheListFrom1080ElsePushed) {
    const HabitsData d = garden();
    HabitsPageState s;
    s.selectedHabitId = "agua";
    s.selectedDay = kToday.addDays(2);
    // The selection alone does not open the panel: at 900 the same state gives none, and 1080 is
    // the first width that does.
    EXPECT_FALSE(HabitsPageModel::compute(d, s, 900, kNow).panel);
    const HabitsPageModel wide = HabitsPageModel::compute(d, s, 1080, kNow);
    EXPECT_TRUE(wide.panel);
    EXPECT_EQ(wide.panelDay, kToday);  // a future day shows today's period beside the list

    // When narrow, the caller is told to open a page and the selection stays on "agua". When wide,
    // the selection itself changes, since it decides what the panel shows.
    EXPECT_EQ(_openDetail(s, "meditar", 900), HabitDetailOpening::page);
    EXPECT_EQ(s.selectedHabitId, "agua");
    EXPECT_EQ(_openDetail(s, "meditar", 1080), HabitDetailOpening::panel);
    EXPECT_EQ(s.selectedHabitId, "meditar");
    _openDetail(s, "meditar", 1080);  // the selected one again closes the panel
    EXPECT_FALSE(s.selectedHabitId.has_value());

    // A selection whose habit is gone is dropped.
    s.selectedHabitId = "borrado";
    // Called only for its effect on the state; the result is not needed.
    HabitsPageModel::compute(d, s, 1200, kNow);
    EXPECT_FALSE(s.selectedHabitId.has_value());
}

TEST(HabitsToolbarRules, FilterChoicesChangeTheFilters) {
    HabitsFilters f;
    struct Step {
        const char* value;
        std::optional<QString> kind, moment, area;
        bool archived, ended;
    };
    // The steps run in order on one HabitsFilters, and each row states all five fields after its
    // step, so a choice that disturbs another filter fails too. Values with a prefix set a field,
    // and an empty rest clears it; "archived" and "ended" flip; "clear" resets the switches as
    // well. "m-1" is accepted although no such moment is defined, because onFilter is given no
    // list to check it against.
    const QList<Step> steps = {
        {"kind:positive", "positive", {}, {}, false, false},
        {"kind:positive", "positive", {}, {}, false, false},  // marked already: it stays
        {"moment:m-1", "positive", "m-1", {}, false, false},
        {"area:salud", "positive", "m-1", "salud", false, false},
        {"archived", "positive", "m-1", "salud", true, false},
        {"ended", "positive", "m-1", "salud", true, true},
        {"moment:", "positive", {}, "salud", true, true},
        {"archived", "positive", {}, "salud", false, true},
        {"clear", {}, {}, {}, false, false},
        {"kind:negative", "negative", {}, {}, false, false},
        {"kind:", {}, {}, {}, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        onFilter(f, QString::fromUtf8(s.value));
        EXPECT_EQ(f.kind, s.kind);
        EXPECT_EQ(f.moment, s.moment);
        EXPECT_EQ(f.area, s.area);
        EXPECT_EQ(f.showArchived, s.archived);
        EXPECT_EQ(f.showEnded, s.ended);
    }
}

TEST(HabitsToolbarRules, ToolFacesTooltipsAndTheNarrowDot) {
    const auto v = habitsToolbarView(3, HabitsViewMode::list, "area", "name");
    EXPECT_EQ(v.filterBadge, 3);
    EXPECT_EQ(v.filterTip, QStringLiteral("Filtrar (3)"));
    EXPECT_EQ(v.groupTip, QStringLiteral("Agrupados por área"));
    EXPECT_EQ(v.sortTip, QStringLiteral("Ordenados por alfabético (a–z)"));
    const auto plain = habitsToolbarView(0, HabitsViewMode::list, "none", "manual");
    EXPECT_EQ(plain.filterTip, QStringLiteral("Filtrar"));
    EXPECT_EQ(plain.filterBadge, 0);
    // "none" counts as not grouped, so the tool looks idle and its tooltip names no grouping.
    EXPECT_FALSE(plain.groupActive);
    EXPECT_EQ(plain.groupTip, QStringLiteral("Agrupar"));
    EXPECT_EQ(plain.sortTip, QStringLiteral("Ordenar"));
    // A stored value outside its table is named by the table's first row.
    EXPECT_EQ(habitsToolbarView(0, HabitsViewMode::list, "x", "y").sortTip, QStringLiteral("Ordenados por mi orden"));
    EXPECT_EQ(habitsToolbarView(0, HabitsViewMode::list, "x", "y").groupTip,
              QStringLiteral("Agrupados por momento del día"));
    // The grid offers no grouping, whatever is stored.
    EXPECT_FALSE(habitsToolbarView(0, HabitsViewMode::grid, "area", "manual").groupTool);

    struct Dot {
        const char* name;
        int filters;
        HabitsViewMode mode;
        const char* group;
        const char* sort;
        bool dot;
    };
    // The dot tells that some option differs from its default: any filter, a sort other than
    // "manual", or, in the list only, a grouping other than "moment". The stored "area" must not
    // light it in the grid, where the grouping has no effect.
    const QList<Dot> dots = {
        {"defaults", 0, HabitsViewMode::list, "moment", "manual", false},
        {"grouped by area in the list", 0, HabitsViewMode::list, "area", "manual", true},
        {"the grid ignores the grouping", 0, HabitsViewMode::grid, "area", "manual", false},
        {"sorted", 0, HabitsViewMode::grid, "moment", "name", true},
        {"a filter", 1, HabitsViewMode::grid, "moment", "manual", true},
    };
    for (const Dot& d : dots) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(habitsToolbarView(d.filters, d.mode, d.group, d.sort).optionsDot, d.dot);
    }
}

TEST(HabitsToolbarRules, FilterMenuListsMomentsAndAreasThatExist) {
    HabitsFilters f;
    f.kind = "negative";
    QList<HabitMoment> moments = builtInHabitMoments();
    moments[1].icon = QStringLiteral("🍵");
    // The ampersand is there on purpose: Qt menus read it as a mnemonic mark, and the row's label
    // must still hold the name as written.
    const QList<TaskList> areas = {area("salud", "Salud & Bienestar", QStringLiteral("🩺")), area("casa", "Casa")};
    const QList<MenuEntry> items = filterItems(f, moments, areas);
    QStringList values;
    // Flattens the menu to one string per entry: "-" for a divider, "#" and the label for a
    // header, otherwise the value. The order checked here also fixes the indexes used below, such
    // as 3 for "kind:negative" and 13 for "area:salud".
    for (const MenuEntry& e : items) values << (e.divider ? "-" : e.header ? "#" + e.row.label : e.value);
    EXPECT_EQ(values, (QStringList{"#TIPO", "kind:", "kind:positive", "kind:negative", "-", "#MOMENTO DEL DÍA",
                                   "moment:", QString("moment:") + kMorningMomentId,
                                   QString("moment:") + kAfternoonMomentId, QString("moment:") + kNightMomentId, "-",
                                   "#ÁREA", "area:", "area:salud", "area:casa", "-", "archived", "ended", "clear"}));
    EXPECT_TRUE(items[3].row.checked);  // "Dejar"
    EXPECT_FALSE(items[1].row.checked);
    EXPECT_EQ(items[7].row.icon, IconGlyph{0xE5B7});   // Mañana's sunrise
    EXPECT_EQ(items[8].row.emoji, QStringLiteral("🍵"));  // a moment with an emoji shows it
    EXPECT_EQ(items[13].row.label, QStringLiteral("Salud & Bienestar"));
    EXPECT_EQ(items[13].row.emoji, QStringLiteral("🩺"));
    // "Casa" was built without an emoji, so its row gets the fallback one.
    EXPECT_EQ(items[14].row.emoji, QStringLiteral("🌳"));

    // Without moments, areas or filters those parts are left out.
    QStringList bare;
    // With default filters there is nothing to reset, so "clear" is missing too; above it was
    // listed because a kind was set.
    for (const MenuEntry& e : filterItems({}, {}, {})) bare << (e.divider ? "-" : e.value);
    EXPECT_EQ(bare, (QStringList{"", "kind:", "kind:positive", "kind:negative", "-", "archived", "ended"}));

    QStringList group;
    for (const MenuEntry& e : habitGroupItems("area")) {
        group << (e.divider ? "-" : e.value);
        if (e.value == "area") EXPECT_TRUE(e.row.checked);
        // This entry sits among the groupings without being one, so it must not carry a tick.
        if (e.value == kHabitMomentsChoice) EXPECT_FALSE(e.row.checked);
    }
    EXPECT_EQ(group, (QStringList{"moment", "area", "kind", "none", "-", "_moments"}));
    // An unknown stored sort ticks no row, while the toolbar's tooltip names the first one for it.
    for (const MenuEntry& e : habitSortItems("bogus")) EXPECT_FALSE(e.row.checked);
}

// ---- with a controller ----------------------------------------------------------------------

class HabitsModelStoreTest : public TaskOpsTest {};

TEST_F(HabitsModelStoreTest, StarterChipCreatesItsHabitAtOnce) {
    const QString id = createStarterHabit(*ctl, habitStarters().first());
    // Read before the sort mode is changed below, while creating the habit is the only thing this
    // test has done through the controller.
    const PendingOp op = onlyOp();
    EXPECT_EQ(op.entity, "habit");
    EXPECT_EQ(op.id, id);
    EXPECT_EQ(op.fields.value("name").toString(), QStringLiteral("Beber agua"));
    EXPECT_EQ(op.fields.value("icon").toString(), QStringLiteral("💧"));
    EXPECT_EQ(op.fields.value("kind").toString(), QStringLiteral("positive"));
    EXPECT_EQ(op.fields.value("target").toInt(), 1);

    // The page reads it back with the stored preferences.
    ctl->setHabitSortMode("name");
    const HabitsData d = HabitsData::read(*ctl);
    ASSERT_EQ(d.habits.size(), 1);
    EXPECT_EQ(d.habits.first().icon, QStringLiteral("💧"));
    EXPECT_EQ(d.sortMode, "name");
    // Not set by this test, so this is the default grouping, the one for which the toolbar shows
    // no dot.
    EXPECT_EQ(d.groupMode, "moment");
    EXPECT_EQ(d.moments.size(), 3);
}

TEST_F(HabitsModelStoreTest, ReadsCarryStreaksAndIndexesOnlyWhileTheirHabitIsUnchanged) {
    clock.setLocal(QDate(2025, 7, 15), QTime(10, 0));
    AppController::NewHabit o;
    // Starts the habits before the logged days, 12 to 14 July, so that those days count.
    o.startedAt = QDateTime(QDate(2025, 7, 1), QTime(9, 0));
    const QString walkId = ctl->createHabit(QStringLiteral("Pasear 🐕"), o);
    const QString readId = ctl->createHabit(QStringLiteral("Leer #libros"), o);
    // Fetches the habit afresh at each use, since the calls below change what the controller holds
    // and an older copy would not follow. An unknown id gives a default Habit.
    const auto habit = [&](const QString& id) {
        for (const Habit& h : ctl->allHabits())
            if (h.id == id) return h;
        return Habit{};
    };
    for (int d = 1; d <= 3; ++d) {
        ctl->setHabitLog(habit(walkId), habitDayKey(QDate(2025, 7, 15).addDays(-d)), {QStringLiteral("done"), 1, {}, {}, {}});
        ctl->setHabitLog(habit(readId), habitDayKey(QDate(2025, 7, 15).addDays(-d)), {QStringLiteral("done"), 1, {}, {}, {}});
    }
    const dates::Now now(ctl->clock());
    HabitsData d = HabitsData::read(*ctl);
    // Today has no log yet and does not break the streak: 14, 13 and 12 July make 3.
    EXPECT_EQ(d.currentStreak(habit(walkId), now), 3);
    EXPECT_EQ(d.currentStreak(habit(readId), now), 3);

    // Today's mark of one habit: its streak and index follow, the other's stay.
    ctl->toggleHabit(habit(walkId), QDate(2025, 7, 15));
    // The earlier data is handed in so that streaks and indexes of unchanged habits can be carried
    // over. It is read before the result replaces it, so d may be both source and target.
    d = HabitsData::read(*ctl, &d);
    EXPECT_EQ(d.currentStreak(habit(walkId), now), 4);
    EXPECT_TRUE(d.logIndex(walkId).value(QStringLiteral("2025-07-15")).isDone());
    EXPECT_EQ(d.currentStreak(habit(readId), now), 3);

    // A failed day breaks it; a change of rule or of day is counted anew.
    ctl->setHabitLog(habit(readId), QStringLiteral("2025-07-14"), {QStringLiteral("failed"), 0, {}, {}, {}});
    d = HabitsData::read(*ctl, &d);
    EXPECT_EQ(d.currentStreak(habit(readId), now), 0);
    // A changed copy that is never stored. It has the id of the habit already counted as 4, so a
    // streak looked up by id alone would give the wrong number; the rule of the habit passed in
    // must matter too.
    Habit weekdays = habit(walkId);
    weekdays.daysOfWeek = {1, 2, 3, 4, 5};
    EXPECT_EQ(d.currentStreak(weekdays, now), 2) << "Tuesday and Monday; the weekend passes; Friday has no log";
    // d is not read again, so its streak of 4 belongs to 15 July and must not be given for another
    // day. On the 17th, today may still be open, but the 16th has no log and ends the streak.
    clock.setLocal(QDate(2025, 7, 17), QTime(10, 0));
    EXPECT_EQ(d.currentStreak(habit(walkId), dates::Now(ctl->clock())), 0) << "two days later, nothing since";
}
