// AppController: task operations. Creating (from a view, from quick add, as a subtask), editing
// single properties, completing, repeating and skipping, labels, archiving, deleting with undo and
// turning a task into a habit; the quick-add context and the task readers, which hide the tasks
// whose delete waits for its undo.
#include "state/app_controller.h"

#include "core/fractional_index.h"
#include "core/hashtags.h"
#include "core/recurrence.h"
#include "data/local_store.h"
#include "records/clock.h"
#include "records/ids.h"
#include "state/mutations.h"

#include <QJsonArray>
#include <QJsonValue>

namespace verdanel {

using namespace mutation;

namespace {

const QString kLabels = QStringLiteral("labels");
const QString kTitle = QStringLiteral("title");

// Trimmed, one leading "#" dropped, lower-cased.
QString normalLabel(const QString& label) {
    // Trimming comes first so that a "#" behind leading spaces is still found: "  #Casa " becomes
    // "casa". One sign is dropped, so "##x" keeps its second.
    QString l = label.trimmed();
    if (l.startsWith(QLatin1Char('#'))) l.remove(0, 1);
    return l.toLower();
}

// The text of a JSON element: strings as they are, numbers and booleans written out.
QString elementText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isNull() || v.isUndefined()) return {};
    return v.toVariant().toString();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// readers

QList<Task> AppController::_withoutPendingDeletes(QList<Task> tasks) const {
    if (_pendingDeletes.isEmpty()) return tasks;
    tasks.removeIf([this](const Task& t) { return _pendingDeletes.contains(t.id); });
    return tasks;
}

QList<Task> AppController::tasksFor(const ViewRef& view, const QString& search) {
    if (!_store) return {};
    // The search view answers every key typed: from memory, not by reading the table again.
    if (view.kind() == ViewRef::Kind::search) return _store->searchTasks(search, _todayIso(), _pendingDeletes);
    return _withoutPendingDeletes(_store->tasksFor(view, _userId(), _todayIso(), search));
}

std::optional<OpenTasks> AppController::openTasksFor(const ViewRef& view) {
    if (!_store) return std::nullopt;
    return _store->openTasksFor(view, _userId(), _todayIso(), QStringList(_pendingDeletes.cbegin(), _pendingDeletes.cend()));
}

// The pending deletes go to the store along with the limit. Filtering the result here instead
// could leave fewer tasks than the limit although more of them matched.
QList<Task> AppController::searchTasks(const QString& search, qsizetype limit) {
    if (!_store) return {};
    return _store->searchTasks(search, _todayIso(), _pendingDeletes, limit);
}

QList<Task> AppController::subtasks(const QString& taskId) {
    if (!_store) return {};
    return _withoutPendingDeletes(_store->subtasks(taskId, _todayIso()));
}

QHash<QString, QList<Task>> AppController::subtasksOf(const QStringList& parentIds) {
    if (!_store) return {};
    QHash<QString, QList<Task>> out = _store->subtasksOf(parentIds, _todayIso());
    if (_pendingDeletes.isEmpty()) return out;
    // erase() returns the next valid iterator, so the loop advances in one of two ways. A parent
    // whose subtasks are all waiting for deletion loses its entry, and callers must read a missing
    // key as no subtasks.
    for (auto it = out.begin(); it != out.end();) {
        it.value() = _withoutPendingDeletes(std::move(it.value()));
        it = it.value().isEmpty() ? out.erase(it) : std::next(it);
    }
    return out;
}

QList<Task> AppController::history(const std::optional<QDateTime>& since, const std::optional<QDateTime>& until) {
    if (!_store) return {};
    const auto iso = [](const std::optional<QDateTime>& t) {
        return t ? std::optional<QString>(isoUtc(*t)) : std::nullopt;
    };
    return _withoutPendingDeletes(_store->completedTasks(iso(since), _todayIso(), iso(until)));
}

int AppController::completionCountBy(const QString& userId) {
    if (!_store) return 0;
    QStringList leaveOut(_pendingDeletes.cbegin(), _pendingDeletes.cend());
    // The iteration order of a QSet is not defined; sorting gives the store the same list for the
    // same set of ids.
    leaveOut.sort();
    return _store->completionCountBy(userId, leaveOut);
}

CompletionDays AppController::completionDays(const QDate& from, const QDate& until) {
    CompletionDays out(from, until);
    if (!_store) return out;
    // The days become a window of instants for the query, and gameDay turns the milliseconds of a
    // completion back into the day it counts for. One reader serves the whole loop.
    const auto [since, before] = completionWindow(from, until);
    GameDayReader gameDay;
    for (const qint64 ms : _store->completionMs(isoUtc(since), isoUtc(before), _pendingDeletes)) out.add(gameDay(ms));
    return out;
}

QList<Task> AppController::plainTasks() {
    return _store ? _store->plainTasks() : QList<Task>{};
}

SeriesStats AppController::seriesStats(const Task& task) {
    if (!_store || !task.seriesId) return {};
    return _store->seriesStats(*task.seriesId);
}

// ---------------------------------------------------------------------------------------------
// hashtag labels

QJsonObject AppController::_withHashtagLabels(const QString& id, const QJsonObject& fields) {
    // Fetches the stored task, whose labels and title the other overload needs. _store is used
    // without a test, so the caller must make sure there is one.
    return _withHashtagLabels(fields, _store->task(id, _todayIso()));
}

// The labels to start from are those in fields, normalised, or else the stored ones, or none for a
// task that is not stored. syncHashtagLabels then gets them together with the new and the old
// title.
QJsonObject AppController::_withHashtagLabels(const QJsonObject& fields, const std::optional<Task>& stored) {
    const bool hasLabels = fields.contains(kLabels);
    QStringList base;
    if (hasLabels) {
        const QJsonValue given = fields.value(kLabels);
        for (const QJsonValue& v : given.toArray()) base.append(normalLabel(elementText(v)));
    } else if (stored) {
        base = stored->labels;
    }
    const QStringList labels =
        syncHashtagLabels(base, fields.value(kTitle).toString(), stored ? stored->title : QString());
    // An edit that neither names labels nor changes them goes out as it came, so it does not write
    // the labels along. Labels that were given are replaced by the normalised result even when the
    // titles changed nothing.
    if (!hasLabels && labels == base) return fields;
    QJsonObject out = fields;
    out.insert(kLabels, QJsonArray::fromStringList(labels));
    return out;
}

// ---------------------------------------------------------------------------------------------
// creating

// The two fields where the user types a new task: whatever the store does, the typed text stays
// when nothing was saved.
std::optional<QString> AppController::addTask(const ViewRef& view, const QString& title,
                                              const std::optional<QuickAdd>& quick) {
    return _storeSafe<std::optional<QString>>(std::nullopt, [&] { return _addTask(view, title, quick); });
}

std::optional<QString> AppController::addSubtask(const Task& parent, const QString& title) {
    return _storeSafe<std::optional<QString>>(std::nullopt, [&] { return _addSubtask(parent, title); });
}

// Works in stages: the view is settled first, then the list the task goes into, then the fields.
// Defaults come from the smart view or the saved filter and last from quick add; as insert()
// replaces an earlier value, what the user typed wins. My Day and the automatic reminder follow
// once the task is written.
std::optional<QString> AppController::_addTask(const ViewRef& givenView, const QString& givenTitle,
                                               const std::optional<QuickAdd>& quick) {
    if (!_signedIn()) return std::nullopt;
    const QString title = (quick ? quick->title : givenTitle).trimmed();
    if (title.isEmpty()) return std::nullopt;
    const QString userId = _user->id;
    // The user's lists are read only when a rule needs all of them.
    std::optional<QList<TaskList>> allLists;
    // Reads the lists on first use and keeps them for later ones. The explicit return type
    // matters: without it the lambda would return a copy and not a reference to the kept list.
    auto userLists = [&]() -> const QList<TaskList>& {
        if (!allLists) allLists = lists();
        return *allLists;
    };

    // An area's page files the task into the first editable list inside it.
    ViewRef view = givenView;
    if (const ListViewRef* ref = view.as<ListViewRef>()) {
        const std::optional<TaskList> list = _store->listWithoutCounts(ref->listId, userId);
        if (list && list->isArea()) {
            std::optional<QString> inside;
            for (const TaskList& l : userLists()) {
                if (l.groupId == list->id && l.canEdit()) {
                    inside = l.id;
                    break;
                }
            }
            if (!inside) {
                _say(QStringLiteral("Todavía no tiene listas o proyectos dentro."));
                return std::nullopt;
            }
            view = ListViewRef{*inside};
        }
    }

    std::optional<FilterDef> definition;
    if (const FilterViewRef* ref = view.as<FilterViewRef>())
        if (const std::optional<SavedFilter> saved = _store->filter(ref->filterId)) definition = saved->definition;

    std::optional<QString> target;
    const std::optional<TaskList> quickList =
        quick && quick->listId ? _store->listWithoutCounts(*quick->listId, userId) : std::nullopt;
    // The first source that yields a list decides: quick add, the list view, the saved filter,
    // then the inbox. An area named in quick add is passed over and the next source is asked.
    if (quick && quick->listId && !(quickList && quickList->isArea())) {
        target = quick->listId;
    } else if (const ListViewRef* ref = view.as<ListViewRef>()) {
        target = ref->listId;
    } else if (definition && (!definition->lists.isEmpty() || !definition->areas.isEmpty())) {
        for (const TaskList& l : userLists()) {
            if (!_takesNewTasks(l)) continue;
            // A list counts as named by its own id or by its group's, which may stand under lists
            // or areas. A filter on area A thus accepts a list whose groupId is A.
            const bool named = definition->lists.contains(l.id) ||
                               (l.groupId && (definition->lists.contains(*l.groupId) ||
                                              definition->areas.contains(*l.groupId)));
            if (named) {
                target = l.id;
                break;
            }
        }
    }
    // Also reached when the filter names lists but none of them takes new tasks.
    if (!target)
        if (const std::optional<TaskList> inbox = _store->inbox(userId)) target = inbox->id;
    if (!target) {
        _say(QStringLiteral("Todavía no se ha sincronizado tu bandeja. Inténtalo en un momento."));
        return std::nullopt;
    }

    const QString id = uuid7();
    // With no lower bound the key sorts before the list's first position, so the new task lands at
    // the top.
    QJsonObject fields{{QStringLiteral("list_id"), *target},
                       {kTitle, title},
                       {QStringLiteral("position"), keyBetween(std::nullopt, _validKey(_store->firstPosition(*target)))}};
    const QString today = _todayIso();

    // The task gets the property that ties it to the view where it was typed. My Day has no field
    // for this and is handled after the write; the "all" view needs nothing.
    if (const std::optional<SmartView> smart = view.smartView()) {
        switch (*smart) {
        case SmartView::important: fields.insert(QStringLiteral("is_important"), true); break;
        case SmartView::planned: fields.insert(QStringLiteral("due_date"), today); break;
        case SmartView::assigned: fields.insert(QStringLiteral("assignee_id"), userId); break;
        case SmartView::myDay:
        case SmartView::all: break;
        }
    }

    QStringList labels;
    if (definition) {
        if (!definition->labels.isEmpty()) labels = {definition->labels.first()};
        if (definition->important) fields.insert(QStringLiteral("is_important"), true);
        if (definition->assignee == QLatin1String("me")) fields.insert(QStringLiteral("assignee_id"), userId);
        static const QStringList dueWords{QStringLiteral("today"), QStringLiteral("week"), QStringLiteral("month"),
                                          QStringLiteral("any")};
        if (definition->due && dueWords.contains(*definition->due)) fields.insert(QStringLiteral("due_date"), today);
    }
    if (quick) {
        if (!quick->labels.isEmpty()) {
            for (const QString& l : quick->labels)
                if (!labels.contains(l)) labels.append(l);
        }
        // A typed date replaces the one set by the view or the filter: a task typed in the planned
        // view for tomorrow gets tomorrow and not today.
        if (quick->dueDate) fields.insert(QStringLiteral("due_date"), *quick->dueDate);
        if (quick->dueTime) fields.insert(QStringLiteral("due_time"), *quick->dueTime);
        if (quick->important) fields.insert(QStringLiteral("is_important"), true);
        if (quick->recurrence) fields.insert(QStringLiteral("recurrence"), *quick->recurrence);
        if (quick->assigneeId) fields.insert(QStringLiteral("assignee_id"), *quick->assigneeId);
    }
    if (!labels.isEmpty()) fields.insert(kLabels, QJsonArray::fromStringList(labels));

    // Stops on a failed write, so that neither My Day nor a reminder refers to a task that was not
    // saved.
    if (!_mutate(kTask, id, kUpsert, fields)) return std::nullopt;

    if (view == ViewRef(SmartViewRef{SmartView::myDay}) || (definition && definition->myDay)) addToMyDay(id);
    // Has to follow the write: _autoRemind reads the task back from the store and gives up when it
    // finds no due date there.
    if (fields.value(QStringLiteral("due_date")).isString()) _autoRemind(id);
    return id;
}

// The subtask takes the parent's list and, with the last position as lower bound and no upper one,
// goes to the end, whereas _addTask puts new tasks at the top.
std::optional<QString> AppController::_addSubtask(const Task& parent, const QString& title) {
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || !_signedIn()) return std::nullopt;
    const QString id = uuid7();
    const bool written = _mutate(kTask, id, kUpsert,
            {{QStringLiteral("list_id"), parent.listId},
             {QStringLiteral("parent_id"), parent.id},
             {kTitle, trimmed},
             {QStringLiteral("position"), keyBetween(_validKey(_store->lastSubtaskPosition(parent.id)), std::nullopt)}});
    if (!written) return std::nullopt;
    return id;
}

