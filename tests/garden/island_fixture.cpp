#include "garden/island_fixture.h"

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

PlantStage stageNamed(const QString& name) {
    static const char* names[] = {"seed", "sprout", "seedling", "sapling", "young", "tree", "complete", "harvested"};
    for (int i = 0; i < 8; ++i) {
        if (name == QLatin1String(names[i])) return PlantStage(i);
    }
    return PlantStage::seed;
}

Season seasonNamed(const QString& name) {
    if (name == u"winter") return Season::winter;
    if (name == u"summer") return Season::summer;
    if (name == u"autumn") return Season::autumn;
    return Season::spring;
}

OrderedMap<QString, int> pairs(const QJsonValue& v) {
    OrderedMap<QString, int> out;
    for (const QJsonValue& e : v.toArray()) out.insert(e.toArray().at(0).toString(), e.toArray().at(1).toInt());
    return out;
}

}  // namespace

QString fixtureDir() { return QStringLiteral(VERDANEL_SOURCE_DIR "/tests/garden/fixtures"); }

std::unique_ptr<DioramaWorld> loadWorld(const QString& name) {
    QFile f(fixtureDir() + "/" + name + ".json");
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("missing island fixture " + name.toStdString());
    return worldFromJson(f.readAll());
}

std::unique_ptr<DioramaWorld> worldFromJson(const QByteArray& json) {
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    QList<GardenPlant> plants;
    for (const QJsonValue& v : o.value("plants").toArray()) {
        const QJsonObject p = v.toObject();
        GardenPlant plant;
        plant.id = p.value("id").toString();
        plant.name = p.value("name").toString(plant.id);
        plant.stage = stageNamed(p.value("stage").toString());
        plant.species = speciesByKey(p.value("species").toString());
        plant.dormant = p.value("dormant").toBool();
        plant.thirsty = p.value("thirsty").toBool();
        plants.append(plant);
    }
    auto world = std::make_unique<DioramaWorld>(DioramaWorld{
        DioramaLayout(plants, o.value("bottles").toInt(), pairs(o.value("spots")))});
    world->animals = pairs(o.value("animals"));
    world->season = seasonNamed(o.value("season").toString());
    world->christmas = o.value("christmas").toBool();
    world->obraLevels = pairs(o.value("obraLevels"));
    for (const QJsonValue& v : o.value("andamios").toArray()) {
        const QJsonArray a = v.toArray();
        world->andamios.push_back({a.at(0).toString(), a.at(1).toInt(), a.at(2).toInt()});
    }
    for (const QJsonValue& v : o.value("adornos").toArray()) world->adornos.append(v.toString());
    world->expeditionAway = o.value("expeditionAway").toBool();
    for (const QJsonValue& v : o.value("hidden").toArray()) world->hidden.insert(v.toString());
    return world;
}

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
            paintPortraitMound(p, true);
            GardenPlant plant;
            plant.id = species.key;
            plant.stage = portraitStage(level);
            plant.species = species;
            p._tree(40, 75, plant, DioramaLayout::sizeOf(plant.stage), true);
            p.drainQueue();
            cells.push_back({species.key, level, TreeSheetCell::dimmed, std::move(p.art)});
        }
    }
    return cells;
}

QString sheetDigest(const std::vector<TreeSheetCell>& cells) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const TreeSheetCell& c : cells) {
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(c.art.indices.data()), qsizetype(c.art.indices.size())));
        for (const Glow& g : c.art.glows) hash.addData(QByteArray::number(g.x) + ',' + QByteArray::number(g.y) + ';');
        hash.addData(c.art.palette.keys().join(',').toUtf8());
        for (uint32_t colour : c.art.palette.colors()) hash.addData(QByteArray::number(colour) + ',');
    }
    return QString::fromLatin1(hash.result().toHex());
}

ArtDigests digests(const DioramaArt& art) {
    const auto sha = [](const QByteArray& bytes) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    };
    ArtDigests d;
    d.indices = sha(QByteArray(reinterpret_cast<const char*>(art.indices.data()), qsizetype(art.indices.size())));
    if (art.hasDepth()) {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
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
        s << qint32(list->size());
        for (const QPoint& p : *list) s << p;
    }
    s << qint32(art.shore.size());
    for (const ShorePoint& p : art.shore) s << p.x << p.y << p.angle;
    if (art.openWater) s << QByteArray(reinterpret_cast<const char*>(art.openWater->data()), qsizetype(art.openWater->size()));
    d.lists = sha(bytes);
    return d;
}

}  // namespace verdanel::island::fixtures
