/*
 * Turns stored tasks, projects, garden items, achievements, habit logs and rewards into the data
 * and Spanish texts of one period's history. HistoryDigest::build dates and filters the rows,
 * gathers them in a map by day, then folds that map into groups and adds up the totals. The
 * header, day line, milestone, summary and copy functions work on its finished result, so the
 * digest has to be built first. No state is kept between calls: the current moment reaches the
 * text functions as an argument, and build leaves its own unused.
 */
#include "ui/progress/history_digest.h"

#include "core/achievements.h"
#include "core/habit_calendar.h"
#include "garden/model/obras.h"
#include "ui/progress/progress_models.h"

#include <algorithm>
#include <numeric>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The article is part of the word because the copy tooltip sets it straight after "Copiar ". The
// return past the switch covers a value outside the enumerators.
QString periodWordOf(PeriodKind kind) {
    switch (kind) {
    case PeriodKind::week: return u"la semana"_s;
    case PeriodKind::month: return u"el mes"_s;
    case PeriodKind::year: return u"el año"_s;
    }
    return {};
}

// One group per day in a week, per game week in a month, per calendar month in a year. In a month
// the first key can lie before the period: 1 March 2025 is a Saturday, so its key is Monday 24
// February.
QDate groupKey(const QDate& day, PeriodKind kind) {
    switch (kind) {
    case PeriodKind::week: return day;
    case PeriodKind::month: return habitWeekMonday(day);
    case PeriodKind::year: return QDate(day.year(), day.month(), 1);
    }
    return day;
}

// The day a done log counts on: its date for a daily key, else the local date of its last write.
std::optional<QDate> doneDay(const HabitLog& log) {
    // Only the length is tested: "2025-03-05" has ten characters and is read as the date itself.
    // With any other length the last write stands in, so writing to such a log again can move it
    // to another day.
    if (log.periodKey.size() == 10) return parseIsoDate(log.periodKey);
    if (!log.updatedAt.isValid()) return std::nullopt;
    return log.updatedAt.toLocalTime().date();
}

// Taken by value because remove() edits the string in place.
QString withoutDots(QString s) { return s.remove(u'.'); }

}  // namespace

// Only exactly 1 takes the singular; 0 gives the plural, as in "0 tareas".
QString countText(int n, const QString& one, const QString& many) {
    return QString::number(n) + u' ' + (n == 1 ? one : many);
}

int HistoryDay::tasks() const {
    return int(std::count_if(entries.begin(), entries.end(), [](const HistoryEntry& e) { return !e.isHito(); }));
}

// Derived as the remainder, so tasks() and hitos() add up to the number of entries whatever types
// there are.
int HistoryDay::hitos() const { return int(entries.size()) - tasks(); }

// Must fold case the same way as `matches` in build, which lower-cases the text it searches. A
// search of blanks alone becomes empty and so filters nothing.
QString HistoryDigest::query(const QString& search) { return search.trimmed().toLower(); }

// Trimming removes the joining space when the emoji or the name is absent. With both absent the
// label is empty, and the row and the copy then leave it out.
QString historyListLabel(const Task& task, const QHash<QString, QString>& listLabels) {
    const auto found = listLabels.constFind(task.listId);
    if (found != listLabels.cend()) return *found;
    return (task.listEmoji.value_or(QString()) + u' ' + task.listName.value_or(QString())).trimmed();
}

