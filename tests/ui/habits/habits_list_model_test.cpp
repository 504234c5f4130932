// The habits list's day model: which habits are due, pending, settled or to quit on a day, the
// sections by grouping, the hint, the highlights and the texts of the banner and the folds.
#include <gtest/gtest.h>

#include "core/day_moments.h"
#include "core/habit_fixtures.h"
#include "records/clock.h"
#include "ui/habits/habits_list_model.h"
#include "ui/kit/keys.h"

using namespace verdanel;

namespace {

// This id and the next must be among the built-in moments the fixture loads; a habit naming an
// unknown moment falls into the "any" section instead.
const QString kMorning = QStringLiteral("00000000-0000-4000-8000-000000000001");
const QString kAfternoon = QStringLiteral("00000000-0000-4000-8000-000000000002");
const QDate kToday(2025, 7, 15);  // a Tuesday

// Starts on 1 January 2025, before all the days these tests look at, so a habit is not left out
// for having begun too late.
Habit habit(const QString& id, const QString& name, QStringList moments = {}, const QString& period = "daily") {
    Habit h = verdanel::testing::habitStarted(QDate(2025, 1, 1), period);
    h.id = id;
    h.name = name;
    h.moments = moments;
    return h;
}

// The key names the period and not always a day: "2025-07-15" for a daily habit, "2025-W28" for a
// weekly one.
HabitLog log(const QString& habitId, const QString& key, const QString& status) {
    return verdanel::testing::logFor(habitId, key, status);
}

// Keeps the order of the list, so comparing ids also checks how the habits are sorted.
QStringList ids(const QList<Habit>& habits) {
    QStringList out;
    for (const Habit& h : habits) out.append(h.id);
    return out;
}

// Holds the data a test changes step by step. Each call of on() computes the day's list anew from
// it, so a change to habits, logs or grouping shows in the next call.
struct Fixture {
    FakeClock clock{QDateTime(kToday, QTime(10, 0))};
    HabitsData data;
    Fixture() { data.moments = builtInHabitMoments(); }
    // The day looked at and the present moment are separate: day picks the list, while the clock
    // decides whether that day is past, today or a preview.
    HabitsDayList on(const QDate& day, bool wide = true) {
        return HabitsDayList::compute(data.habits, data, day, wide, dates::Now(clock));
    }
};

}  // namespace

TEST(HabitsDayList, DueSettledAndToQuitByDay) {
    Fixture f;
    Habit weekdays = habit("lv", "Ir al gimnasio");
    weekdays.daysOfWeek = {1, 2, 3, 4, 5};
    const Habit weekly = habit("sem", "Llamar a mamá 📞", {}, "weekly");
    Habit archived = habit("arch", "Tocar la guitarra");
    // Archived in June, before the July days looked at. The habit to quit gets the same date, so
    // their different treatment comes from the kind alone.
    archived.archivedAt = QDateTime(QDate(2025, 6, 1), QTime(8, 0));
    Habit quit = habit("quit", "Dejar de fumar");
    quit.kind = "negative";
    quit.archivedAt = archived.archivedAt;
    f.data.habits = {weekdays, weekly, archived, quit};
    // ISO week 28 runs from Monday 7 to Sunday 13 July 2025. This single log must settle the habit
    // on each of those seven days and no longer on the 14th, when week 29 begins.
    f.data.logs["sem"] = {log("sem", "2025-W28", "done")};

    const HabitsDayList saturday = f.on(QDate(2025, 7, 12));
    EXPECT_EQ(ids(saturday.due), QStringList{"sem"}) << "weekdays only, and archived habits are never due";
    EXPECT_EQ(ids(saturday.settled), QStringList{"sem"});
    EXPECT_EQ(ids(saturday.negatives), QStringList{"quit"}) << "an archived habit to quit still shows";
    for (int d = 7; d <= 13; ++d)
        EXPECT_EQ(f.on(QDate(2025, 7, d)).status.value("sem"), QStringLiteral("done")) << d;
    EXPECT_EQ(f.on(QDate(2025, 7, 14)).status.value("sem"), QStringLiteral("pending"));
    // The 11th is a Friday, so the weekday habit is due as well. The weekly one stays due though
    // its week is done: due counts settled habits too.
    EXPECT_EQ(ids(f.on(QDate(2025, 7, 11)).due), (QStringList{"lv", "sem"}));
}

