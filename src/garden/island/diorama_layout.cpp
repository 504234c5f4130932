/*
 * Decides where things stand on the island and how high the ground is under them. The constructor
 * places plants and works on flat ground, records clearance discs, and then lifts the points by
 * the terrain, which those discs level. A terrain query joins a column part and a row part, so a
 * grid can reuse both. Queries leave their results in shared members that the next query
 * overwrites, so read them at once. Beach span and per-column tables are filled on first use.
 */
#include "garden/island/diorama_layout.h"

#include "core/stable_hash.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace verdanel::island {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kTableSize = 4096;
// The camera's yaw of 25 degrees, shared with the work renderer.
const double kCamCos = std::cos(0.4363323129985824);
const double kCamSin = std::sin(0.4363323129985824);

// Samples f at 4097 angles from -pi to pi, both ends included. The extra last entry lets readAt
// use entry i + 1 without a check.
template <typename F>
std::vector<double> tabulate(F f) {
    std::vector<double> t(kTableSize + 1);
    for (int i = 0; i <= kTableSize; ++i) t[static_cast<size_t>(i)] = f(i * 2 * kPi / kTableSize - kPi);
    return t;
}

// An angle's place in the tables: the entry and the position u of the angle (u - i past it).
struct TablePlace {
    size_t i;
    double u;
};

// Expects an angle from -pi to pi, as atan2 gives it; the tables do not wrap. Angle 0 gives u =
// 2048. At pi, u is 4096 but the entry is held at 4095, so readAt weighs the last sample with 1.
TablePlace tablePlace(double theta) {
    const double u = (theta + kPi) / (2 * kPi) * kTableSize;
    // Clamping before the floor picks the same entry and keeps the conversion in range.
    return {static_cast<size_t>(ifloor(clampD(u, 0, kTableSize - 1))), u};
}

double readAt(const std::vector<double>& t, TablePlace at) {
    return t[at.i] + (t[at.i + 1] - t[at.i]) * (at.u - static_cast<double>(at.i));
}

double readTable(const std::vector<double>& t, double theta) { return readAt(t, tablePlace(theta)); }

const std::vector<double>& coastTable() {
    static const std::vector<double> t = tabulate(_coastExact);
    return t;
}
const std::vector<double>& capeTable() {
    static const std::vector<double> t = tabulate(_capeExact);
    return t;
}

}  // namespace

// Whole multiples of t make the outline close after a full turn. The amplitudes add up to 0.25, so
// the factor stays between 0.75 and 1.25.
double pondShape(double t) {
    return 1 + 0.11 * std::sin(2 * t + 0.6) + 0.07 * std::sin(3 * t + 2.1) + 0.045 * std::sin(5 * t + 0.3) +
           0.025 * std::sin(7 * t + 1.7);
}

// Signed angle from the cape's direction at 0.05, brought into -pi to pi: theta = 0 first gives
// about 6.23 and then -0.05.
double _angleDiff(double theta) {
    double m = mod(theta - 0.05, 2 * kPi);
    if (m > kPi) m -= 2 * kPi;
    return m;
}

double _coastExact(double theta) {
    const double d = _angleDiff(theta);
    return 1 + 0.06 * std::sin(3 * theta + 1.1) + 0.045 * std::sin(5 * theta + 2.3) +
           0.022 * std::sin(9 * theta + 0.4) + 0.16 * std::exp(-((d / 0.24) * (d / 0.24)));
}

// Weight 1 in the cape's direction, falling to about 0.37 at 0.3 radians to either side.
double _capeExact(double theta) {
    const double d = _angleDiff(theta);
    return std::exp(-((d / 0.3) * (d / 0.3)));
}

double coastRadius(double theta) { return readTable(coastTable(), theta); }
double capeWeight(double theta) { return readTable(capeTable(), theta); }

// Three choices of spot for each kind: angles for the kinds set on the coast, but a sideways
// offset for muelle, which the constructor scales by 1.25. casa must stay ahead of terraza, whose
// ground point is derived from casa's.
const std::vector<SpotRow>& spotTable() {
    static const std::vector<SpotRow> rows = {
        {"casa", {1.3, 1.05, 1.52}},        {"terraza", {0, 0, 0}},
        {"huerto", {-2.15, -2.45, -1.85}},  {"colmenas", {-2.75, -2.95, -2.55}},
        {"molino", {-0.85, -1.15, -0.55}},  {"muelle", {0, -14, 14}},
        {"farolillos", {0, 0, 0}},          {"velero", {0, 0, 0}},
        {"faro", {0.05, -0.08, 0.18}},
    };
    return rows;
}