// The search and the kind narrow the entries and the named habit lines, while the habit counts and
// shells cover the whole period regardless. The order matters: the grouping at the end reads byDay
// and shellsPerDay, so both must be complete by then.
HistoryDigest HistoryDigest::build(const HistoryInputs& in, const ProgressPeriod& period, HistoryKind kind,
                                   const QString& search, dates::Now) {
    HistoryDigest d;
    d.periodWord = periodWordOf(period.kind());
    const QString q = query(search);
    const auto matches = [&](const QString& text) { return q.isEmpty() || text.toLower().contains(q); };
    // The game day of a stamp, when it is one inside the period.
    GameDayReader gameDay;
    // Takes an optional so that plain stamps and optional ones share one test. A returned day
    // proves the stamp was present and valid, which is what lets the loops below dereference it
    // unchecked.
    const auto inPeriod = [&](const std::optional<QDateTime>& at) -> std::optional<QDate> {
        if (!at || !at->isValid()) return std::nullopt;
        const QDate day = gameDay(*at);
        if (!period.contains(day)) return std::nullopt;
        return day;
    };

    // The game day travels beside the entry because it decides the grouping, while entry.at
    // decides the order; neither is worked out from the other later.
    struct Dated {
        QDate day;
        HistoryEntry entry;
    };
    QList<Dated> entries;
    if (kind != HistoryKind::hitos) {
        for (const Task& t : in.tasks) {
            const auto day = inPeriod(t.completedAt);
            if (!day || !matches(t.title)) continue;
            HistoryEntry e;
            e.type = HistoryEntry::Type::task;
            e.at = t.completedAt->toLocalTime();
            e.task = t;
            e.listLabel = historyListLabel(t, in.listLabels);
            entries.append({*day, e});
        }
    }
    if (kind != HistoryKind::tasks) {
        for (const TaskList& p : in.projects) {
            if (p.stage() != ProjectStatus::harvested) continue;
            const auto day = inPeriod(p.harvestedAt);
            if (!day || !matches(p.displayName())) continue;
            HistoryEntry e;
            e.type = HistoryEntry::Type::harvest;
            e.at = p.harvestedAt->toLocalTime();
            e.project = p;
            entries.append({*day, e});
        }
        for (const GardenItem& item : in.gardenItems) {
            // Expeditions and items still at level 0 or below are no finished work for the
            // history.
            if (item.kind == u"expedicion"_s || item.level <= 0) continue;
            const auto day = inPeriod(item.createdAt);
            if (!day) continue;
            // Only kind and level are set, as much as is needed here to get a title. The search
            // runs on that derived title, so it can only be tested after this.
            Obra work;
            work.kind = item.kind;
            work.level = item.level;
            const QString title = work.title();
            if (!matches(title)) continue;
            HistoryEntry e;
            e.type = HistoryEntry::Type::obra;
            e.at = item.createdAt.toLocalTime();
            e.title = title;
            entries.append({*day, e});
        }
        for (const Achievement& a : in.achievements) {
            const std::optional<AchievementDef> def = achievementDefByCode(a.code);
            // An achievement whose code has no definition is dropped, since its title and
            // description come from there. Both are copied into the entry, so the text functions
            // need no second lookup.
            if (!def) continue;
            const auto day = inPeriod(a.unlockedAt);
            if (!day || !matches(def->title)) continue;
            HistoryEntry e;
            e.type = HistoryEntry::Type::logro;
            e.at = a.unlockedAt.toLocalTime();
            e.code = a.code;
            e.title = def->title;
            e.description = def->description;
            entries.append({*day, e});
        }
    }
    // Newest first; equal times keep the order read (the entries stay, their places are sorted).
    QList<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting positions avoids moving whole entries with their task and project. Times 9:00,
    // 18:00, 9:00 give the order 1, 0, 2: the strict comparison treats the two at 9:00 as equal,
    // so the one gathered first stays first, a task ahead of a milestone.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return entries[a].entry.at > entries[b].entry.at; });

    QMap<QDate, HistoryDay> byDay;
    // Creates the day on first use and sets its date each time, so a day known only from a habit
    // line carries its date too.
    const auto dayOf = [&](const QDate& date) -> HistoryDay& {
        HistoryDay& day = byDay[date];
        day.date = date;
        return day;
    };
    // Appending in sorted order leaves each day's entries newest first with no further sort.
    for (qsizetype i : order) dayOf(entries[i].day).entries.append(entries[i].entry);

    // Habit and relapse lines: counted per habit, named per day in period key order.
    struct Line {
        QString key;
        // Position in in.habits, the tie-break between logs of one key.
        int habit;
        QString name;
    };
    QMap<QDate, QList<Line>> doneLines, relapseLines;
    // Names are gathered only in the unfiltered view. Under a search or a narrower kind, a day
    // with nothing but habits therefore makes no group, yet its logs are still counted below.
    const bool lines = kind == HistoryKind::all && q.isEmpty();
    for (int h = 0; h < in.habits.size(); ++h) {
        const Habit& habit = in.habits[h];
        for (const HabitLog& log : in.logs.value(habit.id)) {
            // A negative habit counts failed logs on the game day of the relapse; any other counts
            // done logs on the day doneDay finds. Each habit thus feeds just one of the two count
            // tables, and one without hits has no entry there, which readers take as 0.
            if (habit.isNegative()) {
                if (!log.isFailed()) continue;
                const auto day = inPeriod(log.relapsedAt);
                if (!day) continue;
                ++d.relapseCounts[habit.id];
                if (lines) relapseLines[*day].append({log.periodKey, h, habit.name});
            } else {
                if (!log.isDone()) continue;
                const auto day = doneDay(log);
                if (!day || !period.contains(*day)) continue;
                ++d.doneCounts[habit.id];
                if (lines) doneLines[*day].append({log.periodKey, h, habit.name});
            }
        }
    }
    // Works on its own copy, as the maps are walked through const iterators. Keys compare as text;
    // two logs under "2025-03-05" from habits 2 and 0 come out as 0, 2. A habit with two logs on
    // the day is named twice.
    const auto names = [](QList<Line> of) {
        std::stable_sort(of.begin(), of.end(), [](const Line& a, const Line& b) {
            return a.key != b.key ? a.key < b.key : a.habit < b.habit;
        });
        QStringList out;
        for (const Line& l : of) out << l.name;
        return out;
    };
    // Goes through dayOf so that days without entries get a place as well; the map keeps them in
    // date order whenever they are added.
    for (auto it = doneLines.cbegin(); it != doneLines.cend(); ++it) dayOf(it.key()).habits = names(it.value());
    for (auto it = relapseLines.cbegin(); it != relapseLines.cend(); ++it) dayOf(it.key()).relapses = names(it.value());

    // With shells off, the per-day map, the total and the weeks in order all stay at zero, and the
    // summary then leaves out both figures.
    if (!in.shellsOff) {
        for (const Reward& r : in.rewards) {
            if (!r.day.isValid() || !period.contains(r.day)) continue;
            // Several rewards of one day add up: 5 and 3 are stored as 8 under that date.
            d.shellsPerDay[isoDate(r.day)] += r.amount;
            if (r.reason == u"orden"_s) ++d.weeksInOrder;
        }
    }
    for (int shells : std::as_const(d.shellsPerDay)) d.totalShells += shells;

    // Groups, newest first.
    for (auto it = byDay.cend(); it != byDay.cbegin();) {
        const HistoryDay& day = *--it;
        const QDate key = groupKey(day.date, period.kind());
        // Comparing with the last group is enough because days come in falling order and equal
        // keys are neighbours. In a month, 12, 10 and 5 March 2025 have the keys 10, 10 and 3
        // March, which makes two groups.
        if (d.groups.isEmpty() || d.groups.last().key != key) d.groups.append(HistoryGroup{key, {}, 0, 0, 0, 0, 0});
        HistoryGroup& g = d.groups.last();
        g.days.append(day);
        g.tasks += day.tasks();
        g.hitos += day.hitos();
        g.habits += int(day.habits.size());
        g.relapses += int(day.relapses.size());
        // Shells earned on a day without entries or habit lines have no group to land in, so the
        // groups may add up to less than totalShells.
        g.shells += d.shellsPerDay.value(isoDate(day.date));
        d.totalTasks += day.tasks();
        d.totalHitos += day.hitos();
    }
    return d;
}

