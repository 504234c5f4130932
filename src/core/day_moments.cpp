/*
 * Works out the named blocks of the day and groups or sorts habits around them.
 * resolveHabitMoments lays stored rows over the built-in moments and returns a list ordered by
 * position. List order matters: currentHabitMoment returns the first match, and planMyDayHabits
 * tells earlier from later by list index, not by clock time. Blocks are half-open, from start up
 * to but not including end, and may run past midnight. A moment with equal start and end holds no
 * minute for currentHabitMoment but counts as the whole day when overlaps, lengths and free time
 * are worked out.
 */
#include "core/day_moments.h"

#include <algorithm>
#include <array>
#include <vector>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kDayMinutes = 1440;

// The remainder of a negative number is negative in C++, hence the second step: -30 becomes 1410.
int wrapMinutes(int minutes) { return ((minutes % kDayMinutes) + kDayMinutes) % kDayMinutes; }

bool contains(const HabitMoment& m, int minute) {
    // The night block 1260 to 360 holds 1380 through the first test and 100 through the second;
    // 360 itself is already outside.
    if (m.end < m.start) return minute >= m.start || minute < m.end;
    return minute >= m.start && minute < m.end;
}

// Length in minutes; a moment whose start is not below its end runs past midnight (equal ends:
// the whole day).
int lengthOf(const HabitMoment& m) { return m.end - m.start + (m.start < m.end ? 0 : kDayMinutes); }

