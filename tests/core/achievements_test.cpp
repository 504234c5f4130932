/*
 * Checks the achievement table and the progress computed from a user's tasks, habits, projects,
 * rewards and garden. Each computing test fills the lists it needs in an Inputs, whose compute()
 * hands them to computeAchievements with a fixed user and a fixed moment, and then reads the
 * outcome by code through Results. Nothing is shared between tests but those two constants. Many
 * expected values are capped at the achievement's target, so a test often reads a row with a
 * higher target to see the real count.
 */
#include "core/achievements.h"
#include "core/habit_calendar.h"
#include "core/seasons.h"
#include "habit_fixtures.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::testing;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kUser = u"user-1"_s;
// A fixed "now" keeps run lengths and clean days the same whenever the tests run.
const QDateTime kNow = local(2025, 3, 15, 12);

// Achievement progress of a code, looked up in the result.
struct Results {
    QList<AchievementProgress> list;
    // A linear search that throws on an unknown code, so a misspelt one fails the test instead of
    // reading as zero progress. The reference points into list and is valid as long as this
    // Results lives. Indexing a temporary is fine within one expression, as HabitStreaks does.
    const AchievementProgress& operator[](const char* code) const {
        for (const auto& p : list)
            if (p.def.code == QLatin1String(code)) return p;
        throw std::out_of_range(code);
    }
};

// The lists start empty, so a test states just the data that matters to it.
struct Inputs {
    QList<Task> tasks;
    QList<GardenItem> garden;
    QList<HabitLog> logs;
    QList<Habit> habits;
    QList<TaskList> projects;
    QList<Reward> rewards;
    QList<Achievement> unlocked;

    // Works from the lists as they are at the call. A Results taken earlier does not follow later
    // edits, so a test that changes its inputs has to compute again.
    Results compute() const {
        return {computeAchievements(tasks, garden, logs, habits, kUser, projects, rewards, unlocked, kNow)};
    }
};

GardenItem item(const QString& kind, int level) {
    GardenItem g;
    g.kind = kind;
    g.level = level;
    return g;
}

// By default the project belongs to the tested user and has no start date. Its status is left
// untouched, so a test about harvests has to set it.
TaskList ownProject(const QString& id, std::optional<QDate> start = std::nullopt, const QString& owner = kUser) {
    TaskList p;
    p.id = id;
    p.kind = u"project"_s;
    p.ownerId = owner;
    p.startDate = start;
    return p;
}

// A version-7 id stamped with the given time.
QString v7At(const QDateTime& at) {
    // A version-7 id begins with the milliseconds since 1970 as 48 bits, which is twelve hex
    // digits. Present-day times fill eleven of them, so without the zero padding the digits would
    // shift and the id would give another time. The remainder is constant: two calls with the same
    // moment return the same id.
    const QString hex = u"%1"_s.arg(at.toMSecsSinceEpoch(), 12, 16, QLatin1Char('0'));
    return hex.left(8) + u'-' + hex.mid(8, 4) + u"-7abc-8def-0123456789ab"_s;
}

}  // namespace

