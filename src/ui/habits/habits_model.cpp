/*
 * Turns the stored habits, logs and settings into the values the habits page shows: its habit
 * list, date line, toolbar state and menus. Data is read once into a snapshot, which then goes
 * with the page state through compute; that drops stale choices from the state, filters and sorts
 * the habits, and fills the model. The menu builders emit string values which onFilter turns back
 * into filters, so both sides must agree on the prefixes. Log indexes and streaks pass from one
 * snapshot to the next and are reused while the underlying lists are still shared.
 */
#include "ui/habits/habits_model.h"

#include "core/day_moments.h"
#include "core/habit_stats.h"
#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/habits/habit_colors.h"

namespace verdanel {

namespace {

constexpr IconGlyph kOptionIcon{0xE18B};
constexpr IconGlyph kAllKindsIcon{0xE635};
constexpr IconGlyph kAreaIcon{0xE467};
constexpr IconGlyph kArchivedIcon{0xE011};
constexpr IconGlyph kEndedIcon{0xE244, IconFont::fill};
constexpr IconGlyph kClearIcon{0xE26B};
constexpr IconGlyph kMomentsIcon{0xE435};

// A menu item: an emoji when one is given, else the icon; marked with the accent and a check.
MenuEntry option(const QString& value, const QString& label, bool marked, const QString& emoji = {},
                 std::optional<IconGlyph> icon = std::nullopt) {
    // With neither an emoji nor an icon the item falls back to kOptionIcon. An emoji is set on top
    // of the icon, which stays in the entry.
    MenuEntry e = menuOption(value, icon.value_or(kOptionIcon), label, marked);
    if (!emoji.isEmpty()) e.row.emoji = emoji;
    return e;
}

// "kind:", "moment:" and "area:" set their filter to the rest of the value, or unset it.
bool applyPrefixed(const QString& value, QStringView prefix, std::optional<QString>& filter) {
    // True means the prefix matched, even when the filter was only unset, so onFilter stops there.
    // "kind:negative" sets "negative"; a bare "kind:" has nothing after the prefix and resets the
    // filter.
    if (!value.startsWith(prefix)) return false;
    if (value.size() > prefix.size()) filter = value.mid(prefix.size());
    else filter.reset();
    return true;
}

}  // namespace

int HabitsFilters::_filterCount() const {
    return int(area.has_value()) + int(moment.has_value()) + int(kind.has_value()) + int(showArchived) +
           int(showEnded);
}

// A value that matches no prefix and none of the three words changes nothing. "archived" and
// "ended" toggle, while "clear" replaces the whole struct and so resets those two flags as well.
void onFilter(HabitsFilters& filters, const QString& value) {
    if (applyPrefixed(value, u"kind:", filters.kind)) return;
    if (applyPrefixed(value, u"moment:", filters.moment)) return;
    if (applyPrefixed(value, u"area:", filters.area)) return;
    if (value == u"archived") filters.showArchived = !filters.showArchived;
    else if (value == u"ended") filters.showEnded = !filters.showEnded;
    else if (value == u"clear") filters = HabitsFilters{};
}

// Without a store the result is an empty snapshot. `previous` may be null; it only saves work and
// must stay alive during the call.
HabitsData HabitsData::read(AppController& controller, const HabitsData* previous) {
    HabitsData d;
    LocalStore* store = controller.store();
    if (!store) return d;
    d.habits = store->habits(true);
    d.moments = controller.habitMoments();
    d.areas = controller.areas();
    d.logs = store->habitLogsByHabit();
    // The store hands out the same lists for habits it did not reread: their indexes stay.
    d.index.reserve(d.logs.size());
    // isSharedWith compares the lists' shared buffer, not their logs. The previous snapshot still
    // holds its reference, so a changed list would have detached and no longer match. The contains
    // check keeps value() from handing back a default, empty index for a habit that had none.
    for (auto it = d.logs.cbegin(); it != d.logs.cend(); ++it) {
        const auto before = previous ? previous->logs.constFind(it.key()) : d.logs.cend();
        const bool same = previous && before != previous->logs.cend() && before->isSharedWith(*it) &&
                          previous->index.contains(it.key());
        d.index.insert(it.key(), same ? previous->index.value(it.key()) : indexHabitLogs(*it));
    }
    // Streaks are copied without a check here, because currentStreak compares an entry with the
    // habit's present logs, schedule and day before using it.
    if (previous) d.m_streaks = previous->m_streaks;
    d.groupMode = store->meta(QStringLiteral("habits:group")).value_or(QStringLiteral("moment"));
    d.sortMode = store->meta(QStringLiteral("habits:sort")).value_or(QStringLiteral("manual"));
    return d;
}

// A habit with no entry in the index is indexed on the spot, from an empty list if it has no logs
// either.
HabitLogIndex HabitsData::logIndex(const QString& habitId) const {
    const auto it = index.constFind(habitId);
    return it != index.cend() ? *it : indexHabitLogs(logs.value(habitId));
}

int HabitsData::currentStreak(const Habit& habit, dates::Now now) const {
    // A habit to quit counts time since its start, which moves with every minute.
    if (habit.isNegative()) return habitCurrentStreak(habit, logIndex(habit.id), now);
    const QList<HabitLog> own = logs.value(habit.id);
    const QDate day = habitGameDay(now);
    const auto known = m_streaks.constFind(habit.id);
    // Day, period and weekdays are compared as well as the logs, since a new day or an edited
    // schedule can change the streak without touching a log. The entry keeps its own reference to
    // the list, so that buffer can't be freed and reused by another list that would then pass as
    // the same one.
    if (known != m_streaks.cend() && known->day == day && known->period == habit.period &&
        known->days == habit.daysOfWeek && known->logs.isSharedWith(own) && known->logs.size() == own.size())
        return known->streak;
    const int streak = habitCurrentStreak(habit, logIndex(habit.id), now);
    m_streaks.insert(habit.id, {own, habit.period, habit.daysOfWeek, day, streak});
    return streak;
}

// Writes to `filters`: an area or moment that is no longer in the data is unset first, so the page
// doesn't go on filtering by an id its menu can't show. Callers that need the filter count must
// take it afterwards.
QList<Habit> _visible(const HabitsData& data, HabitsFilters& filters, dates::Now now) {
    QSet<QString> momentIds;
    for (const HabitMoment& m : data.moments) momentIds.insert(m.id);
    if (filters.area) {
        bool known = false;
        for (const TaskList& a : data.areas) known = known || a.id == *filters.area;
        if (!known) filters.area.reset();
    }
    if (filters.moment && !momentIds.contains(*filters.moment)) filters.moment.reset();

    QList<Habit> out;
    for (const Habit& h : data.habits) {
        if (h.isArchived() && !filters.showArchived) continue;
        if (filters.area && h.areaId != filters.area) continue;
        // Anything but "negative" acts as the positive kind. With "positive" the left side is
        // false, so a habit to quit (true) differs and is skipped.
        if (filters.kind && (*filters.kind == u"negative") != h.isNegative()) continue;
        if (filters.moment && !habitInMoment(h, *filters.moment, momentIds)) continue;
        if (!filters.showEnded && habitEnded(h, data.logs.value(h.id), now)) continue;
        out.append(h);
    }
    return sortHabits(out, data.sortMode);
}

// Today gets a prefix and a later day a suffix; a past day shows the date alone.
QString habitsDateLine(const QDate& day, const QDate& today, bool wide) {
    QString text = dates::capitalize(dates::formatDate(day, wide ? u"EEEE, d 'de' MMMM" : u"EEE d MMM"));
    if (day == today) text = QStringLiteral("Hoy · ") + text;
    else if (day > today) text += QStringLiteral(" · Próximo");
    return text;
}

QList<HabitStarter> habitStarters() {
    return {{QStringLiteral("💧"), QStringLiteral("Beber agua")},
            {QStringLiteral("🧘"), QStringLiteral("Meditar")},
            {QStringLiteral("📚"), QStringLiteral("Leer")}};
}

QString createStarterHabit(AppController& controller, const HabitStarter& starter) {
    AppController::NewHabit options;
    options.icon = starter.emoji;
    return controller.createHabit(starter.name, options);
}

// Grid mode acts on today whatever day is selected, and a future day in list mode gives no target.
// The hovered habit wins over the selected one; if its id isn't found, there is no second try with
// the selected one.
std::optional<HabitShortcutTarget> habitShortcutTarget(const HabitsPageState& state, const QList<Habit>& allHabits,
                                                       const QDate& today) {
    const QDate day = state.viewMode == HabitsViewMode::grid ? today : state.selectedDay;
    if (day > today) return std::nullopt;
    const std::optional<QString> id = state.hoveredHabitId ? state.hoveredHabitId : state.selectedHabitId;
    if (!id) return std::nullopt;
    for (const Habit& h : allHabits)
        if (h.id == *id) return HabitShortcutTarget{h, day};
    return std::nullopt;
}

int habitsGridSpan(const HabitsPageState& state, int width) {
    return width >= kHabitsWideFrom ? state.gridSpanDays : 7;
}

// In grid mode the window moves only when the day falls outside it, and then ends on that day.
// With today the 20th, offset 0 and a 7-day span it covers the 14th to the 20th; picking the 10th
// sets the offset to 10. A day after today gives a negative offset.
void _selectTimelineDay(HabitsPageState& state, const QDate& day, const QDate& today, int width) {
    state.selectedDay = day;
    if (state.viewMode != HabitsViewMode::grid) return;
    const QDate end = today.addDays(-state.gridOffsetDays);
    const QDate start = end.addDays(-(habitsGridSpan(state, width) - 1));
    if (day < start || day > end) state.gridOffsetDays = int(day.daysTo(today));
}

// The last day on offer is a week ahead. With today the 10th that is the 17th, so a selected 20th
// opens the picker on the 10th instead.
HabitsDayPick habitsDayPick(const QDate& selectedDay, const QDate& today) {
    HabitsDayPick pick{QDate(2020, 1, 1), today.addDays(7), selectedDay};
    if (selectedDay > pick.last) pick.initial = today;
    return pick;
}

// Below the panel width the selection is left alone. Above it, opening the habit already selected
// unselects it, and the result is still `panel`.
HabitDetailOpening _openDetail(HabitsPageState& state, const QString& habitId, int width) {
    if (width < kHabitsPanelFrom) return HabitDetailOpening::page;
    if (state.selectedHabitId == habitId) state.selectedHabitId.reset();
    else state.selectedHabitId = habitId;
    return HabitDetailOpening::panel;
}

// ---- Toolbar -------------------------------------------------------------------------------------

const QList<HabitChoice>& habitGroupChoices() {
    // Built once and returned by reference. The first row matters: lower() uses its label for a
    // value it doesn't find.
    static const QList<HabitChoice> table{
        {QStringLiteral("moment"), QStringLiteral("Por momento del día"), IconGlyph{0xE19B}},
        {QStringLiteral("area"), QStringLiteral("Por área"), IconGlyph{0xE467}},
        {QStringLiteral("kind"), QStringLiteral("Por tipo"), IconGlyph{0xEC5F}},
        {QStringLiteral("none"), QStringLiteral("Sin agrupar"), IconGlyph{0xE5A3}},
    };
    return table;
}

const QList<HabitChoice>& habitSortChoices() {
    static const QList<HabitChoice> table{
        {QStringLiteral("manual"), QStringLiteral("Mi orden"), IconGlyph{0xEAE3}},
        {QStringLiteral("reminder"), QStringLiteral("Hora del recordatorio"), IconGlyph{0xE007}},
        {QStringLiteral("name"), QStringLiteral("Alfabético (A–Z)"), IconGlyph{0xE445}},
    };
    return table;
}

QString lower(const QList<HabitChoice>& table, const QString& value) {
    for (const HabitChoice& c : table)
        if (c.value == value) return c.label.toLower();
    return table.isEmpty() ? QString() : table.first().label.toLower();
}

HabitsToolbarView habitsToolbarView(int filterCount, HabitsViewMode mode, const QString& group,
                                    const QString& sort) {
    HabitsToolbarView v;
    v.filterActive = filterCount > 0;
    v.filterBadge = filterCount > 0 ? filterCount : 0;
    v.filterTip = filterCount > 0 ? QStringLiteral("Filtrar (%1)").arg(filterCount) : QStringLiteral("Filtrar");
    v.groupTool = mode == HabitsViewMode::list;
    v.groupActive = group != u"none";
    v.groupTip = v.groupActive ? QStringLiteral("Agrupados ") + lower(habitGroupChoices(), group)
                               : QStringLiteral("Agrupar");
    v.sortActive = sort != u"manual";
    v.sortTip = v.sortActive ? QStringLiteral("Ordenados por ") + lower(habitSortChoices(), sort)
                             : QStringLiteral("Ordenar");
    // The dot marks a departure from the defaults, which isn't the same as groupActive: "moment"
    // is active but lights no dot, while "none" is inactive and does. Grouping counts only in list
    // mode.
    v.optionsDot = filterCount > 0 || sort != u"manual" || (mode == HabitsViewMode::list && group != u"moment");
    return v;
}

QList<MenuEntry> filterItems(const HabitsFilters& filters, const QList<HabitMoment>& moments,
                                  const QList<TaskList>& areas) {
    QList<MenuEntry> items;
    items << menuHeader(QStringLiteral("TIPO"))
          << option(QStringLiteral("kind:"), QStringLiteral("Todos"), !filters.kind, {}, kAllKindsIcon)
          << option(QStringLiteral("kind:positive"), QStringLiteral("Cultivar"), filters.kind == u"positive", {},
                    glyph::kHabits)
          << option(QStringLiteral("kind:negative"), QStringLiteral("Dejar"), filters.kind == u"negative", {},
                    glyph::kShield);
    if (!moments.isEmpty()) {
        items << menuDivider() << menuHeader(QStringLiteral("MOMENTO DEL DÍA"))
              << option(QStringLiteral("moment:"), QStringLiteral("Cualquiera"), !filters.moment, {}, glyph::kClock);
        for (const HabitMoment& m : moments) {
            // A moment's icon is either an emoji, shown as it is, or a name that momentIcon maps
            // to a glyph; just one of the two is passed on.
            const bool emoji = isHabitEmoji(m.icon);
            items << option(QStringLiteral("moment:") + m.id, m.name, filters.moment == m.id, emoji ? m.icon : QString(),
                            emoji ? std::nullopt : std::optional<IconGlyph>(momentIcon(m.icon)));
        }
    }
    if (!areas.isEmpty()) {
        items << menuDivider() << menuHeader(QStringLiteral("ÁREA"))
              << option(QStringLiteral("area:"), QStringLiteral("Todas"), !filters.area, {}, kAreaIcon);
        for (const TaskList& a : areas) {
            const QString emoji = a.emoji && !a.emoji->isEmpty() ? *a.emoji : QStringLiteral("🌳");
            items << option(QStringLiteral("area:") + a.id, a.name, filters.area == a.id, emoji);
        }
    }
    items << menuDivider()
          << option(QStringLiteral("archived"), QStringLiteral("Mostrar archivados"), filters.showArchived, {},
                    kArchivedIcon)
          << option(QStringLiteral("ended"), QStringLiteral("Mostrar terminados"), filters.showEnded, {}, kEndedIcon);
    if (filters._filterCount() > 0)
        items << option(QStringLiteral("clear"), QStringLiteral("Quitar filtros"), false, {}, kClearIcon);
    return items;
}

QList<MenuEntry> habitGroupItems(const QString& group) {
    QList<MenuEntry> items;
    for (const HabitChoice& c : habitGroupChoices()) items << option(c.value, c.label, c.value == group, {}, c.icon);
    // This last entry isn't a grouping, so it is never marked and has its own value,
    // kHabitMomentsChoice.
    items << menuDivider() << option(kHabitMomentsChoice, QStringLiteral("Momentos del día…"), false, {}, kMomentsIcon);
    return items;
}

QList<MenuEntry> habitSortItems(const QString& sort) {
    QList<MenuEntry> items;
    for (const HabitChoice& c : habitSortChoices()) items << option(c.value, c.label, c.value == sort, {}, c.icon);
    return items;
}

// ---- The page as it shows --------------------------------------------------------------------

HabitsPageModel HabitsPageModel::compute(const HabitsData& data, HabitsPageState& state, int width, dates::Now now) {
    // Corrects `state` as it goes, and the order counts: the day is made valid before the date
    // line and panel day use it, and _visible drops stale filters before they are counted.
    HabitsPageModel m;
    m.wide = width >= kHabitsWideFrom;
    m.today = habitGameDay(now);
    if (!state.selectedDay.isValid()) state.selectedDay = m.today;
    if (state.selectedHabitId) {
        bool exists = false;
        // Looked up among all habits, not the visible ones, so filtering a habit out of the list
        // doesn't close its panel.
        for (const Habit& h : data.habits) exists = exists || h.id == *state.selectedHabitId;
        if (!exists) state.selectedHabitId.reset();
    }
    m.visible = _visible(data, state.filters, now);
    for (const Habit& h : m.visible) m.logs.insert(h.id, data.logIndex(h.id));
    m.filterCount = state.filters._filterCount();
    // Empty means no habits to show with no filter set. When filters are what hide them all, the
    // timeline stays.
    m.empty = m.visible.isEmpty() && m.filterCount == 0;
    m.timeline = !m.empty;
    m.dateLine = habitsDateLine(state.selectedDay, m.today, m.wide);
    m.panel = width >= kHabitsPanelFrom && state.selectedHabitId.has_value();
    // The panel never shows a future day: with today the 10th and the 12th selected, it shows the
    // 10th.
    m.panelDay = state.selectedDay > m.today ? m.today : state.selectedDay;
    m.toolbar = habitsToolbarView(m.filterCount, state.viewMode, data.groupMode, data.sortMode);
    return m;
}

}  // namespace verdanel
