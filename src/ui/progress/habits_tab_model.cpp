/*
 * Turns habits, their logs, the day moments and the areas into the texts, numbers and colour roles
 * to draw, with no widget involved. The build step splits the habits by kind, then fills one of
 * two views: relapses for habits to quit, or scores, figures, moments and one table for habits to
 * build. The second view works in stages that read earlier results from the same model, so scores,
 * summary and trend must precede the texts made from them. Counts per habit travel in a separate
 * list matched to the positive habits by index, so neither list may be reordered alone.
 */
#include "ui/progress/habits_tab_model.h"

#include "core/dates.h"
#include "core/habit_calendar.h"

#include <algorithm>
#include <cmath>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kMinus = u"\u2212"_s;

QString plural(int n, const QString& one, const QString& many) { return n == 1 ? one : many; }

// A whole-percent text of d of n: "71 %", or "—" when n is 0.
QString shareText(int d, int n) {
    const std::optional<int> p = sharePercent(d, n);
    return p ? QString::number(*p) + u" %"_s : u"—"_s;
}

// The sign is written separately and the number taken as absolute, so −4 gets the typographic
// minus instead of a hyphen. Zero would read "+0"; both callers deal with a zero trend before they
// get here.
QString signedPoints(int trend) { return (trend < 0 ? kMinus : u"+"_s) + QString::number(std::abs(trend)); }

// The streak figure of a leader: "5 sem", "2 m", "12 d".
QString streakFigure(const Habit& habit, int count) {
    QString s = habitStreakLabel(habit, count);
    if (habit.period == u"daily"_s) s += u" d"_s;
    return s;
}

// Keeps a pointer to the leading habit, not a copy, so the list the habit comes from must stay
// alive and unmodified while the leader is in use. On a tie the earlier habit stays: counts of 3,
// 5 and 5 leave the second one leading.
struct Leader {
    const Habit* habit = nullptr;
    int count = 0;
    // Only a strictly higher number takes the lead, and never 0.
    void offer(const Habit& h, int n) {
        if (n > 0 && n > count) {
            habit = &h;
            count = n;
        }
    }
};

const QList<HabitLog>& logsOf(const HabitsTabInputs& in, const QString& habitId) {
    // The shared empty list lets a habit without logs return a reference too. For the others the
    // reference points into the inputs, so it is valid as long as they are.
    static const QList<HabitLog> none;
    const auto found = in.logsByHabit.constFind(habitId);
    return found == in.logsByHabit.constEnd() ? none : found.value();
}

// Reads the summary and the trend from the model, so both must be set before this runs.
void buildKpis(HabitsTabModel& m, const Leader& current, const Leader& best) {
    const HabitScoreSummary& s = m.summary;
    QString note = u"en el periodo"_s;
    // Without a previous average there is no trend and the neutral note stays. The trend stored
    // below then falls back to 0, so the line is coloured as if nothing had changed.
    if (m.trend) note = *m.trend == 0 ? u"igual que antes"_s : signedPoints(*m.trend) + u" pts"_s;
    m.kpis.append({u"cumplimiento"_s, u"Cumplimiento"_s, note, m.trend.value_or(0),
                   s.average ? QString::number(std::lround(*s.average * 100)) + u" %"_s : u"—"_s});

    const int total = s.perfect + s.partial + s.none;
    m.kpis.append({u"completos"_s, u"Días completos"_s,
                   total == 0 ? u"sin días aún"_s : u"de "_s + QString::number(total) + plural(total, u" día"_s, u" días"_s),
                   0, QString::number(s.perfect)});

    m.kpis.append({u"racha"_s, u"Racha activa"_s, current.habit ? current.habit->name : u"ninguna en marcha"_s, 0,
                   current.habit ? streakFigure(*current.habit, current.count) : u"—"_s});
    m.kpis.append({u"mejor"_s, u"Mejor racha"_s, best.habit ? best.habit->name : u"aún por llegar"_s, 0,
                   best.habit ? streakFigure(*best.habit, best.count) : u"—"_s});
}

}  // namespace