// ---------------------------------------------------------------------------------------------
// single properties

void AppController::updateTask(const QString& taskId, const QJsonObject& fields) {
    // The single-property edits end here with just the fields they change. _mutate's result is
    // dropped; skipOccurrence, which needs the outcome, looks at _writeFailed afterwards.
    _mutate(kTask, taskId, kUpsert, fields);
}

void AppController::setCompleted(const Task& task, bool completed) {
    QJsonObject fields{{QStringLiteral("completed_at"), nowOrNull(completed, _clock)}};
    const bool repeats = task.recurrence && !task.recurrence->trimmed().isEmpty();
    // A next_id goes along when an open repeating task is completed. Reopening a task, or
    // completing one that is already done, sends none, so a repeated tick does not issue a second
    // id. A blank rule counts as not repeating.
    if (completed && !task.isCompleted() && repeats) fields.insert(QStringLiteral("next_id"), uuid7());
    updateTask(task.id, fields);
}

void AppController::setDue(const QString& taskId, const std::optional<QDate>& date,
                           const std::optional<QString>& time) try {
    // Ties the time to the date: clearing the date, or passing an invalid one, clears the time
    // too, even when a time was given.
    const bool dated = date && date->isValid();
    updateTask(taskId, {{QStringLiteral("due_date"), dateOrNull(date)},
                        {QStringLiteral("due_time"), dated ? textOrNull(time) : QJsonValue(QJsonValue::Null)}});
    // Comes after the update because _autoRemind works from the stored due date.
    if (dated) _autoRemind(taskId);
} catch (const sql::SqlError& e) {
    _operationFailed(e);
}

