/*
 * Turns a habit and its logs into streaks, shares, counts, day states and scores by stepping over
 * calendar periods and looking up each period's key in a hash. Functions given a plain list first
 * build an index of pointers into it; those given a HabitLogIndex use it directly, and no result
 * is kept between calls. Habits to quit take their own branches: their streaks measure clock time
 * between starts and relapses, while their counts and day states read a failed log as a bad day
 * and everything else, even no log, as a good one. Scores made by habitDayScores are the input of
 * habitScoreSummary and habitWeekdayRhythm.
 */
#include "core/habit_stats.h"

#include <algorithm>
#include <vector>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

// A day here is 24 elapsed hours, not a calendar date; only the streaks of habits to quit are
// measured with it.
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

// Bounds of the backward walks of the current streak and of the run and skip views.
constexpr int kCurrentDailyLimit = 730;
// The limits bound the periods looked at, not the periods counted. A daily habit due on one
// weekday therefore reaches at most 105 within its 730 days.
constexpr int kCurrentWeeklyLimit = 156;
constexpr int kCurrentMonthlyLimit = 60;
constexpr int kRunLimit = 60;
constexpr int kSkipLookBack = 14;

// The pointer refers to the value inside the hash, so it holds only while the index lives and is
// not modified. Null means that the period has no log.
const HabitLog* logAt(const HabitLogIndex& logs, const QString& key) {
    const auto it = logs.constFind(key);
    return it == logs.constEnd() ? nullptr : &it.value();
}

// The index of a list of logs by reference, for the rules that take the list: the same lookups as
// indexHabitLogs (the later of two logs with one key wins) without copying the logs.
using LogRefs = QHash<QString, const HabitLog*>;

// The index holds pointers into `logs`, so the list must outlive it and stay unchanged. Inserting
// an existing key replaces its value, which is what lets the later log win.
LogRefs indexByRef(const QList<HabitLog>& logs) {
    LogRefs index;
    index.reserve(logs.size());
    for (const HabitLog& log : logs) index.insert(log.periodKey, &log);
    return index;
}

// Same name and result as the lookup above, so that the walkCurrent template works with either
// kind of index.
const HabitLog* logAt(const LogRefs& logs, const QString& key) { return logs.value(key, nullptr); }

// All three tests are false for a null log. A period without a log is thus neither done, skipped
// nor failed, and each caller decides what that absence means.
bool isDone(const HabitLog* log) { return log && log->isDone(); }
bool isSkipped(const HabitLog* log) { return log && log->isSkipped(); }
bool isFailed(const HabitLog* log) { return log && log->isFailed(); }

bool isDaily(const Habit& habit) { return !habit.isWeekly() && !habit.isMonthly(); }

bool onDays(const Habit& habit, const QDate& date) { return habit.daysOfWeek.contains(date.dayOfWeek()); }

QDate firstOfMonth(const QDate& date) { return QDate(date.year(), date.month(), 1); }

// What one period does to a run walked backwards from the current period.
enum class Step { count, pass, stop };

// Example, walking back: today has no log (pass), yesterday is done (count), the day before is
// skipped (pass), the one before that is done (count) and the next has no log (stop), which makes
// a streak of 2.
Step judgeBackward(const HabitLog* log, bool current) {
    if (isDone(log)) return Step::count;
    if (isSkipped(log)) return Step::pass;
    // The current period is still open: only a failure there ends the run.
    if (current && !isFailed(log)) return Step::pass;
    return Step::stop;
}

// Counts done periods over the keys produced by `keyAt(i)` for i = 0, 1, ... (0 = current) until
// the walk stops or `limit` periods were seen. `keyAt` returns an empty key for a period that is
// passed over without being judged.
template <typename Index, typename KeyAt>
int walkCurrent(const Index& logs, int limit, KeyAt keyAt) {
    int count = 0;
    // Periods with an empty key still use up an `i`. If the current day is one of them, the next
    // key is judged with `current` false, so a missing log there ends the walk at once.
    for (int i = 0; i < limit; ++i) {
        const QString key = keyAt(i);
        if (key.isEmpty()) continue;
        const Step step = judgeBackward(logAt(logs, key), i == 0);
        if (step == Step::stop) break;
        if (step == Step::count) ++count;
    }
    return count;
}