DayOutcomes DayOutcomes::of(const HabitScoreSummary& s, std::optional<double> previousAverage) {
    const std::optional<int> trend = habitTrend(s.average, previousAverage);
    DayOutcomes o;
    o.full = s.perfect;
    o.partial = s.partial;
    o.empty = s.none;
    const int total = o.full + o.partial + o.empty;
    // With no counted day, one panel segment of count 1 gives the bar something to fill; the three
    // counts themselves stay 0.
    if (total == 0) {
        o.sentence = u"Aún no hay días en este periodo."_s;
        o.segments = {{1, Ink::panel}};
        return o;
    }
    if (total == o.full) {
        o.sentence = u"Todos los días, completos."_s;
    } else {
        o.sentence = QString::number(o.full) + u" de "_s + QString::number(total) + u" "_s +
                     plural(total, u"día"_s, u"días"_s) + u" con todo hecho"_s;
        if (s.average) o.sentence += u" · media "_s + QString::number(std::lround(*s.average * 100)) + u" %"_s;
        if (trend && *trend != 0) o.sentence += u" ("_s + signedPoints(*trend) + u")"_s;
    }
    // The order here is the order along the bar. Outcomes with no days are dropped, so a segment
    // in the list has a count above 0.
    for (const OutcomeSegment& seg : {OutcomeSegment{o.full, Ink::accent}, OutcomeSegment{o.partial, Ink::warn},
                                      OutcomeSegment{o.empty, Ink::panel}})
        if (seg.count > 0) o.segments.append(seg);
    return o;
}

QList<RhythmBar> RhythmBar::of(const QList<HabitDayScore>& scores) {
    static const QString letters[7] = {u"L"_s, u"M"_s, u"X"_s, u"J"_s, u"V"_s, u"S"_s, u"D"_s};
    const std::array<std::optional<double>, 7> values = habitWeekdayRhythm(scores);
    QList<RhythmBar> bars;
    for (int i = 0; i < 7; ++i) {
        RhythmBar b;
        b.letter = letters[i];
        // A weekday without a value keeps the bar's defaults: no number, height 2, panel ink. A
        // value of 0 is also 2 high but shows "0" in accent ink, so the two can be told apart; 0.5
        // gives "50" and a height of 42.
        if (const std::optional<double> v = values[size_t(i)]) {
            b.number = QString::number(std::lround(*v * 100));
            b.height = std::clamp(84 * *v, 2.0, 84.0);
            b.ink = Ink::accent;
        }
        bars.append(b);
    }
    return bars;
}

