#pragma once

// Island worlds written as small JSON files (tests/garden/fixtures), and the digests that pin a
// painting. Maps are arrays of [key, value] pairs, because QJsonObject sorts its keys.

#include "garden/island/diorama_art.h"
#include "garden/island/diorama_world.h"

#include <QByteArray>
#include <QString>

#include <memory>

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
// SHA-256 (hex) of the indices, of the depth (empty when no depth was made) and of the art's lists
// (palette keys and colours, glows, spots, shore, beach, open water).
ArtDigests digests(const DioramaArt& art);

}  // namespace verdanel::island::fixtures
