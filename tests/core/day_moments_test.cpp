/*
 * Exercises how a day is divided into habit moments: stored rows are merged over three built-ins,
 * and the lookup, overlap check, slot suggestion and daily plan work on the resulting list. Times
 * are minutes since midnight, and an end below its start means the moment runs past midnight. Many
 * cases start from resolveHabitMoments({}), whose three moments tile the whole day, so gaps and
 * overlaps come from what a test adds or leaves out. Habits point at moments by id, and ids that
 * no longer resolve restrict nothing on their own.
 */
#include "core/day_moments.h"
#include "habit_fixtures.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::testing;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kMorning = QString::fromLatin1(kMorningMomentId);
const QString kAfternoon = QString::fromLatin1(kAfternoonMomentId);
const QString kNight = QString::fromLatin1(kNightMomentId);

// Comparing whole lists of names checks size, content and order in one expectation.
QStringList names(const QList<HabitMoment>& moments) {
    QStringList out;
    for (const auto& m : moments) out.append(m.name);
    return out;
}

QStringList ids(const QList<Habit>& habits) {
    QStringList out;
    for (const auto& h : habits) out.append(h.id);
    return out;
}

// The id serves as the name too. The times go in unchecked, which lets a test pass values outside
// the day such as -60 or 2000.
HabitMoment moment(const QString& id, int start, int end, double position = 0) {
    return {id, id, {}, start, end, position};
}

Habit habitIn(const QString& id, QStringList moments, double position = 0) {
    Habit h;
    h.id = id;
    h.name = id;
    h.moments = std::move(moments);
    h.position = position;
    return h;
}

}  // namespace

TEST(DayMoments, ResolvesBuiltInsWithStoredRows) {
    // No rows at all still yields the three built-ins, so an empty store needs no seeding.
    const QList<HabitMoment> defaults = resolveHabitMoments({});
    ASSERT_EQ(defaults.size(), 3);
    EXPECT_EQ(names(defaults), (QStringList{u"Mañana"_s, u"Tarde"_s, u"Noche"_s}));
    EXPECT_EQ(defaults[0].range(), u"06:00 – 14:00"_s);
    EXPECT_EQ(defaults[1].range(), u"14:00 – 21:00"_s);
    EXPECT_EQ(defaults[2].range(), u"21:00 – 06:00"_s);
    EXPECT_EQ(defaults[0].id, kMorning);
    EXPECT_EQ(defaults[2].icon, u"moon"_s);

    // Deleting Tarde, moving Noche first and adding a moment of the user's own.
    const QList<HabitMoment> resolved = resolveHabitMoments({
        MapRow{{u"id"_s, kAfternoon}, {u"name"_s, u"Tarde"_s}, {u"deleted_at"_s, u"2025-03-01T10:00:00.000Z"_s}},
        MapRow{{u"id"_s, kNight}, {u"name"_s, u"Noche"_s}, {u"icon"_s, u"moon"_s}, {u"start_time"_s, u"22:30"_s},
               {u"end_time"_s, u"07:00"_s}, {u"position"_s, 0.0}, {u"deleted_at"_s, Row::null()}},
        MapRow{{u"id"_s, u"own"_s}, {u"name"_s, u"Siesta"_s}, {u"position"_s, 1.0}},
    });
    // A row with deleted_at set removes its built-in, while a null deleted_at leaves the row in
    // force. Mañana has no row and keeps its defaults; Noche, now at position 0, goes ahead of the
    // two at 1.
    ASSERT_EQ(names(resolved), (QStringList{u"Noche"_s, u"Mañana"_s, u"Siesta"_s}));
    EXPECT_EQ(resolved[0].start, 22 * 60 + 30);
    EXPECT_EQ(resolved[0].end, 7 * 60);
    // Missing times read as 00:00; Mañana and Siesta share position 1 and keep their order.
    EXPECT_EQ(resolved[2].start, 0);
    EXPECT_EQ(resolved[2].end, 0);
}