// The table is compared in order, so moving a row fails as much as changing its text, target or
// reward.
TEST(Achievements, TableRowByRow) {
    using C = AchievementCategory;
    using A = AchievementArt;
    struct Row {
        const char* code;
        C category;
        const char* title;
        const char* description;
        int target;
        int reward;
        A art;
        int tier;
    };
    const Row expected[] = {
        {"habito_primero", C::habitos, "Primer paso", "Cumplir un hábito por primera vez", 1, 3, A::brote, 1},
        {"habito_7", C::habitos, "Constancia semanal", "7 días seguidos en un hábito", 7, 5, A::llama, 1},
        {"habito_30", C::habitos, "Un mes de hábito", "30 días seguidos en un hábito", 30, 15, A::llama, 2},
        {"habito_100", C::habitos, "Cien días", "100 días seguidos en un hábito", 100, 40, A::llama, 3},
        {"negativo_7", C::habitos, "Una semana limpio", "7 días sin recaer en un hábito que dejas", 7, 5, A::escudo, 1},
        {"negativo_30", C::habitos, "Treinta días limpio", "30 días sin recaer en un hábito que dejas", 30, 15,
         A::escudo, 2},
        {"negativo_90", C::habitos, "Tres meses limpio", "90 días sin recaer en un hábito que dejas", 90, 30,
         A::escudo, 3},
        {"plantar_1", C::proyectos, "Primera semilla", "Plantar tu primer proyecto", 1, 3, A::semilla, 1},
        {"cosecha_1", C::proyectos, "Primera cosecha", "Cosechar tu primer proyecto", 1, 5, A::cesta, 1},
        {"cosecha_5", C::proyectos, "Bosque vivo", "Cosechar 5 proyectos", 5, 15, A::cesta, 2},
        {"cosecha_10", C::proyectos, "Arboleda", "Cosechar 10 proyectos", 10, 25, A::cesta, 3},
        {"estaciones_4", C::proyectos, "Las cuatro estaciones", "Plantar proyectos en las 4 estaciones", 4, 15,
         A::estaciones, 2},
        {"especies_7", C::proyectos, "Botánico", "Plantar al menos 7 proyectos en tu isla", 7, 10, A::maceta, 2},
        {"tareas_10", C::orden, "En marcha", "Completar 10 tareas", 10, 3, A::lista, 1},
        {"tareas_50", C::orden, "Primeras cincuenta", "Completar 50 tareas", 50, 5, A::lista, 1},
        {"tareas_250", C::orden, "A buen ritmo", "Completar 250 tareas", 250, 15, A::lista, 2},
        {"tareas_1000", C::orden, "Mil hechas", "Completar 1000 tareas", 1000, 40, A::lista, 3},
        {"orden_1", C::orden, "Semana en orden", "Ganar tu primera semana en orden", 1, 5, A::sello, 1},
        {"orden_4", C::orden, "Mes en orden", "Ganar 4 semanas en orden", 4, 10, A::sello, 2},
        {"orden_12", C::orden, "Trimestre en orden", "Ganar 12 semanas en orden", 12, 25, A::sello, 3},
        {"botellas_1", C::orden, "Mensaje en una botella", "Desatascar tu primera botella", 1, 3, A::botella, 1},
        {"botellas_10", C::orden, "Playa despejada", "Desatascar 10 botellas", 10, 10, A::botella, 2},
        {"primera_obra", C::isla, "Primeros cimientos", "Construir tu primera obra en la isla", 1, 5, A::martillo, 1},
        {"casa_4", C::isla, "Casa completa", "Subir la casa al nivel 4", 4, 10, A::casa, 2},
        {"primera_expedicion", C::isla, "Rumbo al horizonte", "Lanzar tu primera expedición en velero", 1, 5,
         A::velero, 1},
        {"expediciones_4", C::isla, "Cuatro mares", "Lanzar 4 expediciones", 4, 15, A::velero, 2},
        {"isla_completa", C::isla, "Isla terminada", "Completar las 12 obras del catálogo", 12, 25, A::isla, 3},
    };
    const QList<AchievementDef>& table = achievementDefs();
    // This has to stop the test, because the loop below indexes the table by the length of the
    // expected rows.
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Row& e = expected[i];
        const AchievementDef& d = table[static_cast<qsizetype>(i)];
        // Adds the code to any failure in this pass, since the checks alone would not tell which
        // row is wrong.
        SCOPED_TRACE(e.code);
        EXPECT_EQ(d.code, QString::fromUtf8(e.code));
        EXPECT_EQ(d.category, e.category);
        EXPECT_EQ(d.title, QString::fromUtf8(e.title));
        EXPECT_EQ(d.description, QString::fromUtf8(e.description));
        EXPECT_EQ(d.target, e.target);
        EXPECT_EQ(d.reward, e.reward);
        EXPECT_EQ(d.art, e.art);
        EXPECT_EQ(d.tier, e.tier);
    }

    EXPECT_EQ(achievementCategoryLabel(C::habitos), u"Hábitos"_s);
    EXPECT_EQ(achievementCategoryLabel(C::proyectos), u"Proyectos y especies"_s);
    EXPECT_EQ(achievementCategoryLabel(C::orden), u"Orden y tareas"_s);
    EXPECT_EQ(achievementCategoryLabel(C::isla), u"Isla"_s);

    // Lookup by code gives an optional: filled for a code in the table, empty for one that merely
    // looks like it, as there is no orden_5.
    const auto ordenFour = achievementDefByCode(u"orden_4"_s);
    ASSERT_TRUE(ordenFour);
    EXPECT_EQ(ordenFour->title, u"Mes en orden"_s);
    EXPECT_FALSE(achievementDefByCode(u"orden_5"_s));
}

TEST(Achievements, NoDataLeavesOnlyTheHouse) {
    const Results r = Inputs{}.compute();
    // Achievements without progress are still listed, so the result has one entry per table row
    // even with no data.
    ASSERT_EQ(r.list.size(), 27);
    for (const auto& p : r.list) {
        SCOPED_TRACE(p.def.code.toStdString());
        EXPECT_FALSE(p.unlocked);
        EXPECT_FALSE(p.unlockedAt);
        // With no house in the garden the level counts as 1, so this row starts at 1 of 4, a ratio
        // of 0.25.
        if (p.def.code == u"casa_4"_s) {
            EXPECT_EQ(p.current, 1);
            EXPECT_DOUBLE_EQ(p.ratio(), 0.25);
        } else {
            EXPECT_EQ(p.current, 0);
            EXPECT_DOUBLE_EQ(p.ratio(), 0.0);
        }
    }
}

