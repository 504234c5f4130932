#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "records/account.h"
#include "records/activity.h"
#include "records/task.h"
#include "records/task_list.h"
#include "data/store_query_types.h"
#include "ui/tasks/task_comments.h"

namespace verdanel {

// Everything the task detail page reads for one refresh. The page fills it from the controller
// (readTaskDetail); tests fill it by hand.
struct TaskDetailInputs {
    std::optional<Task> task;
    std::optional<TaskList> list;       // none when the user is not a member of the task's list
    QList<Member> members;              // only for lists with at least two members
    QList<Reminder> reminders;          // by time
    QList<Task> steps;                  // subtasks in their order
    QList<Attachment> attachments;      // in order of creation
    int commentCount = 0;
    QList<Comment> comments;            // oldest first
    QList<HistoryLine> history;         // newest first, at most 50, with their sentences
    SeriesStats series;                 // of a repeating task's series
    std::optional<Profile> me;          // the signed-in user's own profile
    QHash<QString, Profile> profiles;   // creator, completer, assignees and uploaders that are known
    QString userId;                     // the signed-in user
    QDateTime now;                      // from the controller's clock
    std::optional<QString> attaching;   // "upload", "photo" or the id of an attachment being opened
};

// One row of the property card.
struct DetailPropertyRow {
    enum class Kind { myDay, start, due, repeat, reminder, labels, assignee };
    Kind kind = Kind::myDay;
    QString key;         // stable per row: "mi-dia", "inicio", "recordatorio-<id>", ...
    QString text;        // first line
    QString detail;      // second line; empty when none
    bool faint = false;  // a reminder whose time has passed
    bool danger = false;    // an overdue due date: title and icon in the danger colour
    bool accent = true;     // the leading icon in the accent colour (faint without a valid rule)
    bool skippable = false; // the repeat row's "Saltar esta vez"
    bool removable = false;
    bool tappable = false;  // the row itself reacts (start picker, assignment chooser)
    bool enabled = true;    // drawn greyed and inert when false
    QString removeTip;      // tooltip of the remove button
    QString reminderId;     // reminder rows
};

// One offer of the add row.
struct DetailOffer {
    QString id;     // "myday", "due", "start", "reminder", "repeat", "label", "assign", "file", "photo"
    QString label;  // its menu entry
    QString word;   // its word in the row's sentence
};

struct DetailStepRow {
    Task step;
    QString meta;  // due label and assignee, " · " between; empty when neither
};

struct DetailAttachmentRow {
    enum class Glyph { image, pdf, file };
    QString id;
    QString name;
    QString detail;  // "12 KB · tú"
    Glyph glyph = Glyph::file;
    bool busy = false;       // the one being opened
    bool removable = false;  // with canEdit
    bool openable = false;   // no job runs
};

// What the page shows, computed from the inputs.
struct TaskDetailModel {
    bool exists = false;  // false: only "Esta tarea ya no existe"
    bool canEdit = false;
    std::optional<QString> parentLink;  // "Subtarea de «…»"
    bool showCrumb = false;
    QString crumbName;
    QString crumbTip;
    bool showMore = false;  // the "Más opciones" menu with "Eliminar tarea"

    QString title;
    bool completed = false;
    bool important = false;
    QString checkTip;
    QString starTip;

    bool showSteps = false;  // a top-level task
    QList<DetailStepRow> steps;
    bool showNewStep = false;

    QList<DetailPropertyRow> rows;
    QList<DetailOffer> offers;
    QString addSentence;  // "Mi día, fecha, … o foto"
    bool showAddRow = false;

    QString notesHint;

    bool showAttachments = false;
    QList<DetailAttachmentRow> attachments;
    QString uploadingText;  // "Subiendo la foto…" / "Subiendo el archivo…"; empty when none

    bool showComments = false;  // the task has comments
    QList<CommentRowModel> comments;
    QList<HistoryLine> history;
    bool showComposer = false;  // the list has several members or the task has comments
    QString footer;
};

TaskDetailModel buildTaskDetailModel(const TaskDetailInputs& in);

// The sentence of the add row: one word alone, else "a, b o c", capitalised.
QString offerSentence(const QStringList& words);

// A reminder row's two lines: "Recordarme …" and, for a relative reminder, its moment.
QString reminderRowText(const Reminder& reminder, const QDateTime& now);
QString reminderRowDetail(const Reminder& reminder, const QDateTime& now);

// The label dialog's answer from what was typed: trimmed, one leading "#" dropped, lower case;
// none when that leaves nothing.
std::optional<QString> typedLabel(const QString& typed);
// The labels offered in the label dialog: those in use that the task lacks, the first 12.
QStringList labelSuggestions(const QStringList& inUse, const QStringList& taskLabels);
// The labels without the first occurrence of `label`.
QStringList withoutLabel(QStringList labels, const QString& label);

// What the assignment chooser does for these members.
struct AssignPlan {
    enum class Kind { chooser, offerInvite, nothing };
    Kind kind = Kind::nothing;
    QList<Member> eligible;  // the members who are not viewers, in the members' order
    bool canInvite = false;  // the signed-in user owns the list
};
AssignPlan assignPlan(const QList<Member>& members, const TaskList& list);

}  // namespace verdanel
