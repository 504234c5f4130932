/*
 * Pins down how a loosely typed database row turns into a Task or TaskList, and what a TaskList
 * then derives from its fields. Rows are built in memory as MapRow values, so no database is
 * opened: the first tests probe the typed getters and the label decoder, and the later ones pass
 * whole rows through fromRow. The rule running through them is leniency, where a missing, NULL or
 * wrongly typed value becomes a default or an empty optional instead of an error. The TaskList
 * tests mostly set fields directly and check names, icons, progress and the thirsty rule,
 * including values on either side of a limit.
 */
#include "records/row.h"
#include "records/task.h"
#include "records/task_list.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace Qt::Literals::StringLiterals;

namespace {

// A task row as `SELECT * FROM tasks` returns it: no joined columns.
MapRow plainTaskRow() {
    // NULL columns are present here with an empty QVariant, while start_date is left out, so one
    // row covers both the null and the absent case. Tests that need other values take a copy and
    // overwrite single columns with set.
    return MapRow{{u"id"_s, u"t1"_s},
                  {u"list_id"_s, u"l1"_s},
                  {u"parent_id"_s, QVariant()},
                  {u"title"_s, u"Regar"_s},
                  {u"notes"_s, QVariant()},
                  {u"due_date"_s, u"2025-03-04"_s},
                  {u"due_time"_s, u"09:30"_s},
                  {u"recurrence"_s, QVariant()},
                  {u"recur_from"_s, QVariant()},
                  {u"is_important"_s, qint64(1)},
                  {u"position"_s, QVariant()},
                  {u"completed_at"_s, u"2025-03-04T05:06:07.123Z"_s},
                  {u"created_by"_s, u"u1"_s},
                  {u"created_at"_s, u"2025-03-01T10:00:00.000Z"_s},
                  {u"updated_at"_s, u"2025-03-02T10:00:00.000Z"_s},
                  {u"archived_at"_s, QVariant()},
                  {u"labels"_s, u"[\"casa\"]"_s},
                  {u"postponed"_s, qint64(2)}};
}

}  // namespace

TEST(RowReader, TellsAbsentFromNullAndReadsWrongTypesAsDefaults) {
    // The value 1 << 40 is 1099511627776, far above the int maximum of 2147483647, so it separates
    // the int getter from the 64-bit one.
    const MapRow row{{u"n"_s, QVariant()}, {u"i"_s, qint64(7)}, {u"r"_s, 2.9}, {u"s"_s, u"1"_s},
                     {u"b"_s, QByteArray("caf\xc3\xa9")}, {u"big"_s, qint64(1) << 40}};
    EXPECT_FALSE(row.has("missing"_L1));
    EXPECT_TRUE(row.has("n"_L1));
    EXPECT_TRUE(row.isNull("n"_L1));
    EXPECT_TRUE(row.isNull("missing"_L1));
    EXPECT_EQ(row.integer("r"_L1), 2);                 // a real is truncated
    // The fallback is 5 so that the result can be told apart both from a parsed "1" and from a
    // plain zero default.
    EXPECT_EQ(row.integer("s"_L1, 5), 5);              // text is not a number
    EXPECT_EQ(row.integer("big"_L1, 5), 5);            // does not fit an int
    EXPECT_EQ(row.integer64("big"_L1), qint64(1) << 40);
    EXPECT_EQ(row.real("i"_L1), 7.0);                  // an integer is taken as a real
    EXPECT_FALSE(row.optText("i"_L1).has_value());     // a number is not text
    EXPECT_EQ(row.text("b"_L1), u"café"_s);            // UTF-8 bytes are text
    EXPECT_FALSE(row.boolean("s"_L1));                 // the text 1 is not true
}