double DioramaLayout::sizeOf(PlantStage stage) {
    switch (stage) {
    case PlantStage::seed: return 0.3;
    case PlantStage::sprout: return 0.36;
    case PlantStage::seedling: return 0.43;
    case PlantStage::sapling: return 0.51;
    case PlantStage::young: return 0.59;
    case PlantStage::tree: return 0.67;
    case PlantStage::complete:
    case PlantStage::harvested: return 1.0;
    }
    return 0.3;
}
double DioramaLayout::sizeOf(const GardenPlant& plant) { return sizeOf(plant.stage); }

namespace {

// The minimum of 163 holds for grids of 5 and 7, which would give 115 and 161; 9 gives 207 and 11
// gives 253.
int radiusFor(int n) { return std::max(163, iround(n * 35 / 2.0 / 0.7 * 0.92)); }

}  // namespace

bool DioramaLayout::isPondCell(int col, int row) const {
    for (const QPoint& c : pondCells) {
        if (c.x() == col && c.y() == row) return true;
    }
    return false;
}

// Counts the even-parity cells that a grid of this size would offer. It runs before n, the radii
// and the pond cells are set, so it repeats their formulas; a change to the pond, the zone or
// radiusFor must keep them in step.
int DioramaLayout::_alternate(int cells) const {
    const double R = radiusFor(cells);
    const int u = cells / 2;
    int count = 0;
    for (int row = 0; row < cells; ++row) {
        for (int col = 0; col < cells; ++col) {
            const bool pond = (col == u + 1 || col == u + 2) && row >= u - 2 && row <= u;
            if (pond || mod(col + row, 2) != 0) continue;
            const double a = (col - cells / 2.0 + 0.5) * 35 / R;
            const double b = (row - cells / 2.0 + 0.5) * 17.5 / (R / 2);
            // 0.49 is 0.7 squared: the cell's centre must lie within 70 % of the island's radii.
            if (a * a + b * b <= 0.49) ++count;
        }
    }
    return count;
}

// Takes fractions, so a point between cells can be asked for as well. With n = 11, column 5 gives
// 5 - 5.5 + 0.5 = 0 and lies exactly on cx.
QPointF DioramaLayout::cellCenter(double col, double row) const {
    return {cx + (col - n / 2.0 + 0.5) * 35, cy + (row - n / 2.0 + 0.5) * 17.5};
}

bool DioramaLayout::_inZone(int col, int row) const {
    const QPointF c = cellCenter(col, row);
    const double a = (c.x() - cx) / rx, b = (c.y() - cy) / ry;
    return a * a + b * b <= 0.49;
}

// Lists the usable cells in order of preference. Even parity comes first, like one colour of a
// chessboard, so plants get free neighbours until that colour runs out. Growing plants then prefer
// the middle and harvested ones the rim.
std::vector<QPoint> DioramaLayout::_rank(bool harvestedPass) const {
    struct Ranked {
        QPoint cell;
        int parity;
        int distance;
        qint64 hash;
    };
    std::vector<Ranked> cells;
    const int half = n / 2;
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            if (isPondCell(col, row) || !_inZone(col, row)) continue;
            // Parity, distance and hash all use offsets from the middle cell, so two cells keep
            // their relative order when the grid size changes.
            const int dc = col - half, dr = row - half;
            const int d2 = dc * dc + dr * dr;
            // Negating the squared distance makes the same ascending sort put the farthest cells
            // first.
            cells.push_back({QPoint(col, row), mod(dc + dr, 2), harvestedPass ? -d2 : d2,
                             stableHash(QString::number(dc) + QChar(0x00B7) + QString::number(dr))});
        }
    }
    stableSort(cells, [](const Ranked& a, const Ranked& b) {
        if (a.parity != b.parity) return a.parity < b.parity;
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.hash < b.hash;
    });
    std::vector<QPoint> out;
    out.reserve(cells.size());
    for (const Ranked& r : cells) out.push_back(r.cell);
    return out;
}

// Turns a shore slope on the screen into a yaw, doubling dy because ground depth is drawn at half
// height. A level shore gives -25 degrees, which cancels the camera's yaw; the result is held
// between -70 and 20 degrees.
double DioramaLayout::_yawAcross(double dy, double dx) {
    const double f = dy / dx * 2;
    const double A = kCamCos - f * kCamSin;
    const double B = kCamSin + f * kCamCos;
    return clampD(std::atan2(-B, A), -1.2217304763960306, 0.3490658503988659);
}