// Longest run over period keys in ascending order.
class RunTracker {
public:
    // A missing or pending log resets the run just as a failed one does, even in the current
    // period, but `m_best` keeps the length reached before. Skipped periods leave the run as it
    // is, so done, skipped, done gives 2.
    void add(const HabitLog* log) {
        if (isDone(log)) {
            m_best = std::max(m_best, ++m_run);
        } else if (!isSkipped(log)) {
            m_run = 0;
        }
    }
    int best() const { return m_best; }

private:
    int m_run = 0;
    int m_best = 0;
};

// The division drops the unfinished day: 47 hours clean count as 1 day.
int negativeCurrentDays(const Habit& habit, dates::Now now) {
    return static_cast<int>(habitNegativeElapsed(habit, now).count() / kDayMs);
}

// Truncates towards zero, and is negative when `b` lies a day or more before `a`; the std::max in
// negativeBestStreak then ignores it.
int wholeDaysBetween(const QDateTime& a, const QDateTime& b) {
    return static_cast<int>(a.msecsTo(b) / kDayMs);
}

// Cuts the time since the first start at each relapse and keeps the longest piece. With a start on
// day 1, relapses on days 5 and 20 at the same hour and a current run of 3 days, the pieces are 4,
// 15 and 3, so the result is 15.
int negativeBestStreak(const Habit& habit, const QList<HabitLog>& logs, dates::Now now) {
    std::vector<QDateTime> relapses;
    for (const HabitLog& log : logs) {
        if (log.isFailed() && log.relapsedAt && log.relapsedAt->isValid()) relapses.push_back(log.relapsedAt->toUTC());
    }
    // Logs may come in any order, and the spans below are only right between neighbouring
    // relapses.
    std::sort(relapses.begin(), relapses.end());
    // The stretch still running comes from the habit's own current start, because the loop below
    // ends at the last relapse.
    int best = negativeCurrentDays(habit, now);
    std::optional<QDateTime> previous;
    if (habit.initialStartedAt.isValid()) previous = habit.initialStartedAt.toUTC();
    // Without a valid first start the earliest relapse closes no span; it only opens the next one.
    for (const QDateTime& relapse : relapses) {
        if (previous) best = std::max(best, wholeDaysBetween(*previous, relapse));
        previous = relapse;
    }
    return best;
}

// An empty total gives no value rather than 0, so "nothing to judge" stays distinct from "nothing
// kept".
std::optional<double> share(int part, int whole) {
    if (whole == 0) return std::nullopt;
    return double(part) / double(whole);
}

}  // namespace

QString habitDayStateName(HabitDayState state) {
    switch (state) {
    case HabitDayState::none: return u"none"_s;
    case HabitDayState::off: return u"off"_s;
    case HabitDayState::skipped: return u"skipped"_s;
    case HabitDayState::failed: return u"failed"_s;
    case HabitDayState::pending: return u"pending"_s;
    case HabitDayState::partial: return u"partial"_s;
    case HabitDayState::done: return u"done"_s;
    }
    // Reached only by a value outside the enumerators; with no default label, compilers can warn
    // about an enumerator left out of the switch.
    return {};
}

namespace {

// Shared by both public overloads through the index type. The walk does not consult the start
// date: it ends at the first past period that is neither done nor skipped, or at the limit.
template <typename Index>
int currentStreak(const Habit& habit, const Index& index, dates::Now now) {
    if (habit.isNegative()) return negativeCurrentDays(habit, now);
    const QDate today = habitGameDay(now);
    if (habit.isWeekly()) {
        const QDate monday = habitWeekMonday(today);
        return walkCurrent(index, kCurrentWeeklyLimit,
                           [&](int i) { return habitIsoWeekKey(monday.addDays(-7 * i)); });
    }
    if (habit.isMonthly()) {
        const QDate first = firstOfMonth(today);
        return walkCurrent(index, kCurrentMonthlyLimit, [&](int i) { return habitMonthKey(first.addMonths(-i)); });
    }
    return walkCurrent(index, kCurrentDailyLimit, [&](int i) {
        const QDate day = today.addDays(-i);
        // The empty key tells walkCurrent to pass over a day the habit is not due on, so a Monday
        // and Friday habit links Friday to the next Monday.
        return onDays(habit, day) ? habitDayKey(day) : QString();
    });
}

}  // namespace

