// The season's decorations that the sailboat brought home: a row of them on the beach, the others
// at fixed places around the coast. They are drawn with the works but claim no pixels.

#include "garden/island/diorama_world.h"
#include "garden/island/painter.h"

#include <QHash>

namespace verdanel::island {

namespace {

// One decoration's bitmap, top row first; the legend turns a row's characters into palette keys.
// The first row's width and the number of rows decide where it is placed, so trimming either one
// moves the picture.
struct AdornoSprite {
    QStringList rows;
    Legend legend;
};

using L = Legend;

// Built on the first call and unchanged afterwards, so pointers to its entries stay valid for
// queued painting.
const QHash<QString, AdornoSprite>& adornoSprites() {
    static const QHash<QString, AdornoSprite> table = {
        {"cometa", {{"...#.", "..#r#", ".#rrr#", "..#r#.", "...#..", "....y.", ".....y", "....y.", "...y..", "..y...", ".#...."},
                    L{{'#', "fb"}, {'r', "fr"}, {'y', "w3"}}}},
        {"columpio", {{"#######", "#.....#", "#.y.y.#", "#.y.y.#", "#.www.#", "#.....#", "#.....#"},
                      L{{'#', "w1"}, {'y', "w3"}, {'w', "w2"}}}},
        {"nido", {{".#####.", "#wbwbw#", ".#####."}, L{{'#', "w2"}, {'w', "fw"}, {'b', "fb"}}}},
        {"macetas", {{".r..y.p", "g#.g#g#", ".#..#.#", ".#..#.#"},
                     L{{'#', "e3"}, {'g', "g3"}, {'r', "fr"}, {'y', "fy"}, {'p', "fp"}}}},
        {"regadera", {{"..####...", ".#mmmm#.#", ".#mmmm##.", ".#mmmm#..", "..####..."}, L{{'#', "st1"}, {'m', "st3"}}}},
        {"banderines", {{"#.........#", "#rybrfyrbg#", "#.r.y.b.g.#", "#.........#", "#.........#"},
                        L{{'#', "w1"}, {'r', "fr"}, {'y', "fy"}, {'b', "fb"}, {'g', "g4"}, {'f', "fp"}}}},
        {"carretilla", {{"#mmmm#...", ".#mmm####", "..###....", "..o.....#", ".ooo....."},
                        L{{'#', "w1"}, {'m', "e3"}, {'o', "st1"}}}},
        {"pajarera", {{"..r..", ".rrr.", "rrrrr", ".#k#.", ".###.", "..#..", "..#..", "..#.."},
                      L{{'r', "r2"}, {'#', "w3"}, {'k', "ink"}}}},
        {"sombrilla", {{"..rwrwr..", ".rwrwrwr.", "rwrwrwrwr", "....#....", "....#....", "....#....", "....#...."},
                       L{{'r', "fr"}, {'w', "white"}, {'#', "w1"}}}},
        {"hamaca", {{"#.......#", "#.......#", "#fwfwfwf#", "#.fwfwf.#", "#.......#"}, L{{'#', "w1"}, {'f', "fo"}, {'w', "fw"}}}},
        {"cubo", {{".r.#..", "#rrr#.", "#rrr#.", ".###.."}, L{{'r', "fr"}, {'#', "fy"}}}},
        {"flotador", {{".rwr.", "w...r", ".rwr."}, L{{'r', "fr"}, {'w', "white"}}}},
        {"toldo", {{"bwbwbwb", "bwbwbwb", "#.....#", "#.....#", "#.....#"}, L{{'b', "fb"}, {'w', "white"}, {'#', "w1"}}}},
        {"tumbona", {{"#.....", "##.....", ".bwbwb#", ".#....#"}, L{{'#', "w2"}, {'b', "fb"}, {'w', "white"}}}},
        {"castillo", {{"#.#.#.#", "#######", "##.####", "#######"}, L{{'#', "sa2"}}}},
        {"farolillo", {{"..#..", ".rrr.", "rgggr", ".rrr.", "..#.."}, L{{'#', "ink"}, {'r', "fr"}, {'g', "glow1"}}}},
        {"calabazas", {{"..g......", ".ooo..g..", "ooooo.oo.", "ooooooooo", ".ooo.ooo."}, L{{'o', "fo"}, {'g', "g1"}}}},
        {"cesta", {{".#####.", "#rrrrr#", "#######", ".#####."}, L{{'#', "w2"}, {'r', "fr"}}}},
        {"lena", {{".ooooo.", "o#o#o#o", "ooooooo", "o#o#o#o", "ooooooo"}, L{{'o', "t2"}, {'#', "w4"}}}},
        {"manzanas", {{"r.r.r.r", "#######", "#wwwww#", "#######"}, L{{'r', "fr"}, {'#', "w1"}, {'w', "w3"}}}},
        {"espantapajaros", {{".yyy.", ".www.", "#####", "..r..", ".rrr.", "..#..", "..#..", "..#.."},
                            L{{'y', "fy"}, {'w', "h3"}, {'#', "w2"}, {'r', "fr"}}}},
        {"farol", {{".#.", "###", "#g#", "#g#", "###", ".#.", ".#.", ".#.", ".#."}, L{{'#', "ink"}, {'g', "glow1"}}}},
        {"hojas", {{"..orb..", ".boroy.", "orybrob"}, L{{'o', "fo"}, {'r', "fr"}, {'b', "z2"}, {'y', "fy"}}}},
        {"setas", {{".rrr..rr.", "rwrwrrwrr", "..w....w.", "..w....w."}, L{{'r', "z3"}, {'w', "fw"}}}},
        {"muneco", {{"..k..", ".###.", ".#o#.", ".###.", "##k##", "#####", ".###."}, L{{'#', "white"}, {'k', "ink"}, {'o', "fo"}}}},
        {"trineo", {{"#.....#", "#rrrrr#", ".#####.", "#.....#"}, L{{'#', "w1"}, {'r', "fr"}}}},
        {"guirnalda", {{".ggg.", "grg.g", "g...g", "g.rgg", ".ggg."}, L{{'g', "g1"}, {'r', "fr"}}}},
        {"hoguera", {{"..y..", ".yoy.", ".oro.", "#o#o#", ".###."}, L{{'y', "glow2"}, {'o', "glow0"}, {'r', "fr"}, {'#', "t1"}}}},
        {"iglu", {{"..###..", ".#####.", "##s####", "##.##s#", "##.####"}, L{{'#', "s2"}, {'s', "s1"}, {'.', "s0"}}}},
        {"estrella", {{"..y..", "yyyyy", ".yyy.", "y...y", "..#..", "..#..", "..#.."}, L{{'y', "fy"}, {'#', "w1"}}}},
        {"bellotas", {{"#.#.#", "o.o.o"}, L{{'#', "t1"}, {'o', "w3"}}}},
        {"carambanos", {{"#######", "#.#.#.#", "#...#..", "#......"}, L{{'#', "s2"}}}},
    };
    return table;
}

// Decides the placement rule alone: these names join the beach row, while any other name, known to
// the sprite table or not, takes a coast position.
bool onBeach(const QString& name) {
    static const QStringList kBeach = {"sombrilla", "tumbona", "castillo", "cubo", "flotador", "toldo"};
    return kBeach.contains(name);
}

bool lamp(const QString& name) {
    return name == u"hoguera" || name == u"farol" || name == u"farolillo" || name == u"estrella";
}

}  // namespace

// Places the first eight names and leaves out the rest. The list index picks the coast angle while
// j numbers the beach row, so a beach item leaves its angle unused: nido, cubo, farol gives nido
// the angle -0.45, cubo the first beach place and farol 1.85.
void Painter::_adornos(const DioramaLayout& layout, const QStringList& adornos) {
    static const double kAngles[8] = {-0.45, 0.55, 1.85, 2.35, -1.45, -1.75, 2.75, -0.25};
    const auto [b0, b1] = layout.beachSpan();
    int j = 0;
    for (int i = 0; i < adornos.size() && i < 8; ++i) {
        const QString& name = adornos[i];
        int x, y;
        // j wraps after six places, the last at 0.36 + 5 * 0.11 = 0.91 of the span; a seventh
        // beach item returns to 0.36.
        if (onBeach(name)) {
            // A row along the beach, from 36 % of its span in steps of 11 %.
            x = iround((mod(j, 6) * 0.11 + 0.36) * (b1 - b0) + b0);
            // Measured up from the shore line: where the beach is 20 deep, the base lies 18 + 6 =
            // 24 pixels above it.
            y = layout.shoreY(x) - iround(layout.beachDepth(x) * 0.9 + 6);
            j += 1;
        } else {
            // Both factors are below 1, so the spot lies inside the coast outline; the seventh
            // entry sits a little further in than the others.
            const QPointF p = layout.coastPoint(kAngles[i], i == 6 ? 0.78 : 0.84);
            x = iround(p.x());
            // coastPoint works on flat ground; subtracting the elevation moves the spot up the
            // screen to the terrain's surface.
            y = iround(p.y() - layout.elevation(p.x(), p.y()));
        }
        _adorno(name, x, y);
    }
}

void Painter::_adorno(const QString& name, int x, int y) {
    const auto it = adornoSprites().constFind(name);
    // A name without a sprite draws nothing, though _adornos has already given it its place in the
    // order.
    if (it == adornoSprites().constEnd()) return;
    const AdornoSprite* sprite = &*it;
    const bool glows = lamp(name);
    // The closure copies its numbers and holds a pointer into the static table, so it needs
    // nothing from this call's stack when it runs.
    enqueue(y, [this, sprite, glows, x, y] {
        // Centred by the first row's width, standing on its base row.
        const int w = int(sprite->rows.front().size()), n = int(sprite->rows.size());
        groundShadow(x + 2, y + 1, w / 2 + 1);
        // The last row lands on y. The cometa has a first row of 5 and 11 rows, so at (50, 100) it
        // is stamped from (48, 90) and ends on row 100.
        stamp(x - w / 2, y - n + 1, sprite->rows, sprite->legend);
        // The light sits at half the sprite's height: a farol of 9 rows glows 4 pixels above its
        // base.
        if (glows) art.glows.push_back({x, y - n / 2, scaled(9)});
    });
}

}  // namespace verdanel::island
