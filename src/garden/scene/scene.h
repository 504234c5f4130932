#pragma once

#include "core/daylight.h"
#include "garden/island/diorama_art.h"
#include "garden/island/diorama_layout.h"
#include "garden/model/garden_screen.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace verdanel {
class Clock;
}

// The live island's scene: what one scene key caches (layout, raster, the island image of each
// light, the crown, outline and water masks) and the light mood of the present moment.
namespace verdanel::diorama {

using island::DioramaArt;
using island::DioramaLayout;
using island::DioramaLight;

// The light mood of a moment of the day.
DioramaLight lightOf(DayMoment moment);
// The light mood of the present moment under the user's daylight setting.
DioramaLight dioramaLightNow(const DaylightSetting& daylight, const Clock& clock);

// The text form of everything on the island besides the trees: equal contents in equal order give
// equal text, any change changes it.
QString extrasSignature(const DioramaExtras& extras);
// The key of the island raster: the trees in order, the season, Christmas, the extras and the
// dimmed trees in order. Selection, label, insets, daylight and callbacks are not part of it.
QString sceneKey(const GardenSceneInputs& in);

// An image of width x height from row-major ARGB values (0 is transparent), ready to be drawn.
QImage pixelsImage(const std::vector<uint32_t>& pixels, int width, int height);

// The pier's and the sailboat's silhouettes grown by one pixel to the four sides.
std::vector<uint8_t> afloatMask(const DioramaArt& art);
// Where sea life may be drawn: sea pixels off the afloat mask and outside 1.3 times the pond.
std::vector<uint8_t> waterMask(const DioramaArt& art, const DioramaLayout& layout, const std::vector<uint8_t>& afloat);

// The geometry of one cloud shape: its image size and its ellipses (cx, cy, rx, ry), upper lobes
// first, in image coordinates.
struct CloudShape {
    int width = 0;
    int height = 0;
    std::vector<std::array<double, 4>> blobs;
};

// Everything cached for one scene key. Images are made on first use and go with the scene.
class Scene {
public:
    Scene(DioramaLayout layout, DioramaArt art);
    // Lays the island out, describes the world and paints it; an island of the same key as one of
    // the last painted is taken from it instead.
    static std::unique_ptr<Scene> build(const GardenSceneInputs& in);
    // Forgets the islands painted so far (their window is gone).
    static void forgetPainted();

    const DioramaLayout& layout() const { return m_layout; }
    const DioramaArt& art() const { return m_art; }

    // The island picture of a light: untouched sea pixels transparent, made once per light.
    const QImage& image(DioramaLight light);
    // How many light pictures have been made so far.
    int imagesMade() const { return m_imagesMade; }
    // The crown of sway patch `patch` leaning one pixel left (-1) or right (+1).
    const QImage& sway(int patch, int direction, DioramaLight light);
    // The one-pixel ring around a silhouette in an ARGB colour; null when the key has none.
    const QImage* outline(const QString& key, uint32_t colour);
    // The silhouette of a key, or null.
    const island::Silhouette* silhouette(const QString& key) const;

    const std::vector<uint8_t>& afloat();
    const std::vector<uint8_t>& openWater();
    // Everything outside the art is open sea and not afloat.
    bool isOpenWater(double x, double y);
    bool isAfloat(double x, double y);

    // The coarse sea colour field of half-second frame k: one pixel per 4 x 4 art cell, for the cells
    // from (col0, row0), cols x rows of them. Kept until evicted by a later request.
    const QImage& seaField(int k, int col0, int row0, int cols, int rows, DioramaLight light);
    int seaFieldImages() const { return int(m_seaField.size()); }
    // Works ahead on a frame not asked for yet: its rows up to the share given (0..1) are made now,
    // so that the request that comes half a second later finds most of the work done.
    void prepareSeaField(int k, int col0, int row0, int cols, int rows, DioramaLight light, double share);
    bool hasSeaField(int k) const;

    // Cloud shapes are shared by every scene and made once per run.
    static const CloudShape& cloudShape(int index);
    static int cloudSize(int index) { return cloudShape(index).width; }
    // The lit cloud or its shadow for a light, made once per scene.
    const QImage& cloud(int index, bool shadow, DioramaLight light);

    // Frees every image.
    void dispose();

private:
    DioramaLayout m_layout;
    DioramaArt m_art;
    QHash<QString, int> m_silhouetteIndex;
    std::array<std::optional<QImage>, island::kLightCount> m_images;
    std::map<std::tuple<int, int, int>, QImage> m_sway;
    std::map<std::pair<QString, uint32_t>, std::optional<QImage>> m_outlines;
    std::map<std::tuple<int, int, int, int, int, int>, QImage> m_seaField;
    struct PendingField {
        std::tuple<int, int, int, int, int, int> key;
        std::vector<uint32_t> pixels;
        int rowsDone = 0;
    };
    std::optional<PendingField> m_pendingField;
    void seaFieldRows(PendingField& field, int upTo);
    std::map<std::tuple<int, bool, int>, QImage> m_clouds;
    std::optional<std::vector<uint8_t>> m_afloat;
    std::optional<std::vector<uint8_t>> m_openWater;
    int m_imagesMade = 0;
};

}  // namespace verdanel::diorama
