#include "data/filter_sql.h"

#include "records/clock.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

// Collects the terms of the expression and numbers their parameters.
class Terms {
public:
    explicit Terms(int firstParam) : m_next(firstParam) {}

    // A parameter's placeholder; its value goes into the arguments in the same order.
    QString param(const QJsonValue& value) {
        m_args.append(value);
        return u"?"_s + QString::number(m_next++);
    }
    void add(const QString& term, bool mayBeNull, bool listOnly = false) {
        m_terms.append(u"("_s + term + u")"_s);
        m_mayBeNull = m_mayBeNull || mayBeNull;
        m_listOnly = m_listOnly && listOnly;
    }

    FilterSql result() const {
        FilterSql out;
        // AND over 0, 1 and NULL: any 0 decides 0, all 1 decide 1, anything else stays NULL.
        out.decision = m_terms.isEmpty() ? u"1"_s : m_terms.join(u" AND "_s);
        out.args = m_args;
        out.mayBeUndecided = m_mayBeNull;
        out.listOnly = m_listOnly;
        return out;
    }

private:
    int m_next;
    QStringList m_terms;
    QList<QJsonValue> m_args;
    bool m_mayBeNull = false;
    bool m_listOnly = true;
};

QJsonValue jsonArray(const QStringList& values) {
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

// The conditions that only ask about a task's list: asked of filterMatches once per list (and
// once for a list the user does not have) instead of once per task.
void addListTerm(Terms& terms, const FilterDef& def, const FilterContext& ctx, const QList<TaskList>& lists) {
    if (!asksAboutList(def)) return;
    FilterDef listPart;
    listPart.lists = def.lists;
    listPart.areas = def.areas;
    listPart.kind = def.kind;
    listPart.statuses = def.statuses;
    listPart.progressMin = def.progressMin;
    listPart.progressMax = def.progressMax;
    listPart.target = def.target;
    const auto passes = [&](const QString& listId) {
        Task t;
        t.listId = listId;
        return filterMatches(listPart, t, ctx);
    };
    // Every id the conditions can tell apart: the user's lists and the ids the filter names. Any
    // other id reads like `other`, an id that is neither.
    QStringList known;
    for (const TaskList& l : lists) known.append(l.id);
    for (const QString& id : def.lists)
        if (!known.contains(id)) known.append(id);
    QString other = u"\u0001"_s;
    while (known.contains(other)) other += u'\u0001';
    QStringList accepted, rejected;
    for (const QString& id : known) (passes(id) ? accepted : rejected).append(id);
    // The task reader gives a list id of another type than text as its text: left to the record.
    if (passes(other))
        terms.add(u"CASE WHEN typeof(t.list_id) = 'text' THEN t.list_id NOT IN (SELECT value FROM json_each("_s +
                      terms.param(jsonArray(rejected)) + u")) END"_s,
                  true, true);
    else
        terms.add(u"CASE WHEN typeof(t.list_id) = 'text' THEN t.list_id IN (SELECT value FROM json_each("_s +
                      terms.param(jsonArray(accepted)) + u")) END"_s,
                  true, true);
}

// Labels stored as compact JSON arrays of texts (what the store writes) are read here; any other
// form is left to the record's own decoder.
void addLabelsTerm(Terms& terms, const FilterDef& def) {
    if (def.labels.isEmpty()) return;
    terms.add(u"CASE WHEN t.labels IS NULL OR t.labels = '[]' THEN 0"
              u" WHEN typeof(t.labels) <> 'text' OR NOT json_valid(t.labels) THEN NULL"
              u" WHEN json(t.labels) <> t.labels OR json_type(t.labels) <> 'array' THEN NULL"
              u" WHEN EXISTS (SELECT 1 FROM json_each(t.labels) j WHERE j.type <> 'text') THEN NULL"
              u" ELSE EXISTS (SELECT 1 FROM json_each(t.labels) j WHERE j.value IN (SELECT value FROM json_each("_s +
                  terms.param(jsonArray(def.labels)) + u"))) END"_s,
              true);
}

void addAssigneeTerm(Terms& terms, const FilterDef& def, const FilterContext& ctx) {
    if (!def.assignee) return;
    // A blob reads as text in the record; a number or NULL as no assignee.
    if (*def.assignee == u"none") {
        terms.add(u"typeof(t.assignee_id) NOT IN ('text', 'blob')"_s, false);
        return;
    }
    const QString who = *def.assignee == u"me" ? ctx.userId : *def.assignee;
    terms.add(u"CASE typeof(t.assignee_id) WHEN 'text' THEN t.assignee_id = "_s + terms.param(who) +
                  u" WHEN 'blob' THEN NULL ELSE 0 END"_s,
              true);
}

}  // namespace

