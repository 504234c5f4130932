/*
 * Builds the island scene from the garden's inputs and derives its images and masks. Scene::build
 * turns the inputs into a text key, reuses a recently painted layout and raster under that key, or
 * else lays out and paints a new world. Each Scene owns its copy of both and fills its own caches
 * on first request, so a second scene of the same key repeats no painting but makes its own
 * images. The raster holds palette indices, which is why one painting serves every light. The
 * open-water mask is built from the afloat mask, and both outlive dispose.
 */
#include "garden/scene/scene.h"

#include "garden/island/conventions.h"
#include "garden/island/diorama_world.h"
#include "records/clock.h"

#include <QStringList>

#include <cmath>
#include <cstring>

namespace verdanel::diorama {

using namespace island;

DioramaLight lightOf(DayMoment moment) {
    switch (moment) {
    case DayMoment::Dawn: return DioramaLight::amanecer;
    case DayMoment::Morning: return DioramaLight::manana;
    case DayMoment::Noon: return DioramaLight::dia;
    case DayMoment::Afternoon: return DioramaLight::tarde;
    case DayMoment::Dusk: return DioramaLight::atardecer;
    case DayMoment::Night: return DioramaLight::noche;
    }
    return DioramaLight::dia;
}

DioramaLight dioramaLightNow(const DaylightSetting& daylight, const Clock& clock) {
    return lightOf(dayMoment(daylight, clock.nowLocal()));
}

namespace {

QString seasonName(Season s) {
    switch (s) {
    case Season::winter: return QStringLiteral("winter");
    case Season::spring: return QStringLiteral("spring");
    case Season::summer: return QStringLiteral("summer");
    case Season::autumn: return QStringLiteral("autumn");
    }
    return {};
}

// Gives text such as "a=2,b=1" in the order of the values, so the same pairs in another order make
// a different key.
QString pairsText(const KindValues& values) {
    QStringList parts;
    for (const auto& [kind, value] : values) parts << kind + QLatin1Char('=') + QString::number(value);
    return parts.join(QLatin1Char(','));
}

QLatin1StringView flag(bool b) { return b ? QLatin1StringView("true") : QLatin1StringView("false"); }

}  // namespace

QString extrasSignature(const DioramaExtras& e) {
    QStringList andamios;
    for (const verdanel::Andamio& a : e.andamios)
        andamios << a.kind + QLatin1Char(':') + QString::number(a.level) + QLatin1Char(':') + QString::number(a.phase);
    // Adornos are names without separators; the count keeps an empty name from vanishing.
    QStringList parts{pairsText(e.obraLevels),
                      pairsText(e.spots),
                      andamios.join(QLatin1Char(',')),
                      QString::number(e.adornos.size()) + QLatin1Char(':') + e.adornos.join(QLatin1Char(',')),
                      flag(e.expeditionAway),
                      QString::number(e.bottles),
                      pairsText(e.animals)};
    return parts.join(QLatin1Char('|'));
}

// Whatever changes the painted raster has to be in this text, because build returns a kept island
// on equal keys without comparing anything else.
QString sceneKey(const GardenSceneInputs& in) {
    QStringList parts;
    for (const GardenPlant& p : in.plants)
        parts << QStringList{p.id, QString::number(int(p.stage)), p.species.key, flag(p.dormant), flag(p.thirsty)}.join(
            QLatin1Char(':'));
    parts << seasonName(in.ambience.season) << flag(in.ambience.christmas) << extrasSignature(in.extras)
          << in.hidden.join(QLatin1Char(','));
    return parts.join(QLatin1Char('|'));
}

QImage pixelsImage(const std::vector<uint32_t>& pixels, int width, int height) {
    // Negative sizes become 0, which makes a null image; the return below then keeps them away
    // from the size_t conversion of the row length.
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32);
    if (image.isNull()) return image;
    const size_t row = size_t(width);
    for (int y = 0; y < height; ++y) {
        // A new QImage holds undefined memory, so rows that the values don't fill completely are
        // cleared. With width 4 and 10 values, rows 0 and 1 are copied and row 2 is all
        // transparent, its 2 values dropped.
        if (pixels.size() >= row * size_t(y + 1))
            std::memcpy(image.scanLine(y), pixels.data() + row * size_t(y), row * 4);
        else
            std::memset(image.scanLine(y), 0, row * 4);
    }
    // Premultiplied images draw without a conversion on every frame.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

std::vector<uint8_t> afloatMask(const DioramaArt& art) {
    std::vector<uint8_t> mask(size_t(art.width) * size_t(art.height), 0);
    for (const auto& [key, s] : art.silhouettes) {
        if (key != u"obra:muelle" && key != u"obra:velero") continue;
        auto in = [&s](int k, int j) {
            return k >= 0 && j >= 0 && k < s.w && j < s.h && s.mask[size_t(j) * size_t(s.w) + size_t(k)] == 1;
        };
        // Runs one pixel past the silhouette on each side, since the grown edge lies outside its
        // box; the lambda answers false there instead of reading past the mask.
        for (int j = -1; j <= s.h; ++j) {
            for (int k = -1; k <= s.w; ++k) {
                // The pixel itself or one of its four direct neighbours; diagonals don't count, so
                // a single pixel grows into a plus of five.
                if (!(in(k, j) || in(k - 1, j) || in(k + 1, j) || in(k, j - 1) || in(k, j + 1))) continue;
                const int x = s.x + k, y = s.y + j;
                if (x >= 0 && y >= 0 && x < art.width && y < art.height) mask[size_t(y) * size_t(art.width) + size_t(x)] = 1;
            }
        }
    }
    return mask;
}

// Expects an afloat mask of the same art, as both are read with the same row-major index.
std::vector<uint8_t> waterMask(const DioramaArt& art, const DioramaLayout& layout, const std::vector<uint8_t>& afloat) {
    std::vector<uint8_t> mask(size_t(art.width) * size_t(art.height), 0);
    const double px = layout.pond.x(), py = layout.pond.y();
    for (int y = 0; y < art.height; ++y) {
        for (int x = 0; x < art.width; ++x) {
            const size_t i = size_t(y) * size_t(art.width) + size_t(x);
            if (afloat[i] == 1) continue;
            const int index = art.indices[i];
            if (index != 0 && !art.palette.isSeaKey(index)) continue;
            const double dx = (x - px) / 38.75, dy = (y - py) / 18.125;
            // The offsets are scaled per axis, so a circle here is a flat ellipse in the art:
            // where pondShape is 1, the excluded area reaches 50.375 pixels sideways and 23.5625
            // up or down. Comparing squares avoids a root per pixel.
            const double rho = 1.3 * pondShape(std::atan2(dy, dx));
            if (dx * dx + dy * dy > rho * rho) mask[i] = 1;
        }
    }
    return mask;
}

Scene::Scene(DioramaLayout layout, DioramaArt art) : m_layout(std::move(layout)), m_art(std::move(art)) {
    // When a key occurs twice, the first silhouette keeps it.
    for (int i = 0; i < int(m_art.silhouettes.size()); ++i)
        if (!m_silhouetteIndex.contains(m_art.silhouettes[size_t(i)].first))
            m_silhouetteIndex.insert(m_art.silhouettes[size_t(i)].first, i);
}

namespace {

// The islands painted last, by scene key: a page that is built again (the garden, each time it
// opens) finds its island painted while nothing on it changed. Two: the garden's and the card's.
struct Painted {
    QString key;
    DioramaLayout layout;
    DioramaArt art;
};
// Ordered from least to most recently used; build keeps that order by moving a found island to the
// back.
std::vector<Painted>& painted() {
    static std::vector<Painted> kept;
    return kept;
}
constexpr size_t kPaintedKept = 2;

}  // namespace

void Scene::forgetPainted() { painted().clear(); }

std::unique_ptr<Scene> Scene::build(const GardenSceneInputs& in) {
    const QString key = sceneKey(in);
    std::vector<Painted>& kept = painted();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->key != key) continue;
        // Taken out before the erase, which destroys the element and shifts those behind it.
        Painted hit = std::move(*it);
        kept.erase(it);
        // The scene gets copies, so this has to come before hit is moved back into the list.
        auto scene = std::make_unique<Scene>(hit.layout, hit.art);
        kept.push_back(std::move(hit));
        return scene;
    }
    OrderedMap<QString, int> spots;
    for (const auto& [kind, spot] : in.extras.spots) spots[kind] = spot;
    DioramaWorld world{DioramaLayout(in.plants, in.extras.bottles, spots)};
    for (const auto& [kind, count] : in.extras.animals) world.animals[kind] = count;
    world.season = in.ambience.season;
    world.christmas = in.ambience.christmas;
    for (const auto& [kind, level] : in.extras.obraLevels) world.obraLevels[kind] = level;
    for (const verdanel::Andamio& a : in.extras.andamios) world.andamios.push_back({a.kind, a.level, a.phase});
    world.adornos = in.extras.adornos;
    world.expeditionAway = in.extras.expeditionAway;
    for (const QString& id : in.hidden) world.hidden.insert(id);
    DioramaArt art = paintDiorama(world);
    // Stored as copies before the originals are moved into the new scene below.
    kept.push_back({key, world.layout, art});
    // Drops the one unused for longest: with A and B kept, asking for A gives B, A, and painting C
    // then leaves A, C.
    if (kept.size() > kPaintedKept) kept.erase(kept.begin());
    return std::make_unique<Scene>(std::move(world.layout), std::move(art));
}

