// AppController: the preferences of this installation, kept as rows of the local `meta` table, and
// the in-memory filters of the views. Getters read the row afresh on every call; setters write it
// (deleting it for the default) and then notify, because `meta` writes do not make the store notify.
#include "state/app_controller.h"

#include "core/grouping.h"
#include "data/local_store.h"
#include "records/clock.h"
#include "services/activity_notices.h"

#include <QRegularExpression>

namespace verdanel {

namespace {

// Maps preferences to text rows, with a key per setting and, for view settings, a prefix joined to
// the view's key. An absent row stands for the default, which getters supply through _meta or
// their own fallback. Setters go through _setMeta, which writes and then notifies. Orders and sets
// are comma-joined text; the sidebar orders and hidden views are checked against the names known
// now, so stale entries drop out on reading. View filters live in _viewFilters alone and are not
// written to the store.
const QString kThemeMode = QStringLiteral("theme_mode");
const QString kSidebarGroupMode = QStringLiteral("sidebar_group_mode");
const QString kSidebarPinned = QStringLiteral("sidebar_pinned");
const QString kSidebarTypeOrder = QStringLiteral("sidebar_type_order");
const QString kSidebarTopOrder = QStringLiteral("sidebar_top_order");
const QString kSidebarCollapsed = QStringLiteral("sidebar_collapsed");
const QString kHiddenViews = QStringLiteral("hidden_views");
const QString kIslandName = QStringLiteral("island_name");
const QString kIslandMotion = QStringLiteral("island_motion");
const QString kDaylight = QStringLiteral("daylight");
const QString kShellsOff = QStringLiteral("shells_off");
const QString kAutoReminder = QStringLiteral("auto_reminder");
const QString kHabitSort = QStringLiteral("habits:sort");
const QString kHabitGroup = QStringLiteral("habits:group");
// A prefix: the list's id is appended, giving one row per answered list.
const QString kNoShellsSuggestion = QStringLiteral("conchas_sugerencia_");

const QString kDefaultZone = QStringLiteral("Europe/Madrid");

// 60 days, the window of completed tasks the no-shells suggestion looks at.
constexpr qint64 kSuggestionWindowSecs = 5184000;

QStringList commaEntries(const std::optional<QString>& text) {
    // Absent and empty text both give no entries, and "a,,b" gives a and b. An entry holding a
    // comma would come back as two.
    if (!text) return {};
    return text->split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Moves `moved` before `before` (at the end when `before` is not in the order). Nothing when
// `moved` is not there or is `before` itself.
std::optional<QStringList> reordered(QStringList order, const QString& moved, const QString& before) {
    // An empty result tells the callers to write nothing, so a drop onto itself causes no
    // notification.
    if (moved == before) return std::nullopt;
    const qsizetype from = order.indexOf(moved);
    if (from < 0) return std::nullopt;
    order.removeAt(from);
    // Looked up after the removal, so the index fits the shortened list. Moving a before c in
    // a,b,c leaves b,c, finds c at 1 and gives b,a,c; the earlier index 2 would have put a last.
    const qsizetype to = order.indexOf(before);
    if (to < 0) order.append(moved);
    else order.insert(to, moved);
    return order;
}

// The entries of `stored` that are in `known`, each once, followed by the missing known entries.
QStringList mergedOrder(const std::optional<QString>& stored, const QStringList& known) {
    // With known entries projects and lists, the stored text "lists,old,lists" gives lists,
    // projects: the unknown entry and the repeat go, and the missing one is added at the end.
    QStringList order;
    for (const QString& entry : commaEntries(stored))
        if (known.contains(entry) && !order.contains(entry)) order.append(entry);
    for (const QString& entry : known)
        if (!order.contains(entry)) order.append(entry);
    return order;
}

const QStringList& smartViewNames() {
    // Built once, on the first call; later calls return a reference to the same list.
    static const QStringList names = [] {
        QStringList n;
        for (SmartView v : kSmartViews) n.append(smartViewName(v));
        return n;
    }();
    return names;
}

}  // namespace

// A SqlError passes through to the caller. That is why the methods that read a row before
// rewriting it, such as toggleSidebarSection, have their own catch.
std::optional<QString> AppController::_meta(const QString& key) {
    return _store ? _store->meta(key) : std::nullopt;
}

// No value removes the row. After a failed write it reports through _storeFailed and returns
// without notifying; with no store at all nothing is kept, but listeners are still notified.
void AppController::_setMeta(const QString& key, const std::optional<QString>& value) {
    if (_store) {
        try {
            _store->setMeta(key, value);
        } catch (const sql::SqlError& e) {
            _storeFailed(e);
            return;
        }
    }
    _notify();
}

QString AppController::_viewKey(const ViewRef& view) {
    return viewKey(view);
}

// ---- theme and sidebar ----

ThemeMode AppController::themeMode() {
    const std::optional<QString> v = _meta(kThemeMode);
    if (v == QLatin1String("light")) return ThemeMode::light;
    if (v == QLatin1String("dark")) return ThemeMode::dark;
    // An absent row and unknown text both mean the system theme, so setThemeMode stores that
    // choice by removing the row.
    return ThemeMode::system;
}

void AppController::setThemeMode(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light: _setMeta(kThemeMode, QStringLiteral("light")); break;
    case ThemeMode::dark: _setMeta(kThemeMode, QStringLiteral("dark")); break;
    case ThemeMode::system: _setMeta(kThemeMode, std::nullopt); break;
    }
}

QString AppController::sidebarGroupMode() {
    if (const auto v = _meta(kSidebarGroupMode)) return *v;
    // Until a mode is chosen, the default follows the data: it switches to area once the first
    // area exists and back when none is left. Signed out, there are no areas, so it is type.
    return _hasAreas() ? QStringLiteral("area") : QStringLiteral("type");
}

void AppController::setSidebarGroupMode(const QString& mode) {
    _setMeta(kSidebarGroupMode, mode);
}

bool AppController::sidebarPinned() {
    // An empty optional differs from "0", so the sidebar counts as pinned until it is explicitly
    // unpinned.
    return _meta(kSidebarPinned) != QLatin1String("0");
}

void AppController::setSidebarPinned(bool pinned) {
    _setMeta(kSidebarPinned, pinned ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList AppController::sidebarTypeOrder() {
    return mergedOrder(_meta(kSidebarTypeOrder), {QStringLiteral("projects"), QStringLiteral("lists")});
}

void AppController::reorderSidebarType(const QString& moved, const QString& before) try {
    // The move works on the merged order, not the stored text, so the first drag writes out the
    // complete order.
    if (const auto order = reordered(sidebarTypeOrder(), moved, before))
        _setMeta(kSidebarTypeOrder, order->join(QLatin1Char(',')));
} catch (const sql::SqlError& e) {
    _operationFailed(e);
}

QStringList AppController::sidebarTopOrder() {
    QStringList known{QStringLiteral("myDay"),  QStringLiteral("habits"),   QStringLiteral("planned"),
                      QStringLiteral("important"), QStringLiteral("assigned"), QStringLiteral("inbox"),
                      QStringLiteral("all")};
    // The prefix keeps filter ids apart from the fixed names. If "f:7,inbox" is stored and filter
    // 7 is gone, the order starts with inbox, followed by the other known entries in their usual
    // order.
    for (const QString& id : _savedFilterIds()) known.append(QStringLiteral("f:") + id);
    return mergedOrder(_meta(kSidebarTopOrder), known);
}

void AppController::reorderSidebarTop(const QString& moved, const QString& before) try {
    if (const auto order = reordered(sidebarTopOrder(), moved, before))
        _setMeta(kSidebarTopOrder, order->join(QLatin1Char(',')));
} catch (const sql::SqlError& e) {
    _operationFailed(e);
}

QSet<QString> AppController::sidebarCollapsed() {
    const QStringList entries = commaEntries(_meta(kSidebarCollapsed));
    return QSet<QString>(entries.begin(), entries.end());
}

void AppController::toggleSidebarSection(const QString& sectionId) try {
    // Edits the ordered entries rather than the set from sidebarCollapsed(), whose iteration order
    // is not fixed, so the stored text keeps its order.
    QStringList entries = commaEntries(_meta(kSidebarCollapsed));
    entries.removeDuplicates();
    if (entries.contains(sectionId)) entries.removeAll(sectionId);
    else entries.append(sectionId);
    // Expanding the last collapsed section stores empty text instead of removing the row;
    // commaEntries reads both as nothing collapsed.
    _setMeta(kSidebarCollapsed, entries.join(QLatin1Char(',')));
} catch (const sql::SqlError& e) {
    _operationFailed(e);
}

QStringList AppController::hiddenViews() {
    QStringList hidden;
    // Names that match no smart view are ignored, so setViewHidden also clears them from the row
    // at its next write.
    for (const QString& entry : commaEntries(_meta(kHiddenViews)))
        if (smartViewNames().contains(entry) && !hidden.contains(entry)) hidden.append(entry);
    return hidden;
}

bool AppController::isViewHidden(const QString& smartViewName) {
    return hiddenViews().contains(smartViewName);
}

void AppController::setViewHidden(const QString& smartViewName, bool hidden) try {
    QStringList views = hiddenViews();
    if (hidden && !views.contains(smartViewName)) views.append(smartViewName);
    if (!hidden) views.removeAll(smartViewName);
    // With nothing hidden the row is removed rather than left empty.
    _setMeta(kHiddenViews, views.isEmpty() ? std::nullopt : std::optional<QString>(views.join(QLatin1Char(','))));
} catch (const sql::SqlError& e) {
    _operationFailed(e);
}

// ---- per view ----

QString AppController::viewMode(const ViewRef& view) {
    // Text is returned as stored, without checking that it names a known mode; the same holds for
    // the group and sort modes below.
    return _meta(QStringLiteral("view_mode:") + _viewKey(view)).value_or(QStringLiteral("list"));
}

void AppController::setViewMode(const ViewRef& view, const QString& mode) {
    _setMeta(QStringLiteral("view_mode:") + _viewKey(view), mode);
}

QString AppController::groupMode(const ViewRef& view) {
    // The view of all tasks is grouped by list unless told otherwise; other views start ungrouped.
    const QString fallback =
        view.smartView() == SmartView::all ? QStringLiteral("list") : QStringLiteral("none");
    return _meta(QStringLiteral("group:") + _viewKey(view)).value_or(fallback);
}

void AppController::setGroupMode(const ViewRef& view, const QString& mode) {
    _setMeta(QStringLiteral("group:") + _viewKey(view), mode);
}

QString AppController::sortMode(const ViewRef& view) {
    return _meta(QStringLiteral("sort:") + _viewKey(view)).value_or(QStringLiteral("manual"));
}

void AppController::setSortMode(const ViewRef& view, const QString& mode) {
    _setMeta(QStringLiteral("sort:") + _viewKey(view), mode);
}

FilterDef AppController::viewFilter(const ViewRef& view) const {
    // A view without a filter gets a default-constructed FilterDef.
    return _viewFilters.value(_viewKey(view));
}

void AppController::setViewFilter(const ViewRef& view, const FilterDef& filter) {
    // Empty filters are removed, so the map holds only views that really filter.
    if (filter.isEmpty()) _viewFilters.remove(_viewKey(view));
    else _viewFilters.insert(_viewKey(view), filter);
    // Called directly because this setter does not pass through _setMeta.
    _notify();
}

// ---- island ----

QString AppController::islandName() {
    // Tries the custom name, then the first word of the user's display name, then plain "Isla". A
    // display name of nothing but spaces splits into no words and also ends at the plain name.
    if (const auto custom = customIslandName()) return *custom;
    if (_user) {
        const QStringList words =
            _user->displayName.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (!words.isEmpty()) return QStringLiteral("Isla de ") + words.first();
    }
    return QStringLiteral("Isla");
}

std::optional<QString> AppController::customIslandName() {
    const auto stored = _meta(kIslandName);
    // Stored blanks count as no custom name, matching setIslandName, which removes the row for
    // blank input.
    if (!stored || stored->trimmed().isEmpty()) return std::nullopt;
    return stored->trimmed();
}

void AppController::setIslandName(const QString& name) {
    const QString trimmed = name.trimmed();
    _setMeta(kIslandName, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
}

bool AppController::islandMotionAlways() {
    return _meta(kIslandMotion) == QLatin1String("1");
}

void AppController::setIslandMotionAlways(bool always) {
    _setMeta(kIslandMotion, always ? std::optional<QString>(QStringLiteral("1")) : std::nullopt);
}

DaylightSetting AppController::daylight() {
    // The time zone passed along is the user's, or the fixed default when there is no user.
    return DaylightSetting::decode(_meta(kDaylight), _user ? _user->timezone : kDefaultZone);
}

void AppController::setDaylight(const DaylightSetting& setting) {
    _setMeta(kDaylight, setting.encode());
}

// ---- shells, reminders, activity, habits ----

bool AppController::shellsEnabled() {
    // The row records the switched-off state, and its presence alone decides. Shells are therefore
    // on by default, and any stored text would turn them off.
    return !_meta(kShellsOff).has_value();
}

void AppController::setShellsEnabled(bool enabled) {
    _setMeta(kShellsOff, enabled ? std::nullopt : std::optional<QString>(QStringLiteral("1")));
}

std::optional<int> AppController::autoReminderOffset() {
    const auto stored = _meta(kAutoReminder);
    if (!stored) return std::nullopt;
    bool ok = false;
    const int minutes = stored->trimmed().toInt(&ok);
    // Text that is not a whole number reads as no reminder. A stored "0" is a real offset of zero
    // minutes, distinct from having none.
    return ok ? std::optional<int>(minutes) : std::nullopt;
}

void AppController::setAutoReminderOffset(std::optional<int> minutes) {
    _setMeta(kAutoReminder, minutes ? std::optional<QString>(QString::number(*minutes)) : std::nullopt);
}

QString AppController::activityNotifications() {
    // Reads through the notices service instead of _meta, so this getter checks for the store
    // itself.
    return _store ? activityNoticeMode(*_store) : QStringLiteral("mine");
}

void AppController::setActivityNotifications(const QString& mode) {
    _setMeta(kActivityNoticeModeKey, mode);
}

QString AppController::habitSortMode() {
    return _meta(kHabitSort).value_or(QStringLiteral("manual"));
}

void AppController::setHabitSortMode(const QString& mode) {
    _setMeta(kHabitSort, mode);
}

void AppController::setHabitGroupMode(const QString& mode) {
    _setMeta(kHabitGroup, mode);
}

bool AppController::shouldSuggestNoShells(const TaskList& list) {
    // The single-row checks come first and the query for completed tasks last, so it runs only for
    // a list that could still get the suggestion. Shells switched off everywhere, or an answer
    // already given for this list, end it early.
    if (_meta(kShellsOff)) return false;
    if (_meta(kNoShellsSuggestion + list.id)) return false;
    if (!mayChooseNoShells(list)) return false;
    return suggestsNoShells(list, _recentlyCompleted(list.id), _clock);
}

void AppController::dismissNoShellsSuggestion(const QString& listId) {
    // Only the presence of this row is tested, not its text. _setMeta notifies, so views can drop
    // the suggestion at once.
    _setMeta(kNoShellsSuggestion + listId, QStringLiteral("vista"));
}

// ---- what the preferences read of the store ----

QStringList AppController::_savedFilterIds() {
    QStringList ids;
    // Without a store the sidebar order consists of the fixed entries alone.
    if (!_store) return ids;
    for (const SavedFilter& f : _store->filters()) ids.append(f.id);
    return ids;
}

bool AppController::_hasAreas() {
    return !areas().isEmpty();
}

QList<Task> AppController::_recentlyCompleted(const QString& listId) {
    if (!_store) return {};
    // The window slides with the clock: 60 days of 86,400 seconds make 5,184,000, subtracted from
    // the current UTC time and passed on as ISO text.
    const QString since = isoUtc(_clock.nowUtc().addSecs(-kSuggestionWindowSecs));
    return _store->completedTasksOf(listId, since, _todayIso());
}

}  // namespace verdanel
