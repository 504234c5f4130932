// island <out dir> [fixture ...]: writes, for each fixture (default: empty, typical, max), its island
// in the six lights, a layout view and the palette swatches of every light as PNG files, and a tree
// sheet per season (trees-<season>.png: a row per species, a column per level -1..5 and state:
// plain, dormant, dimmed), a works sheet in summer and winter (works-<season>.png: the house and the
// pier at every level, the other works, scaffolds at each phase, the animal groups); prints the
// digests that the golden tests pin.

#include "garden/island_fixture.h"
#include "garden/island/diorama_world.h"
#include "garden/island/palette.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace verdanel;
using namespace verdanel::island;

namespace {

const char* kLightNames[] = {"amanecer", "manana", "dia", "tarde", "atardecer", "noche"};

QImage toImage(const std::vector<uint32_t>& px, int w, int h, int zoom) {
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = px[size_t(y * w + x)];
    }
    return zoom == 1 ? img : img.scaled(w * zoom, h * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Heights as grey (sea level dark blue), with the placed things marked on top.
QImage layoutView(const DioramaLayout& L) {
    QImage img(L.width, L.height, QImage::Format_ARGB32);
    for (int y = 0; y < L.height; ++y) {
        for (int x = 0; x < L.width; ++x) {
            const double e = L.elevation(x, y);
            if (e <= -25) {
                img.setPixel(x, y, qRgb(20, 40, 90));
            } else {
                const int g = std::clamp(int((e + 25) * 5), 0, 255);
                img.setPixel(x, y, qRgb(g, std::min(255, g + 30), g));
            }
        }
    }
    QPainter p(&img);
    p.setPen(QColor(0, 160, 255));
    for (const QPoint& c : L.path()) p.drawRect(c.x() - 1, c.y() - 1, 2, 2);
    p.setPen(Qt::blue);
    p.drawEllipse(QPointF(L.pond), 38.75, 18.125);
    p.setPen(Qt::red);
    for (const DioramaPlant& pl : L.plants) p.drawEllipse(QPoint(pl.x, pl.y), 2, 2);
    p.setPen(Qt::yellow);
    for (const auto& [kind, a] : L.anchors) {
        p.drawRect(a.x() - 3, a.y() - 3, 6, 6);
        p.drawText(a + QPoint(5, -4), kind);
    }
    p.setPen(Qt::magenta);
    for (const QPoint& b : L.bottles) p.drawEllipse(b, 3, 3);
    return img;
}

QImage swatches(Season season) {
    const Palette pal(season);
    const int cell = 14;
    QImage img(pal.size() * cell, kLightCount * cell, QImage::Format_ARGB32);
    for (int l = 0; l < kLightCount; ++l) {
        const auto& table = pal.graded(DioramaLight(l));
        for (int i = 0; i < pal.size(); ++i) {
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x) img.setPixel(i * cell + x, l * cell + y, table[size_t(i)]);
        }
    }
    return img;
}

const char* kSeasonNames[] = {"winter", "spring", "summer", "autumn"};

// The sheet's portraits side by side on a light grey ground (a darker square marks each cell).
QImage treeSheet(const std::vector<fixtures::TreeSheetCell>& cells, int columns, int zoom) {
    const int cw = 80, ch = 90;
    const int rows = int(cells.size()) / columns;
    QImage img(columns * cw, rows * ch, QImage::Format_ARGB32);
    for (int i = 0; i < int(cells.size()); ++i) {
        const auto px = cells[size_t(i)].art.pixels(DioramaLight::dia);
        const int ox = (i % columns) * cw, oy = (i / columns) * ch;
        for (int y = 0; y < ch; ++y) {
            for (int x = 0; x < cw; ++x) {
                const uint32_t v = px[size_t(y * cw + x)];
                const bool edge = x == 0 || y == 0;
                img.setPixel(ox + x, oy + y, v >> 24 ? v : (edge ? 0xFFB8BCC4u : 0xFFE4E7EBu));
            }
        }
    }
    return img.scaled(img.width() * zoom, img.height() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The works sheet: a row of 120 x 100 pictures per row of the sheet, on the same grey ground.
QImage worksSheet(const std::vector<std::vector<fixtures::WorksSheetCell>>& rows, int zoom) {
    const int cw = 120, ch = 100;
    size_t columns = 0;
    for (const auto& row : rows) columns = std::max(columns, row.size());
    QImage img(int(columns) * cw, int(rows.size()) * ch, QImage::Format_ARGB32);
    img.fill(0xFFD0D4DAu);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const auto px = rows[r][c].art.pixels(DioramaLight::dia);
            const int ox = int(c) * cw, oy = int(r) * ch;
            for (int y = 0; y < ch; ++y) {
                for (int x = 0; x < cw; ++x) {
                    const uint32_t v = px[size_t(y * cw + x)];
                    const bool edge = x == 0 || y == 0;
                    img.setPixel(ox + x, oy + y, v >> 24 ? v : (edge ? 0xFFB8BCC4u : 0xFFE4E7EBu));
                }
            }
        }
    }
    return img.scaled(img.width() * zoom, img.height() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString out = args.size() > 1 ? args[1] : QStringLiteral("build/island");
    QStringList names = args.mid(2);
    if (names.isEmpty()) names = {"empty", "typical", "max"};
    QDir().mkpath(out);
    for (Season s : {Season::winter, Season::spring, Season::summer, Season::autumn}) {
        swatches(s).save(out + QStringLiteral("/palette-%1.png").arg(int(s)));
    }
    for (Season s : {Season::winter, Season::spring, Season::summer, Season::autumn}) {
        const auto cells = fixtures::paintTreeSheet(s);
        treeSheet(cells, 21, 2).save(out + "/trees-" + kSeasonNames[int(s)] + ".png");
        std::printf("trees-%s %s\n", kSeasonNames[int(s)], qPrintable(fixtures::sheetDigest(cells)));
    }
    for (Season s : {Season::summer, Season::winter}) {
        const auto rows = fixtures::paintWorksSheet(s);
        worksSheet(rows, 3).save(out + "/works-" + kSeasonNames[int(s)] + ".png");
        // Each picture alone at 4x too, for a close look.
        QDir().mkpath(out + "/works");
        for (const auto& row : rows) {
            for (const auto& cell : row) {
                QString file = cell.label;
                file.replace(' ', '-');
                worksSheet({{fixtures::WorksSheetCell{cell.label, cell.art}}}, 4)
                    .save(out + "/works/" + kSeasonNames[int(s)] + "-" + file + ".png");
            }
        }
        std::printf("works-%s %s\n", kSeasonNames[int(s)], qPrintable(fixtures::worksSheetDigest(rows)));
    }
    for (const QString& name : names) {
        const auto world = fixtures::loadWorld(name);
        const DioramaArt art = paintDiorama(*world);
        for (int l = 0; l < kLightCount; ++l) {
            toImage(art.pixels(DioramaLight(l)), art.width, art.height, 2)
                .save(out + "/" + name + "-" + kLightNames[l] + ".png");
        }
        layoutView(world->layout).save(out + "/" + name + "-layout.png");
        const auto d = fixtures::digests(art);
        std::printf("%s %dx%d\n  indices %s\n  depth   %s\n  lists   %s\n", qPrintable(name), art.width, art.height,
                    qPrintable(d.indices), qPrintable(d.depth), qPrintable(d.lists));
    }
    return 0;
}
