#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "records/saved_filter.h"
#include "records/task.h"
#include "records/task_list.h"
#include "ui/kit/menus.h"
#include "ui/kit/tolva_icons.h"
#include "ui/shell/home_slots.h"
#include "ui/shell/nav_model.h"

class QScrollArea;
class QStackedWidget;

namespace verdanel {

class AppController;
class KeyedColumn;
class NavItem;
class SelectionBar;
class NavIconAction;
class NavSearchField;

// Drag payloads of the panel: a top item by its top key, a type section ("projects", "lists")
// or an area header by its id. Lists and tasks travel as their records.
struct NavTopDrag {
    QString key;
};
struct NavSectionDrag {
    QString key;
};

// One entry of a plain popup menu.
struct NavMenuEntry {
    QString value;
    QString label;
    std::optional<IconGlyph> icon;
    bool checked = false;
    bool divider = false;  // a divider 16 high instead of an entry
};

// A plain menu of the panel (group modes, creation, island), opened at a global point through
// the application's one popup routine; the choice comes back through `chosen`.
void showNavMenu(QWidget* context, QPoint at, const QList<NavMenuEntry>& entries,
                 std::function<void(const QString& value)> chosen);

// The kit's menu entries of a plain menu: the entry in force carries the kit's check mark.
QList<MenuEntry> navMenuItems(const QList<NavMenuEntry>& entries);

// Tests put a fake here to read and answer the panel's plain menus without a popup.
struct NavMenuHooks {
    std::function<void(QWidget* context, QPoint at, const QList<NavMenuEntry>& entries,
                       std::function<void(const QString& value)> chosen)>
        showMenu;
};
NavMenuHooks& navMenuHooks();

// The sidebar of the desktop home screen: the search box and the pin button, the island and
// progress cards, the sections of the group mode with the smart views, the habits, the inbox,
// saved smart lists, projects and lists, and the profile row (or the selection bar while several
// rows are picked). It reads everything from the controller and changes things only through
// its operations.
class NavPanel : public QWidget {
    Q_OBJECT
public:
    NavPanel(const NavigationPanelArgs& args, QWidget* parent = nullptr);
    ~NavPanel() override;

    const NavModel& model() const { return m_model; }
    const NavPick& pick() const { return m_pick; }
    bool draggingList() const { return m_draggingList; }
    void setCurrent(const ViewRef& current);

    // What a click on a list row does (the modifiers decide picking).
    void tapSpace(const TaskList& list, Qt::KeyboardModifiers modifiers);
    void clearPicked();
    // The drop of one (or all picked) lists: see planSpaceDrop.
    void dropSpace(const TaskList& list, const std::optional<QString>& before, bool changeArea,
                   const std::optional<QString>& areaId);
    // The menus of the panel's own making.
    void openGroupMenu(QPoint at);
    void openCreateMenu(QPoint at);
    void openListMenu(const TaskList& list, QPoint at);
    void openBulkMenu(QPoint at);

    // Rebuilds now (refreshes are otherwise coalesced to one per turn of the event loop).
    void refreshNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class NavRowHost;
    friend class NavSectionHost;
    void refresh();
    void scheduleRefresh();
    NavInputs readInputs(AppController& c);
    void updateFooter();
    void notifyDrop(const QString& text);
    void dropTaskOnSmart(const QString& key, const Task& task);
    void dropTaskOnList(const TaskList& list, const Task& task);
    void dropTop(const QString& dragged, const QString& own, NavSide side);
    bool escapeMayClear() const;
    void dragStarted(QWidget* source, bool isList);

    NavigationPanelArgs m_args;
    QPointer<AppController> m_controller;
    NavModel m_model;
    NavPick m_pick;
    bool m_draggingList = false;
    bool m_refreshQueued = false;
    QString m_userId;

    NavSearchField* m_search = nullptr;
    NavIconAction* m_pin = nullptr;
    QScrollArea* m_scroll = nullptr;
    KeyedColumn* m_column = nullptr;
    QWidget* m_profile = nullptr;
    QWidget* m_profileName = nullptr;
    SelectionBar* m_selection = nullptr;
    QPointer<QWidget> m_dragSource;
};

}  // namespace verdanel
