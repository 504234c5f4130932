/*
 * Holds two ways of deciding a filter against each other: the SQL expression built by filterSql
 * and the C++ function filterMatches. The fixture stores eleven tasks, and both tests run every
 * entry of kDefinitions over them with the same fixed day. The first test reads the raw SQL
 * decision for each task, which may be undecided. The second saves the definitions as filters and
 * checks the views and badge counts the store returns for them.
 */
#include "store_fixture.h"

#include "core/task_filter.h"
#include "data/filter_sql.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// The stored dates are laid out around this day, so changing it moves tasks across the limits they
// sit on.
const QString kToday = QStringLiteral("2025-03-10");

// Lists of every kind and tasks whose stored values take the forms the store writes and the odd
// ones a pull or an old file may hold (blobs, numbers, other date forms, malformed JSON).
class FilterSqlTest : public StoreTest {
protected:
    FilterSqlTest() {
        // Due dates lie one day before kToday (t1), on it (t2), 7 days after (t3) and 30 days
        // after (t8). t3 was created at midnight UTC exactly 30 days before it, and t4 one
        // millisecond earlier, so the two fall on either side of that moment. User u1 is a member
        // of every list but hidden, which holds t7. 2025-02-30 in t5 has the form of a date but is
        // no real day.
        exec(
            "INSERT INTO lists (id, name, owner_id, kind, group_id, status, target_date, created_at) VALUES"
            " ('A', 'Area', 'u1', 'group', NULL, NULL, NULL, '2025-01-01T00:00:00.000Z'),"
            " ('L', 'Lista', 'u1', 'list', 'A', NULL, NULL, '2025-01-01T00:00:00.000Z'),"
            " ('M', 'Otra', 'u1', 'list', NULL, NULL, NULL, '2025-01-01T00:00:00.000Z'),"
            " ('P', 'Proyecto', 'u1', 'project', 'A', 'growing', '2025-03-12', '2025-01-01T00:00:00.000Z'),"
            " ('hidden', 'Ajena', 'u2', 'list', 'A', NULL, NULL, '2025-01-01T00:00:00.000Z');"
            "INSERT INTO members (list_id, user_id, role, position) VALUES"
            " ('A', 'u1', 'owner', 'a'), ('L', 'u1', 'owner', 'b'), ('M', 'u1', 'owner', 'c'), ('P', 'u1', 'owner', 'd'),"
            " ('hidden', 'u2', 'owner', 'a');"
            "INSERT INTO tasks (id, list_id, parent_id, title, notes, due_date, is_important, assignee_id, labels,"
            " recurrence, series_id, completed_at, created_by, created_at, archived_at) VALUES"
            " ('t1', 'L', NULL, 'Pan', '', '2025-03-09', 1, NULL, '[\"casa\"]', NULL, NULL, NULL, 'u1',"
            "  '2025-03-04T00:00:00.000Z', NULL),"
            " ('t2', 'L', NULL, 'Leche', '', '2025-03-10', 0, 'u1', '[\"casa\",\"compra\"]', NULL, NULL, NULL, 'u1',"
            "  '2025-03-02T23:59:59.999Z', NULL),"
            " ('t3', 'M', NULL, 'Uno', 'con LECHE', '2025-03-17', 0, 'u2', '[\"Casa\"]', NULL, NULL,"
            "  '2025-03-05T10:00:00.000Z', 'u1', '2025-02-08T00:00:00.000Z', NULL),"
            " ('t4', 'M', NULL, 'Dos', '', '2025-03-10T08:00:00Z', 0, NULL, '[ \"casa\" ]', NULL, NULL, 'ayer', 'u1',"
            "  '2025-02-07T23:59:59.999Z', NULL),"
            " ('t5', 'P', NULL, 'Tres', '', '2025-02-30', 1.0, NULL, '[1,\"casa\"]', 'FREQ=DAILY', NULL, NULL, 'u1',"
            "  '2025-03-09T23:30:00-02:00', NULL),"
            " ('t6', 'P', NULL, 'Cuatro', '', 'x', 0, NULL, 'no json', 'FREQ=WEEKLY;INTERVAL=2', 's1',"
            "  '2025-03-03T23:59:59.999Z', 'u1', 'x', NULL),"
            " ('t7', 'hidden', NULL, 'Ajena', '', '2025-04-30', 0, NULL, '[\"casa\"]', NULL, 's2', NULL, 'u1',"
            "  '2025-03-05T00:00:00.000Z', NULL),"
            " ('t8', 'L', 't1', 'Comprar', 'Leche', '2025-04-09', 0, NULL, '[]', NULL, NULL,"
            "  '2025-03-02T23:59:59.999Z', 'u1', '2025-01-01T00:00:00.000Z', NULL),"
            " ('t9', 'M', NULL, 'Ñandú', '', NULL, 'sí', NULL, '[]', NULL, 7, NULL, 'u1', '2025-03-01T00:00:00.000Z', NULL),"
            " ('t10', 'L', NULL, 'Cinco', '', '2025-03-11', 0, 'u1', '[\"compra\"]', NULL, NULL, NULL, 'u1',"
            "  '2025-03-01T00:00:00.000Z', NULL),"
            " ('t11', 'P', NULL, 'Seis', '', NULL, 0, NULL, '[\"casa\"]', NULL, NULL, '2025-03-06T00:00:00.000Z', 'u1',"
            "  '2025-03-01T00:00:00.000Z', '2025-03-07T00:00:00.000Z');"
            // Values of another type than text, as only a foreign writer leaves them.
            "UPDATE tasks SET assignee_id = CAST('u1' AS BLOB), labels = CAST('[\"casa\"]' AS BLOB) WHERE id = 't9';"
            "UPDATE tasks SET list_id = CAST('L' AS BLOB), recurrence = 5 WHERE id = 't10';"
            "INSERT INTO my_day (task_id, day, position) VALUES ('t8', '2025-03-10', ''), ('t3', '2025-03-09', '');"
            "INSERT INTO reminders (id, task_id, remind_at) VALUES ('r1', 't8', '2025-03-11T09:00:00.000Z'),"
            " ('r2', 't5', '2025-03-11T09:00:00.000Z');");
    }

