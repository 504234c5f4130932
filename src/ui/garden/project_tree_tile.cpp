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

QImage treeSprite(const TreeSpecies& species, int level, bool dormant, int size, Season season, bool ground) {
    const island::DioramaArt art = island::paintTreePortrait(species, level, dormant, ground, season);
    const std::vector<uint32_t> pixels = art.pixels(island::DioramaLight::dia);
    QImage image(art.width, art.height, QImage::Format_ARGB32);
    for (int y = 0; y < art.height; ++y)
        std::memcpy(image.scanLine(y), pixels.data() + size_t(y) * size_t(art.width), size_t(art.width) * 4);
    const int height = int(std::lround(72.0 * size / 64.0));
    return image.scaled(std::max(1, size), std::max(1, height), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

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
    if (!m_sprite.isNull() && level == m_level && plant.dormant == m_dormant && plant.species.key == m_speciesKey &&
        ambience.season == m_season)
        return;
    m_level = level;
    m_dormant = plant.dormant;
    m_speciesKey = plant.species.key;
    m_season = ambience.season;
    m_sprite = treeSprite(plant.species, level, plant.dormant, int(std::lround(m_size * 0.84)), m_season, false);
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
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const int lift = int(std::lround(m_size * 0.04));
    const QPoint at((m_size - m_sprite.width()) / 2, m_size - lift - m_sprite.height());
    p.drawImage(at, m_sprite);
}

}  // namespace verdanel
