#pragma once

#include "core/dates.h"
#include "core/seasons.h"
#include "garden/model/obras.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// What the island scene draws besides the trees, and the season it is drawn in.
namespace verdanel {

// The season of the island and whether it is Christmas.
struct GardenAmbience {
    Season season = Season::spring;
    bool christmas = false;

    friend bool operator==(const GardenAmbience&, const GardenAmbience&) = default;

    // The device's local date, with only the hemisphere taken from the time zone.
    static GardenAmbience now(const QString& zone, dates::Now now = {});
};

size_t qHash(const GardenAmbience& ambience, size_t seed = 0);

// Kind keys with a whole number each, in insertion order (the scene draws in this order).
using KindValues = QList<std::pair<QString, int>>;

// The island's inputs other than the trees.
struct DioramaExtras {
    KindValues obraLevels;  // every building kind, levels 0 included
    KindValues animals;     // animal kind to how many are drawn; absent kinds have none
    KindValues spots;       // kind to the spot chosen for it
    QList<Andamio> andamios;
    QStringList adornos;    // brought adornos of the current season
    bool expeditionAway = false;
    int bottles = 0;

    friend bool operator==(const DioramaExtras&, const DioramaExtras&) = default;

    int obraLevel(const QString& kind) const;   // 0 when absent
    int animalCount(const QString& kind) const; // 0 when absent
    std::optional<int> spot(const QString& kind) const;
};

// The extras of a snapshot: works at their levels, animals by count, spots, brought adornos of the
// season, the boat out at sea; scaffolds and bottles only while shells are on.
DioramaExtras gardenExtras(const Isla& isla, const GardenAmbience& ambience, int bottleCount, bool shellsOn);

}  // namespace verdanel
