/*
 * Derives a small framed tree portrait from a project and the garden's current ambience. The
 * constructor and setProject() both end in refresh(), which works out the plant, sets the tooltip
 * and rebuilds the cached sprite only when what it shows has changed. Painting draws that cached
 * sprite clipped to the rounded box and derives no plant data itself. Without a controller the
 * tile falls back to the northern hemisphere and the ambience of a fixed time zone.
 */
#include "ui/garden/project_tree_tile.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "garden/island/tree_portrait.h"
#include "garden/model/projection.h"
#include "state/app_controller.h"
#include "state/garden_readers.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"

namespace verdanel {

ProjectTreeTile::ProjectTreeTile(const TaskList& project, int size, std::optional<QString> tooltip, QWidget* parent)
    : QWidget(parent), m_project(project), m_tooltip(std::move(tooltip)), m_size(size) {
    setFixedSize(size, size);
    AppScope::of(this, [this] { refresh(); });
    refresh();
}

void ProjectTreeTile::setProject(const TaskList& project, std::optional<QString> tooltip) {
    m_project = project;
    m_tooltip = std::move(tooltip);
    refresh();
}

void ProjectTreeTile::refresh() {
    auto* controller = AppScope::read<AppController>(this);
    const bool south = controller ? gardenSouth(*controller) : false;
    const GardenAmbience ambience =
        controller ? gardenAmbience(*controller) : GardenAmbience::now(QStringLiteral("Europe/Madrid"));
    const GardenPlant plant = gardenPlantOf(m_project, south);
    setToolTip(plainToolTip(m_tooltip.value_or(plant.speciesLabel())));
    const int level = plant.portraitLevel();
    // The tooltip is already set above, so a new text lands even when the sprite stays. m_size is
    // not compared because it is fixed at construction.
    if (m_sprite && level == m_level && plant.dormant == m_dormant && plant.species.key == m_speciesKey &&
        ambience.season == m_season)
        return;
    m_level = level;
    m_dormant = plant.dormant;
    m_speciesKey = plant.species.key;
    m_season = ambience.season;
    m_sprite = diorama::TreeSprite{plant.species, level, plant.dormant, double(std::lround(m_size * 0.84)), m_season, false};
    update();
}

void ProjectTreeTile::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(box, t.panel);
    p.setPen(QPen(t.border, 1));
    p.drawPath(box);
    p.setClipPath(box);
    if (!m_sprite) return;
    const int lift = int(std::lround(m_size * 0.04));
    const QSizeF view = m_sprite->viewSize();
    // Centres the tree and keeps it a little above the bottom edge: in a tile of 100 the lift is
    // 4, so a view 80 high starts at y 16.
    const QPointF at(std::floor((m_size - view.width()) / 2), m_size - lift - std::round(view.height()));
    m_sprite->painter().paint(p, QRectF(at, view));
}

}  // namespace verdanel