int habitCurrentStreak(const Habit& habit, const QList<HabitLog>& logs, dates::Now now) {
    // Answered before the index is built, since this streak needs no logs.
    if (habit.isNegative()) return negativeCurrentDays(habit, now);
    return currentStreak(habit, indexByRef(logs), now);
}

int habitCurrentStreak(const Habit& habit, const HabitLogIndex& logs, dates::Now now) {
    return currentStreak(habit, logs, now);
}

int habitBestStreak(const Habit& habit, const QList<HabitLog>& logs, dates::Now now) {
    if (habit.isNegative()) return negativeBestStreak(habit, logs, now);
    const QDate today = habitGameDay(now);
    const LogRefs index = indexByRef(logs);
    RunTracker run;
    if (habit.isWeekly()) {
        const QDate last = habitWeekMonday(today);
        // 364 days are exactly 52 weeks, so the walk stays on Mondays and, with the current week,
        // covers 53 keys in the ascending order RunTracker needs.
        for (QDate monday = last.addDays(-364); monday <= last; monday = monday.addDays(7))
            run.add(logAt(index, habitIsoWeekKey(monday)));
    } else if (habit.isMonthly()) {
        const QDate last = firstOfMonth(today);
        for (int i = 24; i >= 0; --i) run.add(logAt(index, habitMonthKey(last.addMonths(-i))));
    } else {
        // Unlike the current streak, this begins at the start date, so earlier logs are ignored,
        // and its length grows with the age of the habit.
        for (QDate day = habitStartDate(habit, now); day <= today; day = day.addDays(1)) {
            if (onDays(habit, day)) run.add(logAt(index, habitDayKey(day)));
        }
    }
    return run.best();
}

// The date is tested first because it is cheap; the streak test walks the whole best-streak range.
// An invalid end date counts as none, and `endStreak` is ignored for habits to quit.
bool habitEnded(const Habit& habit, const QList<HabitLog>& logs, dates::Now now) {
    if (habit.endDate && habit.endDate->isValid()) {
        if (habitGameDay(now) > *habit.endDate) return true;
    }
    if (habit.endStreak && !habit.isNegative()) return habitBestStreak(habit, logs, now) >= *habit.endStreak;
    return false;
}

// The current period is counted like the others: while it is open and not done it lowers the
// share, unless it is skipped. For daily habits and habits to quit, `days` of 0 or less gives no
// value.
std::optional<double> habitConsistency(const Habit& habit, const QList<HabitLog>& logs, int days, dates::Now now) {
    const QDate today = habitGameDay(now);
    const QDate start = habitStartDate(habit, now);
    const LogRefs index = indexByRef(logs);
    int counted = 0;
    int kept = 0;
    // One period: a skipped one is left out, any other is counted and kept when `keptHere`.
    const auto tally = [&](const HabitLog* log, bool keptHere) {
        if (isSkipped(log)) return;
        ++counted;
        if (keptHere) ++kept;
    };
    if (habit.isNegative()) {
        for (int i = 0; i < days; ++i) {
            const QDate day = today.addDays(-i);
            if (day < start) break;
            ++counted;
            if (!isFailed(logAt(index, habitDayKey(day)))) ++kept;
        }
    } else if (habit.isWeekly()) {
        // Rounds up to whole weeks: 30 days give (30 + 6) / 7 = 5 weeks. The clamp keeps at least
        // the current week even for `days` of 0.
        const int weeks = std::clamp((days + 6) / 7, 1, 52);
        const QDate monday = habitWeekMonday(today);
        // Compares Mondays with Mondays; against the plain start date, the week of a habit begun
        // on a Wednesday would be left out.
        const QDate startMonday = habitWeekMonday(start);
        for (int i = 0; i < weeks; ++i) {
            const QDate m = monday.addDays(-7 * i);
            if (m < startMonday) break;
            const HabitLog* log = logAt(index, habitIsoWeekKey(m));
            tally(log, isDone(log));
        }
    } else if (habit.isMonthly()) {
        const int months = std::clamp((days + 29) / 30, 1, 24);
        const QDate first = firstOfMonth(today);
        const QDate startFirst = firstOfMonth(start);
        for (int i = 0; i < months; ++i) {
            const QDate f = first.addMonths(-i);
            if (f < startFirst) break;
            const HabitLog* log = logAt(index, habitMonthKey(f));
            tally(log, isDone(log));
        }
    } else {
        for (int i = 0; i < days; ++i) {
            const QDate day = today.addDays(-i);
            if (day < start) break;
            // A day that is not due still uses up one of the `days`, so the window is measured in
            // calendar days, not in due days.
            if (!onDays(habit, day)) continue;
            const HabitLog* log = logAt(index, habitDayKey(day));
            tally(log, isDone(log));
        }
    }
    return share(kept, counted);
}

