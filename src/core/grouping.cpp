/*
 * Splits tasks into headed sections for a page, proposes tasks for My Day, and judges whether a
 * list should be offered the switch that turns shells off. groupTasks gives splitByKey a key
 * function for the mode, then labels the groups. Modes with a fixed set of sections go through
 * inKeyOrder, whereas label and assignee sort by the finished label. myDaySuggestions and
 * suggestsNoShells work apart from this, the one filling four fixed groups, the other reading a
 * list's name and completion times.
 */
#include "core/grouping.h"

#include <QHash>

#include <algorithm>
#include <vector>
#include <array>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

struct DueSection {
    QLatin1StringView key;
    QString label;
};

// In display order.
const std::array<DueSection, 6>& dueSections() {
    static const std::array<DueSection, 6> sections = {{
        {"overdue"_L1, u"Vencidas"_s},
        {"today"_L1, u"Hoy"_s},
        {"tomorrow"_L1, u"Mañana"_s},
        {"week"_L1, u"Próximos 7 días"_s},
        {"later"_L1, u"Más adelante"_s},
        {"none"_L1, u"Sin fecha"_s},
    }};
    return sections;
}

// Every key returned here must also stand in dueSections, because inKeyOrder drops the groups it
// is not told about. With today at 10 March, the 11th is "tomorrow", the 12th to the 17th "week"
// and the 18th "later".
QString dueKey(const Task& task, const QDate& today) {
    if (!task.dueDate) return u"none"_s;
    const qint64 days = today.daysTo(*task.dueDate);
    if (days < 0) return u"overdue"_s;
    if (days == 0) return u"today"_s;
    if (days == 1) return u"tomorrow"_s;
    if (days <= 7) return u"week"_s;
    return u"later"_s;
}

// Tasks split by key, the groups in order of first appearance.
QList<TaskGroup> splitByKey(const QList<Task>& tasks, const std::function<QString(const Task&)>& keyOf) {
    QList<TaskGroup> groups;
    // Maps a key to a position in groups, not to a pointer, since appending a group may move the
    // list's storage.
    QHash<QString, qsizetype> indexOf;
    for (const Task& task : tasks) {
        const QString key = keyOf(task);
        auto it = indexOf.constFind(key);
        if (it == indexOf.cend()) {
            it = indexOf.insert(key, groups.size());
            groups.append(TaskGroup{key, {}, {}});
        }
        groups[*it].tasks.append(task);
    }
    return groups;
}

// The groups whose key is in `order`, in that order.
QList<TaskGroup> inKeyOrder(QList<TaskGroup> groups, const QStringList& order) {
    // A group whose key is missing from the order is lost along with its tasks, so callers must
    // list every key that can occur. A listed key without a group adds nothing, which keeps empty
    // sections off the page.
    QList<TaskGroup> sorted;
    for (const QString& key : order) {
        const auto it = std::find_if(groups.begin(), groups.end(), [&](const TaskGroup& g) { return g.key == key; });
        if (it != groups.end()) sorted.append(std::move(*it)), groups.erase(it);
    }
    return sorted;
}

// Ascending by label (UTF-16 code units), the group with the empty key last.
void sortByLabelEmptyKeyLast(QList<TaskGroup>& groups) {
    // The key test comes first, or "Sin asignar" would fall among the names. Stable sorting keeps
    // groups with equal labels, such as two members of the same name, in order of first
    // appearance.
    std::stable_sort(groups.begin(), groups.end(), [](const TaskGroup& a, const TaskGroup& b) {
        if (a.key.isEmpty() != b.key.isEmpty()) return b.key.isEmpty();
        return a.label < b.label;
    });
}

}  // namespace

QList<TaskGroup> groupTasks(const QList<Task>& tasks, const QString& mode, const QStringList& columns,
                            const NameOf& listName, const NameOf& memberName, dates::Now now) {
    if (tasks.isEmpty()) return {TaskGroup{u"all"_s, QString(), tasks}};
    // Calling an empty std::function throws, so without a name source the id itself serves as the
    // label.
    const auto nameOf = [](const NameOf& f, const QString& id) { return f ? f(id) : id; };

    if (mode == u"due") {
        const QDate today = now.local().date();
        QList<TaskGroup> groups = splitByKey(tasks, [&](const Task& t) { return dueKey(t, today); });
        QStringList order;
        for (const DueSection& s : dueSections()) order << s.key;
        groups = inKeyOrder(std::move(groups), order);
        for (TaskGroup& g : groups)
            for (const DueSection& s : dueSections())
                if (g.key == s.key) g.label = s.label;
        return groups;
    }
    if (mode == u"important") {
        QList<TaskGroup> groups =
            splitByKey(tasks, [](const Task& t) { return t.isImportant ? u"yes"_s : u"no"_s; });
        groups = inKeyOrder(std::move(groups), {u"yes"_s, u"no"_s});
        for (TaskGroup& g : groups) g.label = g.key == u"yes" ? u"Importantes"_s : u"El resto"_s;
        return groups;
    }
    if (mode == u"list") {
        QList<TaskGroup> groups = splitByKey(tasks, [](const Task& t) { return t.listId; });
        for (TaskGroup& g : groups) g.label = nameOf(listName, g.key);
        return groups;
    }
    if (mode == u"bucket") {
        // A page always has columns; should none reach us, the default board stands in.
        QStringList cols = columns;
        cols.removeDuplicates();
        if (cols.isEmpty()) cols = TaskList().boardColumns();
        // A task with no bucket, or with one that is not a column here, falls into the first
        // column. That keeps every key inside cols, so inKeyOrder loses no task: with columns A
        // and B, a task in C shows under A.
        QList<TaskGroup> groups = splitByKey(tasks, [&](const Task& t) {
            return t.bucket && cols.contains(*t.bucket) ? *t.bucket : cols.first();
        });
        groups = inKeyOrder(std::move(groups), cols);
        for (TaskGroup& g : groups) g.label = g.key;
        return groups;
    }
    if (mode == u"label") {
        // Only the first label counts, so a task with several still appears in one section. The #
        // keeps real keys from being empty, which leaves the empty key to tasks without labels.
        QList<TaskGroup> groups =
            splitByKey(tasks, [](const Task& t) { return t.labels.isEmpty() ? QString() : u'#' + t.labels.first(); });
        for (TaskGroup& g : groups) g.label = g.key.isEmpty() ? u"Sin etiqueta"_s : g.key;
        sortByLabelEmptyKeyLast(groups);
        return groups;
    }
    if (mode == u"assignee") {
        QList<TaskGroup> groups = splitByKey(tasks, [](const Task& t) { return t.assigneeId.value_or(QString()); });
        for (TaskGroup& g : groups) g.label = g.key.isEmpty() ? u"Sin asignar"_s : nameOf(memberName, g.key);
        sortByLabelEmptyKeyLast(groups);
        return groups;
    }
    return {TaskGroup{u"all"_s, QString(), tasks}};
}