namespace {

// Each habit adds its counts to a single bucket, so a habit with several moments isn't counted
// twice across the rows.
void buildMoments(HabitsTabModel& m, const HabitsTabInputs& in, const QList<HabitCounts>& counts) {
    const QString any = u"any"_s;
    QHash<QString, int> done;
    QHash<QString, int> net;
    for (qsizetype i = 0; i < m.positives.size(); ++i) {
        const Habit& h = m.positives[i];
        QString bucket = any;
        // The order of the moments' list decides the bucket, not the order in the habit. A habit
        // whose ids match no listed moment stays in "any".
        for (const HabitMoment& moment : in.moments)
            if (h.moments.contains(moment.id)) {
                bucket = moment.id;
                break;
            }
        done[bucket] += counts[i].done;
        net[bucket] += counts[i].due - counts[i].skipped;
    }
    QList<MomentRow> rows;
    for (qsizetype i = 0; i < in.moments.size(); ++i) {
        const HabitMoment& moment = in.moments[i];
        rows.append({moment.id, moment.name, moment.icon, moment, int(i)});
    }
    rows.append({any, u"A cualquier hora"_s, QString(), std::nullopt, -1});
    for (MomentRow& row : rows) {
        row.done = done.value(row.id);
        row.netDue = net.value(row.id);
        // A moment whose habits had nothing due, or had it all skipped, gets no row. The scale
        // below therefore comes from the shown rows, and its starting value of 1 keeps it usable
        // as a divisor.
        if (row.netDue <= 0) continue;
        row.figure = QString::number(row.done) + u" · "_s + shareText(row.done, row.netDue);
        m.momentScale = std::max(m.momentScale, row.done);
        m.moments.append(row);
    }
}

// d / n against another, highest first; none (n = 0) counts as −1.
bool rateAbove(const HabitCounts& a, const HabitCounts& b) {
    const qint64 an = a.due - a.skipped, bn = b.due - b.skipped;
    // Checked before b so that two habits without a rate compare false both ways, which the sort
    // needs for a consistent order. Rates are then cross-multiplied: 3 of 4 beats 5 of 7 because 3
    // × 7 = 21 exceeds 5 × 4 = 20.
    if (an <= 0) return false;
    if (bn <= 0) return true;
    return qint64(a.done) * bn > qint64(b.done) * an;
}

void buildHabitRows(HabitsTabModel& m, const HabitsTabInputs& in, const QList<HabitCounts>& counts, dates::Now now) {
    QList<HabitTableRow> rows;
    for (qsizetype i = 0; i < m.positives.size(); ++i) {
        HabitTableRow row;
        row.habit = m.positives[i];
        row.counts = counts[i];
        const int net = row.counts.due - row.counts.skipped;
        row.detail = QString::number(row.counts.done) + u" de "_s + QString::number(net) + u" · "_s +
                     habitCadenceLabel(row.habit);
        row.rate = shareText(row.counts.done, net);
        // The strip days must already be in the model, since their first and last entries bound
        // the logs. With the strip off, the row's strip stays empty.
        if (m.showStrip) {
            // Only the logs of the strip's periods (keys of one habit sort as their dates do).
            const QString from = habitPeriodKey(row.habit, m.stripDays.first());
            const QString to = habitPeriodKey(row.habit, m.stripDays.last());
            HabitLogIndex index;
            for (const HabitLog& log : logsOf(in, row.habit.id))
                if (log.periodKey >= from && log.periodKey <= to) index.insert(log.periodKey, log);
            for (const QDate& day : std::as_const(m.stripDays))
                row.strip.append(habitStripFill(habitDayState(row.habit, index, day, now)));
        }
        rows.append(row);
    }
    // Compares the exact ratios, not the rounded texts, so two rows that both read "67 %" may
    // still be ordered by rate. The stable sort keeps equal rates in the habits' incoming order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const HabitTableRow& a, const HabitTableRow& b) { return rateAbove(a.counts, b.counts); });
    m.habitRows = rows;
}

void buildAreaRows(HabitsTabModel& m, const HabitsTabInputs& in, const QList<HabitCounts>& counts) {
    struct Sum {
        int habits = 0;
        int done = 0;
        int net = 0;
    };
    QHash<QString, Sum> byArea;
    Sum loose;
    QSet<QString> ids;
    for (const TaskList& area : in.areas) ids.insert(area.id);
    for (qsizetype i = 0; i < m.positives.size(); ++i) {
        const std::optional<QString>& areaId = m.positives[i].areaId;
        // A habit whose area id isn't among the given areas is counted with those that have no
        // area, so it still appears in the table.
        Sum& sum = areaId && ids.contains(*areaId) ? byArea[*areaId] : loose;
        ++sum.habits;
        sum.done += counts[i].done;
        sum.net += counts[i].due - counts[i].skipped;
    }
    auto add = [&m](std::optional<QString> id, const QString& name, const Sum& s) {
        // Areas without habits get no row. Unlike the moments, an area with habits but nothing net
        // due does get one, with an empty bar and "—" as its rate.
        if (s.habits == 0) return;
        AreaTableRow row;
        row.id = std::move(id);
        row.name = name;
        row.detail = QString::number(s.habits) + u" "_s + plural(s.habits, u"hábito"_s, u"hábitos"_s) + u" · "_s +
                     QString::number(s.done) + u" de "_s + QString::number(s.net);
        row.fill = s.net > 0 ? std::clamp(double(s.done) / s.net, 0.0, 1.0) : 0;
        row.rate = shareText(s.done, s.net);
        m.areaRows.append(row);
    };
    for (const TaskList& area : in.areas) {
        const auto found = byArea.constFind(area.id);
        if (found != byArea.constEnd()) add(area.id, area.icon() + u" "_s + area.name, found.value());
        // An area listed twice shows once.
        byArea.remove(area.id);
    }
    add(std::nullopt, u"Sin área"_s, loose);
}

void buildRelapses(HabitsTabModel& m, const HabitsTabInputs& in, dates::Now now) {
    for (const Habit& h : std::as_const(m.negatives)) {
        const QList<HabitLog>& logs = logsOf(in, h.id);
        RelapseRow row;
        row.habit = h;
        row.counts = habitCounts(h, logs, m.first, m.last, now);
        row.current = habitCurrentStreak(h, logs, now);
        row.best = habitBestStreak(h, logs, now);
        row.detail = QString::number(row.counts.failed) + u" "_s + plural(row.counts.failed, u"recaída"_s, u"recaídas"_s) +
                     u" · racha "_s + QString::number(row.current) + u" (máx. "_s + QString::number(row.best) + u")"_s;
        row.share = shareText(row.counts.done, row.counts.due);
        // Clean periods and relapses are summed over the habits, but streaks take the maximum:
        // current streaks of 3 and 9 give 9, not 12.
        m.totals.clean += row.counts.done;
        m.totals.relapses += row.counts.failed;
        m.totals.current = std::max(m.totals.current, row.current);
        m.totals.best = std::max(m.totals.best, row.best);
        m.relapses.append(row);
    }
}

}  // namespace