TEST(Achievements, UnlockStateAndRatio) {
    Inputs in;
    // The same code is unlocked twice and the second, later time is the one expected back. The
    // retired code has no row in the table, and its presence must not disturb the others.
    Achievement early{u"tareas_1000"_s, utc(2025, 1, 1, 10)};
    Achievement later{u"tareas_1000"_s, utc(2025, 2, 1, 10)};
    in.unlocked = {early, later, {u"retired_code"_s, utc(2025, 1, 1, 10)}};
    // Twelve lies between the targets 10 and 50, so one batch shows both a reached and an
    // unreached row. These tasks leave completedBy unset.
    for (int i = 0; i < 12; ++i) {
        Task t;
        t.completedAt = utc(2025, 3, 1, 10);
        in.tasks.append(t);
    }
    const Results r = in.compute();
    EXPECT_TRUE(r["tareas_1000"].unlocked);
    EXPECT_EQ(r["tareas_1000"].unlockedAt, later.unlockedAt);
    EXPECT_EQ(r["tareas_1000"].current, 12);
    // Being unlocked fills the bar whatever the count: 12 of 1000 would otherwise be 0.012.
    EXPECT_DOUBLE_EQ(r["tareas_1000"].ratio(), 1.0);
    // Reached but not yet unlocked by the server.
    EXPECT_FALSE(r["tareas_10"].unlocked);
    // Progress stops at the target, so twelve completed tasks read as 10 here, while the rows for
    // 50 and 1000 see all twelve.
    EXPECT_EQ(r["tareas_10"].current, 10);
    EXPECT_DOUBLE_EQ(r["tareas_10"].ratio(), 1.0);
    EXPECT_DOUBLE_EQ(r["tareas_50"].ratio(), 12.0 / 50);
}

TEST(Achievements, HabitStreaks) {
    Inputs in;
    const Habit weekly = habitStarted(QDate(2024, 1, 1), u"weekly"_s);
    // Twenty consecutive weeks, each keyed by its ISO week, going back from the current one. That
    // is well above 7, so a run counted in weeks would show up in habito_7.
    for (int i = 0; i < 20; ++i)
        in.logs.append(logFor(weekly.id, habitIsoWeekKey(kNow.date().addDays(-7 * i)), u"done"_s));
    in.habits = {weekly};
    Results r = in.compute();
    EXPECT_EQ(r["habito_primero"].current, 1);
    EXPECT_EQ(r["habito_7"].current, 0);  // weekly runs never count

    // The habit gets its own id so that its logs are told apart from the weekly one's.
    Habit daily = habitStarted(QDate(2025, 1, 1));
    daily.id = u"daily"_s;
    // The run of twelve days ends on 12 February, a month before "now", so it is the best run that
    // counts and not one still going. It gives 7 for habito_7, capped, and 12 for the longer
    // targets.
    for (int i = 1; i <= 12; ++i) in.logs.append(dayLog(daily, QDate(2025, 2, i), u"done"_s));
    daily.archivedAt = utc(2025, 3, 1, 10);  // archived habits count too
    // Forty days without a relapse: capped to 30 in negativo_30 and shown whole in negativo_90.
    const Habit quit = negativeHabit(kNow.addDays(-40), kNow.addDays(-40));
    in.habits = {weekly, daily, quit};
    r = in.compute();
    EXPECT_EQ(r["habito_7"].current, 7);
    EXPECT_EQ(r["habito_30"].current, 12);
    EXPECT_EQ(r["habito_100"].current, 12);
    EXPECT_EQ(r["negativo_30"].current, 30);
    EXPECT_EQ(r["negativo_90"].current, 40);

    // A habit to quit with no log done does not make a first habit.
    in.habits = {quit};
    // Both lists are replaced, because the logs left from above would by themselves earn the first
    // habit.
    in.logs = {dayLog(quit, kNow.date(), u"done"_s)};
    EXPECT_EQ(in.compute()["habito_primero"].current, 0);
}