void AppController::setStartDate(const QString& taskId, const std::optional<QDate>& date) {
    updateTask(taskId, {{QStringLiteral("start_date"), dateOrNull(date)}});
}

void AppController::setTaskDates(const QString& taskId, const std::optional<QDate>& due,
                                 const std::optional<QDate>& start) {
    updateTask(taskId, {{QStringLiteral("start_date"), dateOrNull(start)}, {QStringLiteral("due_date"), dateOrNull(due)}});
}

void AppController::assign(const QString& taskId, const std::optional<QString>& userId) {
    updateTask(taskId, {{QStringLiteral("assignee_id"), textOrNull(userId)}});
}

void AppController::toggleImportant(const Task& task) {
    // Negates the value in the caller's copy, not a fresh read: called twice with the same copy,
    // it writes the same value twice.
    updateTask(task.id, {{QStringLiteral("is_important"), !task.isImportant}});
}

void AppController::setBucket(const QString& taskId, const std::optional<QString>& column) {
    updateTask(taskId, {{QStringLiteral("bucket"), textOrNull(column)}});
}

void AppController::setLabels(const QString& taskId, const QStringList& given) try {
    if (!_store) return;
    QStringList labels;
    for (const QString& l : given) {
        const QString n = normalLabel(l);
        if (!n.isEmpty() && !labels.contains(n)) labels.append(n);
    }
    const std::optional<Task> stored = _store->task(taskId, _todayIso());
    const QString oldTitle = stored ? stored->title : QString();
    const QString title = titleKeepingLabels(oldTitle, labels);
    QJsonObject fields{{kLabels, QJsonArray::fromStringList(labels)}};
    // Without a stored task oldTitle is empty, and a title made from it must not be written; the
    // labels are written in either case.
    if (stored && title != oldTitle) fields.insert(kTitle, title);
    updateTask(taskId, fields);
} catch (const sql::SqlError& e) {
    _operationFailed(e);
}