bool asksAboutList(const FilterDef& def) {
    return !def.lists.isEmpty() || !def.areas.isEmpty() || def.kind || !def.statuses.isEmpty() || def.progressMin ||
           def.progressMax || def.target;
}

bool readsListCounts(const FilterDef& def) { return def.progressMin || def.progressMax; }

FilterSql filterSql(const FilterDef& def, const FilterContext& ctx, const QList<TaskList>& lists, const QString& day,
                    int firstParam) {
    Terms terms(firstParam);
    addListTerm(terms, def, ctx, lists);
    addLabelsTerm(terms, def);
    addAssigneeTerm(terms, def, ctx);

    // Dates are compared as "YYYY-MM-DD" texts; with today in that form, comparing the days the
    // records hold (day_number reads them as the reader does) orders them the same way.
    const QDate today = ctx.today();
    const bool plainToday = isoDate(today) == ctx.todayIso;
    const auto julian = [&](int days) { return QJsonValue(double(today.addDays(days).toJulianDay())); };
    const auto utcStartMs = [&](int days) {
        return QJsonValue(double(QDateTime(today.addDays(days), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()));
    };

    if (def.due) {
        const QString& w = *def.due;
        const QString dueDay = u"day_number(t.due_date)"_s;
        if (w == u"any") terms.add(dueDay + u" IS NOT NULL"_s, false);
        else if (w == u"none") terms.add(dueDay + u" IS NULL"_s, false);
        else if (w == u"overdue" || w == u"today" || w == u"week" || w == u"month") {
            if (!plainToday) {
                terms.add(u"NULL"_s, true);
            } else {
                const QString op = w == u"overdue" ? u" < "_s : u" <= "_s;
                const int days = w == u"week" ? 7 : w == u"month" ? 30 : 0;
                terms.add(u"coalesce("_s + dueDay + op + terms.param(julian(days)) + u", 0)"_s, false);
            }
        }
    }
    if (def.important)
        terms.add(u"CASE typeof(t.is_important) WHEN 'integer' THEN t.is_important = 1"
                  u" WHEN 'real' THEN t.is_important = 1.0 ELSE 0 END"_s,
                  false);
    if (def.myDay)
        terms.add(u"EXISTS (SELECT 1 FROM my_day d WHERE d.task_id = t.id AND d.day = "_s + terms.param(day) + u")"_s,
                  false);
    if (def.reminder) terms.add(u"EXISTS (SELECT 1 FROM reminders r WHERE r.task_id = t.id)"_s, false);
    if (def.repeat) {
        // Without rule text the answer hangs on the series alone; a rule has to be parsed.
        const QString& w = *def.repeat;
        const QString series = u"typeof(t.series_id) IN ('text', 'blob')"_s;
        const QString withoutRule = w == u"none" ? u"NOT "_s + series : w == u"series" ? series : u"0"_s;
        terms.add(u"CASE WHEN typeof(t.recurrence) IN ('text', 'blob') THEN NULL ELSE "_s + withoutRule + u" END"_s,
                  true);
    }
    if (def.state) {
        const QString done = u"instant_ms(t.completed_at)"_s;
        if (*def.state == u"open") terms.add(done + u" IS NULL"_s, false);
        else if (*def.state == u"done") terms.add(done + u" IS NOT NULL"_s, false);
        else if (*def.state == u"done7")
            terms.add(plainToday ? u"coalesce("_s + done + u" >= "_s + terms.param(utcStartMs(-7)) + u", 0)"_s
                                 : u"NULL"_s,
                      !plainToday);
    }
    if (def.created == u"week" || def.created == u"month") {
        const int days = def.created == u"week" ? -7 : -30;
        terms.add(plainToday ? u"coalesce(instant_ms(t.created_at) >= "_s + terms.param(utcStartMs(days)) + u", 0)"_s
                             : u"NULL"_s,
                  !plainToday);
    }
    // Title and notes are matched after Unicode lower-casing, which SQL does not do.
    if (!def.text.trimmed().isEmpty()) terms.add(u"NULL"_s, true);
    return terms.result();
}

}  // namespace verdanel
