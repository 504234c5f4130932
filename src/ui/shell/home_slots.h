#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "records/saved_filter.h"
#include "records/task_list.h"
#include "records/view_ref.h"

namespace verdanel {

// The pages, panels and flows the home screen shows but that are built elsewhere. The screen asks
// this one table for each of them; an empty slot gives a plain page saying that screen is not built
// yet (see `notBuiltPage`), so the shell runs whole while its pages arrive one by one. Tests fill
// slots with fakes and reset the table afterwards.

// What the task list page of a view receives.
struct TaskPageArgs {
    ViewRef ref;
    std::function<void(const QString& taskId)> onOpenTask;
    std::function<void(const ViewRef&)> onOpenView;
    QWidget* leading = nullptr;  // the menu button while the sidebar is unpinned
    std::optional<QString> openTaskId;
    std::function<void()> onBack;  // only while the view was opened from a section view
    std::optional<QString> backLabel;
};

// What the habits page, the garden and the progress page receive.
struct SectionPageArgs {
    QWidget* leading = nullptr;
    std::optional<QString> initialHabitId;  // habits page
    std::function<void(const QString& taskId)> onOpenTask;  // progress page
    std::function<void(const ViewRef&)> onOpenView;  // garden, progress page
    std::function<void()> onSearch;                   // garden: its search control (narrow shell)
    // What the same page showed in the other shell, for it to start from there (the progress
    // page's tab and period, the garden's chosen tree); null for a page opened afresh. A page that
    // keeps its place across the shells answers it as its `kCarriedState` property.
    QVariant carried;
};

inline constexpr char kCarriedState[] = "carriedState";

// What the narrow shell receives. The home screen keeps the shell's tab (so it survives resizes)
// and tells the shell of every change through the shell widget's "mobileTab" property.
struct MobileShellArgs {
    int tab = 0;                              // 0 tasks, 1 island, 2 progress
    std::function<void(int)> selectTab;
    std::function<void(const ViewRef&)> openView;  // the narrow way of opening a view
    std::function<void(const QString& taskId)> openTask;
    std::function<void()> onNewMore;
    std::function<void()> onSettings;
    // The wide shell's page of the island or progress, carried into the tab `tab` names instead of
    // building that tab's page anew: it keeps what it showed (the tree chosen, the tab and period).
    QPointer<QWidget> page;
};

// What the navigation panel receives, pinned or floating.
struct NavigationPanelArgs {
    ViewRef current;
    bool floating = false;
    std::function<void(const ViewRef&)> onSelect;
    std::function<void()> onSettings;
    std::function<void()> onNewMore;
    std::function<void(const QString& kind)> onCreate;
    std::function<void()> onPalette;
    std::function<void()> onTogglePin;
};

struct NewListResult {
    QString name;
    std::optional<QString> emoji;
};

struct HomeSlots {
    // ---- panels and pages
    std::function<QWidget*(const NavigationPanelArgs&, QWidget* parent)> navigationPanel;
    // The whole shell below the desktop width.
    std::function<QWidget*(const MobileShellArgs&, QWidget* parent)> mobileShell;
    std::function<QWidget*(const TaskPageArgs&, QWidget* parent)> taskListPage;
    // `pane`: beside the page (with `onClose`), else a pushed page.
    std::function<QWidget*(const QString& taskId, bool pane, std::function<void()> onClose, QWidget* parent)>
        taskDetailPage;
    // A detail page built by `taskDetailPage` moves beside the page (`pane`, with `onClose`) or
    // into a pushed page, keeping what it shows; false when `page` is not one.
    std::function<bool(QWidget* page, bool pane, std::function<void()> onClose)> placeTaskDetail;
    std::function<QWidget*(const SectionPageArgs&, QWidget* parent)> habitsPage;
    std::function<QWidget*(const SectionPageArgs&, QWidget* parent)> gardenView;
    std::function<QWidget*(const SectionPageArgs&, QWidget* parent)> progressPage;
    // Pages opened through openPage.
    std::function<QWidget*(QWidget* context)> settingsScreen;
    std::function<QWidget*(const QString& listId, QWidget* context)> listSettingsPage;

    // ---- flows; each answers through its callback (nothing when dismissed)
    std::function<void(QWidget* context)> showHabitEditor;  // a new habit
    std::function<void(QWidget* context, std::function<void(std::optional<NewListResult>)>)> showListComposer;
    // The saved-filter editor: a new filter, or `existing` edited; answers the saved filter's id.
    std::function<void(QWidget* context, const std::optional<SavedFilter>& existing,
                       std::function<void(std::optional<QString> filterId)>)>
        editFilter;
    std::function<void(QWidget* context)> createAreaFlow;
    std::function<void(QWidget* context, std::function<void(const ViewRef&)> onOpen)> plantProject;
    // The command palette.
    std::function<void(QWidget* context)> commandPalette;

    // The island's resource counters in their default style (no tap action), reading the island
    // themselves; the island card of the navigation panel shows them under its name.
    std::function<QWidget*(QWidget* parent)> gardenScoreRow;

    // The avatar editor of the signed-in user.
    std::function<void(QWidget* context)> showAvatarEditor;

    // ---- menus of spaces (lists, projects, areas), opened at a global point; a null point
    // (the narrow shell) shows them as a sheet titled with the space's name
    std::function<void(QWidget* context, const TaskList& list, QPoint at, std::function<void(const ViewRef&)> open)>
        showSpaceActions;
    // `done` runs when the menu completes, whatever was chosen.
    std::function<void(QWidget* context, const QList<TaskList>& lists, QPoint at, std::function<void()> done)>
        showSpacesBulkActions;
    std::function<void(QWidget* context, const TaskList& area, QPoint at, std::function<void(const ViewRef&)> open)>
        showAreaActions;
    // The area picker of a list or project (moves it into an area or out of one).
    std::function<void(QWidget* context, const TaskList& list)> pickSpaceArea;
    // The My Day suggestions; `onOpen` opens a task chosen there. Empty: nothing opens.
    std::function<void(QWidget* context, std::function<void(const QString& taskId)> onOpen)> showMyDaySuggestions;
};

// The application's one table.
HomeSlots& homeSlots();

// A plain page: "<what>" and "Esta pantalla aún no está construida.".
QWidget* notBuiltPage(const QString& what, QWidget* parent = nullptr);
// Opens `notBuiltPage(what)` through openPage, for a flow whose slot is empty.
void openNotBuilt(QWidget* context, const QString& what);

}  // namespace verdanel
