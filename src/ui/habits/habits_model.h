#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "core/dates.h"
#include "core/habit_calendar.h"
#include "records/habit.h"
#include "records/task_list.h"
#include "ui/kit/menus.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

class AppController;

// The habits page computed without widgets: which habits show, the header's date line, the
// empty state, the toolbar's faces and menus, and the rules of the shortcuts, the day choice and
// the detail's placement. The page only carries them out.

inline constexpr int kHabitsWideFrom = 840;    // the desktop layout
inline constexpr int kHabitsPanelFrom = 1080;  // the detail beside the list
inline constexpr int kHabitsPanelWidth = 380;

enum class HabitsViewMode { list, grid };

// The page's filters. A filter left unset lets every habit through.
struct HabitsFilters {
    std::optional<QString> area;    // an area's id
    std::optional<QString> moment;  // a day moment's id
    std::optional<QString> kind;    // "positive" or "negative"
    bool showArchived = false;
    bool showEnded = false;

    // The set filters plus one for each flag that is on (0 to 5).
    int _filterCount() const;
    bool operator==(const HabitsFilters&) const = default;
};

// A filter menu choice: "kind:<kind>", "moment:<id>", "area:<id>" (an empty part unsets that
// filter), "archived" and "ended" (flip), "clear" (everything off). A marked item chosen again
// stays as it is.
void onFilter(HabitsFilters& filters, const QString& value);

// What the page keeps while it lives; everything returns to these values when it opens anew.
struct HabitsPageState {
    HabitsViewMode viewMode = HabitsViewMode::list;
    QDate selectedDay;  // today's game day when the page opens
    int gridOffsetDays = 0;
    int gridSpanDays = 14;
    std::optional<QString> selectedHabitId;
    std::optional<QString> hoveredHabitId;  // written by the rows, never a reason to refresh
    bool negativesOpen = true;
    bool settledOpen = false;
    HabitsFilters filters;
    QSet<QString> stepsOpenIds;
};

// What one refresh reads from the controller and its store.
struct HabitsData {
    QList<Habit> habits;  // every habit: unarchived ones first, then archived ones, each by position
    QList<HabitMoment> moments;  // resolved, by position
    QList<TaskList> areas;
    QHash<QString, QList<HabitLog>> logs;  // by habit id, by period key
    QHash<QString, HabitLogIndex> index;   // the same by habit id, then by key (filled by `read`)
    QString groupMode = QStringLiteral("moment");  // stored "habits:group", else "moment"
    QString sortMode = QStringLiteral("manual");   // stored "habits:sort", else "manual"

    // A habit whose logs did not change since `previous` was read keeps its index.
    static HabitsData read(AppController& controller, const HabitsData* previous = nullptr);
    // The logs of `habitId` by period key.
    HabitLogIndex logIndex(const QString& habitId) const;
    // `habitCurrentStreak` of `habit` at `now`, remembered: the list and the grid ask it of every
    // habit on each refresh, and a habit whose logs, rule and day did not change keeps its answer.
    int currentStreak(const Habit& habit, dates::Now now) const;

private:
    struct KnownStreak {
        QList<HabitLog> logs;  // shared with `logs`: a reread habit has a new list
        QString period;
        QList<int> days;
        QDate day;
        int streak = 0;
    };
    mutable QHash<QString, KnownStreak> m_streaks;
};

// The habits that show, in display order. A stale area or moment filter (its area or moment is
// gone) is cleared in `filters` first.
QList<Habit> _visible(const HabitsData& data, HabitsFilters& filters, dates::Now now);

// "Hoy · Martes, 15 de julio", "Miércoles, 16 de julio · Próximo", "Lunes, 14 de julio" on wide
// windows; "mar 15 jul" forms on narrow ones.
QString habitsDateLine(const QDate& day, const QDate& today, bool wide);

// The empty state's ready-made habits: created at once with the emoji as their icon.
struct HabitStarter {
    QString emoji;
    QString name;
};
QList<HabitStarter> habitStarters();
// Creates the starter's habit with the controller's defaults; returns its id.
QString createStarterHabit(AppController& controller, const HabitStarter& starter);

// The habit and day an Alt shortcut acts on: the hovered habit, else the selected one (hidden or
// archived ones too), on the selected day in list mode and today in grid mode; none for a day
// after today or without a target.
struct HabitShortcutTarget {
    Habit habit;
    QDate day;
};
std::optional<HabitShortcutTarget> habitShortcutTarget(const HabitsPageState& state, const QList<Habit>& allHabits,
                                                       const QDate& today);

// The grid's span on a window of `width`: the chosen one on wide windows, else 7.
int habitsGridSpan(const HabitsPageState& state, int width);
// Selects a day; in grid mode a day outside the grid's window moves the window so that the day
// is its last column.
void _selectTimelineDay(HabitsPageState& state, const QDate& day, const QDate& today, int width);

// The date picker's range and first shown day.
struct HabitsDayPick {
    QDate first;
    QDate last;
    QDate initial;
};
HabitsDayPick habitsDayPick(const QDate& selectedDay, const QDate& today);

// Opening a habit's detail: on windows at least 1080 wide it toggles the selection (the panel
// beside the list); narrower, a page is pushed for the selected day and the selection stays.
enum class HabitDetailOpening { panel, page };
HabitDetailOpening _openDetail(HabitsPageState& state, const QString& habitId, int width);

// ---- Toolbar -------------------------------------------------------------------------------------

struct HabitChoice {
    QString value;
    QString label;
    IconGlyph icon;
};
// "habits:group" and "habits:sort", in menu order; the first is the default.
const QList<HabitChoice>& habitGroupChoices();
const QList<HabitChoice>& habitSortChoices();
// The value's label lower-cased; the table's first label for a value outside it.
QString lower(const QList<HabitChoice>& table, const QString& value);

struct HabitsToolbarView {
    bool filterActive = false;
    int filterBadge = 0;  // 0: no badge
    QString filterTip;
    bool groupTool = false;  // list mode only
    bool groupActive = false;
    QString groupTip;
    bool sortActive = false;
    QString sortTip;
    bool optionsDot = false;  // the narrow options button departs from its defaults
    bool operator==(const HabitsToolbarView&) const = default;
};
HabitsToolbarView habitsToolbarView(int filterCount, HabitsViewMode mode, const QString& group,
                                    const QString& sort);

// The menus' entries, each valued as chosen ("kind:negative", "moment:<id>", "_moments", ...).
QList<MenuEntry> filterItems(const HabitsFilters& filters, const QList<HabitMoment>& moments,
                                  const QList<TaskList>& areas);
QList<MenuEntry> habitGroupItems(const QString& group);
QList<MenuEntry> habitSortItems(const QString& sort);
inline const QString kHabitMomentsChoice = QStringLiteral("_moments");

// ---- The page as it shows --------------------------------------------------------------------

struct HabitsPageModel {
    bool wide = true;
    QDate today;
    QList<Habit> visible;
    QHash<QString, HabitLogIndex> logs;  // of the visible habits
    int filterCount = 0;
    bool empty = false;     // the empty state instead of the body
    bool timeline = false;  // the week timeline shows
    QString dateLine;
    bool panel = false;     // the detail beside the list
    QDate panelDay;         // the selected day, today for a future one
    HabitsToolbarView toolbar;

    // Also drops a selection whose habit is gone and stale filters from `state`.
    static HabitsPageModel compute(const HabitsData& data, HabitsPageState& state, int width, dates::Now now);
};

}  // namespace verdanel
