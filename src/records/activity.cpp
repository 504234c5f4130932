/*
 * Builds comment, activity, attachment and reminder values from rows and turns activities and file
 * sizes into display text. The fromRow functions copy columns by name, and a timestamp that gives
 * no value becomes an invalid QDateTime, so the record is still returned. An activity keeps its
 * details as a JSON object; describe picks a sentence by the entry's kind and reads those details
 * with fallbacks.
 */
#include "records/activity.h"

#include "records/json_read.h"

#include <cmath>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

Comment Comment::fromRow(const Row& row) {
    Comment c;
    c.id = row.text("id"_L1);
    c.userId = row.text("user_id"_L1);
    c.body = row.text("body"_L1);
    c.createdAt = row.instant("created_at"_L1).value_or(QDateTime());
    return c;
}

Activity Activity::fromRow(const Row& row) {
    Activity a;
    a.id = row.text("id"_L1);
    a.listId = row.text("list_id"_L1);
    a.taskId = row.optText("task_id"_L1);
    a.actorId = row.text("actor_id"_L1);
    a.kind = row.text("kind"_L1);
    // Any JSON value other than an object becomes an empty object here, so later lookups use their
    // fallbacks.
    a.data = row.json("data"_L1).toObject();
    a.at = row.instant("at"_L1).value_or(QDateTime());
    return a;
}

QString Activity::taskTitle() const { return json::string(data, "title"_L1, u"una tarea"_s); }

QString Activity::describe(const QString& actor, const std::function<QString(const QString&)>& nameOf) const {
    const QString title = taskTitle();
    const auto quoted = [](const QString& text) { return u"«"_s + text + u"»"_s; };
    if (kind == "task_created"_L1) return actor + u" ha añadido "_s + quoted(title);
    if (kind == "task_completed"_L1) return actor + u" ha marcado como hecha "_s + quoted(title);
    if (kind == "task_reopened"_L1) return actor + u" ha reabierto "_s + quoted(title);
    if (kind == "task_assigned"_L1) {
        const QString assignee = json::string(data, "assignee_id"_L1);
        // Calling an empty std::function throws, so it is tested first; without one the sentence
        // ends after " a ".
        return actor + u" ha asignado "_s + quoted(title) + u" a "_s + (nameOf ? nameOf(assignee) : QString());
    }
    if (kind == "task_moved_in"_L1) return actor + u" ha traído "_s + quoted(title) + u" a esta lista"_s;
    if (kind == "task_deleted"_L1) return actor + u" ha eliminado "_s + quoted(title);
    if (kind == "comment_added"_L1)
        return actor + u" ha comentado en "_s + quoted(title) + u": "_s + json::string(data, "excerpt"_L1);
    if (kind == "attachment_added"_L1)
        return actor + u" ha adjuntado "_s + quoted(json::string(data, "name"_L1, u"un archivo"_s)) + u" a "_s +
               quoted(title);
    if (kind == "member_joined"_L1) return actor + u" se ha unido a la lista"_s;
    // A kind not matched above still gives a readable sentence.
    return actor + u" ha hecho un cambio"_s;
}

Attachment Attachment::fromRow(const Row& row) {
    Attachment a;
    a.id = row.text("id"_L1);
    a.userId = row.text("user_id"_L1);
    a.name = row.text("name"_L1);
    a.size = row.integer64("size"_L1);
    a.mime = row.text("mime"_L1);
    return a;
}

QString Attachment::sizeLabel() const {
    if (size < 1024) return QString::number(size) + u" B"_s;
    // 1048575 is one byte below 1 MB. That size still takes the KB branch and rounds to "1024 KB",
    // while 1048576 gives "1.0 MB".
    if (size > 1048575) return QString::number(size / 1024.0 / 1024.0, 'f', 1) + u" MB"_s;
    return QString::number(static_cast<qint64>(std::round(size / 1024.0))) + u" KB"_s;
}

Reminder Reminder::fromRow(const Row& row) {
    Reminder r;
    r.id = row.text("id"_L1);
    r.remindAt = row.instant("remind_at"_L1).value_or(QDateTime());
    // Stays optional because isRelative tests presence: an offset of 0 is still relative.
    r.offsetMinutes = row.optInteger("offset_minutes"_L1);
    return r;
}

}  // namespace verdanel