// Turns the offset (34, -48) by the pier's yaw, then by the camera's, and halves the depth. With
// pierYaw = 0 the point lies 64 pixels right of and 18 below the anchor. The muelle anchor and
// pierYaw must be set first.
QPoint DioramaLayout::pierPoint() const {
    const double c = std::cos(pierYaw), s = std::sin(pierYaw);
    const double d = 34 * c + 48 * s;
    const double e = 34 * s - 48 * c;
    const QPoint a = anchors.value(QStringLiteral("muelle"));
    return {iround(a.x() + (d * kCamCos - e * kCamSin) * 1.25),
            iround(a.y() - (d * kCamSin + e * kCamCos) * 0.5 * 1.25)};
}

bool DioramaLayout::onCape(double x, double y) const {
    return x > cx + 0.84 * rx && std::abs(y - cy) < 0.52 * ry;
}

// The steps build on each other: the geometry needs n, ranking needs the pond cells, lifting needs
// all discs, and the boat needs the pier's anchor and yaw.
DioramaLayout::DioramaLayout(const QList<GardenPlant>& given, int bottleCount, const OrderedMap<QString, int>& spots) {
    // 1. Grid size.
    const double p = given.size();
    // The fallback when no smaller grid has 1.5 cells per plant. A grid of 5 offers 10 cells,
    // enough for 6 plants (9) but not for 7 (10.5).
    n = 11;
    for (int candidate : {5, 7, 9}) {
        if (_alternate(candidate) >= 1.5 * p) {
            n = candidate;
            break;
        }
    }
    // 2. Geometry.
    rx = radiusFor(n);
    ry = rx / 2;
    width = 2 * rx + 238;
    height = 2 * ry + 231;
    cx = width / 2;
    cy = 100 + ry;
    // 3. Pond.
    const int u = n / 2;
    for (int col : {u + 1, u + 2})
        for (int row : {u - 2, u - 1, u}) pondCells.emplace_back(col, row);
    const QPointF pg = cellCenter(u + 1.5, u - 1.5);
    pondGround = QPoint(iround(pg.x()), iround(pg.y()));

    // 4-6. Plants by id, growing ones first, then the harvested ones, sharing the used cells.
    QList<GardenPlant> ordered = given;
    // Plants claim cells in turn, so sorting by id keeps the order of the given list from changing
    // the garden.
    std::stable_sort(ordered.begin(), ordered.end(), [](const GardenPlant& a, const GardenPlant& b) { return a.id < b.id; });
    struct Placed {
        GardenPlant plant;
        int x, y;
    };
    std::vector<Placed> placed;
    std::vector<QPoint> used;
    const auto isUsed = [&used](const QPoint& c) { return std::find(used.begin(), used.end(), c) != used.end(); };
    // Both passes rank the same set of cells in different orders and share the used list, so a
    // harvested plant cannot take a growing one's cell.
    for (bool harvested : {false, true}) {
        const std::vector<QPoint> ranked = _rank(harvested);
        for (const GardenPlant& plant : ordered) {
            if ((plant.stage == PlantStage::harvested) != harvested) continue;
            // Once all cells are taken, the remaining plants get no place. The check also
            // guarantees that the probing below finds a free cell and ends.
            if (used.size() >= ranked.size()) break;
            const int count = static_cast<int>(ranked.size());
            // The hash picks one of the five best cells, and a taken one passes the plant on to
            // the next: with a start at 3 and cells 3 and 4 taken, it gets 5.
            int i = static_cast<int>(stableHash(plant.id) % std::min(count, 5));
            while (isUsed(ranked[static_cast<size_t>(i)])) i = (i + 1) % count;
            const QPoint cell = ranked[static_cast<size_t>(i)];
            used.push_back(cell);
            // Hashing the id with a suffix separates the jitter from the hash that chose the cell.
            const qint64 h = stableHash(plant.id + QChar(0x00B7) + QStringLiteral("sitio"));
            // The low byte maps 0..255 to -0.15..0.15 of a cell, at most 5.25 pixels sideways; the
            // next byte does the same for the row.
            const double jx = ((h & 255) / 255.0 - 0.5) * 0.3;
            const double jy = (((h >> 8) & 255) / 255.0 - 0.5) * 0.3;
            placed.push_back({plant, iround(cx + (cell.x() + jx - n / 2.0 + 0.5) * 35),
                              iround(cy + (cell.y() + jy - n / 2.0 + 0.5) * 17.5)});
        }
    }

    // 7. Work ground points.
    for (const SpotRow& row : spotTable()) {
        const QString kind = QString::fromLatin1(row.kind);
        // A kind missing from the map uses its first spot, and numbers outside 0 to 2 are pulled
        // into range.
        const int spot = std::clamp(spots.value(kind, 0), 0, 2);
        const double angle = row.spot[spot];
        const auto coast = [&](double f) {
            const QPointF c = coastPoint(angle, f);
            return QPoint(iround(c.x()), iround(c.y()));
        };
        // muelle and velero match no branch here: their anchors need the finished terrain and are
        // set in step 11.
        if (kind == u"casa") groundPoints.insert(kind, coast(0.82));
        else if (kind == u"terraza") groundPoints.insert(kind, groundPoints.value(QStringLiteral("casa")) + QPoint(0, 14));
        else if (kind == u"faro") groundPoints.insert(kind, coast(0.9));
        else if (kind == u"farolillos") groundPoints.insert(kind, QPoint(cx, cy));
        else if (kind == u"huerto" || kind == u"colmenas" || kind == u"molino") groundPoints.insert(kind, coast(0.8));
    }

    // 8. Clearance discs, before any lifting so every later query sees them.
    const std::pair<const char*, double> discKinds[] = {
        {"casa", 25.0}, {"huerto", 20.0}, {"colmenas", 16.25}, {"molino", 16.25}, {"faro", 13.75}};
    for (const auto& [kind, radius] : discKinds) {
        QPoint c = groundPoints.value(QString::fromLatin1(kind));
        if (qstrcmp(kind, "casa") == 0) c += QPoint(0, 6);
        // _landAt reads the raw height, which ignores discs, so a disc's level does not depend on
        // those added before it.
        discs.push_back({double(c.x()), double(c.y()), radius, _landAt(c.x(), c.y())});
    }
    // The pond's disc is 1.25 lower than the raw ground at its centre, which sinks it into its
    // surroundings.
    discs.push_back({double(pondGround.x()), double(pondGround.y()), 48.4375,
                     _landAt(pondGround.x(), pondGround.y()) - 1.25});

    // 9. Pond, lifted.
    pond = lift(pondGround.x(), pondGround.y());

    // 10. Plants, lifted, by y.
    for (const Placed& pl : placed) {
        plants.push_back({pl.plant, pl.x, lift(pl.x, pl.y).y(), sizeOf(pl.plant)});
    }
    // Sorted by lifted y, since lifting can change which plant is lower on the screen. Ties keep
    // the placing order.
    stableSort(plants, [](const DioramaPlant& a, const DioramaPlant& b) { return a.y < b.y; });

    // 11. Anchors, then the pier on the shore and the moored boat.
    for (const auto& [kind, point] : groundPoints) anchors.insert(kind, lift(point.x(), point.y()));
    double offset = 0;
    for (const SpotRow& row : spotTable()) {
        if (qstrcmp(row.kind, "muelle") == 0) offset = row.spot[std::clamp(spots.value(QStringLiteral("muelle"), 0), 0, 2)];
    }
    // The offset shifts the pier along the shore: spot 1 gives -14 * 1.25 = -17.5, rounded to 18
    // pixels to the left.
    const int px = cx - iround(0.32 * rx) + iround(offset * 1.25);
    anchors.insert(QStringLiteral("muelle"), QPoint(px, shoreY(px) - 4));
    // The slope is measured between columns 35 pixels to either side, hence the run of 70.
    pierYaw = _yawAcross(shoreY(px + 35) - shoreY(px - 35), 70);
    anchors.insert(QStringLiteral("velero"), pierPoint());

    // 12. Bottles on the shore of their own column.
    const double angles[] = {0.55, 0.95, 1.38, 2.05, 2.42};
    for (int k = 0; k < std::min(bottleCount, 5); ++k) {
        // The angle supplies just the column; the height comes from that column's visible shore,
        // so the bottle follows the terrain.
        const int bx = iround(coastPoint(angles[k], 1.0).x());
        bottles.emplace_back(bx, shoreY(bx) + 8);
    }
}