    // Malformed JSON yields an empty object here, so a typing error in a definition would quietly
    // test the empty filter.
    static FilterDef def(const char* json) { return FilterDef::fromJson(QJsonDocument::fromJson(json).object()); }

    // Each task's decision: 1, 0 or -1 for undecided.
    QMap<QString, int> decisions(const FilterDef& d, const FilterContext& ctx, const QList<TaskList>& lists) {
        const FilterSql f = filterSql(d, ctx, lists, kToday, 1);
        // The decision is selected as a column, not used in a WHERE clause, so refused and
        // undecided tasks come back too.
        auto s = store->database().prepare(QStringLiteral("SELECT t.id, (%1) FROM tasks t").arg(f.decision));
        // SQLite numbers its parameters from 1, while args is indexed from 0.
        for (int i = 0; i < f.args.size(); ++i) s.bind(i + 1, f.args[i]);
        QMap<QString, int> out;
        while (s.step()) out.insert(QString::fromUtf8(s.utf8(0)), s.type(1) == SQLITE_NULL ? -1 : int(s.int64(1)));
        return out;
    }
};

// The empty definition must stay first: the badge test compares a missing filter with entry 0. New
// entries are picked up by both tests through the array size.
const char* const kDefinitions[] = {
    "{}",
    R"({"lists":["A"]})",
    R"({"lists":["L","hidden"]})",
    R"({"lists":["gone"]})",
    R"({"areas":["A"]})",
    R"({"kind":"project"})",
    R"({"kind":"list"})",
    R"({"statuses":["growing"]})",
    R"({"progress":[0,40]})",
    R"({"target":"week"})",
    R"({"labels":["casa"]})",
    R"({"labels":["compra","Casa"]})",
    R"({"assignee":"me"})",
    R"({"assignee":"none"})",
    R"({"assignee":"u2"})",
    R"({"due":"overdue"})",
    R"({"due":"today"})",
    R"({"due":"week"})",
    R"({"due":"month"})",
    R"({"due":"any"})",
    R"({"due":"none"})",
    R"({"due":"algun dia"})",
    R"({"important":true})",
    R"({"my_day":true})",
    R"({"reminder":true})",
    R"({"repeat":"none"})",
    R"({"repeat":"series"})",
    R"({"repeat":"daily"})",
    R"({"repeat":"weekly"})",
    R"({"state":"open"})",
    R"({"state":"done"})",
    R"({"state":"done7"})",
    R"({"created":"week"})",
    R"({"created":"month"})",
    R"({"text":"leche"})",
    R"({"labels":["casa"],"due":"today","state":"open"})",
    R"({"lists":["M"],"text":" ñandú "})",
    R"({"areas":["A"],"important":true,"repeat":"daily"})",
};

}  // namespace

