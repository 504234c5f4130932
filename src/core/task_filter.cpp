/*
 * Decides whether a task passes a saved filter. filterMatches looks up the task's list through the
 * context, then applies the conditions one after another and stops at the first that fails; an
 * unset condition lets the task through. Dates are compared as ISO texts against todayIso or
 * against offsets from the context's cached today. countsForBadge is a separate test for tasks
 * that have already matched.
 */
#include "core/task_filter.h"

#include "core/dates.h"
#include "core/recurrence.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

// Keeps the address of the clock, not a copy, so the clock must outlive the context and its
// copies.
FilterContext::FilterContext(QString userId, QString todayIso, ListLookup listById, const Clock& clock)
    : userId(std::move(userId)), todayIso(std::move(todayIso)), listById(std::move(listById)), _clock(&clock) {}

FilterContext FilterContext::withLists(QString userId, QString todayIso, const QList<TaskList>& lists,
                                       const Clock& clock) {
    // The lookup shares ownership of this table, so copies of the context use the same one and it
    // lives as long as any of them. It is not modified after the loop, which keeps the returned
    // pointers valid. For a repeated id the last list wins.
    auto byId = std::make_shared<QHash<QString, TaskList>>();
    byId->reserve(lists.size());
    for (const TaskList& list : lists) byId->insert(list.id, list);
    ListLookup lookup = [byId](const QString& id) -> const TaskList* {
        const auto it = byId->constFind(id);
        return it == byId->cend() ? nullptr : &*it;
    };
    return FilterContext(std::move(userId), std::move(todayIso), std::move(lookup), clock);
}

QDate FilterContext::today() const {
    // The first call fixes the date; changing todayIso or passing midnight afterwards does not
    // move it.
    if (!_today) {
        const auto parsed = dates::parseIsoDate(todayIso);
        _today = parsed ? parsed->date() : _clock->today();
    }
    return *_today;
}

QString FilterContext::plusDays(int n) const { return isoDate(today().addDays(n)); }

namespace {

// "YYYY-MM-DD" of an instant's UTC date; empty for an absent or invalid instant, which sorts
// before every date.
QString utcDay(const std::optional<QDateTime>& t) {
    if (!t || !t->isValid()) return {};
    return isoDate(t->toUTC().date());
}

bool inListsOrAreas(const QStringList& ids, const Task& task, const TaskList* list) {
    // The direct id match works even when the list is unknown; the area match needs the list for
    // its group.
    if (ids.contains(task.listId)) return true;
    return list && list->groupId && ids.contains(*list->groupId);
}

bool projectMatches(const FilterDef& def, const TaskList* list, const FilterContext& ctx) {
    // A task outside any project fails as soon as one project condition is set.
    if (!list || !list->isProject()) return false;
    if (!def.statuses.isEmpty() && !def.statuses.contains(projectStatusValue(list->stage()))) return false;
    // Rounded to a whole percentage before the inclusive bounds are applied: a progress of 0.996
    // becomes 100 and meets a minimum of 100.
    const double percent = std::round(list->progress() * 100.0);
    if (def.progressMin && percent < *def.progressMin) return false;
    if (def.progressMax && percent > *def.progressMax) return false;
    return _dateIn(list->targetDate, def.target, ctx);
}

}  // namespace

bool _dateIn(const std::optional<QDate>& date, const std::optional<QString>& word, const FilterContext& ctx) {
    if (!word) return true;
    const QString d = date ? isoDate(*date) : QString();
    // An absent date becomes an empty text, which sorts before every date and would look overdue
    // without this flag.
    const bool present = date.has_value();
    if (*word == u"overdue") return present && d < ctx.todayIso;
    if (*word == u"today") return present && d <= ctx.todayIso;
    // There is no lower bound, so overdue dates pass as well. With today at 2026-05-10 the last
    // day accepted is 2026-05-17.
    if (*word == u"week") return present && d <= ctx.plusDays(7);
    if (*word == u"month") return present && d <= ctx.plusDays(30);
    if (*word == u"any") return present;
    if (*word == u"none") return !present;
    return true;
}

