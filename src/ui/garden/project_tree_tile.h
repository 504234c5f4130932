#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

#include "core/seasons.h"
#include "garden/model/tree_species.h"
#include "garden/scene/portraits.h"
#include "records/task_list.h"

namespace verdanel {

// The square portrait of a project's tree: a `panel` tile with a 1 px `border` outline and
// radius 16, the tree standing at the bottom centre. Redrawn whenever the controller notifies
// (the season and the hemisphere may change). The tooltip is `tooltip`, else the tree's
// description ("Roble joven, en reposo").
class ProjectTreeTile : public QWidget {
    Q_OBJECT
public:
    ProjectTreeTile(const TaskList& project, int size, std::optional<QString> tooltip = std::nullopt,
                    QWidget* parent = nullptr);
    void setProject(const TaskList& project, std::optional<QString> tooltip = std::nullopt);
    QSize sizeHint() const override { return {m_size, m_size}; }

    // What the tile shows, for tests.
    int level() const { return m_level; }
    bool dormant() const { return m_dormant; }
    QString speciesKey() const { return m_speciesKey; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    TaskList m_project;
    std::optional<QString> m_tooltip;
    int m_size;
    int m_level = -1;
    bool m_dormant = false;
    QString m_speciesKey;
    Season m_season = Season::spring;
    std::optional<diorama::TreeSprite> m_sprite;
};

}  // namespace verdanel
