#pragma once

#include "garden/island/conventions.h"
#include "garden/island/noise.h"
#include "garden/model/projection.h"

#include <QPoint>
#include <QPointF>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace verdanel::island {

// A placed project tree: the foot of its trunk (already lifted by the terrain) and its size factor.
struct DioramaPlant {
    GardenPlant plant;
    int x = 0;
    int y = 0;
    double growth = 0;
};

// A clearance disc: the ground is pulled to height h inside radius r and blends out to 1.8 r.
struct Disc {
    double x = 0;
    double y = 0;
    double r = 0;
    double h = 0;
};

// One terrain sample: beach weight, cliff weight, elevation, height before beaches and cliffs
// (discs included), and whether the point lies beyond the coast line.
struct TerrainSample {
    double beach = 0;
    double cliff = 0;
    double elevation = 0;
    double top = 0;
    bool underwater = false;
};

// What a terrain sample needs of its x alone, worked out once per column by a grid.
struct TerrainColumn {
    double x = 0;
    double gx = 0;         // (x - cx) / rx
    double beachRamp = 0;  // the beach's fade at the span's ends
    double coveRamp = 0;   // the cove's fade
    double c1 = 0, c2 = 0, c3 = 0;  // _column(round(x))
    int beach = 0;                  // _beachAt(round(x))
    double landward = 0;            // the landward slope's noise at (x, 0)
    NoiseAxis relief[3];            // x - cx on the broad, mid and fine relief
    NoiseAxis edge[2];              // x on the broad and fine coast edge
    NoiseAxis seaward, foot;        // x on the seaward slope's and the rocky foot's noise
};

// What a terrain sample needs of its y alone, worked out once per row by a grid.
struct TerrainRow {
    double y = 0;
    double gy = 0;  // (y - cy) / ry
    NoiseAxis relief[3];
    NoiseAxis edge[2];
    NoiseAxis seaward, foot;
    // Bit k set when disc k can reach the row (every bit set beyond 64 discs).
    uint64_t discs = ~uint64_t{0};
};

// The pond outline's radius factor at an angle.
double pondShape(double t);
// The coast radius factor of the outline at an angle, from a table over -pi..pi; angles beyond pi
// extrapolate from the table's last interval.
double coastRadius(double theta);
double _coastExact(double theta);
double _capeExact(double theta);
double _angleDiff(double theta);
double capeWeight(double theta);

// Where everything on the island stands, from the plants, the bottle count and the chosen work
// spots; deterministic (no random source). Its terrain queries answer for any ground point.
class DioramaLayout {
public:
    DioramaLayout(const QList<GardenPlant>& plants, int bottles, const OrderedMap<QString, int>& spots = {});

    int n = 5;
    double pierYaw = 0;
    int rx = 0, ry = 0, width = 0, height = 0, cx = 0, cy = 0;
    std::vector<QPoint> pondCells;  // (col, row)
    QPoint pondGround;
    QPoint pond;
    std::vector<DioramaPlant> plants;
    OrderedMap<QString, QPoint> anchors;
    OrderedMap<QString, QPoint> groundPoints;
    std::vector<QPoint> bottles;
    std::vector<Disc> discs;

    static double sizeOf(const GardenPlant& plant);
    static double sizeOf(PlantStage stage);
    QPointF cellCenter(double col, double row) const;
    QPoint pierPoint() const;
    bool onCape(double x, double y) const;

    // Outline and terrain queries.
    QPointF coastPoint(double theta, double k) const;
    bool onTop(int x, int y) const;
    int topBottom(int x) const;
    std::pair<int, int> beachSpan() const;
    int beachDepth(int x) const;
    int _beachAt(int x) const;
    std::array<double, 3> _column(int x) const;
    void _raw(double x, double y) const;
    void _point(double x, double y) const;
    double _landAt(double x, double y) const;
    TerrainSample terrain(double x, double y) const;
    double elevation(double x, double y) const;
    QPoint lift(double x, double y) const;
    int shoreY(int x) const;
    QPoint seaPoint(double theta) const;
    std::vector<QPoint> path() const;
    const DioramaPlant* plantOf(const QString& id) const;
    // The per-column and per-row halves of a sample, and the sample (as `_point`) from them.
    TerrainColumn _terrainColumn(double x) const;
    TerrainRow _terrainRow(double y) const;
    void _sample(const TerrainColumn& column, const TerrainRow& row) const;
    // Samples the terrain over a window (rows outer, columns inner) into flat buffers of w x h.
    void terrainGrid(int x0, int y0, int w, int h, float* heights, float* beaches, float* cliffs, float* drops,
                     uint8_t* outs) const;

    // Scratch results of `_raw` and `_point`, valid until the next call.
    mutable double _rawHeight = 0, _rawInland = 0, _rawBeach = 0, _rawCliff = 0;
    mutable double _ptElevation = 0, _ptBeach = 0, _ptCliff = 0, _ptTop = 0;
    mutable bool _ptUnderwater = false;

    static double _yawAcross(double dy, double dx);
    int _alternate(int n) const;
    bool _inZone(int col, int row) const;
    // The free cells of a pass, best first: (col, row).
    std::vector<QPoint> _rank(bool harvestedPass) const;

private:
    void _rawSample(const TerrainColumn& column, const TerrainRow& row) const;
    double _cliffProfile(const TerrainColumn& column, const TerrainRow& row, double v, double l) const;
    void _farSea() const;
    bool isPondCell(int col, int row) const;

    mutable CellNoise reliefBroad_{100, 1}, reliefMid_{37.5, 2}, reliefFine_{13.75, 3};
    mutable CellNoise edgeBroad_{12.5, 41}, edgeFine_{4.375, 42};
    // The seaward slope's width noise and the rocky foot's roughness, both at (x, 2 y).
    mutable CellNoise seaward_{37.5, 9}, foot_{3.0, 90};
    // The columns of the last grid, kept for the next one.
    mutable std::vector<TerrainColumn> gridColumns_;
    mutable std::optional<std::pair<int, int>> beachSpan_;
    mutable std::vector<int> beachCols_;
    mutable std::vector<std::array<double, 3>> columns_;
};

// The work kinds of the spot table, in its order, with each spot's value (an angle, or the pier's
// offset for "muelle").
struct SpotRow {
    const char* kind;
    double spot[3];
};
const std::vector<SpotRow>& spotTable();

}  // namespace verdanel::island
