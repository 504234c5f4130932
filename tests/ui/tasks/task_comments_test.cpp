// The comment rows and the history title as tables. Local time is Madrid.
#include "ui/tasks/task_comments.h"
#include "ui/tasks/task_detail_model.h"

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

const QDateTime kNow = QDateTime(QDate(2025, 3, 5), QTime(10, 0)).toUTC();

Comment comment(const QString& id, const QString& user, qint64 secondsAgo) {
    return Comment{id, user, QStringLiteral("Texto de ") + id, kNow.addSecs(-secondsAgo)};
}

}  // namespace

TEST(TaskComments, AuthorsWhenAndWhoMayDelete) {
    const QList<Comment> comments{comment("a", "me", 90), comment("b", "bea", 30 * 3600), comment("c", "gone", 5)};
    QHash<QString, Profile> profiles{{"bea", Profile{"bea", "Bea"}}};
    const Profile me{"me", "Ana"};
    struct Case {
        const char* name;
        bool owner;
        QStringList deletable;
    } cases[] = {
        {"an editor deletes only their own", false, {"a"}},
        {"the owner deletes every comment", true, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<CommentRowModel> rows = commentRows(comments, "me", me, profiles, c.owner, kNow);
        QStringList deletable;
        for (const CommentRowModel& r : rows)
            if (r.deletable) deletable << r.id;
        EXPECT_EQ(deletable, c.deletable);
    }
    const QList<CommentRowModel> rows = commentRows(comments, "me", me, profiles, false, kNow);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].header, "Tú · hace 1 min");
    EXPECT_EQ(rows[0].avatar.displayName, "Ana");
    EXPECT_EQ(rows[1].header, "Bea · ayer");
    // An author without a stored profile: "Alguien" with a "?" avatar of their id.
    EXPECT_EQ(rows[2].header, "Alguien · ahora");
    EXPECT_EQ(rows[2].avatar.id, "gone");
    EXPECT_EQ(rows[2].avatar.displayName, "?");
    EXPECT_EQ(rows[2].avatar.initials(), "?");
    EXPECT_EQ(rows[2].body, "Texto de c");
}

TEST(TaskComments, ComposerAndCardShowWithMembersOrComments) {
    TaskList list;
    list.id = QStringLiteral("L");
    list.role = QStringLiteral("viewer");
    Task t;
    t.id = QStringLiteral("T");
    t.listId = QStringLiteral("L");
    TaskDetailInputs in;
    in.task = t;
    in.list = list;
    in.userId = QStringLiteral("me");
    in.now = kNow;
    // Alone and without comments: neither.
    TaskDetailModel m = buildTaskDetailModel(in);
    EXPECT_FALSE(m.showComposer);
    EXPECT_FALSE(m.showComments);
    // A comment (even one a pull just brought, before the task's count caught up): both.
    in.comments = {comment("a", "bea", 60)};
    m = buildTaskDetailModel(in);
    EXPECT_TRUE(m.showComposer);
    EXPECT_TRUE(m.showComments);
    ASSERT_EQ(m.comments.size(), 1);
    EXPECT_FALSE(m.comments[0].deletable);
    // A shared list without comments: a viewer still gets the composer.
    in.comments.clear();
    in.members = {Member{}, Member{}};
    m = buildTaskDetailModel(in);
    EXPECT_TRUE(m.showComposer);
    EXPECT_FALSE(m.showComments);

    EXPECT_EQ(historyTitle(50), "Historial (50)");
}