TEST(RowReader, BooleansAreTrueOnlyForTrueOrOne) {
    // Flags do not follow C truthiness: 2 is false although it is non-zero, and the text "true" is
    // false because text is not converted.
    const MapRow row{{u"t"_s, true}, {u"one"_s, qint64(1)}, {u"oneReal"_s, 1.0}, {u"two"_s, qint64(2)},
                     {u"zero"_s, qint64(0)}, {u"n"_s, QVariant()}, {u"text"_s, u"true"_s}};
    for (const char* c : {"t", "one", "oneReal"}) EXPECT_TRUE(row.boolean(QLatin1StringView(c))) << c;
    for (const char* c : {"two", "zero", "n", "text", "missing"}) EXPECT_FALSE(row.boolean(QLatin1StringView(c))) << c;
}

TEST(RowReader, DecodeLabelsIsLenient) {
    struct Case {
        QVariant value;
        QStringList expected;
    };
    // Only a JSON array yields labels; an object, a bare string, broken JSON or a number gives an
    // empty list. Elements that are not strings are kept as their JSON text, so
    // [2.5,true,null,[1]] gives four labels, the last being "[1]". Values that are already lists
    // are accepted too, with the number 1 becoming "1".
    const QList<Case> cases{
        {u"[1,\"a\"]"_s, {u"1"_s, u"a"_s}},
        {u"[2.5,true,null,[1]]"_s, {u"2.5"_s, u"true"_s, u"null"_s, u"[1]"_s}},
        {u"not json"_s, {}},
        {u"{\"a\":1}"_s, {}},
        {u""_s, {}},
        {u"\"a\""_s, {}},
        {QVariant(), {}},
        {Row::null(), {}},
        {qint64(3), {}},
        {QVariantList{1, u"b"_s}, {u"1"_s, u"b"_s}},
        {QStringList{u"x"_s}, {u"x"_s}},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeLabels(c.value), c.expected) << c.value.toString().toStdString();
}

TEST(TaskRecord, PlainRowLeavesJoinedValuesAtDefaults) {
    const Task t = Task::fromRow(plainTaskRow());
    EXPECT_EQ(t.id, u"t1"_s);
    EXPECT_EQ(t.listId, u"l1"_s);
    EXPECT_FALSE(t.parentId.has_value());
    // QString compares a null string equal to an empty one, so this holds for either and does not
    // tell them apart.
    EXPECT_EQ(t.notes, QString());
    EXPECT_EQ(t.position, QString());
    // The column is present but NULL, so "due" is the default for a null value and not just for an
    // absent column.
    EXPECT_EQ(t.recurFrom, u"due"_s);
    EXPECT_FALSE(t.recurrence.has_value());
    EXPECT_EQ(t.dueDate, QDate(2025, 3, 4));
    EXPECT_FALSE(t.startDate.has_value());
    EXPECT_EQ(t.dueTime, u"09:30"_s);
    EXPECT_TRUE(t.isImportant);
    ASSERT_TRUE(t.completedAt.has_value());
    EXPECT_EQ(*t.completedAt, QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 123), Qt::UTC));
    EXPECT_EQ(t.createdAt, QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(t.labels, QStringList{u"casa"_s});
    EXPECT_EQ(t.postponed, 2);
    EXPECT_FALSE(t.inMyDay);
    EXPECT_FALSE(t.hasReminder);
    EXPECT_FALSE(t.listName.has_value());
    EXPECT_FALSE(t.parentTitle.has_value());
    EXPECT_EQ(t.subtaskCount, 0);
    EXPECT_EQ(t.commentCount, 0);
    EXPECT_EQ(t.attachmentCount, 0);
}

