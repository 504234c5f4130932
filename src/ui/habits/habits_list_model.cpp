/*
 * Turns the visible habits and their logs into what one day's list shows, with no widgets
 * involved. HabitsDayList::compute() sets the habits to quit apart, splits the due ones into
 * pending and settled by their log for the day's period, and then derives the sections, hint,
 * streaks, highlights and texts from those lists. The helpers read the half-filled result, so the
 * order of the steps counts: sectionsOf() needs the pending habits and the current moment, and
 * hintOf() needs the sections as well.
 */
#include "ui/habits/habits_list_model.h"

#include <QSet>
#include <algorithm>

#include "core/day_moments.h"
#include "core/habit_calendar.h"
#include "core/habit_stats.h"
#include "ui/kit/keys.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kClockIcon{0xE19B};
constexpr IconGlyph kNoAreaIcon{0xE467};
constexpr IconGlyph kDailyIcon{0xE7B3};
constexpr IconGlyph kPeriodicIcon{0xE7B5};

// Exactly 1 takes the singular, so a preview with nothing due reads "0 hábitos programados".
QString plural(int n, const QString& one, const QString& many) {
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

// The first of the moments, in moment order, that the habit names; none when it names none.
std::optional<HabitMoment> firstMoment(const Habit& habit, const QList<HabitMoment>& moments) {
    for (const HabitMoment& m : moments)
        if (habit.moments.contains(m.id)) return m;
    return std::nullopt;
}

HabitsDaySection section(const QString& key, const QString& label, QList<Habit> habits) {
    HabitsDaySection s;
    s.key = key;
    s.hasHeader = true;
    s.label = label;
    // The size is read before the next line moves the list away.
    s.count = int(habits.size());
    s.habits = std::move(habits);
    return s;
}

QList<HabitsDaySection> sectionsOf(const HabitsDayList& d, const HabitsData& data) {
    QList<HabitsDaySection> out;
    if (d.pending.isEmpty()) return out;
    if (d.groupMode == u"moment"_s) {
        // A pending habit lands in one section, that of the first moment it names in the order of
        // data.moments. With moments A, B, C, a habit naming C and B shows under B alone. One that
        // names no known moment goes to the loose section at the end.
        QList<Habit> loose;
        QHash<QString, QList<Habit>> byMoment;
        for (const Habit& h : d.pending) {
            if (const std::optional<HabitMoment> m = firstMoment(h, data.moments)) byMoment[m->id].append(h);
            else loose.append(h);
        }
        for (const HabitMoment& m : data.moments) {
            if (!byMoment.contains(m.id)) continue;
            HabitsDaySection s = section(m.id, m.name, byMoment.value(m.id));
            if (m.icon.isEmpty()) s.icon = kClockIcon;
            else s.momentIcon = m.icon;
            if (d.currentMoment && d.currentMoment->id == m.id) s.badge = u"Ahora"_s;
            s.headerKey = keys::habitsGroup(m.id);
            out.append(s);
        }
        if (!loose.isEmpty()) {
            HabitsDaySection s = section(u"any"_s, u"A cualquier hora"_s, loose);
            s.icon = kClockIcon;
            s.headerKey = keys::habitsGroup(u"cualquiera"_s);
            out.append(s);
        }
    } else if (d.groupMode == u"area"_s) {
        // The known ids tell a habit whose area is not in data.areas from one that has its own
        // section: it joins the habits without an area below instead of dropping out of the list.
        QSet<QString> areaIds;
        for (const TaskList& a : data.areas) areaIds.insert(a.id);
        for (const TaskList& a : data.areas) {
            QList<Habit> in;
            for (const Habit& h : d.pending)
                if (h.areaId == a.id) in.append(h);
            if (in.isEmpty()) continue;
            HabitsDaySection s = section(a.id, a.name, in);
            s.emoji = a.emoji && !a.emoji->isEmpty() ? *a.emoji : u"🌳"_s;
            out.append(s);
        }
        QList<Habit> loose;
        for (const Habit& h : d.pending)
            if (!h.areaId || !areaIds.contains(*h.areaId)) loose.append(h);
        if (!loose.isEmpty()) {
            HabitsDaySection s = section(u"none"_s, u"Sin área"_s, loose);
            s.icon = kNoAreaIcon;
            out.append(s);
        }
    } else if (d.groupMode == u"kind"_s) {
        QList<Habit> daily, periodic;
        // Whatever is not "daily" counts as periodic.
        for (const Habit& h : d.pending) (h.period == u"daily"_s ? daily : periodic).append(h);
        if (!daily.isEmpty()) {
            HabitsDaySection s = section(u"daily"_s, u"Cada día"_s, daily);
            s.icon = kDailyIcon;
            s.headerKey = keys::habitsGroup(u"daily"_s);
            out.append(s);
        }
        if (!periodic.isEmpty()) {
            HabitsDaySection s = section(u"periodic"_s, u"Esta semana y este mes"_s, periodic);
            s.icon = kPeriodicIcon;
            out.append(s);
        }
    } else {
        HabitsDaySection s;
        s.key = u"all"_s;
        s.count = int(d.pending.size());
        s.habits = d.pending;
        out.append(s);
    }
    return out;
}

QString hintOf(const HabitsDayList& d, const HabitsData& data) {
    if (d.pending.isEmpty()) return {};
    if (d.currentMoment) {
        // The current moment's habits are picked by the same firstMoment() rule under every
        // grouping. Two names are shown at most: for Leer, Correr and Regar the text ends in "Leer
        // y Correr…".
        QStringList names;
        for (const Habit& h : d.pending) {
            const std::optional<HabitMoment> m = firstMoment(h, data.moments);
            if (m && m->id == d.currentMoment->id) names.append(h.name);
        }
        if (!names.isEmpty()) {
            QString text = u"Ahora, "_s + d.currentMoment->name.toLower() + u": "_s + names.mid(0, 2).join(u" y "_s);
            if (names.size() >= 3) text += u"…"_s;
            return text;
        }
    }
    // Without a pending habit for the current moment, the hint follows the list's own order and
    // names the first habit of the first section, so it depends on the grouping.
    return d.sections.isEmpty() || d.sections.first().habits.isEmpty()
        ? QString()
        : u"Siguiente: "_s + d.sections.first().habits.first().name;
}

}  // namespace

