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

// One picture of the works sheet: a work or animal portrait, or a scaffold at a phase over what
// stands before its step.
struct WorksSheetCell {
    QString label;
    DioramaArt art;
};
// Rows of 120 x 100 pictures: the house and the pier at levels 0..5, the other works, scaffolds at
// phases 1..4 (house rebuilt, house annex, pier, lighthouse), every animal, and the groups' edge
// cases.
std::vector<std::vector<WorksSheetCell>> paintWorksSheet(Season season);
// SHA-256 (hex) over every cell's label and digests, row after row.
QString worksSheetDigest(const std::vector<std::vector<WorksSheetCell>>& rows);

// SHA-256 (hex) of the indices, of the depth (empty when no depth was made) and of the art's lists
// (palette keys and colours, glows, spots, shore, beach, open water).
ArtDigests digests(const DioramaArt& art);

}  // namespace verdanel::island::fixtures
