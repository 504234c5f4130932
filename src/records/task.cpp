/*
 * Builds a Task by reading its columns by name through Row's lenient readers. A missing or
 * unreadable column therefore does not stop the build; it leaves a default or an absent value in
 * its member.
 */
#include "records/task.h"

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

// The store reads its task rows through TaskReader (data/task_reader.cpp), which must read the
// same columns the same way: a column added here goes there too.
Task Task::fromRow(const Row& row) {
    Task t;
    t.id = row.text("id"_L1);
    t.listId = row.text("list_id"_L1);
    t.parentId = row.optText("parent_id"_L1);
    t.title = row.text("title"_L1);
    t.notes = row.text("notes"_L1);
    t.startDate = row.date("start_date"_L1);
    t.dueDate = row.date("due_date"_L1);
    t.dueTime = row.optText("due_time"_L1);
    t.isImportant = row.boolean("is_important"_L1);
    t.assigneeId = row.optText("assignee_id"_L1);
    t.position = row.text("position"_L1);
    // An unparsable time also reads as absent, and the task then counts as open.
    t.completedAt = row.instant("completed_at"_L1);
    t.completedBy = row.optText("completed_by"_L1);
    t.createdBy = row.text("created_by"_L1);
    t.createdAt = row.instant("created_at"_L1).value_or(QDateTime());
    t.inMyDay = row.boolean("in_my_day"_L1);
    t.hasReminder = row.boolean("has_reminder"_L1);
    t.listName = row.optText("list_name"_L1);
    t.listEmoji = row.optText("list_emoji"_L1);
    t.recurrence = row.optText("recurrence"_L1);
    // The fallback repeats the member's own default, since this assignment replaces it; without it
    // a row lacking the column would end up with an empty text.
    t.recurFrom = row.text("recur_from"_L1, u"due"_s);
    t.subtaskCount = row.integer("subtask_count"_L1);
    t.subtaskDone = row.integer("subtask_done"_L1);
    t.parentTitle = row.optText("parent_title"_L1);
    t.labels = row.labels("labels"_L1);
    t.commentCount = row.integer("comment_count"_L1);
    t.bucket = row.optText("bucket"_L1);
    t.attachmentCount = row.integer("attachment_count"_L1);
    t.seriesId = row.optText("series_id"_L1);
    t.postponed = row.integer("postponed"_L1);
    return t;
}

}  // namespace verdanel