QString habitsCountsLine(int done, int skipped, int failed) {
    QStringList parts;
    if (done > 0) parts.append(plural(done, u"hecho"_s, u"hechos"_s));
    if (skipped > 0) parts.append(plural(skipped, u"saltado"_s, u"saltados"_s));
    if (failed > 0) parts.append(plural(failed, u"fallado"_s, u"fallados"_s));
    return parts.join(u" · "_s);
}

HabitsDayList HabitsDayList::compute(const QList<Habit>& visible, const HabitsData& data, const QDate& day, bool wide,
                                     dates::Now now) {
    HabitsDayList d;
    d.day = day;
    d.today = habitGameDay(now);
    d.isToday = day == d.today;
    d.preview = day > d.today;
    d.groupMode = data.groupMode;
    for (const Habit& h : visible) {
        // Habits to quit leave before the due check, so they are listed on whichever day is shown
        // and enter neither the counts nor the summary.
        if (h.isNegative()) {
            d.negatives.append(h);
            continue;
        }
        if (!habitDueOnDay(h, day)) continue;
        d.due.append(h);
        QString status = u"pending"_s;
        if (!d.preview) {
            const QString key = habitPeriodKey(h, day);
            const QList<HabitLog>& logs = data.logs[h.id];
            // Logs come by period key: the day's is found by halving.
            const auto it = std::lower_bound(logs.begin(), logs.end(), key,
                                             [](const HabitLog& l, const QString& k) { return l.periodKey < k; });
            // lower_bound needs the logs in ascending order of periodKey. It stops at the first
            // key that is not less, which may be a later period's, hence the test for equality;
            // without a match the habit stays pending.
            if (it != logs.end() && it->periodKey == key) status = it->status;
        }
        d.status.insert(h.id, status);
        if (status == u"pending"_s) {
            d.pending.append(h);
        } else {
            d.settled.append(h);
            if (status == u"done"_s) ++d.doneCount;
            else if (status == u"skipped"_s) ++d.skippedCount;
        }
    }
    // Whatever is settled but neither done nor skipped counts as failed: 5 settled with 3 done and
    // 1 skipped leave 1.
    d.failedCount = int(d.settled.size()) - d.doneCount - d.skippedCount;
    // No moment is current on another day. This comes before the sections and the hint because
    // both read it.
    if (d.isToday) d.currentMoment = currentHabitMoment(data.moments, now);
    d.sections = sectionsOf(d, data);
    d.hint = hintOf(d, data);

    if (!d.preview)
        for (const Habit& h : visible)
            if (!h.isNegative()) d.streaks.insert(h.id, data.currentStreak(h, now));
    if (wide && !d.preview) {
        // Starting at 1 means that a streak needs at least 2 to be a highlight, and the strict
        // comparison keeps the first habit on a tie.
        int best = 1;
        for (const Habit& h : visible) {
            if (h.isNegative()) continue;
            const int streak = d.streaks.value(h.id);
            if (streak > best) {
                best = streak;
                QString value = habitStreakLabel(h, streak);
                if (h.period == u"daily"_s) value += u" d"_s;
                d.bestStreak = HabitsDayHighlight{h.name, value};
            }
        }
        std::chrono::milliseconds longest{0};
        for (const Habit& h : d.negatives) {
            const std::chrono::milliseconds clean = habitNegativeElapsed(h, now);
            if (clean > longest) {
                longest = clean;
                d.longestClean = HabitsDayHighlight{h.name, formatElapsedBadge(clean)};
            }
        }
    }

    d.summary = !d.preview && !d.due.isEmpty();
    d.summaryDone = d.doneCount;
    // Skipped habits leave the total while failed ones stay in it: 5 due, 1 skipped and 1 failed
    // give a total of 4.
    d.summaryDue = int(d.due.size()) - d.skippedCount;
    if (d.preview) {
        const int n = int(d.due.size());
        d.previewText = u"Vista previa · "_s + plural(n, u"hábito programado"_s, u"hábitos programados"_s);
    }
    // Settled is enough here: a day whose due habits were all skipped or failed shows this text
    // too. With nothing due there is no text.
    if (!d.preview && d.pending.isEmpty() && !d.due.isEmpty())
        d.allDoneText = d.isToday ? u"Todo listo por hoy"_s : u"Nada pendiente este día"_s;
    d.countsLine = habitsCountsLine(d.doneCount, d.skippedCount, d.failedCount);
    return d;
}

}  // namespace verdanel