QList<HistoryDay> HistoryDigest::days() const {
    QList<HistoryDay> out;
    for (const HistoryGroup& g : groups) out.append(g.days);
    return out;
}

int HistoryDigest::doneTotal() const {
    int sum = 0;
    for (int n : doneCounts) sum += n;
    return sum;
}

int HistoryDigest::relapseTotal() const {
    int sum = 0;
    for (int n : relapseCounts) sum += n;
    return sum;
}

QString dayTitle(const QDate& day, dates::Now now) {
    const QDate today = habitGameDay(now);
    const bool sameYear = day.year() == now.local().date().year();
    const QString date =
        dates::capitalize(dates::formatDate(day, sameYear ? u"EEEE d 'de' MMMM"_s : u"EEEE d 'de' MMMM 'de' y"_s));
    // Counted from the game day, so "Hoy" follows the game's day change. A day after today gives a
    // negative number and gets the bare date.
    const qint64 back = day.daysTo(today);
    if (back == 0) return u"Hoy · "_s + date;
    if (back == 1) return u"Ayer · "_s + date;
    return date;
}

// The set holds exceptions to the default, not folded groups. In a year, group 0 in the set is
// folded, while group 2 in the set is open.
bool historyGroupFolded(const ProgressPeriod& period, int index, const QDate& key, const QSet<QDate>& toggled) {
    const bool byDefault = period.kind() == PeriodKind::year && index > 0;
    return toggled.contains(key) ? !byDefault : byDefault;
}