TEST(Achievements, TasksProjectsAndRewards) {
    Inputs in;
    // The tasks are alike except for who completed them and whether they have a parent, the two
    // things that decide if they count.
    const auto task = [](std::optional<QString> by, std::optional<QString> parent = std::nullopt) {
        Task t;
        t.completedAt = utc(2025, 3, 1, 10);
        t.completedBy = std::move(by);
        t.parentId = std::move(parent);
        return t;
    };
    // Two of the four count: the user's own and the one with no name on it. The one completed by
    // someone else and the subtask are left out.
    in.tasks = {task(kUser), task(std::nullopt), task(u"someone-else"_s), task(kUser, u"parent"_s)};

    TaskList harvested = ownProject(u"p1"_s, QDate(2025, 1, 10));  // winter
    harvested.status = u"harvested"_s;
    TaskList growing = ownProject(u"p2"_s, QDate(2025, 4, 10));  // spring
    growing.status = u"growing"_s;
    // Harvested and dated in autumn, so it would raise both the harvests and the seasons if the
    // owner were not checked.
    TaskList theirs = ownProject(u"p3"_s, QDate(2025, 10, 10), u"someone-else"_s);
    theirs.status = u"harvested"_s;
    // The time in a v7 id wins over the start date: summer, not spring.
    const TaskList stamped = ownProject(v7At(local(2025, 7, 15)), QDate(2025, 4, 20));
    const TaskList undated = ownProject(u"p5"_s);
    // The user's own projects give winter, spring and summer, hence 3 seasons. The undated one
    // adds none.
    in.projects = {harvested, growing, theirs, stamped, undated};

    // Rewards are counted by kind, one per entry, and their amounts play no part: two of "orden"
    // give 2, although they are worth 5 each.
    in.rewards = {{u"r1"_s, u"orden"_s, 5}, {u"r2"_s, u"orden"_s, 5}, {u"r3"_s, u"desatascar"_s, 1},
                  {u"r4"_s, u"racha"_s, 1}};
    const Results r = in.compute();
    EXPECT_EQ(r["tareas_10"].current, 2);
    EXPECT_EQ(r["plantar_1"].current, 1);
    EXPECT_EQ(r["cosecha_5"].current, 1);
    EXPECT_EQ(r["estaciones_4"].current, 3);
    EXPECT_EQ(r["orden_4"].current, 2);
    EXPECT_EQ(r["botellas_10"].current, 1);

    // Species count distinct species, not projects: seven projects of one species give 1.
    Inputs same;
    const std::optional<QDateTime> planted = QDate(2025, 5, 10).startOfDay();
    const QString first = speciesKeyFor(u"s0"_s, planted);
    // Species follow from the id and the planting time, so ids are tried in turn and kept when
    // they fall on the same species as s0. The limit of 1000 ends the search if too few match, and
    // the size check after it reports that.
    for (int i = 0; same.projects.size() < 7 && i < 1000; ++i) {
        const QString id = u"s%1"_s.arg(i);
        if (speciesKeyFor(id, planted) == first) same.projects.append(ownProject(id, planted->date()));
    }
    ASSERT_EQ(same.projects.size(), 7);
    EXPECT_EQ(same.compute()["especies_7"].current, 1);
}

TEST(Achievements, Island) {
    // One garden with the progress expected for the four island achievements it affects.
    struct Case {
        QList<GardenItem> garden;
        int firstWork;
        int house;
        int catalogue;
        int expeditions;
        const char* what;
    };
    // House and pier exist at level 1 from the start, so just their higher levels count as works.
    // Two house entries do not add up: levels 2 and 4 give a house of 4 and three steps.
    // Expeditions are counted by entry, so levels 3 and 1 make 2, not 4.
    const Case cases[] = {
        {{item(u"casa"_s, 1), item(u"muelle"_s, 1)}, 0, 1, 0, 0, "house and pier as given"},
        {{item(u"muelle"_s, 2)}, 1, 1, 1, 0, "pier raised"},
        {{item(u"huerto"_s, 1)}, 1, 1, 1, 0, "any other work"},
        {{item(u"expedicion"_s, 3), item(u"expedicion"_s, 1)}, 0, 1, 0, 2, "expeditions are no works"},
        {{item(u"casa"_s, 2), item(u"casa"_s, 4)}, 1, 4, 3, 0, "house at 4: steps 2, 3 and 4"},
        {{item(u"casa"_s, 4), item(u"muelle"_s, 3), item(u"huerto"_s, 1), item(u"colmenas"_s, 1),
          item(u"farolillos"_s, 1), item(u"velero"_s, 1), item(u"molino"_s, 2), item(u"faro"_s, 1),
          item(u"terraza"_s, 1)},
         1, 4, 12, 0, "the whole catalogue"},
    };
    for (const auto& c : cases) {
        // Fresh inputs for each case keep one garden from leaking into the next.
        Inputs in;
        in.garden = c.garden;
        const Results r = in.compute();
        EXPECT_EQ(r["primera_obra"].current, c.firstWork) << c.what;
        EXPECT_EQ(r["casa_4"].current, c.house) << c.what;
        EXPECT_EQ(r["isla_completa"].current, c.catalogue) << c.what;
        EXPECT_EQ(r["expediciones_4"].current, c.expeditions) << c.what;
    }
}
