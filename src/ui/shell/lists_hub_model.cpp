/*
 * Sorts the controller's data into the tiles and sections of the page, reading nothing but its
 * arguments. buildHubModel() splits the lists into areas and the spaces that become rows, turns
 * the visible top keys into tiles, then files each space under the area that effectiveArea()
 * gives. Whether anything is shared has to be known before the tiles are made, so the pass over
 * the lists comes first. habitTally() stands apart: its result goes into the inputs before the
 * model is built.
 */
#include "ui/shell/lists_hub_model.h"

#include <cmath>

#include "core/habit_calendar.h"
#include "ui/shell/nav_model.h"

namespace verdanel {

namespace {

const QString kFilterPrefix = QStringLiteral("f:");

// What may become a row: the inbox has its tile, an area is a section's header, and a harvested
// project is left out of the page altogether.
bool isSpace(const TaskList& list) {
    return !list.isInbox && !list.isArea() && !(list.isProject() && list.stage() == ProjectStatus::harvested);
}

HubRow rowOf(const TaskList& list) { return HubRow{list, hubSubtitle(list), list.openCount}; }

QString countText(int n) { return n > 0 ? QString::number(n) : QString(); }

// The half tile of a top key; none for the inbox (it has a tile of its own), for hidden or
// unknown keys and for filters that no longer exist.
std::optional<HubTile> tileOf(const QString& key, const HubInputs& in, bool shared) {
    HubTile tile;
    tile.topKey = key;
    tile.key = QStringLiteral("hub-") + key;
    if (key == QLatin1String("habits")) {
        tile.label = QStringLiteral("Hábitos");
        tile.open = HabitsViewRef{};
        // Tested on what is due and not on what is done, so a day with nothing done yet still
        // shows "0/5"; with nothing due the tile has no count.
        if (in.habitsDue > 0) tile.count = QStringLiteral("%1/%2").arg(in.habitsDone).arg(in.habitsDue);
        return tile;
    }
    if (key.startsWith(kFilterPrefix)) {
        // "f:12" gives the id "12". A match also replaces the tile's key, from "hub-f:12" to
        // "hub-lista-12".
        const QString id = key.mid(kFilterPrefix.size());
        for (const SavedFilter& f : in.filters) {
            if (f.id != id) continue;
            tile.key = QStringLiteral("hub-lista-") + id;
            tile.label = f.name;
            tile.filter = f;
            tile.open = FilterViewRef{id};
            tile.count = countText(in.filterCounts.value(id));
            return tile;
        }
        return std::nullopt;
    }
    const auto view = smartViewFromName(key);
    if (!view) return std::nullopt;
    if (*view == SmartView::assigned && !shared) return std::nullopt;
    tile.label = topLabel(key, {}, in.filters);
    tile.open = SmartViewRef{*view};
    // The `all` tile never carries a count.
    if (*view != SmartView::all) tile.count = countText(in.smartCounts.value(*view));
    return tile;
}

}  // namespace

QString hubSubtitle(const TaskList& list) {
    if (!list.isProject()) return {};
    const ProjectStatus stage = list.stage();
    // The share is rounded to a whole number: a progress of 0.375 gives 37.5 and shows as 38. The
    // lone "%" followed by a space is not a place marker, so arg() leaves it as text.
    if (stage == ProjectStatus::growing)
        return QStringLiteral("%1 % · proyecto").arg(qRound(list.progress() * 100.0));
    return projectStatusLabel(stage) + QStringLiteral(" · proyecto");
}

HubModel buildHubModel(const HubInputs& in) {
    HubModel m;
    QList<TaskList> areas;
    QSet<QString> areaIds;
    QList<TaskList> projects;
    QList<TaskList> others;
    for (const TaskList& l : in.lists) {
        // One list with more than one member is enough, whatever its kind; tileOf() needs the
        // answer for the assigned view.
        if (l.memberCount > 1) m.shared = true;
        if (l.isArea()) {
            areas << l;
            areaIds.insert(l.id);
        } else if (isSpace(l)) {
            (l.isProject() ? projects : others) << l;
        }
    }
    // Projects come before other lists in each section, both in the order of the input.
    const QList<TaskList> spaces = projects + others;

    // Hidden keys are dropped, and a repeated key keeps its first place, so no two tiles share an
    // entry.
    QStringList keys;
    for (const QString& k : in.topOrder)
        if (!in.hiddenViews.contains(k) && !keys.contains(k)) keys << k;

    // The inbox first and full width wherever its key stands.
    if (in.inbox && keys.contains(QStringLiteral("inbox"))) {
        HubTile tile;
        tile.topKey = QStringLiteral("inbox");
        tile.key = QStringLiteral("hub-inbox");
        tile.label = in.inbox->displayName();
        tile.count = countText(in.inbox->openCount);
        tile.fullWidth = true;
        tile.open = ListViewRef{in.inbox->id};
        tile.list = in.inbox;
        m.inboxTile = tile;
    }
    QList<HubTile> half;
    for (const QString& k : keys) {
        if (k == QLatin1String("inbox")) continue;
        if (auto t = tileOf(k, in, m.shared)) half << *t;
    }
    // mid() stops at the end of the list, so five tiles give rows of 2, 2 and 1.
    for (int i = 0; i < half.size(); i += 2) m.tileRows << half.mid(i, 2);

    for (const TaskList& area : areas) {
        HubSection s;
        s.area = area;
        s.title = area.displayName();
        s.emoji = area.emoji.value_or(QString());
        s.collapsed = in.collapsed.contains(area.id);
        s.emptyText = hub_text::kAreaEmpty;
        // The rows of a collapsed area are not gathered, but the section itself stays so that its
        // header can open it again.
        if (!s.collapsed)
            for (const TaskList& l : spaces)
                if (effectiveArea(l, areas) == area.id) s.rows << rowOf(l);
        m.sections << s;
    }
    // Asks for the area itself and not whether a section took the list, so lists in a collapsed
    // area don't turn up here.
    QList<HubRow> unfiled;
    for (const TaskList& l : spaces)
        if (!effectiveArea(l, areas)) unfiled << rowOf(l);
    // With areas present and nothing unfiled the section is left out. With no areas it is always
    // there, even without rows, so that the page shows its empty text.
    if (!unfiled.isEmpty() || areas.isEmpty()) {
        HubSection s;
        s.title = areas.isEmpty() ? hub_text::kLists : hub_text::kNoArea;
        s.rows = unfiled;
        s.emptyText = hub_text::kNoLists;
        m.sections << s;
    }
    return m;
}

HabitTally habitTally(const QList<Habit>& habits, const QDate& day,
                      const std::function<std::optional<HabitLog>(const QString&, const QString&)>& logFor) {
    HabitTally t;
    for (const Habit& h : habits) {
        if (h.isArchived() || h.kind == QLatin1String("negative") || !habitDueOnDay(h, day)) continue;
        ++t.due;
        // The log is looked up by the habit's period key for the day, not by the day itself.
        const auto log = logFor(h.id, habitPeriodKey(h, day));
        // A skipped habit counts as settled: of five due, two done and one skipped give 3/5. Only
        // due habits get this far, so `done` never exceeds `due`.
        if (log && (log->status == QLatin1String("done") || log->status == QLatin1String("skipped"))) ++t.done;
    }
    return t;
}

}  // namespace verdanel
