#pragma once

// Small hand-made islands for the live scene's tests: a 100 x 80 raster whose silhouettes, spots
// and points are placed by hand, over a layout of the given plants.

#include "garden/model/tree_species.h"
#include "garden/scene/frame_painter.h"
#include "garden/scene/scene.h"

#include <memory>

namespace verdanel::test {

inline GardenPlant handPlant(const QString& id, PlantStage stage = PlantStage::tree) {
    GardenPlant p;
    p.id = id;
    p.name = QStringLiteral("Proyecto ") + id;
    p.stage = stage;
    p.species = speciesByKey(QStringLiteral("roble"));
    return p;
}

// A silhouette filling its whole box.
inline island::Silhouette box(int x, int y, int w, int h) {
    return {x, y, w, h, std::vector<uint8_t>(size_t(w) * size_t(h), 1)};
}

struct HandScene {
    std::unique_ptr<diorama::Scene> scene;
    diorama::Scene& operator*() const { return *scene; }
    diorama::Scene* operator->() const { return scene.get(); }
};

// A raster of `w` x `h` palette indices (all 0, the sea, unless `fill` says otherwise), the
// plants placed at the given points, and `edit` to set silhouettes, spots and points.
template <typename Edit>
HandScene handScene(const QList<GardenPlant>& plants, const std::vector<QPoint>& at, Edit edit, int w = 100,
                    int h = 80) {
    island::DioramaLayout layout(plants, 0, {});
    // The layout sorts its plants by height; put them where the test wants them, in its order.
    layout.plants.clear();
    for (int i = 0; i < int(plants.size()); ++i)
        layout.plants.push_back({plants[i], at[size_t(i)].x(), at[size_t(i)].y(), island::DioramaLayout::sizeOf(plants[i])});
    layout.bottles.clear();
    island::DioramaArt art(w, h, std::vector<uint8_t>(size_t(w) * size_t(h), 0), island::Palette(Season::spring));
    edit(art, layout);
    return {std::make_unique<diorama::Scene>(std::move(layout), std::move(art))};
}

// What a frame drew, call by call.
class RecordingSink : public diorama::PixelSink {
public:
    struct Call {
        enum Kind { fill, image, px, triangle } kind;
        int step;  // the live layer drawing it, 0 outside the overlay
        QRectF rect;
        uint32_t argb = 0;
        double opacity = 1;
    };
    std::vector<Call> calls;
    int step = 0;

    void fillView(const QRectF& r, uint32_t argb) override { calls.push_back({Call::fill, step, r, argb}); }
    void image(const QRectF& target, const QImage&, bool, double opacity) override {
        calls.push_back({Call::image, step, target, 0, opacity});
    }
    void beginArt(QPointF, double) override {}
    void endArt() override { step = 0; }
    void px(int x, int y, int w, int h, uint32_t argb) override { calls.push_back({Call::px, step, QRectF(x, y, w, h), argb}); }
    void triangle(QPointF a, QPointF, QPointF, uint32_t argb, double opacity) override {
        calls.push_back({Call::triangle, step, QRectF(a, QSizeF(0, 0)), argb, opacity});
    }
    void layer(int s) override { step = s; }

    // The layers that drew something, in order, without repeats.
    std::vector<int> steps() const {
        std::vector<int> out;
        for (const Call& c : calls)
            if (c.step != 0 && (out.empty() || out.back() != c.step)) out.push_back(c.step);
        return out;
    }
    int count(int s) const {
        int n = 0;
        for (const Call& c : calls) n += c.step == s;
        return n;
    }
};

}  // namespace verdanel::test