TEST(DayMoments, CurrentMomentByWallClock) {
    const QList<HabitMoment> moments = resolveHabitMoments({});
    // A moment holds its start minute but not its end: 05:59 is still Noche and 06:00 already
    // Mañana, and likewise at 13:59 and 14:00. Midnight falls inside Noche because 21:00 to 06:00
    // wraps.
    const std::pair<QDateTime, const char*> cases[] = {
        {local(2025, 3, 8, 23, 30), "Noche"}, {local(2025, 3, 8, 5, 59), "Noche"},
        {local(2025, 3, 8, 6, 0), "Mañana"},  {local(2025, 3, 8, 13, 59), "Mañana"},
        {local(2025, 3, 8, 14, 0), "Tarde"},  {local(2025, 3, 8, 0, 0), "Noche"},
    };
    for (const auto& [at, name] : cases) {
        const auto current = currentHabitMoment(moments, at);
        // This must stop the test on failure, since the next line dereferences the optional.
        ASSERT_TRUE(current) << name;
        EXPECT_EQ(current->name, QString::fromUtf8(name)) << name;
    }
    // A moment whose start equals its end is never current; no match gives nothing.
    EXPECT_FALSE(currentHabitMoment({moment(u"x"_s, 600, 600)}, local(2025, 3, 8, 10)));
    // 12:00 is minute 720, past the end at 700.
    EXPECT_FALSE(currentHabitMoment({moment(u"x"_s, 600, 700)}, local(2025, 3, 8, 12)));
}

TEST(DayMoments, HabitInMoment) {
    // kAfternoon is not in the set, so it stands for a deleted moment in the cases below.
    const QSet<QString> known{kMorning, kNight};
    EXPECT_TRUE(habitInMoment(habitIn(u"a"_s, {kMorning}), kMorning, known));
    EXPECT_FALSE(habitInMoment(habitIn(u"a"_s, {kMorning}), kNight, known));
    // Only deleted moments named: the habit belongs to every moment.
    EXPECT_TRUE(habitInMoment(habitIn(u"a"_s, {kAfternoon}), kNight, known));
    EXPECT_TRUE(habitInMoment(habitIn(u"a"_s, {}), kMorning, known));
    // One known id is enough to bind the habit: kAfternoon is ignored but kNight remains, so the
    // habit does not fall back to every moment.
    EXPECT_FALSE(habitInMoment(habitIn(u"a"_s, {kAfternoon, kNight}), kMorning, known));
}

TEST(DayMoments, Overlap) {
    const QList<HabitMoment> defaults = resolveHabitMoments({});
    // The built-ins touch at 14:00, 21:00 and 06:00. A shared border is no overlap, because ends
    // are exclusive.
    EXPECT_FALSE(habitMomentOverlap(defaults));

    QList<HabitMoment> withLunch = defaults;
    withLunch.append(moment(u"lunch"_s, 13 * 60, 15 * 60, 4));
    // Lunch, 13:00 to 15:00, cuts into both Mañana and Tarde. The pair reported is the one with
    // Mañana, clipped to the minutes both share, 780 to 840.
    const auto overlap = habitMomentOverlap(withLunch);
    ASSERT_TRUE(overlap);
    EXPECT_EQ(overlap->start, 13 * 60);
    EXPECT_EQ(overlap->end, 14 * 60);
    EXPECT_EQ(overlap->first.name, u"Mañana"_s);
    EXPECT_EQ(overlap->second.id, u"lunch"_s);

    // Past midnight, against the second segment of a wrapping moment.
    const auto early = habitMomentOverlap({moment(u"night"_s, 1260, 360), moment(u"dawn"_s, 300, 420)});
    // The night covers 1260..1440 and then 0..360; dawn at 300..420 shares 300..360 with that
    // second part.
    ASSERT_TRUE(early);
    EXPECT_EQ(early->start, 300);
    EXPECT_EQ(early->end, 360);
    EXPECT_EQ(early->first.id, u"night"_s);

    // Equal ends cover the whole day.
    const auto whole = habitMomentOverlap({moment(u"a"_s, 600, 600), moment(u"b"_s, 100, 200)});
    // Here 600..600 fills the day, whereas currentHabitMoment finds no match for the same times.
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->start, 100);
    EXPECT_EQ(whole->end, 200);
}