QString habitMapTip(const HabitDayScore& s) {
    return dates::formatDate(s.day, u"EEE d MMM") + u": "_s + QString::number(s.done) + u" de "_s +
           QString::number(s.due);
}

// Rounds the difference, not the two averages, so it can differ by a point from the shown
// percentages: 0.714 against 0.666 is 5 points, though they read 71 % and 67 %.
std::optional<int> habitTrend(std::optional<double> average, std::optional<double> previous) {
    if (!average || !previous) return std::nullopt;
    return int(std::lround((*average - *previous) * 100));
}

// Adding n to 200 × d before dividing by 2 × n is what adds the half: 29 of 200 is (5800 + 200) /
// 400 = 15. The result isn't capped, so d above n gives more than 100.
std::optional<int> sharePercent(int d, int n) {
    if (n <= 0) return std::nullopt;
    // Halves up without a double in between: 29 of 200 is 15, not 14.
    return int((200 * qint64(d) + n) / (2 * qint64(n)));
}

InkFill habitScoreFill(const HabitDayScore& s) {
    if (s.due <= 0 || s.done <= 0) return {Ink::panel, 1};
    // The share against 0.34, 0.67 and 1, compared in integers.
    const qint64 done100 = qint64(s.done) * 100;
    // Must come before the 67 % test, which a full day would pass as well.
    if (s.done >= s.due) return {Ink::accent, 1};
    // The bounds put exact thirds in the lower band: 1 of 3 gives 100 < 102 and so 0.25, while 2
    // of 3 gives 200, short of 201, and falls through to 0.45. 3 of 4 reaches 0.70.
    if (done100 < qint64(s.due) * 34) return {Ink::accent, 0.25};
    if (done100 >= qint64(s.due) * 67) return {Ink::accent, 0.70};
    return {Ink::accent, 0.45};
}

InkFill habitStripFill(HabitDayState state) {
    switch (state) {
    case HabitDayState::done: return {Ink::accent, 1};
    case HabitDayState::partial: return {Ink::accentSoft, 1};
    case HabitDayState::failed: return {Ink::danger, 0.45};
    case HabitDayState::pending:
    case HabitDayState::skipped: return {Ink::panel, 1};
    // These two states draw nothing, whereas pending and skipped days still show a panel-coloured
    // cell.
    case HabitDayState::none:
    case HabitDayState::off: break;
    }
    return {Ink::none, 1};
}

HabitMapLayout HabitMapLayout::of(const QList<HabitDayScore>& scores, double width, const QDate& today) {
    HabitMapLayout map;
    const QDate firstDay = scores.isEmpty() ? today : scores.first().day;
    if (!firstDay.isValid()) return map;
    // Blank places up to the first day's weekday make index modulo 7 the weekday, Monday being 0;
    // a Wednesday start gives two blanks. This holds because the scores are consecutive days.
    QList<std::optional<HabitDayScore>> places(firstDay.dayOfWeek() - 1);
    places.reserve(places.size() + scores.size() + 7);
    for (const HabitDayScore& s : scores) places.append(s);
    // A column takes at least 10 px here, 8 of cell and 2 of gap, within 8 to 53 columns. A width
    // of 400 fits 40, so 54 weeks of scores lose their 14 oldest.
    const int fit = std::clamp(int(std::floor((width + 2) / 10)), 8, 53);
    int weeks = int((places.size() + 6) / 7);
    const int dropped = std::max(0, weeks - fit);
    // Whole weeks are removed from the old end, which keeps the rows aligned to weekdays. The
    // later resize pads the newest week with blanks to seven places.
    places.remove(0, std::min<qsizetype>(places.size(), qsizetype(dropped) * 7));
    weeks -= dropped;
    places.resize(qsizetype(weeks) * 7);
    map.columns = weeks;
    // For 40 weeks in 400 px this is (400 − 80) / 40 = 8. In a narrow space the lower limits on
    // columns and cell size can make the map wider than the width given.
    map.cell = std::clamp((width - kGap * weeks) / std::max(1, weeks), 3.0, 14.0);
    map.places = places;
    for (int c = 0; c < weeks; ++c) {
        // The first column may begin with blanks, and then the first scored day stands in for its
        // Monday. A Monday dated 1 to 7 occurs once a month, which is what places the label.
        const std::optional<HabitDayScore>& head = places[qsizetype(c) * 7];
        const QDate day = head ? head->day : firstDay;
        map.monthLabels.append(map.cell >= 8 && day.day() <= 7 ? dates::monthAbbr(day.month()) : QString());
    }
    return map;
}