// A week or month counts as soon as one of its days is in range: Wednesday to the following
// Tuesday holds two weeks. For positive habits `due` includes skipped periods and those without a
// log, so it can exceed done, failed and skipped together.
HabitCounts habitCounts(const Habit& habit, const QList<HabitLog>& logs, const QDate& from, const QDate& to,
                        dates::Now now) {
    const QDate start = habitStartDate(habit, now);
    const QDate today = habitGameDay(now);
    const QDate first = from < start ? start : from;
    const QDate last = to > today ? today : to;
    HabitCounts counts;
    if (first > last) return counts;

    QStringList keys;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        QString key;
        if (habit.isNegative()) key = habitDayKey(day);
        else if (isDaily(habit)) key = onDays(habit, day) ? habitDayKey(day) : QString();
        else key = habitPeriodKey(habit, day);
        // Keys come in calendar order, so a repeat can only follow its first occurrence.
        if (!key.isEmpty() && (keys.isEmpty() || keys.last() != key)) keys.append(key);
    }

    const LogRefs index = indexByRef(logs);
    counts.due = static_cast<int>(keys.size());
    for (const QString& key : keys) {
        const HabitLog* log = logAt(index, key);
        if (isFailed(log)) ++counts.failed;
        if (!habit.isNegative()) {
            if (isDone(log)) ++counts.done;
            if (isSkipped(log)) ++counts.skipped;
        }
    }
    if (habit.isNegative()) {
        // Derived from the failures because a clean day normally has no log: 10 days with 2
        // relapses give 8 done.
        counts.done = counts.due - counts.failed;
        counts.skipped = 0;
    }
    return counts;
}

// Checks run from general to specific: out of range, then habits to quit, then days not due, then
// the log. A weekly or monthly habit shows its period's state on every day of that period, as all
// of them share one key.
HabitDayState habitDayState(const Habit& habit, const HabitLogIndex& logs, const QDate& date, dates::Now now) {
    if (date < habitStartDate(habit, now) || date > habitGameDay(now)) return HabitDayState::none;
    if (habit.isNegative()) return isFailed(logAt(logs, habitDayKey(date))) ? HabitDayState::failed : HabitDayState::done;
    if (!habitDueOnDay(habit, date)) return HabitDayState::off;
    const HabitLog* log = logAt(logs, habitPeriodKey(habit, date));
    if (isDone(log)) return HabitDayState::done;
    if (isSkipped(log)) return HabitDayState::skipped;
    if (isFailed(log)) return HabitDayState::failed;
    // Here the log is absent or still open. A missing one counts as value 0 and so as pending; a
    // value of 1 or more that is not yet done is partial.
    return (log ? log->value : 0) < 1 ? HabitDayState::pending : HabitDayState::partial;
}

HabitPulse habitPulseForDay(const QList<Habit>& habits, const QHash<QString, HabitLogIndex>& logsByHabit,
                            const QDate& date, dates::Now now) {
    HabitPulse pulse;
    if (date > habitGameDay(now)) return pulse;
    // Stands in for habits without an entry. It is declared outside the loop so that the reference
    // `logs` can bind to it without copying an index.
    const HabitLogIndex none;
    // One daily key serves all habits because the weekly and monthly ones among the positive
    // habits are left out below.
    const QString key = habitDayKey(date);
    for (const Habit& habit : habits) {
        if (habit.isArchived() || habitStartDate(habit, now) > date) continue;
        const auto found = logsByHabit.constFind(habit.id);
        const HabitLogIndex& logs = found == logsByHabit.constEnd() ? none : found.value();
        const HabitLog* log = logAt(logs, key);
        if (habit.isNegative()) {
            ++pulse.total;
            if (!isFailed(log)) ++pulse.done;
        } else if (isDaily(habit) && onDays(habit, date) && !isSkipped(log)) {
            ++pulse.total;
            if (isDone(log)) ++pulse.done;
        }
    }
    return pulse;
}