const QImage& Scene::image(DioramaLight light) {
    auto& slot = m_images[size_t(light)];
    if (!slot) {
        std::vector<uint32_t> pixels = m_art.pixels(light);
        const uint32_t sea = m_art.seaColor(light);
        // Both conditions are needed: index 0 marks the sea, but a pixel whose graded colour
        // differs from the plain sea colour is kept visible.
        for (size_t i = 0; i < pixels.size(); ++i)
            if (m_art.indices[i] == 0 && pixels[i] == sea) pixels[i] = 0;
        slot = pixelsImage(pixels, m_art.width, m_art.height);
        ++m_imagesMade;
    }
    return *slot;
}

// The patch must be a valid index into the art's sway list. A negative direction takes the left
// lean, anything else the right one.
const QImage& Scene::sway(int patch, int direction, DioramaLight light) {
    const auto key = std::make_tuple(patch, direction, int(light));
    auto it = m_sway.find(key);
    if (it != m_sway.end()) return it->second;
    const SwayPatch& p = m_art.sway[size_t(patch)];
    const std::vector<uint32_t>& graded = m_art.palette.graded(light);
    std::vector<uint32_t> pixels(size_t(p.w) * size_t(p.h), 0);
    // Cells outside the patch and indices outside the palette are skipped and stay transparent.
    for (const auto& [cell, index] : direction < 0 ? p.left : p.right)
        if (cell >= 0 && size_t(cell) < pixels.size() && size_t(index) < graded.size()) pixels[size_t(cell)] = graded[size_t(index)];
    return m_sway.emplace(key, pixelsImage(pixels, p.w, p.h)).first->second;
}