HistoryGroupHeader historyGroupHeader(const HistoryGroup& group, const ProgressPeriod& period, dates::Now now) {
    HistoryGroupHeader h;
    switch (period.kind()) {
    case PeriodKind::year: h.title = dates::capitalize(dates::formatDate(group.key, u"MMMM"_s)); break;
    case PeriodKind::week: h.title = dayTitle(group.key, now); break;
    case PeriodKind::month: {
        // Both dates are Mondays, so the division is exact: from 3 to 17 March is 14 days, or 2
        // weeks, which takes the "Semana del" title.
        const qint64 weeks = group.key.daysTo(habitWeekMonday(habitGameDay(now))) / 7;
        h.title = weeks == 0   ? u"Esta semana"_s
                  : weeks == 1 ? u"La semana pasada"_s
                               : u"Semana del "_s + dates::shortDate(group.key, now);
        // Always Monday to Sunday, even past the month's end: the week of 31 March 2025 runs to 6
        // April.
        h.span = withoutDots(dates::formatDate(group.key, u"d MMM"_s)) + u" – "_s +
                 withoutDots(dates::formatDate(group.key.addDays(6), u"d MMM"_s));
        break;
    }
    }
    // Tasks are named even at zero, so the line is never empty; the other counts appear only when
    // there are some.
    QStringList parts{countText(group.tasks, u"tarea"_s, u"tareas"_s)};
    if (group.habits > 0) parts << countText(group.habits, u"hábito"_s, u"hábitos"_s);
    if (group.relapses > 0) parts << countText(group.relapses, u"recaída"_s, u"recaídas"_s);
    if (group.hitos > 0) parts << countText(group.hitos, u"hito"_s, u"hitos"_s);
    h.counts = parts.join(u" · "_s);
    return h;
}

HistoryDayLine historyDayLine(const HistoryDay& day, const ProgressPeriod& period, dates::Now now) {
    HistoryDayLine l;
    // In a week each group is a single day and its header already shows this title.
    if (period.kind() != PeriodKind::week) l.title = dayTitle(day.date, now);
    if (!day.habits.isEmpty()) l.habits = countText(int(day.habits.size()), u"hábito"_s, u"hábitos"_s);
    if (!day.relapses.isEmpty()) l.relapses = countText(int(day.relapses.size()), u"recaída"_s, u"recaídas"_s);
    QStringList tip;
    if (!day.habits.isEmpty()) tip << u"Hábitos: "_s + day.habits.join(u" · "_s);
    if (!day.relapses.isEmpty()) tip << u"Recaídas: "_s + day.relapses.join(u" · "_s);
    l.tooltip = tip.join(u'\n');
    return l;
}

HistoryHitoTexts historyHitoTexts(const HistoryEntry& e) {
    switch (e.type) {
    case HistoryEntry::Type::harvest: {
        QString sub = countText(e.project.doneCount, u"tarea hecha"_s, u"tareas hechas"_s);
        if (e.project.startDate && e.project.startDate->isValid() && e.project.harvestedAt) {
            // Both ends count: started on 3 March and harvested on the 5th gives 2 + 1 = 3 days,
            // and the same day gives 1. A start after the harvest gives 0 or less, and the part is
            // left out.
            const qint64 days = e.project.startDate->daysTo(habitGameDay(*e.project.harvestedAt)) + 1;
            if (days > 0) sub += u" · en "_s + countText(int(days), u"día"_s, u"días"_s);
        }
        return {u"Cosechaste «"_s + e.project.displayName() + u"»"_s, sub};
    }
    case HistoryEntry::Type::obra: return {u"Construiste: "_s + e.title, u"Una obra nueva en tu isla"_s};
    case HistoryEntry::Type::logro: return {u"Logro: "_s + e.title, e.description};
    case HistoryEntry::Type::task: break;
    }
    return {e.task.title, e.listLabel};
}

