#include "garden/island/obra_portrait.h"

#include "garden/island/animal_sprites.h"
#include "garden/island/noise.h"
#include "garden/island/painter.h"

#include <cmath>

namespace verdanel::island {

namespace {

// The market sells herds of at most four; a group never draws more than this many, so a corrupt
// level cannot make the patch span millions of columns.
constexpr int kMaxGroup = 8;

}  // namespace

void Painter::_animalGroup(int x, int y, const QString& kind, int count) {
    const AnimalSprite* sprite = animalSprite(kind);
    if (!sprite) return;
    count = std::clamp(count, 0, kMaxGroup);
    const QStringList& frame = sprite->frames[0];
    const int w = frame.isEmpty() ? 0 : static_cast<int>(frame[0].size());
    const int h = static_cast<int>(frame.size());
    const int s = w + 3;
    // The patch: a noisy ellipse with a darker rim and a few specks; ducks stand on water.
    const bool water = kind == u"patos";
    const int edge = k(water ? QStringLiteral("sea4") : QStringLiteral("g1"));
    const int speck = k(water ? QStringLiteral("sea6") : QStringLiteral("g3"));
    const int plain = k(water ? QStringLiteral("sea5") : QStringLiteral("g2"));
    const double r = count * s / 2.0 + 2;
    for (int i = y - 5; i <= y + 5; ++i) {
        const double e = ((i - y - 1) / 3.5) * ((i - y - 1) / 3.5);
        for (int j = ifloor(x - r - 2); j <= x + r + 2; ++j) {
            const double v = _vnoise(j, i, 5, 3);
            const double f = ((j - x) / r) * ((j - x) / r) + e + (v - 0.5) * 0.3;
            if (f > 1) continue;
            if (f > 0.7) put(j, i, edge);
            else if (_vnoise(j, i, 6, 2.5) > 0.62) put(j, i, speck);
            else put(j, i, plain);
        }
    }
    // The animals side by side, every second one turned round and a little lower.
    for (int n = 0; n < count; ++n) {
        const int left = x + s * n - (count * s) / 2;
        const int top = y - h + (n % 2 == 1 ? 3 : 0);
        QStringList rows = frame;
        if (n % 2 == 1) {
            for (QString& row : rows) std::reverse(row.begin(), row.end());
        }
        stamp(left, top, rows, sprite->legend);
    }
}

DioramaArt paintObraPortrait(const QString& kind, int level, Season season) {
    Painter p(kObraPortraitWidth, kObraPortraitHeight, season, kObraPortraitSeed, true);
    // The stage's top surface: lets ground-bound marks land; no ground is painted.
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const double u = (x - 60) / 52.5, v = (y - 78) / 16.25;
            if (u * u + v * v <= 1) p.top[size_t(p.cell(x, y))] = 1;
        }
    }
    // A hint of water under the pier and the sailboat: three dashed lines with a foam fleck each dash.
    if (kind == u"muelle" || kind == u"velero") {
        const int sea3 = p.k(QStringLiteral("sea3")), foam = p.k(QStringLiteral("foam"));
        const int lines[][3] = {{73, 13, 43}, {81, 70, 108}, {88, 28, 88}};
        for (const auto& [row, first, last] : lines) {
            for (int c = first; c <= last; ++c) {
                const int u = (c - first) % 8;
                if (u == 0 || u == 1 || u == 3 || u == 4) p.put(c, row, sea3);
                else if (u == 2) p.put(c, row - 1, foam);
            }
        }
    }
    if (kind == u"casa") p._house(60, 75, level, false);
    else if (kind == u"muelle") p._pier(35, 69, level, 0.4886921905584123);  // 28 degrees
    else if (kind == u"velero") p._sailboat(60, 78);
    else if (kind == u"huerto") p._veggies(60, 75);
    else if (kind == u"colmenas") p._hives(60, 75);
    else if (kind == u"farolillos") {
        for (int x : {42, 60, 78}) p._lantern(x, 78);
    } else if (kind == u"molino") p._mill(60, 75);
    else if (kind == u"faro") p._lighthouse(60, 75);
    else if (kind == u"terraza") p._terrace(60, 73);
    else if (animalSprite(kind)) {
        const bool alone = kind == u"gato" || kind == u"caballo";
        // Twice the level, computed wide so that no level overflows; the group caps it.
        const int64_t herd = 2 * int64_t(level);
        p._animalGroup(60, 78, kind, alone ? 1 : int(std::clamp<int64_t>(herd, -1, 1 << 20)));
    }
    p.drainQueue();
    return std::move(p.art);
}

}  // namespace verdanel::island