// Wherever SQL decides a task, filterMatches on the task as the store reads it says the same;
// and the plainly stored tasks are decided by SQL unless a condition needs the record.
TEST_F(FilterSqlTest, SqlDecidesEveryTaskAsFilterMatchesDoes) {
    // The SQL and the context are built from the same lists, so a difference in the results cannot
    // come from different input.
    const QList<TaskList> lists = store->lists(user);
    const FilterContext ctx = FilterContext::withLists(user, kToday, lists, clock);
    for (const char* json : kDefinitions) {
        SCOPED_TRACE(json);
        const FilterDef d = def(json);
        const QMap<QString, int> decided = decisions(d, ctx, lists);
        // The query has no condition, so all eleven tasks must appear, the archived one and the
        // one in the foreign list included.
        ASSERT_EQ(decided.size(), 11);
        for (auto it = decided.cbegin(); it != decided.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const auto t = store->task(it.key(), kToday);
            // Undecided tasks and those the store does not return are passed over, so SQL that
            // decided nothing would get through this comparison. The checks on t1 and t2 below
            // close that gap.
            if (it.value() >= 0 && t) EXPECT_EQ(it.value() == 1, filterMatches(d, *t, ctx));
        }
        // A text search and the daily and weekly repeats may be left to the record; every other
        // definition must be decided for t1 and t2, whose values are stored in plain form.
        const bool needsRecord = !d.text.isEmpty() || d.repeat == QStringLiteral("daily") ||
                                 d.repeat == QStringLiteral("weekly");
        if (!needsRecord) EXPECT_GE(decided.value("t1"), 0);
        if (!needsRecord) EXPECT_GE(decided.value("t2"), 0);
    }
}

// The filter view and the badge, fast paths included, against filterMatches over every task.
TEST_F(FilterSqlTest, ViewsAndBadgesHoldWhatFilterMatchesChooses) {
    const FilterContext ctx = store->filterContext(user, kToday);
    QStringList ids;
    // The number in the id is the index in kDefinitions, so f10 holds the filter on the label
    // casa.
    for (qsizetype i = 0; i < qsizetype(std::size(kDefinitions)); ++i) ids << QStringLiteral("f%1").arg(i);
    for (int i = 0; i < ids.size(); ++i)
        store->database().exec(QStringLiteral("INSERT INTO filters (id, name, definition) VALUES (?, 'F', ?)"), ids[i],
                               QString::fromUtf8(kDefinitions[i]));
    // Two saved filters with one definition share a badge, and a missing one counts as empty.
    store->database().exec(QStringLiteral("INSERT INTO filters (id, name, definition) VALUES ('dup', 'F', ?)"),
                           QString::fromUtf8(kDefinitions[10]));
    // Asks for all badges in one call; filterCount below asks for each alone, and both must give
    // the same number.
    const QMap<QString, int> badges = store->filterCounts(ids + QStringList{"dup", "gone"}, user, kToday);
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(kDefinitions[i]);
        const FilterDef d = def(kDefinitions[i]);
        QStringList shown;
        // Kept apart from shown because a task can be in the view and still not count for the
        // badge.
        int count = 0;
        for (const QString& id : {"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10", "t11"}) {
            const auto t = store->task(id, kToday);
            // t11 is archived: no view shows it.
            if (!t || id == QLatin1String("t11") || !filterMatches(d, *t, ctx)) continue;
            shown << id;
            if (countsForBadge(d, *t)) ++count;
        }
        QStringList view = store->taskIdsFor(FilterViewRef{ids[i]}, user, kToday);
        QStringList whole;
        for (const Task& t : store->tasksFor(FilterViewRef{ids[i]}, user, kToday)) whole << t.id;
        // Compared before sorting, so the ids and the full tasks must also come in the same order.
        EXPECT_EQ(view, whole);
        // Both sides are sorted as text, which puts t10 before t2; the order of the view itself is
        // not checked against filterMatches.
        view.sort();
        shown.sort();
        EXPECT_EQ(view, shown);
        // value gives 0 for an id that is not in the map, so a filter without counted tasks passes
        // whether or not it has an entry.
        EXPECT_EQ(badges.value(ids[i]), count);
        EXPECT_EQ(store->filterCount(ids[i], user, kToday), count);
    }
    EXPECT_EQ(badges.value("dup"), badges.value(ids[10]));
    // No row was inserted for gone, and its badge must equal that of f0, the filter without
    // conditions, instead of being zero by default.
    EXPECT_EQ(badges.value("gone"), badges.value(ids[0]));
}
