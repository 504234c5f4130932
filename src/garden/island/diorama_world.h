#pragma once

#include "core/seasons.h"
#include "garden/island/conventions.h"
#include "garden/island/diorama_art.h"
#include "garden/island/diorama_layout.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace verdanel::island {

// A work being built: its kind, the level under construction and the phase 1..4 of the build.
struct Andamio {
    QString kind;
    int level = 0;
    int phase = 1;
};

// The input of an island painting.
struct DioramaWorld {
    DioramaLayout layout;
    OrderedMap<QString, int> animals;  // kind -> count
    Season season = Season::spring;
    bool christmas = false;
    OrderedMap<QString, int> obraLevels;
    std::vector<Andamio> andamios;
    QStringList adornos;
    bool expeditionAway = false;
    QSet<QString> hidden;  // plant ids drawn dimmed

    // The built level of a work: the map's value, else 1 for "casa" and "muelle" (they always
    // stand) and 0 for any other kind.
    int level(const QString& kind) const;
};

// Paints the whole island of a world.
DioramaArt paintDiorama(const DioramaWorld& world);

}  // namespace verdanel::island