QList<MyDaySuggestionGroup> myDaySuggestions(const QList<Task>& tasks, const QString& userId, dates::Now now) {
    const QDate today = now.local().date();
    const QDate horizon = today.addDays(3);
    std::array<MyDaySuggestionGroup, 4> groups = {{
        {u"Vencidas"_s, {}},
        {u"Para hoy"_s, {}},
        {u"Próximos días"_s, {}},
        {u"Importantes"_s, {}},
    }};
    // Each task takes the first group that fits, so an important overdue task stands only under
    // "Vencidas". With today at 10 March the horizon is the 13th, and a task due on the 14th is
    // proposed only if it is important.
    for (const Task& task : tasks) {
        if (task.isCompleted() || task.inMyDay) continue;
        if (task.assigneeId && !task.assigneeId->isEmpty() && *task.assigneeId != userId) continue;
        const std::optional<QDate>& due = task.dueDate;
        if (due && *due < today) groups[0].tasks.append(task);
        else if (due && *due == today) groups[1].tasks.append(task);
        else if (due && *due <= horizon) groups[2].tasks.append(task);
        else if (task.isImportant) groups[3].tasks.append(task);
    }

    QList<MyDaySuggestionGroup> result;
    for (MyDaySuggestionGroup& group : groups) {
        if (group.tasks.isEmpty()) continue;
        // Undated tasks after every date, then by title regardless of case; each task's keys made
        // once, not at every comparison.
        struct Keyed {
            QString due;
            QString title;
            qsizetype index;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(size_t(group.tasks.size()));
        for (qsizetype i = 0; i < group.tasks.size(); ++i) {
            const Task& t = group.tasks[i];
            keyed.push_back({t.dueDate ? isoDate(*t.dueDate) : u"9999"_s, t.title.toLower(), i});
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            if (a.due != b.due) return a.due < b.due;
            return a.title < b.title;
        });
        // Each index occurs once in keyed, so no task is read again after it has been moved out.
        QList<Task> sorted;
        sorted.reserve(group.tasks.size());
        for (const Keyed& k : keyed) sorted.append(std::move(group.tasks[k.index]));
        group.tasks = std::move(sorted);
        result.append(std::move(group));
    }
    return result;
}

bool mayChooseNoShells(const TaskList& list) {
    return !list.noShells && !list.isInbox && !list.isProject() && !list.isArea() && list.canEdit();
}

bool suggestsNoShells(const TaskList& list, const QList<Task>& tasks, dates::Now now) {
    if (!mayChooseNoShells(list)) return false;

    // The window is 60 times 24 elapsed hours, so it opens at an exact instant and not at a local
    // midnight.
    const QDateTime since = now.local().toUTC().addSecs(-60LL * 24 * 3600);
    QList<QDateTime> done;
    for (const Task& task : tasks) {
        if (task.listId != list.id || task.isSubtask() || !task.completedAt || !task.completedAt->isValid()) continue;
        if (*task.completedAt > since) done.append(*task.completedAt);
    }
    std::sort(done.begin(), done.end());

    static const std::array<QString, 7> shoppingWords = {u"compra"_s, u"súper"_s,   u"super"_s,       u"mercado"_s,
                                                         u"despensa"_s, u"shopping"_s, u"supermercado"_s};
    const QString name = list.name.toLower();
    const bool shopping = std::any_of(shoppingWords.cbegin(), shoppingWords.cend(),
                                      [&](const QString& w) { return name.contains(w); });
    if (shopping && done.size() >= 5) return true;

    // A burst is a run of at least five completions within 30 whole minutes of its first one.
    constexpr qint64 minuteMs = 60 * 1000;
    int bursts = 0;
    qsizetype i = 0;
    while (i < done.size()) {
        // The division drops the seconds: a completion 30 min 59 s after the first still belongs
        // to the run, one at 31 min does not.
        qsizetype end = i + 1;
        while (end < done.size() && done[i].msecsTo(done[end]) / minuteMs <= 30) ++end;
        if (end - i >= 5) {
            ++bursts;
            // The scan goes on after the whole run, so no completion counts twice: ten within half
            // an hour make one burst, not two.
            i = end;
        } else {
            // Only the first completion is given up, since a burst may start at the next. With
            // completions at minutes 0, 25, 35, 40, 45 and 50, the run from 0 has two members but
            // the run from 25 has five.
            ++i;
        }
    }
    return bursts >= 2;
}

}  // namespace verdanel
