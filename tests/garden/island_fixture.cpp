/*
 * Builds diorama worlds from JSON, paints contact sheets of trees, works and animals, and
 * condenses the painted art into SHA-256 strings for comparison. loadWorld reads a file and passes
 * its bytes to worldFromJson, which fills a DioramaWorld. The sheet painters return labelled cells
 * whose order is part of the result, because the digest functions feed them one after another into
 * a single hash. Adding, dropping or moving a cell therefore generally changes the sheet's digest.
 */
#include "garden/island_fixture.h"

#include "garden/island/obra_portrait.h"
#include "garden/island/painter.h"
#include "garden/island/tree_portrait.h"
#include "garden/model/tree_species.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace verdanel::island::fixtures {

namespace {

// The position in names is cast straight to PlantStage, so the array must follow the enum's
// values: "young" is at index 4 and becomes PlantStage(4). An unknown or missing name gives seed.
PlantStage stageNamed(const QString& name) {
    static const char* names[] = {"seed", "sprout", "seedling", "sapling", "young", "tree", "complete", "harvested"};
    for (int i = 0; i < 8; ++i) {
        if (name == QLatin1String(names[i])) return PlantStage(i);
    }
    return PlantStage::seed;
}

// Spring is the fallback, so it serves for "spring" as well as for a missing or unknown name.
Season seasonNamed(const QString& name) {
    if (name == u"winter") return Season::winter;
    if (name == u"summer") return Season::summer;
    if (name == u"autumn") return Season::autumn;
    return Season::spring;
}

// Reads an array of two-element arrays such as [["casa", 2], ["faro", 1]]. Unlike a QJsonObject,
// which sorts its keys, an array keeps the order in which the fixture lists them. A missing value
// gives an empty map.
OrderedMap<QString, int> pairs(const QJsonValue& v) {
    OrderedMap<QString, int> out;
    for (const QJsonValue& e : v.toArray()) out.insert(e.toArray().at(0).toString(), e.toArray().at(1).toInt());
    return out;
}

}  // namespace

// The macro has to be a string literal, since it is joined to the path by literal concatenation.
QString fixtureDir() { return QStringLiteral(VERDANEL_SOURCE_DIR "/tests/garden/fixtures"); }

std::unique_ptr<DioramaWorld> loadWorld(const QString& name) {
    QFile f(fixtureDir() + "/" + name + ".json");
    // Throwing stops the caller before it can compare against an empty world.
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("missing island fixture " + name.toStdString());
    return worldFromJson(f.readAll());
}

std::unique_ptr<DioramaWorld> worldFromJson(const QByteArray& json) {
    // Keys left out of the JSON take Qt's defaults, that is empty arrays, 0 and false, so a
    // fixture needs to list only what it uses.
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    QList<GardenPlant> plants;
    for (const QJsonValue& v : o.value("plants").toArray()) {
        const QJsonObject p = v.toObject();
        GardenPlant plant;
        plant.id = p.value("id").toString();
        // A plant without a name shows its id.
        plant.name = p.value("name").toString(plant.id);
        plant.stage = stageNamed(p.value("stage").toString());
        plant.species = speciesByKey(p.value("species").toString());
        plant.dormant = p.value("dormant").toBool();
        plant.thirsty = p.value("thirsty").toBool();
        plants.append(plant);
    }
    // Plants, bottles and spots go in first because the layout is built from them; the remaining
    // fields are set on the finished world.
    auto world = std::make_unique<DioramaWorld>(DioramaWorld{
        DioramaLayout(plants, o.value("bottles").toInt(), pairs(o.value("spots")))});
    world->animals = pairs(o.value("animals"));
    world->season = seasonNamed(o.value("season").toString());
    world->christmas = o.value("christmas").toBool();
    world->obraLevels = pairs(o.value("obraLevels"));
    for (const QJsonValue& v : o.value("andamios").toArray()) {
        const QJsonArray a = v.toArray();
        // Each entry is an array of one string and two integers, read by position.
        world->andamios.push_back({a.at(0).toString(), a.at(1).toInt(), a.at(2).toInt()});
    }
    for (const QJsonValue& v : o.value("adornos").toArray()) world->adornos.append(v.toString());
    world->expeditionAway = o.value("expeditionAway").toBool();
    for (const QJsonValue& v : o.value("hidden").toArray()) world->hidden.insert(v.toString());
    return world;
}

