/*
 * Builds records from in-memory rows through their fromRow functions and checks the fields that
 * result when columns are missing, null, of the wrong type or malformed. Such input is expected to
 * give a default, an empty container, an empty optional or an invalid date, never an exception.
 * Values derived from a record, such as its sentence, time range or size label, are compared with
 * tables of cases, some on records whose fields are set directly. The tests share no state, so
 * their order does not matter.
 */
#include "records/activity.h"
#include "records/garden_records.h"
#include "records/habit.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace Qt::Literals::StringLiterals;

TEST(HabitRecord, MissingColumnsReadAsDefaults) {
    const Habit h = Habit::fromRow(MapRow{{u"id"_s, u"h1"_s},
                                          {u"name"_s, u"Leer"_s},
                                          {u"started_at"_s, u"2025-01-01T08:00:00.000Z"_s},
                                          {u"created_at"_s, u"2025-01-01T08:00:00.000Z"_s},
                                          {u"end_streak"_s, 21.9},
                                          {u"target"_s, 3.7},
                                          {u"position"_s, qint64(2000)},
                                          {u"updated_at"_s, u"2025-01-02T08:00:00.000Z"_s}});
    EXPECT_EQ(h.color, u"moss"_s);
    EXPECT_EQ(h.unit, u"veces"_s);
    EXPECT_EQ(h.kind, u"positive"_s);
    EXPECT_EQ(h.period, u"daily"_s);
    EXPECT_FALSE(h.isNegative());
    EXPECT_FALSE(h.isWeekly());
    // A row without a days column yields all seven days, not an empty list.
    EXPECT_EQ(h.daysOfWeek, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(h.moments.isEmpty());
    EXPECT_TRUE(h.checklist.isEmpty());
    // Fractions are cut off, not rounded: 21.9 gives 21 and 3.7 gives 3. Position stays a
    // floating-point value even though the row holds an integer.
    EXPECT_EQ(h.endStreak, 21);
    EXPECT_EQ(h.target, 3);
    EXPECT_EQ(h.position, 2000.0);
    EXPECT_EQ(h.startedAt, QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC));
    // The row has no initial_started_at, so the field falls back to started_at.
    EXPECT_EQ(h.initialStartedAt, h.startedAt);
    EXPECT_FALSE(h.archivedAt.has_value());
}