// ---- outline ----

QPointF DioramaLayout::coastPoint(double theta, double k) const {
    // k scales the distance from the centre: 1 is the outline itself, and smaller values lie
    // inland.
    const double R = coastRadius(theta);
    return {cx + std::cos(theta) * rx * (R * k), cy + std::sin(theta) * ry * (R * k)};
}

// Tests the flat outline, before noise, beach or elevation.
bool DioramaLayout::onTop(int x, int y) const {
    const double gx = double(x - cx) / rx, gy = double(y - cy) / ry;
    const double R = coastRadius(std::atan2(gy, gx));
    return gx * gx + gy * gy <= R * R;
}

// Searches upwards from below the island, so the first hit is the outline's lowest row in this
// column; a column without one gives cy.
int DioramaLayout::topBottom(int x) const {
    for (int y = cy + ry + 8; y >= cy + 1; --y) {
        if (onTop(x, y)) return y;
    }
    return cy;
}

std::pair<int, int> DioramaLayout::beachSpan() const {
    if (!beachSpan_) beachSpan_ = std::pair{cx - iround(0.68 * rx), cx + iround(0.45 * rx)};
    return *beachSpan_;
}

int DioramaLayout::beachDepth(int x) const {
    const auto [b0, b1] = beachSpan();
    if (x < b0 || x > b1) return 0;
    // The sine is 0 at both ends of the beach and 1 in the middle. At b0 the depth is therefore
    // iround(6 * 1.25) = 8, before any waves.
    const double s = std::sin(double(x - b0) / (b1 - b0) * kPi);
    const int q = iround((14 * s + 6 + (2.8 * std::sin(0.13 * x / 1.25 + 1.3) + 0.9 * std::sin(0.31 * x / 1.25 + 0.4)) * s) * 1.25);
    return std::clamp(q, 5, 33);
}