std::optional<int> indexOfId(const QList<HabitMoment>& moments, const QString& id) {
    for (qsizetype i = 0; i < moments.size(); ++i)
        if (moments[i].id == id) return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace

QList<HabitMoment> builtInHabitMoments() {
    return {
        {QString::fromLatin1(kMorningMomentId), u"Mañana"_s, u"sunrise"_s, 360, 840, 1},
        {QString::fromLatin1(kAfternoonMomentId), u"Tarde"_s, u"sun"_s, 840, 1260, 2},
        {QString::fromLatin1(kNightMomentId), u"Noche"_s, u"moon"_s, 1260, 360, 3},
    };
}

QList<HabitMoment> resolveHabitMoments(const QList<MapRow>& rows) {
    QList<HabitMoment> moments = builtInHabitMoments();
    for (const MapRow& row : rows) {
        const QString id = row.text("id"_L1);
        const auto at = indexOfId(moments, id);
        if (!row.isNull("deleted_at"_L1)) {
            if (at) moments.removeAt(*at);
            continue;
        }
        HabitMoment m;
        m.id = id;
        m.name = row.text("name"_L1);
        m.icon = row.text("icon"_L1);
        m.start = HabitMoment::minutes(row.text("start_time"_L1, u"00:00"_s));
        m.end = HabitMoment::minutes(row.text("end_time"_L1, u"00:00"_s));
        m.position = row.real("position"_L1);
        if (at) moments[*at] = m;
        else moments.append(m);
    }
    std::stable_sort(moments.begin(), moments.end(),
                     [](const HabitMoment& a, const HabitMoment& b) { return a.position < b.position; });
    return moments;
}

std::optional<HabitMoment> currentHabitMoment(const QList<HabitMoment>& moments, dates::Now now) {
    const QTime time = now.local().time();
    const int minute = time.hour() * 60 + time.minute();
    for (const HabitMoment& m : moments)
        if (contains(m, minute)) return m;
    return std::nullopt;
}

bool habitInMoment(const Habit& habit, const QString& momentId, const QSet<QString>& knownIds) {
    bool namesKnown = false;
    for (const QString& id : habit.moments) {
        // Ids of removed moments are skipped, so a habit that names only such ids counts as naming
        // none and shows in every moment.
        if (!knownIds.contains(id)) continue;
        if (id == momentId) return true;
        namesKnown = true;
    }
    return !namesKnown;
}

std::optional<MomentOverlap> habitMomentOverlap(const QList<HabitMoment>& moments) {
    struct Segment {
        int start;
        int end;
        qsizetype moment;
    };
    std::vector<Segment> segments;
    for (qsizetype i = 0; i < moments.size(); ++i) {
        const HabitMoment& m = moments[i];
        if (m.start < m.end) {
            segments.push_back({m.start, m.end, i});
        } else {
            // A block past midnight is cut in two so that segments compare as plain ranges: 1260
            // to 360 becomes 1260-1440 and 0-360.
            segments.push_back({m.start, kDayMinutes, i});
            segments.push_back({0, m.end, i});
        }
    }
    for (std::size_t a = 0; a < segments.size(); ++a) {
        for (std::size_t b = a + 1; b < segments.size(); ++b) {
            const HabitMoment& first = moments[segments[a].moment];
            const HabitMoment& second = moments[segments[b].moment];
            if (first.id == second.id) continue;
            const int start = std::max(segments[a].start, segments[b].start);
            const int end = std::min(segments[a].end, segments[b].end);
            // Blocks that only touch do not overlap: an end at 840 and a start at 840 give an
            // empty range.
            if (start < end) return MomentOverlap{start, end, first, second};
        }
    }
    return std::nullopt;
}

MomentSlot suggestNextMomentSlot(const QList<HabitMoment>& moments) {
    if (moments.isEmpty()) return {360, 840, std::nullopt};

    std::array<bool, kDayMinutes> covered{};
    for (const HabitMoment& m : moments) {
        // Times outside the day (a moment built by hand) wrap into it rather than run off the map.
        const int start = wrapMinutes(m.start);
        const int end = wrapMinutes(m.end);
        if (start < end) {
            std::fill(covered.begin() + start, covered.begin() + end, true);
        } else {
            std::fill(covered.begin() + start, covered.end(), true);
            std::fill(covered.begin(), covered.begin() + end, true);
        }
    }

    int bestStart = 0;
    int bestLength = 0;
    for (int minute = 0; minute < kDayMinutes;) {
        if (covered[minute]) {
            ++minute;
            continue;
        }
        const int runStart = minute;
        while (minute < kDayMinutes && !covered[minute]) ++minute;
        if (minute - runStart > bestLength) {
            bestStart = runStart;
            bestLength = minute - runStart;
        }
    }
    // The end wraps: a free stretch from 1260 to 1440 gives 1260 to 0, midnight being stored as 0.
    if (bestLength >= 60) return {bestStart, (bestStart + std::min(bestLength, 180)) % kDayMinutes, std::nullopt};

    const HabitMoment* longest = &moments.first();
    for (const HabitMoment& m : moments)
        if (lengthOf(m) > lengthOf(*longest)) longest = &m;
    const int length = lengthOf(*longest);
    // Cuts near the middle, rounded down to half hours. With the built-in moments the day is full
    // and Noche is longest at 540 minutes, so the offset is 270 and the new slot runs from 90 to
    // 360, 01:30 to 06:00.
    const int offset = length < 60 ? 30 : 30 * (length / 60);
    return {(longest->start + offset) % kDayMinutes, longest->end, *longest};
}

MyDayHabitPlan planMyDayHabits(const QList<Habit>& habits, const QList<HabitMoment>& moments,
                               const std::function<bool(const Habit&)>& settled, dates::Now now) {
    MyDayHabitPlan plan;
    // all_of is true for an empty list, so emptiness is tested first. When everything is settled
    // the plan returns without a current moment.
    if (!habits.isEmpty() && std::all_of(habits.begin(), habits.end(), settled)) {
        plan.settled = habits;
        return plan;
    }
    plan.moment = currentHabitMoment(moments, now);
    // Holds a value whenever plan.moment does, since the moment came from this same list; the
    // dereference below relies on it.
    const std::optional<int> currentIndex = plan.moment ? indexOfId(moments, plan.moment->id) : std::nullopt;
    QSet<QString> known;
    for (const HabitMoment& m : moments) known.insert(m.id);

    for (const Habit& habit : habits) {
        // The first moment, in the moments' order, that the habit names.
        std::optional<int> firstNamed;
        for (qsizetype i = 0; i < moments.size() && !firstNamed; ++i)
            if (habit.moments.contains(moments[i].id)) firstNamed = static_cast<int>(i);

        // The order of these tests decides: a habit of the current moment, or of no known moment,
        // stays in `now` even when settled. At 15:00 with the built-in moments, an unsettled one
        // naming only Mañana goes to `earlier` and one naming only Noche to `later`.
        if (!plan.moment || !firstNamed || habit.moments.contains(plan.moment->id)) plan.now.append(habit);
        else if (settled(habit)) plan.settled.append(habit);
        else if (*firstNamed < *currentIndex) plan.earlier.append(habit);
        else plan.later.append(habit);
    }
    return plan;
}

QList<Habit> sortHabits(QList<Habit> habits, const QString& mode) {
    const auto byPosition = [](const Habit& a, const Habit& b) { return a.position < b.position; };
    if (mode == u"reminder"_s) {
        const auto hasReminder = [](const Habit& h) { return h.reminderTime && !h.reminderTime->isEmpty(); };
        std::stable_sort(habits.begin(), habits.end(), [&](const Habit& a, const Habit& b) {
            const bool ra = hasReminder(a), rb = hasReminder(b);
            if (ra != rb) return ra;
            // Compared as text, so clock order needs times padded to the same width.
            if (ra && *a.reminderTime != *b.reminderTime) return *a.reminderTime < *b.reminderTime;
            return byPosition(a, b);
        });
    } else if (mode == u"name"_s) {
        std::stable_sort(habits.begin(), habits.end(), [&](const Habit& a, const Habit& b) {
            // Compares UTF-16 codes, not by Spanish rules, so "ábaco" comes after "zumo".
            const int c = QString::compare(a.name.toLower(), b.name.toLower(), Qt::CaseSensitive);
            if (c != 0) return c < 0;
            return byPosition(a, b);
        });
    } else {
        std::stable_sort(habits.begin(), habits.end(), byPosition);
    }
    return habits;
}

}  // namespace verdanel