TEST(TaskRecord, ReadsJoinedValues) {
    MapRow row = plainTaskRow();
    row.set(u"in_my_day"_s, qint64(1));
    row.set(u"has_reminder"_s, qint64(1));
    row.set(u"list_name"_s, u"Casa"_s);
    row.set(u"list_emoji"_s, u"🏠"_s);
    row.set(u"subtask_count"_s, qint64(3));
    row.set(u"subtask_done"_s, qint64(1));
    row.set(u"parent_title"_s, u"Padre"_s);
    // Replaces the NULL already stored in the base row; the other columns set above are new to it.
    row.set(u"recur_from"_s, u"completion"_s);
    const Task t = Task::fromRow(row);
    EXPECT_TRUE(t.inMyDay);
    EXPECT_TRUE(t.hasReminder);
    EXPECT_EQ(t.listName, u"Casa"_s);
    EXPECT_EQ(t.listEmoji, u"🏠"_s);
    EXPECT_EQ(t.subtaskCount, 3);
    EXPECT_EQ(t.subtaskDone, 1);
    EXPECT_EQ(t.parentTitle, u"Padre"_s);
    EXPECT_EQ(t.recurFrom, u"completion"_s);
}

TEST(TaskRecord, BadValuesReadAsAbsentWithoutFailing) {
    MapRow row = plainTaskRow();
    row.set(u"completed_at"_s, u"ayer"_s);
    row.set(u"created_at"_s, qint64(12));
    // The text has the right shape but February has no 30th day, so the date is dropped rather
    // than rolled over into March.
    row.set(u"due_date"_s, u"2025-02-30"_s);
    row.set(u"labels"_s, u"{\"a\""_s);
    row.set(u"title"_s, qint64(5));
    const Task t = Task::fromRow(row);
    EXPECT_FALSE(t.completedAt.has_value());
    // createdAt is not an optional, so an unreadable value shows up as an invalid QDateTime;
    // callers have to test isValid() instead of has_value().
    EXPECT_FALSE(t.createdAt.isValid());
    EXPECT_FALSE(t.dueDate.has_value());
    EXPECT_TRUE(t.labels.isEmpty());
    EXPECT_EQ(t.title, QString());
}

namespace {

// Status is fixed to "growing" because that is the state in which the icon follows progress; tests
// of other stages overwrite it afterwards.
TaskList project(std::optional<double> current, std::optional<double> target, int open = 0, int done = 0) {
    TaskList l;
    l.kind = u"project"_s;
    l.status = u"growing"_s;
    l.kpiCurrent = current;
    l.kpiTarget = target;
    l.openCount = open;
    l.doneCount = done;
    return l;
}

}  // namespace