TEST(DayMoments, SuggestNextSlot) {
    struct Case {
        QList<HabitMoment> moments;
        int start;
        int end;
        // Id of the moment the slot is cut from, or nothing when the slot is free time.
        std::optional<QString> split;
        const char* what;
    };
    // A split falls at half the moment's length, rounded down to 30 minutes. Noche lasts 540
    // minutes, so 21:00 plus 270 gives 01:30. In the fifth case b lasts 709 minutes; half is 354,
    // rounded down to 330, so the slot starts at 730 + 330 = 1060.
    const Case cases[] = {
        {{}, 360, 840, std::nullopt, "no moments"},
        {resolveHabitMoments({}), 90, 360, kNight, "built-ins: split Noche from 01:30"},
        {{moment(kMorning, 360, 840)}, 840, 1020, std::nullopt, "after Mañana, at most 3 hours"},
        {{moment(u"a"_s, 0, 1320)}, 1320, 0, std::nullopt, "a run up to midnight ends at 0"},
        {{moment(u"a"_s, 0, 700), moment(u"b"_s, 730, 1439)}, 730 + 30 * 11, 1439, u"b"_s,
         "free runs under an hour: split the longest"},
        {{moment(u"a"_s, 720, 810), moment(u"b"_s, 810, 720)}, 810 + 30 * 22, 720, u"b"_s, "b runs 22.5 hours"},
        {{moment(u"short"_s, 720, 745), moment(u"rest"_s, 745, 720)}, 745 + 30 * 23, 720, u"rest"_s, "longest wins"},
    };
    for (const auto& c : cases) {
        const MomentSlot slot = suggestNextMomentSlot(c.moments);
        // Split starts are written as the moment's start plus an offset and may pass midnight: 810
        // + 660 = 1470, which is minute 30.
        EXPECT_EQ(slot.start, c.start % 1440) << c.what;
        EXPECT_EQ(slot.end, c.end) << c.what;
        EXPECT_EQ(slot.splitTarget ? std::optional<QString>(slot.splitTarget->id) : std::nullopt, c.split) << c.what;
    }
    // Times outside the day wrap into it: -60..2000 is 23:00..09:20, leaving 09:20..23:00 free.
    const MomentSlot wrapped = suggestNextMomentSlot({moment(u"odd"_s, -60, 2000)});
    // The free run lasts 820 minutes, so the three-hour limit sets the end: 560 + 180 = 740.
    EXPECT_EQ(wrapped.start, 560);
    EXPECT_EQ(wrapped.end, 740);

    // A day tiled with 90-minute moments: the first, from 12:00, is split at 12:30. Tiled with
    // 30-minute ones: 30 minutes in.
    for (const int length : {90, 30}) {
        // The list starts at noon and its ids are start minutes, so "720" is the first entry. The
        // tiles are equally long, and the tie goes to that entry rather than to the one starting
        // at 00:00.
        QList<HabitMoment> tiles;
        for (int start = 720; start < 720 + 1440; start += length)
            tiles.append(moment(QString::number(start % 1440), start % 1440, (start + length) % 1440));
        const MomentSlot slot = suggestNextMomentSlot(tiles);
        EXPECT_EQ(slot.start, 750) << length;
        EXPECT_EQ(slot.end, 720 + length) << length;
        ASSERT_TRUE(slot.splitTarget);
        EXPECT_EQ(slot.splitTarget->id, u"720"_s);
    }
}

