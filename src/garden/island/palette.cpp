/*
 * Builds the indexed colour table of one picture and tints it for the time of day. The base list
 * is copied, the season's replacements are written over it by key, and the result is added entry
 * by entry, so a key's position becomes the index that pixels refer to. Tree species append their
 * own tones later through the same add. Grading leaves the stored colours alone: it computes a
 * separate ARGB table per light from key and colour, caches it, and keeps the same indices.
 * Entries therefore have to be in place before the first grading is asked for.
 */
#include "garden/island/palette.h"

#include "garden/island/conventions.h"
#include "garden/model/tree_species.h"

namespace verdanel::island {

double glowStrength(DioramaLight light) {
    switch (light) {
    case DioramaLight::noche: return 1.0;
    // Steps down from night through dusk to dawn; manana, dia and tarde fall to the default and
    // give no glow.
    case DioramaLight::atardecer: return 0.45;
    case DioramaLight::amanecer: return 0.25;
    default: return 0.0;
    }
}

// The order here fixes the indices handed out by the constructor, so inserting an entry in the
// middle shifts the later ones. Keys have to stay unique, because add ignores the colour of a key
// it already holds.
const std::vector<BaseColor>& baseColors() {
    static const std::vector<BaseColor> colors = {
        {"sea0", 0x1C5583}, {"sea1", 0x226695}, {"sea2", 0x2A79A5}, {"sea3", 0x338DB2},
        {"sea4", 0x46A9BF}, {"sea5", 0x6CC6C4}, {"sea6", 0xA8E4D3}, {"foam", 0xE6F7EE},
        {"spark", 0xFFFFFF}, {"dp0", 0x153E6E}, {"dp1", 0x1D6F84}, {"dp2", 0x3790B4},
        {"sh0", 0x47A9B6}, {"sh1", 0x77C9BF}, {"sh2", 0xB2DCBB}, {"g0", 0x2E5E34},
        {"g1", 0x3F7A3A}, {"g2", 0x4F9A43}, {"g3", 0x6CB94E}, {"g4", 0x8FD164},
        {"g5", 0xBFE68A}, {"e0", 0x3A2420}, {"e1", 0x5A3828}, {"e2", 0x7A4D33},
        {"e3", 0x9A6A44}, {"e4", 0xB98A5C}, {"sa0", 0xB98F57}, {"sa1", 0xD9B779},
        {"sa2", 0xF1DBA0}, {"sa3", 0xFFF0C4}, {"st0", 0x3F444C}, {"st1", 0x5E646E},
        {"st2", 0x858C95}, {"st3", 0xB0B6BC}, {"st4", 0xD8DCDC}, {"w0", 0x3E2618},
        {"w1", 0x5C3A22}, {"w2", 0x8A5A35}, {"w3", 0xB07A4A}, {"w4", 0xD3A26A},
        {"t0", 0x2A1810}, {"t1", 0x4A2C1C}, {"t2", 0x6E4530}, {"t3", 0x8E6040},
        {"o0", 0x173D2C}, {"o1", 0x245A36}, {"o2", 0x357C3E}, {"o3", 0x4F9C45},
        {"o4", 0x7CC05A}, {"o5", 0xB4E07C}, {"bt0", 0x6B665C}, {"bt1", 0xB9B3A3},
        {"bt2", 0xE9E4D6}, {"bt3", 0xFBF8EE}, {"r0", 0x5A1F1C}, {"r1", 0x8E3328},
        {"r2", 0xBD4B33}, {"r3", 0xE0714A}, {"h0", 0x8A7A62}, {"h1", 0xC9B896},
        {"h2", 0xEFE2C2}, {"h3", 0xFFF6DD}, {"fy", 0xFFD75E}, {"fw", 0xFFF6E0},
        {"fp", 0xA98AE0}, {"fr", 0xE5565B}, {"fo", 0xF39A3D}, {"fb", 0x7FC4EE},
        {"ink", 0x1F1A1C}, {"white", 0xFBFBF4}, {"grey", 0x9AA3AB}, {"beak", 0xF0A23A},
        {"cloud0", 0x9FB9CF}, {"cloud1", 0xCFE0EA}, {"cloud2", 0xF4F9FB}, {"glow0", 0xFFB347},
        {"glow1", 0xFFE08A}, {"glow2", 0xFFF8D8}, {"fly", 0xE8FF8A}, {"window", 0x6F8FA8},
        {"smoke0", 0xC8CCD0}, {"smoke1", 0xEEF0F0}, {"s0", 0x9FB3C4}, {"s1", 0xC6D4DE},
        {"s2", 0xE6EEF3}, {"s3", 0xFFFFFF}, {"ice0", 0x6F9FBD}, {"ice1", 0x93C2DA},
        {"ice2", 0xB5DCEC}, {"ice3", 0xE4F5FB}, {"z0", 0x3A2416}, {"z1", 0x5E3A1E},
        {"z2", 0x8A5228}, {"z3", 0xB06E34}, {"z4", 0xCF8C48}, {"z5", 0xE6B070},
        {"y0", 0x3E3A1E}, {"y1", 0x5E5A2A}, {"y2", 0x807A38}, {"y3", 0xA09A4C},
        {"y4", 0xBDB664}, {"y5", 0xD8D088}, {"q0", 0x4A4D52}, {"q1", 0x62666C},
        {"q2", 0x7B8087}, {"q3", 0x969BA1}, {"q4", 0xB2B6BB}, {"q5", 0xCFD2D5},
        {"bot0", 0x2F6B5A}, {"bot1", 0x5AA58A}, {"bot2", 0xBFE8D8},
    };
    return colors;
}

// The result is wider than a colour so that -1 cannot be mistaken for one: even 0xFFFFFFFF would
// come back as a positive number. The hash is built from the base list on the first call; the
// season plays no part here.
int64_t baseColor(const QString& key) {
    static const QHash<QString, uint32_t> byKey = [] {
        QHash<QString, uint32_t> map;
        for (const auto& c : baseColors()) map.insert(QString::fromLatin1(c.key), c.rgb);
        return map;
    }();
    auto it = byKey.constFind(key);
    return it == byKey.constEnd() ? -1 : static_cast<int64_t>(*it);
}

const std::vector<BaseColor>& seasonColors(Season season) {
    static const std::vector<BaseColor> winter = {
        {"g0", 0x8AA0B0}, {"g1", 0xA9BCCB}, {"g2", 0xC8D6E0}, {"g3", 0xE2EBF0}, {"g4", 0xF2F6F8},
        {"g5", 0xFFFFFF}, {"sea0", 0x18476E}, {"sea1", 0x1D5680}, {"sea2", 0x246890},
        {"sea3", 0x2C7A9C}, {"dp0", 0x13375C}, {"dp1", 0x1B6070}, {"dp2", 0x2F7D9A},
    };
    // Spring has nothing to replace, so the base colours are the spring colours.
    static const std::vector<BaseColor> spring = {};
    static const std::vector<BaseColor> summer = {
        {"g0", 0x3A5E2C}, {"g1", 0x4F7C34}, {"g2", 0x689C3C}, {"g3", 0x8BB84A}, {"g4", 0xB0CF5E},
        {"g5", 0xD8E48A},
    };
    static const std::vector<BaseColor> autumn = {
        {"g0", 0x4A4A26}, {"g1", 0x6A6A30}, {"g2", 0x8C873A}, {"g3", 0xB0A64A}, {"g4", 0xCDBF62},
        {"g5", 0xE6D68A}, {"o0", 0x3E2A14}, {"o1", 0x6A4A1E}, {"o2", 0x9A6224}, {"o3", 0xC27E2C},
        {"o4", 0xE0A040}, {"o5", 0xF2C86A},
    };
    switch (season) {
    case Season::winter: return winter;
    case Season::summer: return summer;
    case Season::autumn: return autumn;
    case Season::spring: break;
    }
    return spring;
}

// Replacements go into a copy before anything is added, since add would keep the first colour of a
// key and drop the seasonal one. A replacement whose key is not in the base list matches nothing
// and has no effect.
Palette::Palette(Season season) {
    std::vector<BaseColor> copy = baseColors();
    for (const auto& over : seasonColors(season)) {
        for (auto& c : copy) {
            if (qstrcmp(c.key, over.key) == 0) c.rgb = over.rgb;
        }
    }
    // Puts "sea1" at index 0, the answer index gives for an unknown key. The second loop meets
    // "sea1" again and add merely returns 0, so "sea0" gets 1, "sea2" 2 and "sea3" 3.
    for (const auto& c : copy) {
        if (qstrcmp(c.key, "sea1") == 0) add(QStringLiteral("sea1"), c.rgb);
    }
    for (const auto& c : copy) add(QString::fromLatin1(c.key), c.rgb);
}

int Palette::add(const QString& key, uint32_t rgb) {
    auto it = slots_.constFind(key);
    if (it != slots_.constEnd()) return *it;
    // A full table answers with an existing grey, so callers still get an index they can use. The
    // known-key test comes first, which keeps old keys working when the table is full.
    if (size() >= kMaxEntries) return slots_.value(QStringLiteral("q2"), 0);
    const int i = size();
    // Name, colour and slot must grow together: the same index reads keys_ and colors_, and slots_
    // leads back to it.
    keys_.append(key);
    // Drops the top byte, which graded later fills with full opacity.
    colors_.push_back(rgb & 0xFFFFFFu);
    slots_.insert(key, i);
    return i;
}

int Palette::index(const QString& key) const { return slots_.value(key, 0); }

// Goes by name and not by colour, so water stays water after a seasonal recolouring. The range
// test guards the list access below.
bool Palette::isSeaKey(int index) const {
    if (index < 0 || index >= size()) return false;
    static const QStringList water = {"sea0", "sea1", "sea2", "sea3", "sea4", "sea5", "sea6",
                                      "dp0",  "dp1",  "dp2",  "sh0",  "sh1",  "sh2"};
    return water.contains(keys_[index]);
}

namespace {

// The clamp is needed because the gradings can overshoot: white in the manana light has a blue of
// 1.04 * 255 = 265.2, which must end at 255 and not spill into the next channel.
int channel(double v) { return static_cast<int>(clampD(roundHalfAway(v), 0, 255)); }

bool keepsNightLight(const QString& key) {
    static const QStringList bright = {"white", "spark", "foam", "cloud2", "st4", "s3", "s2"};
    return bright.contains(key);
}

}  // namespace

// Light sources keep their colour in every light, and a window switches to a lit colour at dawn,
// dusk and night. In manana and tarde a window is graded like an ordinary surface.
uint32_t Palette::grade(const QString& key, uint32_t rgb, DioramaLight light) {
    if (light == DioramaLight::dia) return rgb;
    if (key == u"glow0" || key == u"glow1" || key == u"glow2" || key == u"fly") return rgb;
    if (key == u"window") {
        if (light == DioramaLight::amanecer) return 0xF2C882;
        if (light == DioramaLight::atardecer) return 0xFFE096;
        if (light == DioramaLight::noche) return 0xFFD27A;
    }
    const double R = (rgb >> 16) & 0xFF;
    const double G = (rgb >> 8) & 0xFF;
    const double B = rgb & 0xFF;
    // The weights add up to 1, so L runs from 0 for black to 1 for white and D is its complement.
    // Most moods below use them to fade between a gain for bright colours and one for dark ones.
    // At amanecer black has L = 0 and D = 1 and becomes (8, 10, 40), a bluish dark.
    const double L = (0.3 * R + 0.59 * G + 0.11 * B) / 255.0;
    const double D = 1.0 - L;
    double r = R, g = G, b = B;
    switch (light) {
    case DioramaLight::amanecer:
        r = R * (0.94 * L + 0.64 * D) + 26 * L + 8;
        g = G * (0.84 * L + 0.62 * D) + 12 * L + 10;
        b = B * (0.88 * L + 0.9 * D) + 28 * D + 12;
        break;
    case DioramaLight::manana:
        r = 0.97 * R + 4 * L;
        g = 1.01 * G + 3 * L;
        b = 1.04 * B + 6 * D;
        break;
    case DioramaLight::tarde:
        r = R * (1.06 * L + 0.96 * D) + 10 * L;
        g = G * (0.98 * L + 0.9 * D) + 4 * L;
        b = B * (0.86 * L + 0.92 * D) + 4 * D;
        break;
    case DioramaLight::atardecer:
        r = R * (1.08 * L + 0.8 * D) + 20 * L;
        g = G * (0.88 * L + 0.66 * D) + 6 * L;
        b = B * (0.68 * L + 0.9 * D) + 18 * D;
        break;
    case DioramaLight::noche:
        // Night uses fixed gains instead of L and D. "ink" (31, 26, 28) gives 19.3, 27.88 and 56,
        // so (19, 28, 56); the listed bright keys keep about twice as much of their red.
        if (keepsNightLight(key)) {
            r = 0.55 * R + 20;
            g = 0.62 * G + 28;
            b = 0.7 * B + 50;
        } else {
            r = 0.3 * R + 10;
            g = 0.38 * G + 18;
            b = 0.5 * B + 42;
        }
        break;
    case DioramaLight::dia: break;
    }
    return (static_cast<uint32_t>(channel(r)) << 16) | (static_cast<uint32_t>(channel(g)) << 8) |
           static_cast<uint32_t>(channel(b));
}

// The first request for a light writes the cache although the method is const. The table has the
// length the palette had at that moment, so an entry added afterwards would have no graded colour
// in it.
const std::vector<uint32_t>& Palette::graded(DioramaLight light) const {
    auto& slot = gradedTables_[static_cast<size_t>(light)];
    if (!slot) {
        auto table = std::make_shared<std::vector<uint32_t>>(colors_.size());
        for (size_t i = 0; i < colors_.size(); ++i) {
            (*table)[i] = 0xFF000000u | grade(keys_[static_cast<int>(i)], colors_[i], light);
        }
        slot = std::move(table);
    }
    return *slot;
}

// Works on the low 24 bits and returns the top byte as zero. Black to white at t = 0.2 gives 255 *
// 0.2 = 51 in each channel, hence 0x333333.
uint32_t _mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= static_cast<uint32_t>(clampD(roundHalfAway(ca * (1 - t) + cb * t), 0, 255)) << shift;
    }
    return out;
}

// Three tones are the species' own; two darker ones are mixed towards a greenish shadow and one
// lighter towards white. A dark of 0x204020 gives a first tone of 24.8, 46 and 24.8, so 0x192E19.
std::array<int, 6> Palette::speciesRamp(const TreeSpecies& species) {
    constexpr uint32_t kShadow = 0x101810;
    const uint32_t dark = species.dark & 0xFFFFFFu, mid = species.mid & 0xFFFFFFu, light = species.light & 0xFFFFFFu;
    const uint32_t tones[6] = {_mix(dark, kShadow, 0.45), _mix(dark, kShadow, 0.2), dark, mid, light,
                               _mix(light, 0xFFFFFF, 0.35)};
    std::array<int, 6> ramp{};
    // The species key must not form a base key with its digit: "o" would get the existing "o0" to
    // "o5" back instead of its own tones.
    for (int i = 0; i < 6; ++i) ramp[size_t(i)] = add(species.key + QString::number(i), tones[i]);
    return ramp;
}

int Palette::accent(const TreeSpecies& species) { return add(species.key + u'a', species.accent & 0xFFFFFFu); }

}  // namespace verdanel::island