TEST(HabitRecord, ReadsStoredValues) {
    const Habit h = Habit::fromRow(MapRow{{u"kind"_s, u"negative"_s},
                                          {u"period"_s, u"monthly"_s},
                                          {u"moments"_s, u"[\"m1\", 2, \"m2\"]"_s},
                                          {u"started_at"_s, u"2025-02-01T08:00:00.000Z"_s},
                                          {u"initial_started_at"_s, u"2024-06-01T08:00:00.000Z"_s},
                                          {u"end_date"_s, u"2025-12-31"_s},
                                          {u"archived_at"_s, u"2025-03-01T08:00:00.000Z"_s}});
    EXPECT_TRUE(h.isNegative());
    EXPECT_TRUE(h.isMonthly());
    // The number 2 is dropped here, not turned into text. HabitLog::checkedItems treats the same
    // kind of entry differently and keeps it as a string.
    EXPECT_EQ(h.moments, (QStringList{u"m1"_s, u"m2"_s}));
    // A stored initial start wins over the fallback to started_at.
    EXPECT_EQ(h.initialStartedAt, QDateTime(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(h.endDate, QDate(2025, 12, 31));
    EXPECT_TRUE(h.isArchived());
}

TEST(HabitRecord, DecodeDays) {
    const QList<int> all{1, 2, 3, 4, 5, 6, 7};
    struct Case {
        QVariant value;
        QList<int> expected;
    };
    // Numbers outside 1 to 7 and entries that are not numbers are dropped; the rest are sorted,
    // with duplicates kept. When nothing survives, or the value is no list at all, the result is
    // the whole week. The range is tested before the fraction is cut: 6.9 passes and becomes 6,
    // while 7.9 is above 7 and is dropped instead of becoming 7. Both JSON text and an already
    // decoded list are accepted.
    const QList<Case> cases{
        {u"[]"_s, all},          {u"[0, 8]"_s, all},           {u"lunes"_s, all},
        {u"{\"a\":1}"_s, all},   {QVariant(), all},            {u"[5, 1, 5]"_s, {1, 5, 5}},
        {u"[6.9, 7.9, \"3\"]"_s, {6}}, {QVariantList{2, 4}, {2, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(Habit::decodeDays(c.value), c.expected) << c.value.toString().toStdString();
}

TEST(HabitRecord, ChecklistKeepsOnlyWellFormedSteps) {
    // A step needs both id and title as strings. Of these four entries the second has a numeric
    // id, the third is not an object and the fourth lacks a title, so one remains.
    const auto items = HabitChecklistItem::decodeList(
        u"[{\"id\":\"a\",\"title\":\"Leer\"}, {\"id\":1,\"title\":\"X\"}, \"suelto\", {\"id\":\"b\"}]"_s);
    // This has to stop the test on failure, because the lines below index the first item.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].id, u"a"_s);
    EXPECT_EQ(items[0].title, u"Leer"_s);
    EXPECT_TRUE(HabitChecklistItem::decodeList(u"[{"_s).isEmpty());
    EXPECT_TRUE(HabitChecklistItem::decodeList(u"{}"_s).isEmpty());

    // The written form reads back.
    const QJsonObject json = items[0].toJson();
    EXPECT_EQ(json, (QJsonObject{{u"id"_s, u"a"_s}, {u"title"_s, u"Leer"_s}}));
    // Passing a variant list instead of JSON text also exercises the decoded form of the input.
    const auto again = HabitChecklistItem::decodeList(QVariantList{json.toVariantMap()});
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].title, u"Leer"_s);
}

TEST(HabitLogRecord, DefaultsAndStatus) {
    const HabitLog l = HabitLog::fromRow(MapRow{{u"id"_s, u"x"_s},
                                                {u"habit_id"_s, u"h1"_s},
                                                {u"period_key"_s, u"2025-W10"_s},
                                                {u"status"_s, QVariant()},
                                                {u"value"_s, 2.8},
                                                {u"checked_items"_s, u"[\"a\", 1]"_s},
                                                {u"relapsed_at"_s, u"no"_s}});
    EXPECT_EQ(l.habitId, u"h1"_s);
    EXPECT_EQ(l.periodKey, u"2025-W10"_s);
    // The column is present but null, and still reads as the default, just as a missing one would.
    EXPECT_EQ(l.status, u"pending"_s);
    EXPECT_FALSE(l.isDone() || l.isSkipped() || l.isFailed());
    EXPECT_EQ(l.value, 2);
    // The numeric entry survives as the text "1", so ids stored as numbers are not lost.
    EXPECT_EQ(l.checkedItems, (QStringList{u"a"_s, u"1"_s}));
    // Text that is no timestamp leaves the optional empty, whereas updatedAt, a plain date-time,
    // signals absence by being invalid.
    EXPECT_FALSE(l.relapsedAt.has_value());
    EXPECT_FALSE(l.updatedAt.isValid());
    EXPECT_TRUE(HabitLog::fromRow(MapRow{{u"status"_s, u"skipped"_s}}).isSkipped());
}

TEST(HabitMomentRecord, MinutesAndRange) {
    // Exactly two parts around one colon are needed, otherwise the result is 0. A part that is not
    // a number counts as 0, so "ab:30" gives 30. The total wraps around a day of 1440 minutes:
    // "-1:00" is -60 and becomes 1380, "25:00" is 1500 and becomes 60. The huge hour leaves 15
    // when divided by 24, hence 15 * 60 = 900, which a 32-bit hour could not produce.
    const QList<std::pair<QString, int>> cases{
        {u"7:5"_s, 425}, {u"07"_s, 0},     {u"ab:30"_s, 30},  {u"-1:00"_s, 1380}, {u"25:00"_s, 60},
        {u"23:59"_s, 1439}, {u"1:2:3"_s, 0}, {u""_s, 0},      {u"99999999999999999:00"_s, 900},
    };
    for (const auto& [text, minutes] : cases) EXPECT_EQ(HabitMoment::minutes(text), minutes) << text.toStdString();

    HabitMoment m;
    // Minutes since midnight: 360 is 6 * 60, and 570 is 9 * 60 + 30. Hours are padded to two
    // digits.
    m.start = 360;
    m.end = 570;
    EXPECT_EQ(m.range(), u"06:00 – 09:30"_s);
}

TEST(ActivityRecord, DataIsAnObjectOrEmpty) {
    const Activity fromArray = Activity::fromRow(MapRow{{u"kind"_s, u"task_created"_s}, {u"data"_s, u"[1,2]"_s}});
    EXPECT_TRUE(fromArray.data.isEmpty());
    // With no title in the data the sentence falls back to a generic task. No name lookup is
    // supplied, so this kind must manage without one.
    EXPECT_EQ(fromArray.describe(u"Ana"_s, {}), u"Ana ha añadido «una tarea»"_s);

    EXPECT_TRUE(Activity::fromRow(MapRow{{u"data"_s, u"{"_s}}).data.isEmpty());
    // Details may also arrive as a decoded map, not just as JSON text.
    const Activity fromMap = Activity::fromRow(MapRow{{u"data"_s, QVariantMap{{u"title"_s, u"Regar"_s}}}});
    EXPECT_EQ(fromMap.taskTitle(), u"Regar"_s);

    const Activity a = Activity::fromRow(MapRow{{u"id"_s, u"a1"_s},
                                                {u"list_id"_s, u"l1"_s},
                                                {u"task_id"_s, QVariant()},
                                                {u"actor_id"_s, u"u1"_s},
                                                {u"at"_s, u"2025-03-04T05:06:07Z"_s},
                                                {u"rev"_s, qint64(9)}});
    EXPECT_FALSE(a.taskId.has_value());
    EXPECT_EQ(a.at, QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC));
    // Month 13 does not exist, so the whole timestamp is invalid instead of rolling over into the
    // next year.
    EXPECT_FALSE(Activity::fromRow(MapRow{{u"at"_s, u"2025-13-01"_s}}).at.isValid());
}

TEST(ActivityRecord, Describe) {
    // The marker for an empty id reveals that describe still asks for a name when the assignee is
    // absent, passing an empty string.
    const auto nameOf = [](const QString& id) { return id.isEmpty() ? u"<nadie>"_s : u"Bea("_s + id + u")"_s; };
    const QJsonObject full{{u"title"_s, u"Regar"_s}, {u"assignee_id"_s, u"u2"_s}, {u"excerpt"_s, u"¡hecho!"_s},
                           {u"name"_s, u"foto.jpg"_s}};
    struct Case {
        QString kind;
        QJsonObject data;
        QString sentence;
    };
    // Each kind is tried with full details, and those with fallbacks also with none. A missing
    // excerpt leaves the colon and space at the end, and a kind without its own sentence, such as
    // list_renamed, gets the generic one.
    const QList<Case> cases{
        {u"task_created"_s, full, u"Tú ha añadido «Regar»"_s},
        {u"task_completed"_s, full, u"Tú ha marcado como hecha «Regar»"_s},
        {u"task_reopened"_s, full, u"Tú ha reabierto «Regar»"_s},
        {u"task_assigned"_s, full, u"Tú ha asignado «Regar» a Bea(u2)"_s},
        {u"task_assigned"_s, {}, u"Tú ha asignado «una tarea» a <nadie>"_s},
        {u"task_moved_in"_s, full, u"Tú ha traído «Regar» a esta lista"_s},
        {u"task_deleted"_s, full, u"Tú ha eliminado «Regar»"_s},
        {u"comment_added"_s, full, u"Tú ha comentado en «Regar»: ¡hecho!"_s},
        {u"comment_added"_s, {}, u"Tú ha comentado en «una tarea»: "_s},
        {u"attachment_added"_s, full, u"Tú ha adjuntado «foto.jpg» a «Regar»"_s},
        {u"attachment_added"_s, {}, u"Tú ha adjuntado «un archivo» a «una tarea»"_s},
        {u"member_joined"_s, full, u"Tú se ha unido a la lista"_s},
        {u"list_renamed"_s, full, u"Tú ha hecho un cambio"_s},
        // Wrongly typed details read as absent instead of breaking the feed.
        {u"task_assigned"_s, {{u"title"_s, 4}, {u"assignee_id"_s, 7}}, u"Tú ha asignado «una tarea» a <nadie>"_s},
    };
    for (const auto& c : cases) {
        Activity a;
        a.kind = c.kind;
        a.data = c.data;
        EXPECT_EQ(a.describe(u"Tú"_s, nameOf), c.sentence);
    }
}

TEST(AttachmentRecord, SizeLabel) {
    // The unit is chosen from the byte count before rounding, so 1048575 bytes, just under a
    // megabyte, rounds up to "1024 KB" and not to "1.0 MB". Kilobytes are whole numbers: 13 * 1024
    // + 400 is about 13.4 and shows as 13. Megabytes keep one decimal.
    const QList<std::pair<qint64, QString>> cases{
        {0, u"0 B"_s},         {512, u"512 B"_s},        {1023, u"1023 B"_s},       {1024, u"1 KB"_s},
        {13 * 1024 + 400, u"13 KB"_s}, {1048575, u"1024 KB"_s}, {1048576, u"1.0 MB"_s},
        {2621440, u"2.5 MB"_s},
    };
    for (const auto& [size, label] : cases) {
        Attachment a;
        a.size = size;
        EXPECT_EQ(a.sizeLabel(), label) << size;
    }
    // The value needs more than 32 bits; its lower 32 bits are all zero, so a narrowing read would
    // yield 0.
    const Attachment big = Attachment::fromRow(MapRow{{u"size"_s, qint64(5) << 32}});
    EXPECT_EQ(big.size, qint64(5) << 32);
}

TEST(SmallRecords, CommentReminderGardenRewardAchievement) {
    const Comment c = Comment::fromRow(MapRow{{u"id"_s, u"c1"_s}, {u"task_id"_s, u"t"_s}, {u"user_id"_s, u"u1"_s},
                                              {u"body"_s, u"Hola"_s}, {u"created_at"_s, u"mañana"_s}});
    EXPECT_EQ(c.body, u"Hola"_s);
    EXPECT_FALSE(c.createdAt.isValid());

    const Reminder absolute = Reminder::fromRow(MapRow{{u"id"_s, u"r1"_s},
                                                       {u"remind_at"_s, u"2025-03-04T08:00:00.000Z"_s},
                                                       {u"offset_minutes"_s, QVariant()}});
    // A null offset means the reminder is not relative and its own time applies.
    EXPECT_FALSE(absolute.isRelative());
    EXPECT_EQ(absolute.remindAt, QDateTime(QDate(2025, 3, 4), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(Reminder::fromRow(MapRow{{u"offset_minutes"_s, qint64(60)}}).offsetMinutes, 60);

    const GardenItem defaults = GardenItem::fromRow(MapRow{{u"id"_s, u"g1"_s}, {u"kind"_s, u"expedicion"_s}});
    EXPECT_EQ(defaults.level, 1);
    EXPECT_EQ(defaults.spot, 0);
    EXPECT_TRUE(defaults.data.isEmpty());
    EXPECT_EQ(GardenItem::fromRow(MapRow{{u"data"_s, u"{\"x\":1}"_s}}).data.value("x"_L1).toInt(), 1);
    // Unlike Activity, a garden item takes its data from JSON text alone: the decoded map in the
    // last case is ignored even though it holds a usable object.
    for (const QVariant& bad : {QVariant(u"[1]"_s), QVariant(u"{"_s), QVariant(QVariantMap{{u"x"_s, 1}})})
        EXPECT_TRUE(GardenItem::fromRow(MapRow{{u"data"_s, bad}}).data.isEmpty());

    const Reward r = Reward::fromRow(MapRow{{u"id"_s, u"w"_s}, {u"reason"_s, u"orden"_s}, {u"subject"_s, u"s"_s},
                                            {u"amount"_s, qint64(5)}, {u"day"_s, u"2025-03-04"_s},
                                            {u"week"_s, u"2025-W10"_s}, {u"at"_s, u"2025-03-04T10:00:00Z"_s}});
    EXPECT_EQ(r.amount, 5);
    EXPECT_EQ(r.day, QDate(2025, 3, 4));
    // The week key stays plain text, while the day is parsed into a date.
    EXPECT_EQ(r.week, u"2025-W10"_s);
    EXPECT_TRUE(r.at.isValid());

    const Achievement a = Achievement::fromRow(MapRow{{u"id"_s, u"x"_s}, {u"code"_s, u"primera"_s},
                                                      {u"unlocked_at"_s, u"2025-03-04T10:00:00.000Z"_s}});
    EXPECT_EQ(a.code, u"primera"_s);
    EXPECT_TRUE(a.unlockedAt.isValid());
}
