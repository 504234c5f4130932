// AppController: the import of lists from a CSV file or To Do, written in steps.
#include "state/app_controller.h"

#include "core/fractional_index.h"
#include "core/leading_emoji.h"
#include "data/local_store.h"
#include "records/ids.h"
#include "records/pause.h"
#include "state/mutations.h"

#include <QJsonArray>

namespace verdanel {

using namespace Qt::StringLiterals;
using namespace mutation;

namespace {

// The limit is passed to cutUtf16, so it counts UTF-16 units: a character outside the basic plane
// takes two.
constexpr int kMaxTitle = 500;
constexpr int kMaxLabels = 20;

int importedTotal(const QList<ImportedList>& lists) {
    int total = 0;
    for (const ImportedList& list : lists) total += list.count();
    return total;
}

}  // namespace

// Runs the steps one after another without returning to the event loop. It stops at the first step
// that fails and returns how many tasks, subtasks included, the earlier steps saved.
int AppController::applyImport(const QList<ImportedList>& lists) {
    if (!_signedIn()) return 0;
    const int total = importedTotal(lists);
    ImportCursor at;
    while (!_importDone(lists, at))
        if (!_importStep(lists, total, at)) break;
    return at.created;
}

// The same steps with a pause between them. The lists are taken by value because the coroutine
// goes on after its caller has returned and must own what it reads.
QCoro::Task<int> AppController::applyImportInSteps(QList<ImportedList> lists,
                                                   std::function<void(int done, int total)> progress) {
    if (!_signedIn()) co_return 0;
    QPointer<AppController> self(this);
    // Kept to notice a change of account during a pause, so the rest of the import does not end up
    // with another user.
    const QString user = _userId();
    const int total = importedTotal(lists);
    ImportCursor at;
    while (!_importDone(lists, at)) {
        if (!_importStep(lists, total, at)) break;
        if (progress) progress(at.created, total);
        // Checked again before the pause, so the last step returns without another turn of the
        // event loop.
        if (_importDone(lists, at)) break;
        // A turn of the event loop between steps: the window paints the progress and stays usable.
        co_await pauseFor(std::chrono::milliseconds(0));
        // self comes first, since the other conditions read members of a controller that may be
        // gone. The count is still valid then, because the cursor belongs to the coroutine.
        if (!self || _disposed || !_signedIn() || _userId() != user) break;
    }
    co_return at.created;
}

// The current list is judged from the cursor's task on, later lists by having any task at all.
// Trailing empty lists thus count as finished and do not cause a step that writes nothing.
bool AppController::_importDone(const QList<ImportedList>& lists, const ImportCursor& at) {
    for (qsizetype i = at.list; i < lists.size(); ++i)
        if (i > at.list ? !lists.at(i).tasks.isEmpty() : at.task < lists.at(i).tasks.size()) return false;
    return true;
}

bool AppController::_importStep(const QList<ImportedList>& lists, int total, ImportCursor& at) {
    // The step works on a copy of the cursor, and the caller's cursor moves only if the batch was
    // written. The count of saved tasks therefore does not include a failed step.
    ImportCursor next = at;
    const QString failure =
        at.created == 0 ? QString() : u"Se importaron %1 de %2 tareas; el resto no se guardó"_s.arg(at.created).arg(total);
    const bool written = _batch(
        [&] {
            // Counts rows, not top-level tasks: a task with 3 subtasks adds 4. The limit is
            // checked between tasks, so a task and its subtasks stay in one batch even if that
            // takes the step past kImportStep.
            int step = 0;
            while (next.list < lists.size() && step < kImportStep) {
                const ImportedList& imported = lists.at(next.list);
                if (next.task >= imported.tasks.size()) {  // also a list without tasks: no list for it
                    ++next.list;
                    next.task = 0;
                    next.target.clear();
                    next.key.clear();
                    continue;
                }
                // Chosen at the first task of each list and kept in the cursor, so a list that
                // spans several steps goes on into the same target.
                if (next.task == 0) next.target = _importTarget(imported);
                // The keys of spreadKeys(number of tasks), one at a time: each one the midpoint
                // after the one before (the list's first after the empty text).
                next.key = _midpoint(next.key, std::nullopt);
                const ImportedTask& task = imported.tasks.at(next.task);
                const QString id = _createImported(task, next.target, next.key);
                QString key;  // V, l, t, ...
                for (const ImportedTask& sub : task.subtasks) {
                    key = _midpoint(key, std::nullopt);
                    _createImported(sub, next.target, key, id);
                }
                const int written = 1 + int(task.subtasks.size());
                step += written;
                next.created += written;
                ++next.task;
            }
        },
        failure);
    if (written) at = next;
    return written;
}

// Finds where a list's tasks go: the inbox for the default list, otherwise the first list that
// takes new tasks and has the same name, ignoring case. If neither is found, a list is created.
// The emoji is split off first and plays no part in the comparison.
QString AppController::_importTarget(const ImportedList& imported) {
    const auto [emoji, name] = splitLeadingEmoji(imported.name);
    if (imported.isDefault) {
        if (const std::optional<TaskList> in = inbox()) return in->id;
    } else {
        for (const TaskList& list : this->lists())
            if (_takesNewTasks(list) && list.name.compare(name, Qt::CaseInsensitive) == 0) return list.id;
    }
    return createList(name, emoji);
}

QString AppController::_createImported(const ImportedTask& task, const QString& listId, const QString& key,
                                       const std::optional<QString>& parentId) {
    const QString id = uuid7();
    QJsonObject fields{{u"list_id"_s, listId}, {u"title"_s, cutUtf16(task.title, kMaxTitle)}, {u"position"_s, key}};
    if (parentId) fields.insert(u"parent_id"_s, *parentId);
    if (!task.notes.isEmpty()) fields.insert(u"notes"_s, task.notes);
    if (task.dueDate) {
        fields.insert(u"due_date"_s, *task.dueDate);
        // A time is stored only together with a date; a time alone is dropped.
        if (task.dueTime) fields.insert(u"due_time"_s, *task.dueTime);
    }
    if (task.important) fields.insert(u"is_important"_s, true);
    // Labels after the first 20 are left out.
    if (!task.labels.isEmpty()) fields.insert(u"labels"_s, QJsonArray::fromStringList(task.labels.mid(0, kMaxLabels)));
    // A finished or undated series does not repeat.
    if (task.recurrence && !task.recurrence->isEmpty() && task.dueDate && !task.completedAt)
        fields.insert(u"recurrence"_s, *task.recurrence);
    if (task.completedAt) fields.insert(u"completed_at"_s, *task.completedAt);
    // A new id: no stored task to bring the labels in line with.
    _mutateNewTask(id, fields);

    // Added after the task's own mutation, because the reminder refers to its id.
    if (task.reminderAt && task.reminderAt->isValid()) addReminder(id, *task.reminderAt);
    return id;
}

}  // namespace verdanel