int DioramaLayout::_beachAt(int x) const {
    // Fills one depth per picture column on the first call; columns outside the picture read the
    // nearest edge.
    if (beachCols_.empty()) {
        beachCols_.resize(static_cast<size_t>(width));
        for (int i = 0; i < width; ++i) beachCols_[static_cast<size_t>(i)] = beachDepth(i);
    }
    return beachCols_[static_cast<size_t>(std::clamp(x, 0, width - 1))];
}

std::array<double, 3> DioramaLayout::_column(int x) const {
    if (columns_.empty()) {
        columns_.resize(static_cast<size_t>(width));
        for (int i = 0; i < width; ++i) {
            // c1, c2 and c3 depend on the column alone, so they are worked out once per picture
            // column: the first two shape the height near the coast, the third the rocky foot.
            const double c1 = (6 * std::sin(0.043 * i / 1.25 + 0.7) + 3 * std::sin(0.13 * i / 1.25 + 1.0) +
                               1.5 * std::sin(0.29 * i / 1.25 + 0.3)) * 1.25;
            const double c2 = (_vnoise(i, 0, 7, 57.5) - 0.5) * 7 * 1.25;
            const double c3 = (_vnoise(i, 0, 88, 8.75) - 0.4) * 4 * 1.25;
            columns_[static_cast<size_t>(i)] = {c1, c2, c3};
        }
    }
    return columns_[static_cast<size_t>(std::clamp(x, 0, width - 1))];
}

// ---- terrain ----

TerrainColumn DioramaLayout::_terrainColumn(double x) const {
    TerrainColumn c;
    c.x = x;
    c.gx = (x - cx) / rx;
    const auto [b0, b1] = beachSpan();
    // Distance inside the beach after widening it by 32.5 on both sides, negative outside. At b0
    // the ramp's input is 32.5 / 80, about 0.41, and it reaches 1 another 47.5 pixels along.
    const double a1 = std::min(x - (b0 - 32.5), (b1 + 32.5) - x);
    c.beachRamp = _smooth(0, 1, clampD(a1 / 80, 0, 1));
    const double a2 = std::min(x - (b0 - 112.5), (b1 + 112.5) - x);
    c.coveRamp = _smooth(0, 1, clampD(a2 / 125, 0, 1));
    const auto col = _column(iround(x));
    c.c1 = col[0];
    c.c2 = col[1];
    c.c3 = col[2];
    c.beach = _beachAt(iround(x));
    c.landward = _vnoise(x, 0, 55, 27.5);
    c.relief[0] = reliefBroad_.axis(x - cx);
    c.relief[1] = reliefMid_.axis(x - cx);
    c.relief[2] = reliefFine_.axis(x - cx);
    c.edge[0] = edgeBroad_.axis(x);
    c.edge[1] = edgeFine_.axis(x);
    c.seaward = seaward_.axis(x);
    c.foot = foot_.axis(x);
    return c;
}

