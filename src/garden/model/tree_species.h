#pragma once

#include "core/seasons.h"
#include "records/task_list.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The tree species of the island and the choice of a project's species.
namespace verdanel {

// The crown painter of the island scene.
enum class TreeShape { conifer, round, blossom, columnar, birch, weeping, palm };

// One row of the species table. Colours are opaque 0xRRGGBB.
struct TreeSpecies {
    QString key;   // stable identifier, e.g. "abeto"
    QString name;  // display name, e.g. "Abeto"
    Season season = Season::winter;
    TreeShape shape = TreeShape::conifer;
    quint32 light = 0;  // foliage ramp, lightest first
    quint32 mid = 0;
    quint32 dark = 0;
    quint32 trunk = 0;
    quint32 accent = 0;
    QString description;
    bool christmasOnly = false;
    bool evergreen = false;
    std::optional<quint32> extra;
};

// The 14 species in the collection's order; the first row ("abeto") is the fallback.
const QList<TreeSpecies>& treeSpecies();

// The row of the key; the "abeto" row for any other key.
const TreeSpecies& speciesByKey(const QString& key);

// When a project was planted: the time inside a version-7 id, else local midnight of its start
// date, else none.
std::optional<QDateTime> plantedOn(const TaskList& project);

// The species of a project: it depends only on its id, its planting time and the hemisphere, so it
// never changes as the project grows.
const TreeSpecies& speciesFor(const TaskList& project, bool south);

}  // namespace verdanel
