/*
 * Works out edits to the day's moments as lists of MomentWrite values and builds the editor's
 * Spanish texts, without touching a widget. The planning functions take the current list and
 * return what to store; an empty list or nullopt means nothing to do. Nothing changes until
 * applyMomentWrites hands the entries to the AppController in list order. Saves of existing
 * moments start from saveOf, a full copy, so a plan overrides just the fields it means to change.
 * Times are minutes of the day, and an end not after its start runs past midnight.
 */
#include "ui/habits/habit_moments.h"

#include "state/app_controller.h"

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

MomentWrite MomentWrite::saveOf(const HabitMoment& m) {
    // Filled by position, so it must follow the field order of MomentWrite: swapping name with
    // icon, or start with end, would still compile.
    return MomentWrite{false, m.id, m.name, m.icon, m.start, m.end, m.position};
}

MomentWrite MomentWrite::removeOf(const QString& id) {
    MomentWrite w;
    w.remove = true;
    w.id = id;
    return w;
}

void applyMomentWrites(AppController& controller, const QList<MomentWrite>& writes) {
    for (const MomentWrite& w : writes) {
        if (w.remove) controller.deleteHabitMoment(w.id.value_or(QString()));
        else controller.saveHabitMoment(w.name, w.icon, w.start, w.end, w.id, w.position);
    }
}

bool _isDefault(const QList<HabitMoment>& moments) {
    const QList<HabitMoment> defaults = builtInHabitMoments();
    if (moments.size() != defaults.size()) return false;
    for (qsizetype i = 0; i < moments.size(); ++i) {
        const HabitMoment& m = moments[i];
        const HabitMoment& d = defaults[i];
        if (m.id != d.id || m.name != d.name || m.start != d.start || m.end != d.end) return false;
    }
    return true;
}

QList<MomentWrite> addMomentWrites(const QList<HabitMoment>& moments) {
    if (moments.size() >= kMaxHabitMoments) return {};
    const MomentSlot slot = suggestNextMomentSlot(moments);
    MomentWrite added{false, std::nullopt, u"Nuevo momento"_s, u"bolt"_s, slot.start, slot.end, std::nullopt};
    if (!slot.splitTarget) return {added};
    MomentWrite shortened = MomentWrite::saveOf(*slot.splitTarget);
    // The moment cut into gives up its tail: a target of 840 to 1200 with a slot starting at 1020
    // becomes 840 to 1020. Its save goes before the new moment's.
    shortened.end = slot.start;
    // A target at position 1 puts the new moment at 1.5, so no other moment has to be renumbered.
    added.position = slot.splitTarget->position + 0.5;
    return {shortened, added};
}

QList<MomentWrite> moveMomentWrites(const QList<HabitMoment>& moments, int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= moments.size() || to >= moments.size()) return {};
    MomentWrite moved = MomentWrite::saveOf(moments[from]);
    MomentWrite other = MomentWrite::saveOf(moments[to]);
    // Swapping two equal positions would change nothing, so the list indices are used: moving 0 to
    // 1 gives the moved moment 1 and the other 0.
    if (moments[from].position == moments[to].position) {
        moved.position = to;
        other.position = from;
    } else {
        moved.position = moments[to].position;
        other.position = moments[from].position;
    }
    return {moved, other};
}

QStringList momentMoveChoices(int index, int count) {
    QStringList choices;
    if (index > 0) choices << u"up"_s;
    if (index < count - 1) choices << u"down"_s;
    return choices;
}

QList<MomentWrite> restoreMomentWrites(const QList<HabitMoment>& moments) {
    const QList<HabitMoment> defaults = builtInHabitMoments();
    QList<MomentWrite> writes;
    for (const HabitMoment& m : moments) {
        // Matched by id alone, so a renamed or retimed built-in moment is not deleted; the save
        // below overwrites it.
        const bool builtIn = std::any_of(defaults.begin(), defaults.end(), [&](const HabitMoment& d) { return d.id == m.id; });
        if (!builtIn) writes << MomentWrite::removeOf(m.id);
    }
    for (const HabitMoment& d : defaults) writes << MomentWrite::saveOf(d);
    return writes;
}