TerrainRow DioramaLayout::_terrainRow(double y) const {
    TerrainRow r;
    r.y = y;
    r.gy = (y - cy) / ry;
    // Vertical distances count double, as ry is half of rx, so the noise has the same scale in
    // both directions on the ground.
    r.relief[0] = reliefBroad_.axis(2 * (y - cy));
    r.relief[1] = reliefMid_.axis(2 * (y - cy));
    r.relief[2] = reliefFine_.axis(2 * (y - cy));
    r.edge[0] = edgeBroad_.axis(2 * y);
    r.edge[1] = edgeFine_.axis(2 * y);
    r.seaward = seaward_.axis(2 * y);
    r.foot = foot_.axis(2 * y);
    if (discs.size() <= 64) {
        r.discs = 0;
        for (size_t k = 0; k < discs.size(); ++k) {
            const Disc& d = discs[k];
            // Marks the discs whose vertical reach includes this row, with the same 1.8 radii as
            // _sample, which can then skip the others.
            if (std::abs(2 * (y - d.y)) < 1.8 * d.r) r.discs |= uint64_t{1} << k;
        }
    }
    return r;
}

void DioramaLayout::_raw(double x, double y) const { _rawSample(_terrainColumn(x), _terrainRow(y)); }

void DioramaLayout::_rawSample(const TerrainColumn& c, const TerrainRow& r) const {
    const double gx = c.gx, gy = r.gy;
    const double theta = std::atan2(gy, gx);
    const double rho = std::sqrt(gx * gx + gy * gy);
    // The sine of the direction from the centre: 1 towards the front, -1 towards the back. The
    // centre itself has no direction and gets 0 instead of a division by zero.
    const double s = rho == 0 ? 0 : gy / rho;
    static const std::vector<double>& coast = coastTable();
    static const std::vector<double>& capes = capeTable();
    const TablePlace place = tablePlace(theta);
    const double R = readAt(coast, place);
    const double q = rho / R;
    // Distance inland from the outline in pixels, negative out at sea; the later coast rules are
    // based on it.
    const double v = (1 - q) * rx * R;
    const double beta = c.beachRamp * _smooth(0.2, 0.55, s);
    const double cove = c.coveRamp * _smooth(0, 0.5, s);
    const double cape = readAt(capes, place);
    // The front and the cape count as cliff; the beach's share is taken out of this later, in
    // _sample.
    const double kappa = std::max(_smooth(-0.25, 0.3, s), cape);
    const double G = reliefBroad_.at(c.relief[0], r.relief[0]);
    const double H = reliefMid_.at(c.relief[1], r.relief[1]);
    const double I = reliefFine_.at(c.relief[2], r.relief[2]);
    const double c1 = c.c1, c2 = c.c2;
    const double L = _smooth(-0.3, 0.3, s);
    const double N = _smooth(68.75, 0, clampD(v, 0, 68.75));
    // Adds a dome worth 5 at the centre and 0 from the outline outwards, three sizes of relief
    // that are damped near the coast, and an edge term weighted by N that forms rim, cape and
    // cove.
    const double h = (1 - std::min(1.0, q * q)) * 5 +
                     ((G - 0.5) * 16 + (H - 0.5) * 8 + (I - 0.5) * 2) * 1.25 * (1 - 0.45 * N) +
                     ((c2 * (1 - L) + c1 * L + cape * 8.75) * (1 - cove) - cove * 11.25) * N;
    _rawHeight = h;
    _rawInland = v;
    _rawBeach = beta;
    _rawCliff = kappa;
}

double DioramaLayout::_landAt(double x, double y) const {
    _raw(x, y);
    return _rawHeight;
}

double DioramaLayout::_cliffProfile(const TerrainColumn& col, const TerrainRow& row, double v, double l) const {
    // Inland the rim is rounded off over 3.75 pixels: the full 1.75 is taken away at v = 0 and
    // half of it at 1.875.
    if (v >= 0) return l - 1.75 * std::max(0.0, 1 - v / 3.75);
    // Height of the rocky foot. With l = 0 and c3 = 0 it is 16.25 * 0.32 = 5.2, which makes the
    // foot 1.7 * 5.2 + 2.5 = 11.34 wide. The limit of 7.5 yields the greatest width of 15.25 that
    // _sample relies on, so change them together.
    const double f = clampD((l + 25 - 8.75) * 0.32 + col.c3, 0, 7.5);
    if (f < 0.625) return -26;
    const double w = 1.7 * f + 2.5;
    if (v < -w) return -26;
    // Runs from 0 at the foot's outer edge to 1 at the cliff, so the rock rises from -25 towards f
    // - 25.
    const double c = v / w + 1;
    return f * std::pow(c, 0.7) - 25 + (foot_.at(col.foot, row.foot) - 0.5) * 2.2 * 1.25 * c;
}