// Paints seven levels, -1 to 5, of every species in three variants, which makes 21 cells per
// species, in the order plain, dormant, dimmed.
std::vector<TreeSheetCell> paintTreeSheet(Season season) {
    std::vector<TreeSheetCell> cells;
    for (const TreeSpecies& species : treeSpecies()) {
        for (int level = -1; level <= 5; ++level) {
            cells.push_back({species.key, level, TreeSheetCell::plain,
                             paintTreePortrait(species, level, false, true, season)});
            cells.push_back({species.key, level, TreeSheetCell::dormant,
                             paintTreePortrait(species, level, true, true, season)});
            // A portrait is never dimmed: the dimmed tree is painted the portrait's way by hand.
            Painter p(80, 90, season, kTreePortraitSeed, true);
            // The mound goes down before the tree that stands on it.
            paintPortraitMound(p, true);
            GardenPlant plant;
            plant.id = species.key;
            plant.stage = portraitStage(level);
            plant.species = species;
            p._tree(40, 75, plant, DioramaLayout::sizeOf(plant.stage), true);
            // Has to come before the art is taken, or whatever is still queued would be missing
            // from the cell.
            p.drainQueue();
            cells.push_back({species.key, level, TreeSheetCell::dimmed, std::move(p.art)});
        }
    }
    return cells;
}

// Covers pixels, glow positions and palette. Species, level, variant and glow radius are not
// hashed, so a change in those alone leaves the digest as it was.
QString sheetDigest(const std::vector<TreeSheetCell>& cells) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const TreeSheetCell& c : cells) {
        // The element count is passed as the byte length, which takes each index as one byte.
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(c.art.indices.data()), qsizetype(c.art.indices.size())));
        // The separators keep neighbouring numbers apart: 1,23 and 12,3 would otherwise both be
        // hashed as 123.
        for (const Glow& g : c.art.glows) hash.addData(QByteArray::number(g.x) + ',' + QByteArray::number(g.y) + ';');
        hash.addData(c.art.palette.keys().join(',').toUtf8());
        for (uint32_t colour : c.art.palette.colors()) hash.addData(QByteArray::number(colour) + ',');
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Returns seven rows: house, pier, single works, two of scaffolds, animals, and edge cases.
std::vector<std::vector<WorksSheetCell>> paintWorksSheet(Season season) {
    std::vector<std::vector<WorksSheetCell>> rows;
    const auto portrait = [season](const QString& kind, int level) {
        return WorksSheetCell{kind + " " + QString::number(level), paintObraPortrait(kind, level, season)};
    };
    // The house and the pier at every level, 0 and 5 included.
    for (const char* kind : {"casa", "muelle"}) {
        std::vector<WorksSheetCell> row;
        for (int level = 0; level <= 5; ++level) row.push_back(portrait(kind, level));
        rows.push_back(std::move(row));
    }
    // The works with one picture.
    std::vector<WorksSheetCell> works;
    for (const char* kind : {"velero", "huerto", "colmenas", "farolillos", "molino", "faro", "terraza"}) {
        works.push_back(portrait(kind, 1));
    }
    rows.push_back(std::move(works));
    // Scaffolds at phases 1 to 4, each over what stands before the step: the house at level 1 being
    // rebuilt, the house at level 2 getting its annex, the pier being lengthened, a new lighthouse.
    DioramaLayout layout({}, 0);
    // Set by hand so that the pier and the scaffold over it, which reads the layout, share one
    // angle.
    layout.pierYaw = 0.4886921905584123;
    struct Site {
        const char* kind;
        int level;
        int x, y;
    };
    // The level is the one being built towards, so the step's starting point is level - 1.
    const Site sites[] = {{"casa", 2, 60, 75}, {"casa", 3, 60, 75}, {"muelle", 2, 35, 69}, {"faro", 1, 60, 75}};
    // Two sites with four phases each give eight cells per row; the second pass takes sites 2 and
    // 3.
    for (int half = 0; half < 2; ++half) {
        std::vector<WorksSheetCell> row;
        for (int i = 2 * half; i < 2 * half + 2; ++i) {
            const Site& site = sites[i];
            for (int phase = 1; phase <= 4; ++phase) {
                Painter p(kObraPortraitWidth, kObraPortraitHeight, season, kObraPortraitSeed, true);
                // Painted before the scaffold so that it stands behind it. The lighthouse matches
                // neither branch and gets its scaffold over bare ground.
                if (QLatin1String(site.kind) == QLatin1String("casa")) p._house(site.x, site.y, site.level - 1, false);
                if (QLatin1String(site.kind) == QLatin1String("muelle")) {
                    p._pier(site.x, site.y, site.level - 1, layout.pierYaw);
                }
                p._scaffold(layout, site.x, site.y, site.kind, site.level, phase);
                p.drainQueue();
                row.push_back({QStringLiteral("andamio %1 %2 fase %3").arg(site.kind).arg(site.level).arg(phase),
                               std::move(p.art)});
            }
        }
        rows.push_back(std::move(row));
    }
    // Every animal at level 2, then the edge cases of the groups: no sheep, one and two pairs of
    // hens, and a kind that is nothing.
    std::vector<WorksSheetCell> animals;
    for (const char* kind : {"gallinas", "gato", "conejos", "patos", "ovejas", "cabras", "caballo"}) {
        animals.push_back(portrait(kind, 2));
    }
    rows.push_back(std::move(animals));
    rows.push_back({portrait("ovejas", 0), portrait("gallinas", 1), portrait("gallinas", 4), portrait("patos", 1),
                    portrait("cabras", 4), portrait("nada", 1)});
    return rows;
}