HistorySummary HistorySummary::build(const HistoryDigest& d, const QList<Habit>& habits, const ProgressPeriod& period,
                                     dates::Now now) {
    HistorySummary s;
    s.title = periodLabel(period, now);
    s.span = periodSpan(period, now);
    s.copyTip = u"Copiar "_s + d.periodWord + u" como texto"_s;
    using Icon = HistoryFigure::Icon;
    // Makes the shell and week figure keys differ between periods.
    const QString start = isoDate(period.start());
    s.figures.append({u"historico-esta-semana"_s, d.totalTasks, d.totalTasks == 1 ? u"tarea"_s : u"tareas"_s, Ink::ink,
                      Icon::none});
    if (const int done = d.doneTotal(); done > 0)
        s.figures.append({{}, done, done == 1 ? u"hábito cumplido"_s : u"hábitos cumplidos"_s, Ink::accent, Icon::none});
    if (const int relapses = d.relapseTotal(); relapses > 0)
        s.figures.append({{}, relapses, relapses == 1 ? u"recaída"_s : u"recaídas"_s, Ink::danger, Icon::none});
    if (d.totalHitos > 0)
        s.figures.append({{}, d.totalHitos, d.totalHitos == 1 ? u"hito"_s : u"hitos"_s, Ink::warn, Icon::none});
    if (d.totalShells > 0)
        s.figures.append({u"historico-conchas-"_s + start, d.totalShells, u"conchas"_s, Ink::ink, Icon::shell});
    if (d.weeksInOrder > 0)
        s.figures.append({u"historico-orden-"_s + start, d.weeksInOrder,
                          d.weeksInOrder == 1 ? u"semana en orden"_s : u"semanas en orden"_s, Ink::info, Icon::week});

    const int lived = period.livedDays(now);
    // Rounds up for a non-negative a: 7 lived days expect one weekly completion, 10 expect (10 +
    // 6) / 7 = 2.
    const auto ceilDiv = [](int a, int b) { return (a + b - 1) / b; };
    HistoryHabitBlock cultivated{u"Hábitos que cultivas"_s, false, {}};
    HistoryHabitBlock quitting{u"Hábitos que dejas"_s, true, {}};
    for (const Habit& h : habits) {
        const int done = d.doneCounts.value(h.id);
        const int relapses = d.relapseCounts.value(h.id);
        // An archived habit stays listed only for periods in which it left a trace.
        if (h.isArchived() && done == 0 && relapses == 0) continue;
        HistoryHabitRow row;
        row.habit = h;
        const bool negative = h.isNegative();
        row.symbol = !h.icon.isEmpty() ? h.icon : negative ? u"🚫"_s : u"✅"_s;
        if (negative) {
            row.count = relapses;
            row.text = relapses > 0 ? countText(relapses, u"recaída"_s, u"recaídas"_s) : u"Sin recaídas"_s;
            row.ink = relapses > 0 ? Ink::danger : Ink::accent;
            quitting.rows.append(row);
            continue;
        }
        row.count = done;
        row.expected = h.isWeekly() ? ceilDiv(lived, 7) : h.isMonthly() ? ceilDiv(lived, 30) : lived;
        if (row.expected > 0) {
            // Capped for the bar alone: 3 done of 2 expected fills it, while the text still says
            // "3 de 2". The check above keeps the division from zero.
            row.bar = std::clamp(double(done) / row.expected, 0.0, 1.0);
            row.text = QString::number(done) + u" de "_s + QString::number(row.expected);
            row.ink = done < row.expected ? Ink::muted : Ink::accent;
        } else {
            row.text = QString::number(done);
            row.ink = Ink::muted;
        }
        cultivated.rows.append(row);
    }
    for (HistoryHabitBlock* b : {&cultivated, &quitting}) {
        // Highest count first, ties in the order of `habits`. The sort has to come before the
        // append, which stores a copy of the block.
        std::stable_sort(b->rows.begin(), b->rows.end(),
                         [](const HistoryHabitRow& x, const HistoryHabitRow& y) { return x.count > y.count; });
        if (!b->rows.isEmpty()) s.blocks.append(*b);
    }
    return s;
}

// Writes what the digest holds, so one built with a search or a kind lists just those entries.
QString historyCopyText(const HistoryDigest& digest, const ProgressPeriod& period, dates::Now now) {
    QStringList lines;
    lines << periodLabel(period, now) + u" ("_s + periodSpan(period, now) + u")"_s;
    QString counts = QString::number(digest.totalTasks) + u" tareas · "_s + QString::number(digest.doneTotal()) +
                     u" hábitos cumplidos"_s;
    if (digest.relapseTotal() > 0) counts += u" · "_s + QString::number(digest.relapseTotal()) + u" recaídas"_s;
    lines << counts;
    for (const HistoryGroup& g : digest.groups) {
        for (const HistoryDay& day : g.days) {
            // The empty string becomes a blank line ahead of each day title.
            lines << QString() << dayTitle(day.date, now);
            for (const HistoryEntry& e : day.entries) {
                switch (e.type) {
                case HistoryEntry::Type::task:
                    lines << u"- [x] "_s + e.task.title + (e.listLabel.isEmpty() ? QString() : u" ("_s + e.listLabel + u")"_s);
                    break;
                case HistoryEntry::Type::harvest:
                    lines << u"- 🌳 Cosechaste «"_s + e.project.displayName() + u"»"_s;
                    break;
                case HistoryEntry::Type::obra: lines << u"- 🔨 Construiste: "_s + e.title; break;
                case HistoryEntry::Type::logro: lines << u"- 🏆 Logro: "_s + e.title; break;
                }
            }
            if (!day.habits.isEmpty()) lines << u"- Hábitos: "_s + day.habits.join(u", "_s);
            if (!day.relapses.isEmpty()) lines << u"- Recaídas: "_s + day.relapses.join(u", "_s);
        }
    }
    QString text = lines.join(u'\n');
    while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
    return text;
}

}  // namespace verdanel