// Sets all five results, so nothing from an earlier query remains. Top and elevation are equal,
// which makes the drop 0.
void DioramaLayout::_farSea() const {
    _ptElevation = -26;
    _ptTop = -26;
    _ptBeach = 0;
    _ptCliff = 0;
    _ptUnderwater = true;
}

void DioramaLayout::_point(double x, double y) const {
    const double gx = (x - cx) / rx, gy = (y - cy) / ry;
    // The limit is 1.625 squared. Testing it here saves building the column and row for points far
    // out; _sample repeats the test for callers that already have them.
    if (gx * gx + gy * gy > 2.6406250000000004) {
        _farSea();
        return;
    }
    _sample(_terrainColumn(x), _terrainRow(y));
}

void DioramaLayout::_sample(const TerrainColumn& col, const TerrainRow& row) const {
    const double x = col.x, y = row.y;
    const double gx = col.gx, gy = row.gy;
    if (gx * gx + gy * gy > 2.6406250000000004) {
        _farSea();
        return;
    }
    _rawSample(col, row);
    const double h = _rawHeight, v = _rawInland, beta = _rawBeach, kappa = _rawCliff;
    double l = h;
    // Levels the ground fully within the radius and blends out to 1.8 radii. With r = 20 and w =
    // 36, a distance of 28 gives t = 0.5 and a height halfway to the disc's. Discs act on l in
    // turn, so their order matters where they overlap.
    const auto clear = [&](const Disc& d) {
        const double dx = x - d.x, dy = 2 * (y - d.y), w = 1.8 * d.r;
        if (std::abs(dx) < w && std::abs(dy) < w) {
            const double dist = std::sqrt(dx * dx + dy * dy);
            if (dist < w) {
                const double t = clampD((dist - w) / (d.r - w), 0, 1);
                l = l + (d.h - l) * t * t * (3 - 2 * t);
            }
        }
    };
    // In list order: the discs the row may meet, then any beyond the row's 64 bits.
    for (uint64_t m = row.discs & (discs.size() >= 64 ? ~uint64_t{0} : (uint64_t{1} << discs.size()) - 1); m != 0;
         m &= m - 1) {
        clear(discs[static_cast<size_t>(std::countr_zero(m))]);
    }
    for (size_t k = 64; k < discs.size(); ++k) clear(discs[k]);
    _ptTop = l;
    _ptBeach = beta;
    _ptCliff = kappa * (1 - beta);
    _ptUnderwater = false;
    // The other four results are set above, so this early return leaves a complete sample.
    if (v > 50) {
        _ptElevation = l;
        return;
    }
    // Noise shifts the distance to the coast and makes the waterline ragged; the steps below, the
    // underwater flag included, use vp rather than v.
    const double vp = v + ((edgeBroad_.at(col.edge[0], row.edge[0]) - 0.5) * 5 +
                           (edgeFine_.at(col.edge[1], row.edge[1]) - 0.5) * 1.6) * 1.25;
    // The share that is not cliff: 1 on a full beach, 0 on a bare cliff. Where D is large enough
    // to divide by, bb and ss split it between beach and plain slope and add up to 1.
    const double D = beta + (1 - beta) * (1 - kappa);
    if (D >= 0.02) {
        // Far enough out both the slope and the rocky foot are at -26, and so is their blend: the
        // seaward width w1 is at most 2.5 + max(0, bb (2.6 E + 15) + 35 ss - 2.5) whatever its
        // noise, and the foot at most 15.25 wide.
        const double bb = beta / D, ss = (1 - beta) * (1 - kappa) / D;
        const double w1max = 2.5 + std::max(0.0, bb * (2.6 * col.beach + 15) + 35 * ss - 2.5);
        if (vp < -std::max(w1max, 15.25) - 1e-9) {
            _ptElevation = -26;
            _ptUnderwater = true;
            return;
        }
    }
    const double C = _cliffProfile(col, row, vp, l);
    double elev;
    if (D < 0.02) {
        elev = C;
    } else {
        const double bb = beta / D, ss = (1 - beta) * (1 - kappa) / D;
        const double E = col.beach;
        const double w1 = 2.5 + (bb * (2.6 * E + 15) + (14 * seaward_.at(col.seaward, row.seaward) + 14) * ss * 1.25 - 2.5) *
                                    std::pow(D, 1.4);
        const double w2 = (bb * (18 * col.landward + 12) + 5 * ss) * 1.25 * _smooth(0, 1, D);
        const double e = (bb * 1.3 + ss * 1.5 - 1) * D + 1;
        double S;
        if (vp >= w2) {
            S = l;
        } else {
            // Runs from 0 at w1 out at sea to 1 at w2 inland, so S climbs from -25 to exactly l
            // and meets the branch above without a step.
            const double Hh = (vp + w1) / (w1 + w2);
            S = Hh <= 0 ? -26 : (l + 25) * std::pow(Hh, e) - 25;
        }
        // Offshore the higher of slope and rocky foot wins; the foot sinks towards -26 as D grows,
        // so a full beach has no rocks.
        elev = vp >= 0 ? S : std::max(S, C + (-26 - C) * D);
    }
    _ptElevation = elev;
    _ptUnderwater = vp < 0;
}