std::optional<MomentWrite> fixOverlapWrite(const QList<HabitMoment>& moments) {
    const std::optional<MomentOverlap> overlap = habitMomentOverlap(moments);
    if (!overlap) return std::nullopt;
    const MomentOverlap& o = *overlap;
    // A moment whose start meets its end would read as a whole day: never leave one behind.
    const auto keepsLength = [](const MomentWrite& w) { return w.start != w.end; };
    QList<MomentWrite> choices;
    MomentWrite secondLater = MomentWrite::saveOf(o.second);
    secondLater.start = o.end;
    MomentWrite firstEarlier = MomentWrite::saveOf(o.first);
    firstEarlier.end = o.start;
    MomentWrite firstLater = MomentWrite::saveOf(o.first);
    firstLater.start = o.end;
    MomentWrite secondEarlier = MomentWrite::saveOf(o.second);
    secondEarlier.end = o.start;
    // With 480 to 840 and 780 to 1200 the shared stretch is 780 to 840, so the second moves to 840
    // to 1200. If the second ended at 840 too, that would leave it no length, and the first is cut
    // to 480 to 780 instead.
    if (o.second.start == o.start && o.second.end != o.end) choices << secondLater;
    choices << firstEarlier << firstLater << secondEarlier << secondLater;
    for (const MomentWrite& w : choices)
        if (keepsLength(w)) return w;
    // Two moments of the very same stretch: no change keeps both; the first gives way.
    return firstEarlier;
}

MomentWrite rowSaveWrite(const HabitMoment& moment, const QString& fieldText, const std::optional<QString>& name,
                         const std::optional<QString>& icon, std::optional<int> start, std::optional<int> end) {
    MomentWrite w = MomentWrite::saveOf(moment);
    QString chosen = (name ? *name : fieldText).trimmed();
    // A blank field falls back to the stored name, so clearing the text does not erase it.
    if (chosen.isEmpty()) chosen = moment.name;
    w.name = chosen;
    if (icon) w.icon = *icon;
    if (start) w.start = *start;
    if (end) w.end = *end;
    return w;
}

QString followMomentName(const QString& previousName, const QString& newName, const QString& fieldText) {
    if (previousName != newName && fieldText != newName) return newName;
    return fieldText;
}

QString momentsSummary(const QList<HabitMoment>& moments) {
    if (moments.isEmpty()) return u"Ninguno: los hábitos van a cualquier hora"_s;
    if (moments.size() == 1) return moments.first().name;
    QStringList names;
    for (qsizetype i = 0; i + 1 < moments.size(); ++i) names << moments[i].name;
    return names.join(u", "_s) + u" y "_s + moments.last().name;
}

QString momentClock(int minutes) {
    // Both parts are padded to two digits: 545 gives "09:05" and 1440 gives "24:00".
    return u"%1:%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString momentOverlapText(const MomentOverlap& overlap) {
    return u"«"_s + overlap.first.name + u"» y «"_s + overlap.second.name + u"» coinciden de "_s +
           momentClock(overlap.start) + u" a "_s + momentClock(overlap.end) + u"."_s;
}

QList<DayBarRange> dayBarRanges(const QList<HabitMoment>& moments) {
    QList<DayBarRange> ranges;
    for (int i = 0; i < moments.size(); ++i) {
        const HabitMoment& m = moments[i];
        if (m.start < m.end) {
            ranges << DayBarRange{m.start, m.end, i};
        } else {
            // 1320 to 360 becomes 1320 to 1440 and 0 to 360, both with index i. An end of 0 leaves
            // an empty second range, which the day bar skips.
            ranges << DayBarRange{m.start, 1440, i};
            ranges << DayBarRange{0, m.end, i};
        }
    }
    return ranges;
}

QString removedMomentText(const HabitMoment& moment) { return u"Momento «"_s + moment.name + u"» eliminado"_s; }

const QStringList& momentEmojiSuggestions() {
    static const QStringList emojis{u"🌅"_s, u"☀️"_s, u"🌤️"_s, u"🌆"_s, u"🌙"_s, u"☕"_s,
                                    u"🏋️"_s, u"💼"_s, u"📚"_s, u"🛏️"_s, u"🍽️"_s, u"✨"_s};
    return emojis;
}

}  // namespace verdanel