// Looks at 60 calendar dates, the given one included, so a habit due on one weekday reaches at
// most 9. Days not due and skipped days neither add to the run nor end it.
int habitRunLengthOnDay(const Habit& habit, const HabitLogIndex& logs, const QDate& date) {
    if (habit.isNegative() || !isDaily(habit) || !isDone(logAt(logs, habitDayKey(date)))) return 0;
    int run = 0;
    for (int i = 0; i < kRunLimit; ++i) {
        const QDate day = date.addDays(-i);
        if (!onDays(habit, day)) continue;
        const HabitLog* log = logAt(logs, habitDayKey(day));
        if (isSkipped(log)) continue;
        if (!isDone(log)) break;
        ++run;
    }
    return std::min(run, kRunLimit);
}

// If Monday and Tuesday are done, Wednesday is skipped and the date is Thursday, Wednesday is
// passed over and Tuesday's run of 2 is returned.
int habitChainStrengthForSkip(const Habit& habit, const HabitLogIndex& logs, const QDate& date) {
    for (int i = 1; i <= kSkipLookBack; ++i) {
        const QDate day = date.addDays(-i);
        if (!onDays(habit, day)) continue;
        const HabitLog* log = logAt(logs, habitDayKey(day));
        if (isSkipped(log)) continue;
        return isDone(log) ? habitRunLengthOnDay(habit, logs, day) : 1;
    }
    return 1;
}

// Indexes and start dates are prepared once per habit before the walk over the days, so each day
// costs one lookup per habit. `Taking` points into `habits` and `logsByHabit`, which must stay
// unchanged during the call.
QList<HabitDayScore> habitDayScores(const QList<Habit>& habits, const QHash<QString, QList<HabitLog>>& logsByHabit,
                                    const QDate& from, const QDate& to, dates::Now now) {
    struct Taking {
        const Habit* habit;
        LogRefs logs;
        QDate start;
    };
    static const QList<HabitLog> noLogs;
    std::vector<Taking> taking;
    for (const Habit& habit : habits) {
        if (habit.isNegative() || !isDaily(habit)) continue;
        const auto found = logsByHabit.constFind(habit.id);
        taking.push_back({&habit, indexByRef(found == logsByHabit.constEnd() ? noLogs : found.value()),
                          habitStartDate(habit, now)});
    }
    const QDate today = habitGameDay(now);
    const QDate last = to > today ? today : to;
    QList<HabitDayScore> scores;
    for (QDate day = from; day <= last; day = day.addDays(1)) {
        // Every date gets a score, even with nothing due; the two functions below pass over such 0
        // of 0 days.
        HabitDayScore score{day, 0, 0};
        const QString key = habitDayKey(day);
        for (const Taking& t : taking) {
            if (t.start > day || !onDays(*t.habit, day)) continue;
            const HabitLog* log = logAt(t.logs, key);
            if (isSkipped(log)) continue;
            ++score.due;
            if (isDone(log)) ++score.done;
        }
        scores.append(score);
    }
    return scores;
}

// Averages the daily shares, so each day weighs the same: 1 of 1 and 1 of 3 give about 0.67, not 2
// of 4.
HabitScoreSummary habitScoreSummary(const QList<HabitDayScore>& scores) {
    HabitScoreSummary summary;
    double sum = 0;
    int counted = 0;
    for (const HabitDayScore& s : scores) {
        if (s.due <= 0) continue;
        ++counted;
        sum += double(s.done) / double(s.due);
        if (s.done >= s.due) ++summary.perfect;
        else if (s.done == 0) ++summary.none;
        else ++summary.partial;
    }
    if (counted > 0) summary.average = sum / counted;
    return summary;
}

std::array<std::optional<double>, 7> habitWeekdayRhythm(const QList<HabitDayScore>& scores) {
    std::array<double, 7> sums{};
    std::array<int, 7> counts{};
    for (const HabitDayScore& s : scores) {
        if (s.due <= 0) continue;
        // Maps Monday to Sunday, 1 to 7, onto slots 0 to 6; this needs a valid date in every score
        // that has something due.
        const int slot = s.day.dayOfWeek() - 1;
        sums[slot] += double(s.done) / double(s.due);
        ++counts[slot];
    }
    std::array<std::optional<double>, 7> rhythm;
    for (int i = 0; i < 7; ++i)
        if (counts[i] > 0) rhythm[i] = sums[i] / counts[i];
    return rhythm;
}

}  // namespace verdanel
