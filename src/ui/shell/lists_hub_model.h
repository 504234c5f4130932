#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "records/habit.h"
#include "records/saved_filter.h"
#include "records/task_list.h"
#include "records/view_ref.h"

namespace verdanel {

// The lists hub's view-model: the first tab of the narrow shell, where the navigation panel's
// entries show as tiles (inbox, smart views, habits, saved filters) and every list and project
// as a row under its area. It follows the panel's rules where both show the same thing (top
// order, hidden views, "Asignadas a mí" only when shared, no harvested projects, how a list is
// filed under an area) and differs where a narrow page reads better: the inbox always first and
// full width, areas always grouped and shown even when empty. Pure: no widgets, no store.

struct HubInputs {
    QList<TaskList> lists;          // the store's order: inbox first, then by the user's position
    std::optional<TaskList> inbox;  // the user's own inbox
    QList<SavedFilter> filters;
    QStringList topOrder;           // already merged with the default order
    QSet<QString> hiddenViews;      // smart view keys
    QMap<SmartView, int> smartCounts;
    QMap<QString, int> filterCounts;  // by filter id
    int habitsDone = 0;
    int habitsDue = 0;
    QSet<QString> collapsed;  // area ids, for as long as the hub lives
};

struct HubTile {
    QString topKey;  // "inbox", "myDay", "habits", "f:<id>"...
    QString key;     // the element's key
    QString label;
    QString count;   // empty: none shown
    bool fullWidth = false;
    ViewRef open = SmartViewRef{SmartView::myDay};
    std::optional<TaskList> list;       // the inbox tile
    std::optional<SavedFilter> filter;  // saved filter tiles
};

struct HubRow {
    TaskList list;
    QString subtitle;  // projects only
    int count = 0;     // 0 shows nothing
};

struct HubSection {
    std::optional<TaskList> area;  // none: the unfiled section
    QString title;
    QString emoji;
    bool collapsed = false;
    QList<HubRow> rows;  // empty while collapsed
    QString emptyText;   // shown when not collapsed and without rows
};

struct HubModel {
    std::optional<HubTile> inboxTile;
    QList<QList<HubTile>> tileRows;  // the half tiles, two per row (the last may hold one)
    QList<HubSection> sections;      // the areas in store order, then the unfiled section
    bool shared = false;

    bool hasTileGrid() const { return inboxTile.has_value() || !tileRows.isEmpty(); }
};

namespace hub_text {
inline const QString kSearch = QStringLiteral("Buscar");
inline const QString kCreate = QStringLiteral("Nueva lista, proyecto o área");
inline const QString kSettings = QStringLiteral("Ajustes");
inline const QString kNoArea = QStringLiteral("Sin área");
inline const QString kLists = QStringLiteral("Listas");
inline const QString kAreaEmpty = QStringLiteral("Sin proyectos ni listas todavía.");
inline const QString kNoLists = QStringLiteral("Aún no hay listas.");
inline const QString kQuickCapture = QStringLiteral("Apuntar en la Bandeja");
}  // namespace hub_text

HubModel buildHubModel(const HubInputs& in);

// A project's subtitle: "<p> % · proyecto" while growing, else "<stage> · proyecto"; other lists none.
QString hubSubtitle(const TaskList& list);

// The habits tile's tally on the game day `day`: of the habits due that day (archived and
// "negative" ones left out), how many have a log that is done or skipped.
struct HabitTally {
    int done = 0;
    int due = 0;
};
HabitTally habitTally(const QList<Habit>& habits, const QDate& day,
                      const std::function<std::optional<HabitLog>(const QString& habitId, const QString& periodKey)>& logFor);

}  // namespace verdanel
