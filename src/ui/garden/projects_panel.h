#pragma once

#include <QAbstractButton>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>

#include "garden/model/garden_screen.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/tolva_icons.h"

class QLabel;
class QScrollArea;

namespace verdanel {

class ElidedLine;
class KeyedColumn;
class TabularCount;

// What the projects panel calls back with.
struct ProjectsPanelCallbacks {
    std::function<void(const GardenFilter&)> onFilter;
    std::function<void(QWidget* anchor)> onEditFilter;
    std::function<void(const std::optional<TaskList>&)> onHover;
    std::function<void(const TaskList&)> onOpen;
    std::function<void(const TaskList&)> onHarvest;
    std::function<void(const TaskList&)> onKpi;
    std::function<void(const TaskList&, QPoint global)> onMenu;
};

// A 32 x 26 tool of the panel's organiser bar: a 16 px glyph, highlighted in `accentSoft` with an
// `accent` icon, and an optional count badge.
class GardenTool : public QAbstractButton {
    Q_OBJECT
public:
    GardenTool(IconGlyph glyph, QWidget* parent = nullptr);
    void set(bool highlighted, int badge, const QString& tooltip);
    bool highlighted() const { return m_highlighted; }
    int badge() const { return m_badge; }
    QSize sizeHint() const override { return {32, 26}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconGlyph m_glyph;
    bool m_highlighted = false;
    int m_badge = 0;
};

// The list of the garden's projects: a header with the count and the filter, grouping and sort
// tools, the chips of the filter's values, then the sections of project cards. Refreshed in
// place from the garden's model; it keeps no state of its own.
class ProjectsPanel : public QWidget {
    Q_OBJECT
public:
    ProjectsPanel(bool handle, ProjectsPanelCallbacks callbacks, QWidget* parent = nullptr);
    void setModel(const GardenScreenModel& model, const GardenFilter& filter);

    QScrollArea* scrollArea() const { return m_scroll; }
    KeyedColumn* list() const { return m_list; }
    // The drag handle (null without one), which the narrow sheet drags by.
    QWidget* handle() const { return m_handle; }

private:
    void openGroupMenu();
    void openSortMenu();

    ProjectsPanelCallbacks m_callbacks;
    GardenFilter m_filter;
    QWidget* m_handle = nullptr;
    QLabel* m_count = nullptr;
    GardenTool* m_filterTool = nullptr;
    GardenTool* m_groupTool = nullptr;
    GardenTool* m_sortTool = nullptr;
    QWidget* m_chips = nullptr;
    QScrollArea* m_scroll = nullptr;
    KeyedColumn* m_list = nullptr;
};

// The editor "Filtrar el jardín", anchored under `anchor`: chips of stages, species, areas and
// seasons over all of `projects`; every change goes to `apply` at once. "Listo" closes it.
Route* editGardenFilter(QWidget* anchor, const QList<TaskList>& projects, const QList<TaskList>& areas, bool south,
                        const GardenFilter& current, std::function<void(const GardenFilter&)> apply);

}  // namespace verdanel