bool _repeatMatches(const QString& word, const Task& task) {
    const std::optional<Recurrence> rule = task.recurrence ? Recurrence::parse(*task.recurrence) : std::nullopt;
    // These two words are answered before the missing-rule exit because a series id counts even
    // without a rule: such a task fails "none", passes "series" and fails "weekly".
    if (word == u"none") return !rule && !task.seriesId;
    if (word == u"series") return rule || task.seriesId;
    if (!rule) return false;
    if (word == u"daily") return rule->freq == Freq::Daily;
    if (word == u"weekly") return rule->freq == Freq::Weekly;
    if (word == u"monthly") return rule->freq == Freq::Monthly;
    if (word == u"yearly") return rule->freq == Freq::Yearly;
    return true;
}

bool filterMatches(const FilterDef& def, const Task& task, const FilterContext& ctx) {
    // Null when there is no lookup or the list is unknown; the conditions below that need a list
    // then reject the task.
    const TaskList* list = ctx.listById ? ctx.listById(task.listId) : nullptr;

    // Choosing an area among the lists takes in the tasks of every list under it.
    if (!def.lists.isEmpty() && !inListsOrAreas(def.lists, task, list)) return false;
    if (!def.areas.isEmpty() && !(list && list->groupId && def.areas.contains(*list->groupId))) return false;
    if (def.kind == u"project" && !(list && list->isProject())) return false;
    if (def.kind == u"list" && !(list && !list->isProject())) return false;
    // projectMatches turns down anything that is not in a project, so it runs only when one of its
    // conditions is set.
    if ((!def.statuses.isEmpty() || def.progressMin || def.progressMax || def.target) &&
        !projectMatches(def, list, ctx))
        return false;

    // One shared label is enough, compared exactly, including case.
    if (!def.labels.isEmpty() &&
        std::none_of(task.labels.cbegin(), task.labels.cend(), [&](const QString& l) { return def.labels.contains(l); }))
        return false;

    if (def.assignee) {
        if (*def.assignee == u"me") {
            // An unassigned task holds no value and so differs from any user id, here and in the
            // comparison with a named assignee.
            if (task.assigneeId != ctx.userId) return false;
        } else if (*def.assignee == u"none") {
            if (task.assigneeId) return false;
        } else if (task.assigneeId != *def.assignee) {
            return false;
        }
    }

    if (!_dateIn(task.dueDate, def.due, ctx)) return false;
    if (def.important && !task.isImportant) return false;
    if (def.myDay && !task.inMyDay) return false;
    if (def.reminder && !task.hasReminder) return false;
    if (def.repeat && !_repeatMatches(*def.repeat, task)) return false;

    if (def.state == u"open" && task.isCompleted()) return false;
    if (def.state == u"done" && !task.isCompleted()) return false;
    // The limit day itself passes: with today at 2026-05-10, a completion on 2026-05-03 in UTC
    // still counts. A completed task without a completion time has an empty text and fails.
    if (def.state == u"done7" && (!task.isCompleted() || utcDay(task.completedAt) < ctx.plusDays(-7))) return false;

    // A task without a creation time fails both words for the same reason, its empty text sorting
    // before the limit.
    if (def.created == u"week" && utcDay(task.createdAt) < ctx.plusDays(-7)) return false;
    if (def.created == u"month" && utcDay(task.createdAt) < ctx.plusDays(-30)) return false;

    // Matched as one phrase, ignoring case, within the title or within the notes; blank text sets
    // no condition.
    const QString text = def.text.trimmed().toLower();
    if (!text.isEmpty() && !task.title.toLower().contains(text) && !task.notes.toLower().contains(text)) return false;
    return true;
}

bool countsForBadge(const FilterDef& def, const Task& task) {
    // A filter with no state matches open and completed tasks alike, yet its badge counts just the
    // open ones.
    const bool doneState = def.state == u"done" || def.state == u"done7";
    return doneState ? task.isCompleted() : !task.isCompleted();
}

}  // namespace verdanel