int HabitsTabModel::kpiColumns(double width) { return width >= 620 ? 4 : 2; }

bool HabitsTabModel::sideBySide(double rowWidth) { return rowWidth >= 620; }

double HabitsTabModel::momentBarWidth(int done, int scale, double width) {
    if (done <= 0) return width;
    // With a scale of 12 and a width of 200, 3 done gives 50. The outer minimum also covers widths
    // below 4, where std::clamp would have its bounds reversed.
    return std::min(width, std::max(4.0, done * width / std::max(1, scale)));
}

HabitsTabModel HabitsTabModel::build(const HabitsTabInputs& in, const ProgressPeriod& period, const QString& kind,
                                     const QString& tableMode, bool wide, dates::Now now) {
    HabitsTabModel m;
    for (const Habit& h : in.habits) (h.isNegative() ? m.negatives : m.positives).append(h);
    m.today = habitGameDay(now);
    m.first = period.start();
    // The period's end is exclusive, so its last day is the one before.
    m.last = period.end().addDays(-1);
    if (in.habits.isEmpty()) return m;

    const bool chooseNegative = kind == u"negative"_s;
    m.showKindSwitch = !m.positives.isEmpty() && !m.negatives.isEmpty();
    m.showNoNegatives = chooseNegative && m.negatives.isEmpty();
    // The chosen kind counts only if such habits exist: with habits to quit alone this view shows
    // whatever was chosen, and without them the positive view shows.
    const bool negative = m.positives.isEmpty() || (chooseNegative && !m.negatives.isEmpty());
    if (negative) {
        m.view = HabitsTabView::negative;
        buildRelapses(m, in, now);
        return m;
    }
    m.view = HabitsTabView::positive;

    // A day's score depends on that day alone: the spans inside the map's year are read from it.
    const QDate heatStart = m.today.addDays(-371);
    m.heat = habitDayScores(m.positives, in.logsByHabit, heatStart, m.today, now);
    auto scoresOf = [&](const QDate& from, const QDate& to) {
        QList<HabitDayScore> out;
        // Days before the map's start are scored afresh and the rest copied by offset from that
        // start. A span from 5 days before it to 2 days after scores 5 days and copies indices 0
        // to 2. Days past today are cut off by the map's size.
        if (from < heatStart) out = habitDayScores(m.positives, in.logsByHabit, from, std::min(to, heatStart.addDays(-1)), now);
        const qint64 a = std::max<qint64>(0, heatStart.daysTo(from));
        const qint64 b = std::min<qint64>(m.heat.size() - 1, heatStart.daysTo(to));
        for (qint64 i = a; i <= b; ++i) out.append(m.heat[i]);
        return out;
    };
    m.scores = scoresOf(m.first, m.last);
    m.summary = habitScoreSummary(m.scores);
    const ProgressPeriod before = period.shift(-1);
    m.previous = habitScoreSummary(scoresOf(before.start(), before.end().addDays(-1)));
    m.trend = habitTrend(m.summary.average, m.previous.average);

    // Both leaders point into the model's positive habits, so that list must not change until the
    // figures are built. Streaks are computed from all the logs, while the counts are limited to
    // the period.
    Leader current, best;
    QList<HabitCounts> counts;
    counts.reserve(m.positives.size());
    for (const Habit& h : std::as_const(m.positives)) {
        const QList<HabitLog>& logs = logsOf(in, h.id);
        current.offer(h, habitCurrentStreak(h, logs, now));
        best.offer(h, habitBestStreak(h, logs, now));
        counts.append(habitCounts(h, logs, m.first, m.last, now));
    }
    buildKpis(m, current, best);
    m.outcomes = DayOutcomes::of(m.summary, m.previous.average);
    m.rhythm = RhythmBar::of(m.scores);
    buildMoments(m, in, counts);

    const bool areas = tableMode == u"areas"_s;
    m.tableTitle = areas ? u"CADA ÁREA"_s : u"CADA HÁBITO"_s;
    m.showStrip = wide && !areas;
    if (m.showStrip) {
        // A period still running ends its strip today rather than in the future. The strip spans
        // 28 days, oldest first, and may reach back before the period's first day.
        const QDate end = std::min(m.last, m.today);
        for (int i = 27; i >= 0; --i) m.stripDays.append(end.addDays(-i));
    }
    if (areas) buildAreaRows(m, in, counts);
    else buildHabitRows(m, in, counts, now);
    return m;
}

}  // namespace verdanel