const Silhouette* Scene::silhouette(const QString& key) const {
    const auto it = m_silhouetteIndex.constFind(key);
    return it == m_silhouetteIndex.constEnd() ? nullptr : &m_art.silhouettes[size_t(*it)].second;
}

const QImage* Scene::outline(const QString& key, uint32_t colour) {
    const auto cacheKey = std::make_pair(key, colour);
    auto it = m_outlines.find(cacheKey);
    if (it == m_outlines.end()) {
        // Stays empty for a key without a silhouette, and that is cached too, so the lookup isn't
        // repeated for each request.
        std::optional<QImage> made;
        if (const Silhouette* s = silhouette(key)) {
            // One extra pixel on each side makes room for the ring, so the image belongs at (s.x -
            // 1, s.y - 1) in the art.
            const int w = s->w + 2, h = s->h + 2;
            auto inside = [s](int c, int r) {
                return c >= 0 && r >= 0 && c < s->w && r < s->h && s->mask[size_t(r) * size_t(s->w) + size_t(c)] == 1;
            };
            std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0);
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c) {
                    const int mc = c - 1, mr = r - 1;
                    if (!inside(mc, mr) &&
                        (inside(mc - 1, mr) || inside(mc + 1, mr) || inside(mc, mr - 1) || inside(mc, mr + 1)))
                        pixels[size_t(r) * size_t(w) + size_t(c)] = colour;
                }
            made = pixelsImage(pixels, w, h);
        }
        it = m_outlines.emplace(cacheKey, std::move(made)).first;
    }
    return it->second ? &*it->second : nullptr;
}

const std::vector<uint8_t>& Scene::afloat() {
    if (!m_afloat) m_afloat = afloatMask(m_art);
    return *m_afloat;
}

const std::vector<uint8_t>& Scene::openWater() {
    // Calls afloat() rather than reading m_afloat, which may not have been made yet.
    if (!m_openWater) m_openWater = waterMask(m_art, m_layout, afloat());
    return *m_openWater;
}

bool Scene::isOpenWater(double x, double y) {
    const int64_t ix = floorToInt(x), iy = floorToInt(y);
    // Answers before the mask is indexed, so a point off the art can't read beyond it.
    if (ix < 0 || iy < 0 || ix >= m_art.width || iy >= m_art.height) return true;
    return openWater()[size_t(iy) * size_t(m_art.width) + size_t(ix)] == 1;
}

bool Scene::isAfloat(double x, double y) {
    const int64_t ix = floorToInt(x), iy = floorToInt(y);
    if (ix < 0 || iy < 0 || ix >= m_art.width || iy >= m_art.height) return false;
    return afloat()[size_t(iy) * size_t(m_art.width) + size_t(ix)] == 1;
}

// References and pointers to images got from this scene are invalid afterwards. The layout, the
// art and the two masks remain, so images can be made again on request; imagesMade goes on
// counting from where it was.
void Scene::dispose() {
    for (auto& image : m_images) image.reset();
    m_sway.clear();
    m_outlines.clear();
    m_seaField.clear();
    m_pendingField.reset();
    m_clouds.clear();
}

}  // namespace verdanel::diorama
