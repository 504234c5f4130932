/*
 * Condenses a snapshot of the island and its season into the plain values the scene draws besides
 * the trees. gardenExtras fills short lists of kind and number, and the lookups search them by
 * kind. The season in the ambience decides which of the brought adornos appear.
 */
#include "garden/model/scene_extras.h"

#include <QHashFunctions>

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

// Returns a pointer into the given list, so it holds only while that list is neither changed nor
// destroyed.
const std::pair<QString, int>* findKind(const KindValues& values, const QString& kind) {
    for (const auto& entry : values)
        if (entry.first == kind) return &entry;
    return nullptr;
}

}  // namespace

GardenAmbience GardenAmbience::now(const QString& zone, dates::Now now) {
    const QDate today = now.local().date();
    return {seasonOf(today, {.south = isSouthernHemisphere(zone)}), isChristmas(today)};
}

size_t qHash(const GardenAmbience& ambience, size_t seed) {
    // Mixes in both fields of the struct, which are also what its equality compares; equal
    // ambiences must keep equal hashes.
    return qHashMulti(seed, static_cast<int>(ambience.season), ambience.christmas);
}

int DioramaExtras::obraLevel(const QString& kind) const {
    const auto* entry = findKind(obraLevels, kind);
    return entry ? entry->second : 0;
}

int DioramaExtras::animalCount(const QString& kind) const {
    const auto* entry = findKind(animals, kind);
    return entry ? entry->second : 0;
}

std::optional<int> DioramaExtras::spot(const QString& kind) const {
    const auto* entry = findKind(spots, kind);
    return entry ? std::optional<int>(entry->second) : std::nullopt;
}

DioramaExtras gardenExtras(const Isla& isla, const GardenAmbience& ambience, int bottleCount, bool shellsOn) {
    DioramaExtras extras;
    // The catalogue lists the cabin and the pier first.
    for (const QString& kind : buildingKinds()) extras.obraLevels.append({kind, isla.level(kind)});

    for (const QString& kind : animalKinds()) {
        const int level = isla.level(kind);
        if (level <= 0) continue;
        // A cat and a horse stay alone; the others come in pairs per level.
        const bool single = kind == u"gato"_s || kind == u"caballo"_s;
        // A kind that comes in pairs draws 4 animals at level 2, while a cat stays at 1 at any
        // level above zero.
        extras.animals.append({kind, single ? 1 : 2 * level});
    }

    for (const GardenItem& item : isla.items()) {
        bool replaced = false;
        // Overwriting in place keeps a kind at the position where it first appeared, and the list
        // has one entry per kind.
        for (auto& entry : extras.spots) {
            if (entry.first != item.kind) continue;
            entry.second = item.spot;  // a later item of the kind wins
            replaced = true;
            break;
        }
        if (!replaced) extras.spots.append({item.kind, item.spot});
    }

    if (shellsOn) extras.andamios = isla.andamios();

    const QStringList& inSeason = seasonAdornos(ambience.season);
    // Looping over the brought adornos, not over the season's list, keeps them in the order in
    // which they were sent.
    for (const QString& adorno : isla.adornosTraidos())
        if (inSeason.contains(adorno)) extras.adornos << adorno;

    extras.expeditionAway = isla.expedicionEnCurso().has_value();
    extras.bottles = shellsOn ? bottleCount : 0;
    return extras;
}

}  // namespace verdanel