TEST(TaskListRecord, DefaultsOfAMissingMembershipAndCounts) {
    const TaskList l = TaskList::fromRow(MapRow{{u"id"_s, u"l1"_s},
                                               {u"name"_s, u"Casa"_s},
                                               {u"owner_id"_s, u"u1"_s},
                                               {u"role"_s, QVariant()},
                                               {u"kind"_s, QVariant()},
                                               {u"columns"_s, u"[\"A\",\"B\"]"_s},
                                               {u"kpi_current"_s, qint64(3)},
                                               {u"color"_s, u"red"_s}});
    // A NULL role reads as "owner", so a row without membership data gives full rights. In the
    // same way an absent member count reads as 1 and a NULL kind as "list".
    EXPECT_EQ(l.role, u"owner"_s);
    EXPECT_TRUE(l.isOwner());
    EXPECT_TRUE(l.canEdit());
    EXPECT_EQ(l.memberCount, 1);
    EXPECT_EQ(l.kind, u"list"_s);
    EXPECT_EQ(l.columns, (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(l.kpiCurrent, 3.0);
    // None of the activity, updated or created columns is in the row, so there is no candidate
    // date to choose.
    EXPECT_FALSE(l.lastActivity.has_value());
}

TEST(TaskListRecord, RolesAndKinds) {
    TaskList l;
    l.role = u"viewer"_s;
    EXPECT_FALSE(l.canEdit());
    l.role = u"editor"_s;
    EXPECT_TRUE(l.canEdit());
    EXPECT_FALSE(l.isOwner());
    for (const auto& [kind, area] : {std::pair{u"group"_s, true}, {u"vision"_s, true}, {u"project"_s, false}, {u"list"_s, false}}) {
        l.kind = kind;
        EXPECT_EQ(l.isArea(), area) << kind.toStdString();
    }
    // No columns were set on this list, so these two names are the fallback board.
    EXPECT_EQ(l.boardColumns(), (QStringList{u"Por hacer"_s, u"En curso"_s}));
}

TEST(TaskListRecord, LastActivityIsTheLatestParsableCandidate) {
    const TaskList l = TaskList::fromRow(MapRow{{u"last_task_activity"_s, u"nunca"_s},
                                               {u"updated_at"_s, u"2025-03-02T10:00:00.000Z"_s},
                                               {u"created_at"_s, u"2025-03-03T10:00:00+02:00"_s}});
    // "nunca" does not parse and is skipped. The created_at value 10:00+02:00 is 08:00 UTC on 3
    // March, which is later than updated_at on 2 March, so the candidates are compared as instants
    // and not by column priority.
    EXPECT_EQ(l.lastActivity, QDateTime(QDate(2025, 3, 3), QTime(8, 0), Qt::UTC));
}

TEST(TaskListRecord, NamesAndIcons) {
    TaskList inbox;
    inbox.isInbox = true;
    inbox.name = u"Semillas"_s;
    inbox.emoji = u"🌰"_s;
    // For an inbox the stored name "Semillas" is shown as "Bandeja", and its emoji is ignored in
    // both label and icon. A different name, such as "Entrada" below, is shown as it is, and an
    // ordinary list called "Semillas" keeps its name.
    EXPECT_EQ(inbox.displayName(), u"Bandeja"_s);
    EXPECT_EQ(inbox.labelWithEmoji(), u"Bandeja"_s);
    EXPECT_EQ(inbox.icon(), u"📥"_s);
    inbox.name = u"Entrada"_s;
    EXPECT_EQ(inbox.displayName(), u"Entrada"_s);

    TaskList list;
    list.name = u"Semillas"_s;
    EXPECT_EQ(list.displayName(), u"Semillas"_s);
    EXPECT_EQ(list.icon(), u"📝"_s);
    list.emoji = u"🏠"_s;
    EXPECT_EQ(list.labelWithEmoji(), u"🏠 Semillas"_s);
    EXPECT_EQ(list.icon(), u"🏠"_s);
    // An empty emoji counts as none, so the label gets no leading space and the icon falls back to
    // the one for the kind.
    list.emoji = u""_s;
    EXPECT_EQ(list.labelWithEmoji(), u"Semillas"_s);
    list.kind = u"group"_s;
    EXPECT_EQ(list.icon(), u"🌳"_s);

    TaskList p = project(std::nullopt, std::nullopt);
    p.name = u"Huerto"_s;
    p.emoji = u"🥕"_s;
    // A project ignores its own emoji: the icon comes from its stage and progress, here growing
    // with no progress.
    EXPECT_EQ(p.icon(), u"🌿"_s);
    EXPECT_EQ(p.labelWithEmoji(), u"Huerto"_s);
}

TEST(TaskListRecord, ProjectStageIcons) {
    struct Case {
        std::optional<QString> status;
        QString icon;
    };
    for (const auto& c : QList<Case>{{std::nullopt, u"🌱"_s}, {u"seed"_s, u"🌱"_s}, {u"raro"_s, u"🌱"_s},
                                     {u"dormant"_s, u"🍂"_s}, {u"harvested"_s, u"🌻"_s}}) {
        // At 99 of 100 a growing project would show the tree, so these icons prove that status is
        // decided before progress. A missing or unknown status is treated like "seed".
        TaskList p = project(99, 100);
        p.status = c.status;
        EXPECT_EQ(p.icon(), c.icon) << c.status.value_or(u"<none>"_s).toStdString();
    }
}

TEST(TaskListRecord, ProgressIconAndLabel) {
    struct Case {
        TaskList list;
        double progress;
        QString icon;
        QString label;
    };
    TaskList withUnit = project(3, 10);
    withUnit.kpiUnit = u"  km "_s;
    // Progress is current divided by target, capped at 1.0, while the label keeps the real
    // figures, as in 150/100. Exactly 0.35 still gets the lower icon and 0.36 the next one. With 5
    // open and 4 done and no usable target, progress is 4 / (5 + 4) and the label 4/9; with
    // neither target nor tasks it is 0 and no division by zero arises. A missing current value
    // counts as 0, and the unit is trimmed before it is appended.
    const QList<Case> cases{
        {project(std::nullopt, std::nullopt), 0.0, u"🌿"_s, u"Sin tareas"_s},
        {project(71, 100), 0.71, u"🌳"_s, u"71/100"_s},
        {project(36, 100), 0.36, u"🪴"_s, u"36/100"_s},
        {project(35, 100), 0.35, u"🌿"_s, u"35/100"_s},
        {project(2.5, 4), 0.625, u"🪴"_s, u"2.5/4"_s},
        {project(std::nullopt, 4), 0.0, u"🌿"_s, u"0/4"_s},
        {project(150, 100), 1.0, u"🌳"_s, u"150/100"_s},
        {project(5, 0, 5, 4), 4.0 / 9.0, u"🪴"_s, u"4/9"_s},     // a goal of 0 falls back to task counts
        {project(5, -3, 1, 0), 0.0, u"🌿"_s, u"0/1"_s},
        {withUnit, 0.3, u"🌿"_s, u"3/10 km"_s},
    };
    for (const auto& c : cases) {
        // 4.0 / 9.0 and similar quotients are not exact in binary, so the comparison allows a few
        // units of rounding error.
        EXPECT_DOUBLE_EQ(c.list.progress(), c.progress) << c.label.toStdString();
        EXPECT_EQ(c.list.icon(), c.icon) << c.label.toStdString();
        EXPECT_EQ(c.list.progressLabel(), c.label);
    }
}

TEST(TaskListRecord, FmtNum) {
    EXPECT_EQ(TaskList::fmtNum(3), u"3"_s);
    EXPECT_EQ(TaskList::fmtNum(2.5), u"2.5"_s);
    EXPECT_EQ(TaskList::fmtNum(2.56), u"2.6"_s);
    EXPECT_EQ(TaskList::fmtNum(-4), u"-4"_s);
    // 1e20 exceeds the 64-bit integer range of about 9.2e18, so formatting whole numbers through
    // an integer cast would break here.
    EXPECT_EQ(TaskList::fmtNum(1e20), u"100000000000000000000"_s);
}

TEST(TaskListRecord, ThirstyOnlyWhenGrowingWithOpenTasksAndOlderThanFourteenDays) {
    const QDateTime last(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    // Exactly 14 days, 15 March at 12:00, is not yet thirsty; one millisecond more is. The limit
    // is therefore strict and measured in time, not in calendar days.
    const QDateTime exactly = last.addDays(14);
    TaskList p = project(std::nullopt, std::nullopt, 2, 0);
    p.lastActivity = last;
    EXPECT_FALSE(p.isThirsty(exactly));
    EXPECT_TRUE(p.isThirsty(exactly.addMSecs(1)));

    // Each copy breaks a single condition of a project that is otherwise thirsty. They are checked
    // 44 days after the last activity, so age cannot be what makes the result false; without a
    // known activity date the answer is false as well.
    TaskList noOpen = p;
    noOpen.openCount = 0;
    TaskList dormant = p;
    dormant.status = u"dormant"_s;
    TaskList noStatus = p;
    noStatus.status.reset();
    TaskList notProject = p;
    notProject.kind = u"list"_s;
    TaskList noActivity = p;
    noActivity.lastActivity.reset();
    for (const TaskList& l : {noOpen, dormant, noStatus, notProject, noActivity})
        EXPECT_FALSE(l.isThirsty(exactly.addDays(30)));
}