TEST(HabitsDayList, SectionsByGroupMode) {
    Fixture f;
    // Named in afternoon and morning: shown once, under the morning.
    const Habit both = habit("both", "Meditar & respirar", {kAfternoon, kMorning});
    // Its moment does not exist, so it is listed under "any" and does not vanish from the list.
    const Habit gone = habit("gone", "Regar las plantas 🌱", {"deleted-moment"});
    Habit area = habit("area", "Leer", {kAfternoon});
    area.areaId = "salud";
    // Its area is not among the areas in the data, so it goes with the habits without one. Being
    // monthly, it is also the one habit of the "periodic" section.
    Habit staleArea = habit("stale", "Estirar", {}, "monthly");
    staleArea.areaId = "borrada";
    f.data.habits = {both, gone, area, staleArea};
    TaskList salud;
    salud.id = "salud";
    salud.name = "Salud";
    f.data.areas = {salud};

    // The three lists run in parallel: the first key belongs to the first header key and the first
    // group of habits.
    struct Case {
        QString mode;
        QStringList keys;
        QStringList headerKeys;
        QList<QStringList> habits;
    };
    const QList<Case> cases{
        {"moment", {kMorning, kAfternoon, "any"},
         {keys::habitsGroup(kMorning), keys::habitsGroup(kAfternoon), "habits-grupo-cualquiera"},
         {{"both"}, {"area"}, {"gone", "stale"}}},
        {"area", {"salud", "none"}, {"", ""}, {{"area"}, {"both", "gone", "stale"}}},
        {"kind", {"daily", "periodic"}, {"habits-grupo-daily", ""}, {{"both", "gone", "area"}, {"stale"}}},
        {"none", {"all"}, {""}, {{"both", "gone", "area", "stale"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        f.data.groupMode = c.mode;
        const HabitsDayList d = f.on(kToday);
        QStringList keysSeen, headerKeys;
        QList<QStringList> habits;
        for (const HabitsDaySection& s : d.sections) {
            keysSeen.append(s.key);
            headerKeys.append(s.headerKey);
            habits.append(ids(s.habits));
            // Only the ungrouped mode leaves its single section without a header.
            EXPECT_EQ(s.hasHeader, c.mode != "none");
            EXPECT_EQ(s.count, s.habits.size());
        }
        EXPECT_EQ(keysSeen, c.keys);
        EXPECT_EQ(headerKeys, c.headerKeys);
        EXPECT_EQ(habits, c.habits);
    }
    f.data.groupMode = "moment";
    const HabitsDayList d = f.on(kToday);
    // The clock stands at 10:00, so the morning is the current moment and the afternoon section
    // has no badge.
    EXPECT_EQ(d.sections.first().badge, QStringLiteral("Ahora"));
    EXPECT_EQ(d.sections.at(1).badge, QString());
    f.data.groupMode = "area";
    EXPECT_EQ(f.on(kToday).sections.first().emoji, QStringLiteral("🌳"));
    EXPECT_EQ(f.on(kToday).sections.last().label, QStringLiteral("Sin área"));
}

TEST(HabitsDayList, HintNamesWhatIsDueNowOrNext) {
    Fixture f;
    f.data.groupMode = "none";
    f.data.habits = {habit("a", "Agua 💧", {kAfternoon}), habit("b", "Beber té", {kMorning}),
                     habit("c", "Caminar", {kMorning}), habit("d", "Diario & notas", {kMorning})};
    // Three morning habits are pending: two are named and the ellipsis stands for the third. Once
    // that one is done, the ellipsis goes.
    EXPECT_EQ(f.on(kToday).hint, QStringLiteral("Ahora, mañana: Beber té y Caminar…"));
    f.data.logs["d"] = {log("d", "2025-07-15", "done")};
    EXPECT_EQ(f.on(kToday).hint, QStringLiteral("Ahora, mañana: Beber té y Caminar"));
    // Monday is not today, so no moment counts as now and the hint names the first pending habit
    // in list order. Grouped by moment, the morning section comes first and "Beber té" takes its
    // place.
    EXPECT_EQ(f.on(QDate(2025, 7, 14)).hint, QStringLiteral("Siguiente: Agua 💧"));
    f.data.groupMode = "moment";
    EXPECT_EQ(f.on(QDate(2025, 7, 14)).hint, QStringLiteral("Siguiente: Beber té"));
    // Skipped counts as settled just as done does, so with all four logged no hint remains.
    for (const char* id : {"a", "b", "c"}) f.data.logs[id] = {log(id, "2025-07-14", "skipped")};
    f.data.logs["d"] = {log("d", "2025-07-14", "done")};
    EXPECT_EQ(f.on(QDate(2025, 7, 14)).hint, QString());
}

TEST(HabitsDayList, PreviewAllDoneAndCounts) {
    Fixture f;
    f.data.habits = {habit("a", "Agua"), habit("b", "Bici"), habit("c", "Cama hecha"), habit("d", "Dormir 8 h")};
    // As the store gives them: by period key.
    f.data.logs["a"] = {log("a", "2025-07-15", "done"), log("a", "2025-07-16", "done")};
    f.data.logs["b"] = {log("b", "2025-07-15", "done")};
    f.data.logs["c"] = {log("c", "2025-07-15", "done")};
    f.data.logs["d"] = {log("d", "2025-07-14", "skipped"), log("d", "2025-07-15", "failed")};

    const HabitsDayList tomorrow = f.on(QDate(2025, 7, 16));
    EXPECT_TRUE(tomorrow.preview);
    EXPECT_EQ(tomorrow.pending.size(), 4) << "a future day reads no log";
    EXPECT_EQ(tomorrow.previewText, QStringLiteral("Vista previa · 4 hábitos programados"));
    EXPECT_FALSE(tomorrow.summary);
    EXPECT_EQ(tomorrow.allDoneText, QString());

    const HabitsDayList today = f.on(kToday);
    // A failed habit is settled as well, so the day counts as finished with three done and one
    // failed, while the summary still says 3 of 4.
    EXPECT_EQ(today.allDoneText, QStringLiteral("Todo listo por hoy"));
    EXPECT_EQ(today.countsLine, QStringLiteral("3 hechos · 1 fallado"));
    EXPECT_TRUE(today.summary);
    EXPECT_EQ(today.summaryDone, 3);
    EXPECT_EQ(today.summaryDue, 4);

    f.data.logs["a"] = {log("a", "2025-07-14", "done")};
    f.data.logs["b"] = {log("b", "2025-07-14", "skipped")};
    f.data.logs["c"] = {log("c", "2025-07-14", "failed")};
    const HabitsDayList monday = f.on(QDate(2025, 7, 14));
    EXPECT_EQ(monday.allDoneText, QStringLiteral("Nada pendiente este día"));
    // The second skipped habit is "d", whose log for the 14th was set at the start and not
    // replaced.
    EXPECT_EQ(monday.countsLine, QStringLiteral("1 hecho · 2 saltados · 1 fallado"));
    // Skipped habits leave the count of those due: four less two skipped are two, the done one and
    // the failed one.
    EXPECT_EQ(monday.summaryDue, 2);
    f.data.habits = {habit("a", "Agua")};
    EXPECT_EQ(f.on(QDate(2025, 7, 17)).previewText, QStringLiteral("Vista previa · 1 hábito programado"));
}

TEST(HabitsDayList, HighlightsOnlyWideAndFromAStreakOfTwo) {
    Fixture f;
    f.data.habits = {habit("one", "Una vez"), habit("two", "Dos días")};
    f.data.logs["one"] = {log("one", "2025-07-14", "done")};
    f.data.logs["two"] = {log("two", "2025-07-13", "done"), log("two", "2025-07-14", "done")};
    // Done on the 13th and 14th gives a streak of two; today, still pending, does not break it.
    EXPECT_EQ(f.on(kToday).bestStreak, (HabitsDayHighlight{"Dos días", "2 d"}));
    EXPECT_FALSE(f.on(kToday, false).bestStreak);
    f.data.logs.remove("two");
    EXPECT_FALSE(f.on(kToday).bestStreak) << "a streak of 1 is no highlight";

    Habit quit = habit("quit", "Sin refrescos");
    quit.kind = "negative";
    // From the 12th at 10:00 to the clock's 15th at 10:00 is exactly three days.
    quit.startedAt = QDateTime(QDate(2025, 7, 12), QTime(10, 0));
    f.data.habits.append(quit);
    EXPECT_EQ(f.on(kToday).longestClean, (HabitsDayHighlight{"Sin refrescos", "3 d"}));
    EXPECT_FALSE(f.on(QDate(2025, 7, 16)).longestClean) << "none in the preview";
}
