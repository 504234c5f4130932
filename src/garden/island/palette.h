#pragma once

#include "core/seasons.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace verdanel {
struct TreeSpecies;
}

namespace verdanel::island {

// The light moods of the island picture, in index order; `dia` is the ungraded light and the only
// light of portraits.
enum class DioramaLight { amanecer = 0, manana = 1, dia = 2, tarde = 3, atardecer = 4, noche = 5 };
inline constexpr int kLightCount = 6;

// How strongly the night lights glow in a light: noche 1, atardecer 0.45, amanecer 0.25, else 0.
double glowStrength(DioramaLight light);

struct BaseColor {
    const char* key;
    uint32_t rgb;
};

// The channel-wise blend of two RGB colours, t = 0 giving a and 1 giving b.
uint32_t _mix(uint32_t a, uint32_t b, double t);

// The 111 named base colours in palette order (ramps numbered from dark 0 to light).
const std::vector<BaseColor>& baseColors();
// The base colour of a key, or -1 when the key has none.
int64_t baseColor(const QString& key);
// The season's replacement colours (keys keep their places in the palette).
const std::vector<BaseColor>& seasonColors(Season season);

// The colours of one picture: at most 256 named entries, entry 0 always "sea1". A key keeps its
// index and first colour for the palette's life.
class Palette {
public:
    static constexpr int kMaxEntries = 256;

    // The 111 base keys with the season's colours, "sea1" first.
    explicit Palette(Season season);

    // The key's index; a new key is appended with the colour, unless the palette is full, when the
    // index of "q2" answers and nothing is added.
    int add(const QString& key, uint32_t rgb);
    // The key's index, or 0 (the "sea1" entry) when absent; never adds.
    int index(const QString& key) const;
    // Whether the entry is one of the water colours ("sea0".."sea6", "dp0".."dp2", "sh0".."sh2").
    bool isSeaKey(int index) const;

    int size() const { return static_cast<int>(colors_.size()); }
    const QStringList& keys() const { return keys_; }
    const std::vector<uint32_t>& colors() const { return colors_; }

    // The entries graded for a light as opaque ARGB, made once per light and kept.
    const std::vector<uint32_t>& graded(DioramaLight light) const;
    // The grading of one entry (RGB in, RGB out).
    static uint32_t grade(const QString& key, uint32_t rgb, DioramaLight light);

    // A species' six foliage tones, darkest first, under the keys "<species>0".."<species>5"; and
    // its fruit colour under "<species>a". Added on first use; later calls only look them up.
    std::array<int, 6> speciesRamp(const TreeSpecies& species);
    int accent(const TreeSpecies& species);

private:
    QStringList keys_;
    std::vector<uint32_t> colors_;
    QHash<QString, int> slots_;
    // Filled on first request per light; painting is over by then, so the palette no longer grows.
    mutable std::array<std::shared_ptr<const std::vector<uint32_t>>, kLightCount> gradedTables_{};
};

}  // namespace verdanel::island