// ---------------------------------------------------------------------------------------------
// repeating

void AppController::setRecurrence(const Task& task, const std::optional<QString>& rule, const QString& recurFrom) {
    QJsonObject fields{{QStringLiteral("recurrence"), textOrNull(rule)}, {QStringLiteral("recur_from"), recurFrom}};
    if (const std::optional<Recurrence> parsed = rule ? Recurrence::parse(*rule) : std::nullopt) {
        if (!task.dueDate) {
            fields.insert(QStringLiteral("due_date"), isoDate(parsed->firstOnOrAfter(_clock.today())));
        } else {
            // Brings the due date onto the rule: with a weekly rule for Mondays, a task due on
            // Wednesday moves to the following Monday, while one due on a Monday keeps its date
            // and no due_date is sent.
            const QDate first = parsed->firstOnOrAfter(*task.dueDate);
            if (first != *task.dueDate) fields.insert(QStringLiteral("due_date"), isoDate(first));
        }
    }
    updateTask(task.id, fields);
}

std::optional<QString> AppController::skipOccurrence(const Task& task) {
    const std::optional<Recurrence> rule = task.recurrence ? Recurrence::parse(*task.recurrence) : std::nullopt;
    if (!rule) return std::nullopt;
    const QDate from = task.dueDate ? *task.dueDate : _clock.today();
    const QDate next = rule->nextAfter(from);
    const std::optional<Recurrence> continued = next.isValid() ? rule->continueTo(next) : std::nullopt;
    if (!continued) {
        updateTask(task.id, {{QStringLiteral("recurrence"), QJsonValue::Null}});
        // updateTask returns nothing, so a failure is read from this flag; without the test the
        // message would announce a change that was not saved.
        if (_writeFailed) return std::nullopt;
        _say(QStringLiteral("Era la última: «") + task.title + QStringLiteral("» ya no se repite."));
        return std::nullopt;
    }
    QJsonObject fields{{QStringLiteral("due_date"), isoDate(next)}};
    // The start moves by as many days as the due date, which keeps the distance between them: when
    // the due date goes from one Monday to the next, the start moves seven days. Without a due
    // date the days are counted from today.
    if (task.startDate) fields.insert(QStringLiteral("start_date"), isoDate(task.startDate->addDays(from.daysTo(next))));
    if (*continued != *rule) fields.insert(QStringLiteral("recurrence"), continued->format());
    updateTask(task.id, fields);
    if (_writeFailed) return std::nullopt;
    return isoDate(next);
}

