#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>

#include "garden/model/garden_panel.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/transition.h"
#include "records/task_list.h"

class QTimer;
class QVBoxLayout;

namespace verdanel {

class ElidedLine;
class KitButton;
class PixelProgress;
class ProjectTreeTile;

// What a project card calls back with.
struct ProjectCardCallbacks {
    std::function<void(const std::optional<TaskList>&)> onHover;  // the project on enter, none on leave
    std::function<void()> onOpen;
    std::function<void()> onHarvest;
    std::function<void()> onKpi;
    std::function<void(QPoint global)> onMenu;
};

// One project of the garden's panel: its tree, its name, a detail line and a progress bar, and at
// the right "Cosechar", the KPI's +1, the stage chip or the percentage. A click opens the project;
// a right click or a long press opens its actions menu.
class ProjectCard : public QWidget {
    Q_OBJECT
public:
    // `now` (UTC) is the garden's moment: the target date's words ("Mañana") are read at it.
    ProjectCard(const TaskList& project, const std::optional<TaskList>& area, ProjectCardCallbacks callbacks,
                const QDateTime& now, QWidget* parent = nullptr);
    void setProject(const TaskList& project, const std::optional<TaskList>& area, ProjectCardCallbacks callbacks,
                    const QDateTime& now);

    bool hovered() const { return m_hovered; }
    const ProjectCardContent& content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void rebuild();
    // The hover background's fade, 200 ms (none under reduced motion).
    void fadeTo(bool hovered);

    TaskList m_project;
    std::optional<TaskList> m_area;
    QDateTime m_now;
    ProjectCardCallbacks m_callbacks;
    ProjectCardContent m_content;
    // What the bar and the trailing control were last made for, with the colours.
    std::optional<std::pair<ProjectCardContent, TolvaTokens>> m_made;
    bool m_hovered = false;
    bool m_longPressed = false;
    QTimer* m_hold = nullptr;
    Transition<double> m_fade{0.0, [this] { update(); }};  // the hover's fill
    ProjectTreeTile* m_tile = nullptr;
    ElidedLine* m_name = nullptr;
    ElidedLine* m_detail = nullptr;
    PixelProgress* m_bar = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_trailingSlot = nullptr;
    QWidget* m_trailing = nullptr;
};

}  // namespace verdanel
