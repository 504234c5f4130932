#pragma once

// Island worlds written as small JSON files (tests/garden/fixtures), and the digests that pin a
// painting. Maps are arrays of [key, value] pairs, because QJsonObject sorts its keys.

#include "garden/island/diorama_art.h"
#include "garden/island/diorama_world.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace verdanel::island::fixtures {

// The folder of the fixture files.
QString fixtureDir();
// The world of a fixture file ("empty", "typical", "max"); throws std::runtime_error when unreadable.
std::unique_ptr<DioramaWorld> loadWorld(const QString& name);
std::unique_ptr<DioramaWorld> worldFromJson(const QByteArray& json);

struct ArtDigests {
    QString indices;
    QString depth;
    QString lists;
};
// One portrait of a tree sheet: a species at a portrait level (-1 seed .. 5 complete), plain,
// dormant or dimmed, on its mound.
struct TreeSheetCell {
    QString species;
    int level = 0;
    enum Variant { plain, dormant, dimmed } variant = plain;
    DioramaArt art;
};
// Every species of the table (in its order) at every level, each level plain, dormant and dimmed.
std::vector<TreeSheetCell> paintTreeSheet(Season season);
// SHA-256 (hex) of the sheet's indices, glows and palettes, cell after cell.
QString sheetDigest(const std::vector<TreeSheetCell>& cells);

// SHA-256 (hex) of the indices, of the depth (empty when no depth was made) and of the art's lists
// (palette keys and colours, glows, spots, shore, beach, open water).
ArtDigests digests(const DioramaArt& art);

}  // namespace verdanel::island::fixtures