// ---------------------------------------------------------------------------------------------
// archiving and deleting

void AppController::archiveTasks(const QStringList& taskIds, bool archived) {
    for (const QString& id : taskIds) updateTask(id, {{QStringLiteral("archived"), archived}});
}

void AppController::deleteTask(const QString& taskId) {
    _mutate(kTask, taskId, kDelete);
}

// Marks the task in memory and writes nothing: the filtered readers hide it until undoDelete
// brings it back or commitDelete deletes it. Marking it twice changes nothing and sends no second
// notice.
void AppController::deleteTaskLater(const QString& taskId) {
    if (_pendingDeletes.contains(taskId)) return;
    _pendingDeletes.insert(taskId);
    _notify();
}

void AppController::undoDelete(const QString& taskId) {
    if (_pendingDeletes.remove(taskId)) _notify();
}

// remove() tells whether the delete was still waiting, so a commit after an undo, or a second
// commit, deletes nothing.
void AppController::commitDelete(const QString& taskId) {
    if (_pendingDeletes.remove(taskId)) deleteTask(taskId);
}

// ---------------------------------------------------------------------------------------------
// habit, quick add, navigation

QString AppController::convertTaskToHabit(const Task& task) try {
    const std::optional<Recurrence> rule = task.recurrence ? Recurrence::parse(*task.recurrence) : std::nullopt;
    // A habit as a new one is created: the task's title, period, weekdays, steps and due time; every
    // other value its default.
    NewHabit habit;
    // A weekly rule without weekdays becomes the period "weekly"; one with weekdays keeps the
    // default period and fills daysOfWeek. Without a usable rule both stay at their defaults.
    if (rule && rule->freq == Freq::Weekly && rule->byDay.isEmpty()) habit.period = QStringLiteral("weekly");
    if (rule && rule->freq == Freq::Monthly) habit.period = QStringLiteral("monthly");
    if (rule && rule->freq == Freq::Weekly && !rule->byDay.isEmpty()) habit.daysOfWeek = rule->byDay;
    for (const Task& step : subtasks(task.id)) habit.checklist.append(HabitChecklistItem{step.id, step.title});
    habit.reminderTime = task.dueTime;
    const QString id = createHabit(task.title, habit);
    // An empty id means that no habit was created, so the message is skipped. The task itself is
    // not changed in either case.
    if (id.isEmpty()) return {};
    _say(QStringLiteral("«") + task.title + QStringLiteral("» ahora es un hábito"));
    return id;
} catch (const sql::SqlError& e) {
    _operationFailed(e);
    // The handler of a function try block needs its own return in a non-void function; running off
    // its end is undefined behaviour.
    return {};
}

AppController::QuickAddContext AppController::quickAddContext(const ViewRef& view) {
    QuickAddContext context;
    if (!_signedIn()) return context;
    for (const TaskList& l : lists())
        if (_takesNewTasks(l)) context.lists.append(QuickCandidate{l.id, l.name});
    // Members are offered for a list view alone, and viewers are left out; the lists above are
    // offered in every view.
    if (const ListViewRef* ref = view.as<ListViewRef>()) {
        for (const Member& m : _store->members(ref->listId))
            if (m.role != QLatin1String("viewer")) context.members.append(QuickCandidate{m.profile.id, m.profile.displayName});
    }
    return context;
}

void AppController::openTask(const Task& task) {
    _navigate(NavigationRequest{std::nullopt, QStringLiteral("tasks"), task.id, ViewRef(ListViewRef{task.listId})});
}

}  // namespace verdanel