// Labels are hashed along with the art, so renaming a cell changes the digest. Row boundaries are
// not: moving a cell from the end of one row to the start of the next goes unnoticed. The depth
// digest is left out as well.
QString worksSheetDigest(const std::vector<std::vector<WorksSheetCell>>& rows) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto& row : rows) {
        for (const WorksSheetCell& c : row) {
            hash.addData(c.label.toUtf8());
            hash.addData(digests(c.art).indices.toLatin1());
            hash.addData(digests(c.art).lists.toLatin1());
        }
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Splits the art into three hashes, so a mismatch tells whether the pixels, the depth or the lists
// and metadata differ.
ArtDigests digests(const DioramaArt& art) {
    const auto sha = [](const QByteArray& bytes) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    };
    ArtDigests d;
    d.indices = sha(QByteArray(reinterpret_cast<const char*>(art.indices.data()), qsizetype(art.indices.size())));
    // Art without depth keeps an empty digest here instead of the hash of no bytes.
    if (art.hasDepth()) {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        // QDataStream writes big-endian by default, so the bytes do not depend on the machine's
        // own order.
        for (int16_t v : art.depthValues()) s << qint16(v);
        d.depth = sha(bytes);
    }
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << art.width << art.height << art.clear;
    s << art.palette.keys();
    for (uint32_t c : art.palette.colors()) s << quint32(c);
    s << qint32(art.glows.size());
    for (const Glow& g : art.glows) s << g.x << g.y << g.radius;
    for (const auto* list : {&art.groundSpots, &art.deepSpots, &art.beach}) {
        // The length goes before the items so that neighbouring lists cannot run together: one
        // point in groundSpots and none in deepSpots must differ from the reverse.
        s << qint32(list->size());
        for (const QPoint& p : *list) s << p;
    }
    s << qint32(art.shore.size());
    for (const ShorePoint& p : art.shore) s << p.x << p.y << p.angle;
    if (art.openWater) s << QByteArray(reinterpret_cast<const char*>(art.openWater->data()), qsizetype(art.openWater->size()));
    for (const auto* point : {&art.chimney, &art.lamp, &art.hives}) {
        // The flag is written even for an absent point; otherwise a lone chimney and a lone lamp
        // at the same place would give the same bytes.
        s << point->has_value();
        if (*point) s << **point;
    }
    s << qint32(art.silhouettes.size());
    for (const auto& [key, m] : art.silhouettes) {
        // A QByteArray is streamed with its length, which separates the mask from the next entry.
        s << key << m.x << m.y << m.w << m.h << QByteArray(reinterpret_cast<const char*>(m.mask.data()), qsizetype(m.mask.size()));
    }
    s << qint32(art.sway.size());
    for (const SwayPatch& p : art.sway) {
        s << p.x << p.y << p.w << p.h << p.phase;
        // Left before right, each with its own count, so that a pixel moving from one side to the
        // other changes the hash.
        for (const auto* side : {&p.left, &p.right}) {
            s << qint32(side->size());
            for (const auto& [c, v] : *side) s << c << v;
        }
    }
    s << qint32(art.animals.size());
    for (const AnimalSpot& a : art.animals) s << a.kind << a.x << a.y << a.phase << a.orbit << a.radius;
    d.lists = sha(bytes);
    return d;
}

}  // namespace verdanel::island::fixtures