TEST(DayMoments, PlanMyDay) {
    const QList<HabitMoment> moments = resolveHabitMoments({});
    const QDateTime afternoon = local(2025, 3, 8, 15);
    const Habit morning = habitIn(u"morning"_s, {kMorning});
    const Habit morningDone = habitIn(u"morning-done"_s, {kMorning});
    const Habit afternoonDone = habitIn(u"afternoon-done"_s, {kAfternoon});
    const Habit night = habitIn(u"night"_s, {kNight});
    const Habit anytime = habitIn(u"anytime"_s, {u"deleted-moment"_s});
    // The plan takes its settled test as a function; here an id ending in "-done" is enough.
    const auto settled = [](const Habit& h) { return h.id.endsWith(u"-done"_s); };

    const MyDayHabitPlan plan =
        planMyDayHabits({night, morningDone, anytime, morning, afternoonDone}, moments, settled, afternoon);
    ASSERT_TRUE(plan.moment);
    EXPECT_EQ(plan.moment->id, kAfternoon);
    // A settled habit of the current moment stays in now while something is still pending.
    // "anytime" names only an unknown moment, so it belongs to this one as well.
    EXPECT_EQ(ids(plan.now), (QStringList{u"anytime"_s, u"afternoon-done"_s}));
    EXPECT_EQ(ids(plan.settled), (QStringList{u"morning-done"_s}));
    EXPECT_EQ(ids(plan.earlier), (QStringList{u"morning"_s}));
    EXPECT_EQ(ids(plan.later), (QStringList{u"night"_s}));

    // Every habit settled: all in settled, no moment.
    const MyDayHabitPlan allDone = planMyDayHabits({morningDone, afternoonDone}, moments, settled, afternoon);
    // With nothing pending, even the current moment's habit moves to settled, unlike in the plan
    // above.
    EXPECT_EQ(ids(allDone.settled), (QStringList{u"morning-done"_s, u"afternoon-done"_s}));
    EXPECT_TRUE(allDone.now.isEmpty());
    EXPECT_FALSE(allDone.moment);

    // No habits: every group empty, the current moment still set.
    const MyDayHabitPlan none = planMyDayHabits({}, moments, settled, afternoon);
    EXPECT_TRUE(none.now.isEmpty() && none.settled.isEmpty() && none.earlier.isEmpty() && none.later.isEmpty());
    ASSERT_TRUE(none.moment);
    EXPECT_EQ(none.moment->id, kAfternoon);

    // Without a current moment everything is for now.
    const MyDayHabitPlan gap =
        planMyDayHabits({morningDone, night}, {moment(kMorning, 360, 840)}, settled, afternoon);
    // At 15:00 the only moment, 06:00 to 14:00, is over. The unsettled night habit keeps the
    // all-settled case from applying, so the settled one stays in now too.
    EXPECT_EQ(ids(gap.now), (QStringList{u"morning-done"_s, u"night"_s}));
}

TEST(DayMoments, SortHabits) {
    Habit late = habitIn(u"late"_s, {}, 1);
    late.reminderTime = u"08:00"_s;
    late.name = u"beber agua"_s;
    Habit none = habitIn(u"none"_s, {}, 0);
    none.name = u"Zumba"_s;
    Habit early = habitIn(u"early"_s, {}, 2);
    early.reminderTime = u"07:30"_s;
    early.name = u"Andar"_s;
    Habit sameTime = habitIn(u"same-time"_s, {}, 0.5);
    sameTime.reminderTime = u"08:00"_s;
    sameTime.name = u"andar"_s;
    const QList<Habit> habits{late, none, early, sameTime};

    // Both 08:00 habits tie and fall back to position, 0.5 before 1. A habit without a reminder
    // goes last despite its position of 0.
    EXPECT_EQ(ids(sortHabits(habits, u"reminder"_s)), (QStringList{u"early"_s, u"same-time"_s, u"late"_s, u"none"_s}));
    // Case is ignored: "andar" and "Andar" tie and position decides, 0.5 before 2. A plain
    // code-unit sort would put "Zumba" ahead of "andar".
    EXPECT_EQ(ids(sortHabits(habits, u"name"_s)), (QStringList{u"same-time"_s, u"early"_s, u"late"_s, u"none"_s}));
    EXPECT_EQ(ids(sortHabits(habits, u"manual"_s)), (QStringList{u"none"_s, u"same-time"_s, u"late"_s, u"early"_s}));
}