TerrainSample DioramaLayout::terrain(double x, double y) const {
    _point(x, y);
    return {_ptBeach, _ptCliff, _ptElevation, _ptTop, _ptUnderwater};
}

double DioramaLayout::elevation(double x, double y) const {
    _point(x, y);
    return _ptElevation;
}

// Height moves a point up the screen and leaves its column alone; at sea level, -25, the point is
// drawn 25 pixels lower.
QPoint DioramaLayout::lift(double x, double y) const { return {iround(x), iround(y - elevation(x, y))}; }

int DioramaLayout::shoreY(int x) const {
    for (int y = cy + ry + 88; y >= cy + 1; --y) {
        // Searches upwards from below the island, so the first ground above sea level is the front
        // shore. Adding 25 turns its ground row into the screen row of the water.
        if (elevation(x, y) > -25) return y + 25;
    }
    return topBottom(x) + 25;
}

QPoint DioramaLayout::seaPoint(double theta) const {
    // Walks outwards in steps of 1 % until the ground is at sea level. The result keeps that
    // point's column but takes its row from 20 / ry further out, clear of the shore.
    for (double k = 1; k < 1.6; k += 0.01) {
        const QPointF p = coastPoint(theta, k);
        if (elevation(p.x(), p.y()) <= -25) {
            const QPointF q = coastPoint(theta, k + 20.0 / ry);
            return {iround(p.x()), iround(q.y() + 25)};
        }
    }
    const QPointF p = coastPoint(theta, 1.3);
    return {iround(p.x()), iround(p.y() + 25)};
}

std::vector<QPoint> DioramaLayout::path() const {
    const QPoint m = anchors.value(QStringLiteral("muelle"));
    const QPoint hs = groundPoints.value(QStringLiteral("casa"));
    const double sx = m.x() + 7.5, sy = topBottom(m.x()) - 5;
    const double ex = hs.x() - 15, ey = hs.y() + 2.5;
    std::vector<QPoint> out;
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 10.0;
        const int px = iround(sx + (ex - sx) * t);
        // The sine lifts the middle of the path by 8.75 pixels and leaves both ends in place, so
        // the path bends instead of running straight.
        const int py = iround(sy + (ey - sy) * t - std::sin(t * kPi) * 8.75);
        out.push_back(lift(px, py));
    }
    return out;
}

// The pointer leads into plants, so it lasts as long as that list is unchanged. A plant that found
// no free cell gives null.
const DioramaPlant* DioramaLayout::plantOf(const QString& id) const {
    for (const DioramaPlant& p : plants) {
        if (p.plant.id == id) return &p;
    }
    return nullptr;
}

void DioramaLayout::terrainGrid(int x0, int y0, int w, int h, float* heights, float* beaches, float* cliffs,
                                float* drops, uint8_t* outs) const {
    // Column parts are worked out once and reused for all rows in a scratch buffer that the next
    // call overwrites. Each output array needs room for w * h values, row by row.
    gridColumns_.resize(static_cast<size_t>(std::max(w, 0)));
    for (int j = 0; j < w; ++j) gridColumns_[static_cast<size_t>(j)] = _terrainColumn(x0 + j);
    for (int i = 0; i < h; ++i) {
        const TerrainRow row = _terrainRow(y0 + i);
        for (int j = 0; j < w; ++j) {
            _sample(gridColumns_[static_cast<size_t>(j)], row);
            const size_t at = static_cast<size_t>(j + i * w);
            heights[at] = static_cast<float>(_ptElevation);
            beaches[at] = static_cast<float>(_ptBeach);
            cliffs[at] = static_cast<float>(_ptCliff);
            // How far the surface has fallen below the land's height before the coast was cut: 0
            // well inland and in the far sea, large at a cliff.
            drops[at] = static_cast<float>(_ptTop - _ptElevation);
            outs[at] = _ptUnderwater ? 1 : 0;
        }
    }
}

}  // namespace verdanel::island
