#pragma once

#include "core/seasons.h"
#include "garden/scene/framing.h"
#include "garden/scene/scene.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <vector>
#include <cstdint>
#include <optional>
#include <utility>

class QPainter;

// One frame of the live island: the sea, the island picture of the light, the swaying crowns and
// the live layers in art coordinates. Everything is drawn through a pixel sink, so tests can
// record what a frame draws.
namespace verdanel::diorama {

// Where a frame goes. View calls take logical view coordinates; between beginArt and endArt the
// calls take art pixels.
class PixelSink {
public:
    virtual ~PixelSink() = default;
    virtual void fillView(const QRectF& rect, uint32_t argb) = 0;
    // Draws the whole image into `target`, nearest-neighbour unless `smooth`.
    virtual void image(const QRectF& target, const QImage& image, bool smooth = false, double opacity = 1) = 0;
    // The sea field: `under` and, when given, `over` at `opacity` on it, both smoothly into
    // `target`. Inside `plain` the field is known to be the plain sea colour already there.
    virtual void seaField(const QRectF& target, const QImage& under, const QImage* over, double opacity,
                          const QRectF& plain) {
        (void)plain;
        image(target, under, true);
        if (over) image(target, *over, true, opacity);
    }
    // An image that stays the same at the same place from frame to frame (the island picture),
    // nearest-neighbour into `target`; only the part inside `view` can show. The canvas may keep it
    // enlarged between frames.
    virtual void still(const QRectF& target, const QImage& image, const QRectF& view) {
        (void)view;
        this->image(target, image);
    }
    virtual void beginArt(QPointF origin, double scale) = 0;
    virtual void endArt() = 0;
    // A rectangle of whole art pixels.
    virtual void px(int x, int y, int w, int h, uint32_t argb) = 0;
    // A smooth-edged triangle (the lighthouse beam), in art pixels.
    virtual void triangle(QPointF a, QPointF b, QPointF c, uint32_t argb, double opacity) = 0;
    // Marks the start of a live layer (its step in the layer table); the painter ignores it.
    virtual void layer(int step) { (void)step; }
};

// The sink of a real canvas: one reusable brush for every pixel rectangle, no smoothing.
class PainterSink final : public PixelSink {
public:
    explicit PainterSink(QPainter& painter);
    ~PainterSink() override;
    // The fill waits for the next call: under a sea field it only covers what the field leaves.
    void fillView(const QRectF& rect, uint32_t argb) override;
    void image(const QRectF& target, const QImage& image, bool smooth, double opacity) override;
    // Blends the two small images first and scales once, around the plain part: the same picture
    // at a fraction of the cost.
    void seaField(const QRectF& target, const QImage& under, const QImage* over, double opacity,
                  const QRectF& plain) override;
    // Enlarged once into an image of the canvas's pixels, then copied while the image, its place
    // and the canvas's scale stay the same.
    void still(const QRectF& target, const QImage& image, const QRectF& view) override;
    void beginArt(QPointF origin, double scale) override;
    void endArt() override;
    void px(int x, int y, int w, int h, uint32_t argb) override;
    void triangle(QPointF a, QPointF b, QPointF c, uint32_t argb, double opacity) override;

private:
    QPainter& m_p;
    void flush();
    void fillPending();

    std::optional<std::pair<QRectF, uint32_t>> m_fill;

    // Draws the opaque field (`over` mixed in at p / 256) straight into the canvas's pixels, or
    // through one reused image when the canvas is not an image of its own; false when the
    // painter's state asks for the general way. The plain part (`hole`) is left as it is, or given
    // the opaque colour `plain`.
    bool enlargeOnto(const QRectF& target, const QImage& under, const QImage* over, uint32_t p, const QRect& hole,
                     std::optional<uint32_t> plain);

    QImage m_blend;
    QImage m_enlarged;
    std::vector<QRect> m_pending;
    uint32_t m_pendingColour = 0;
};

struct PainterSpec {
    Scene* scene = nullptr;
    DioramaLight light = DioramaLight::dia;
    Frame frame;
    std::optional<QString> selectedId;
    std::optional<QString> hoverKey;
    Season season = Season::spring;
    bool animate = false;
};

// The sun's sideways offset of cloud shadows for a light, in art pixels before the factor 1.25.
double sunOffset(DioramaLight light);

class DioramaPainter {
public:
    explicit DioramaPainter(PainterSpec spec) : m_spec(std::move(spec)) {}

    const PainterSpec& spec() const { return m_spec; }
    // One frame into a view of `size` at scene time t.
    void paint(PixelSink& sink, QSizeF size, double t);
    // The live layers, in art coordinates; `viewRect` is the part of the art the view shows.
    void _overlay(PixelSink& sink, const QRectF& viewRect, double t);
    // A new painter needs a repaint when the scene, light, frame, selection, hover, season or
    // motion differ; the clock alone repaints through its own signal.
    bool shouldRepaint(const DioramaPainter& old) const;

    // The crown direction of a sway value: +1 above 0.62, -1 below -0.78, else 0.
    static int swayDirection(double s);

    // The live layers in drawing order.
    struct Layer {
        int step;
        const char* name;
        bool (*when)(const DioramaPainter&, bool night);
        void (DioramaPainter::*draw)(PixelSink&, const QRectF&, double);
    };
    static const std::array<Layer, 19>& layers();

    // The pixel primitives: a rectangle of whole pixels; a run of pixels only where the water is
    // open; a pixel unless it lies on the pier or the sailboat.
    void _px(PixelSink& sink, double x, double y, uint32_t argb, int w = 1, int h = 1);
    void _water(PixelSink& sink, uint32_t argb, double x, double y, int run = 1);
    void _wet(PixelSink& sink, double x, double y, uint32_t argb);

    // The sea under the island: the coarse colour field of the view, cross-fading between
    // half-second frames while time moves.
    void _seaField(PixelSink& sink, QSizeF size, double t);
    // Glints on the open sea, wave dots running in to the coast, the wash on the beach.
    void _swell(PixelSink& sink, const QRectF& viewRect, double t);
    void _incoming(PixelSink& sink, const QRectF&, double t);
    void _beach(PixelSink& sink, const QRectF&, double t);
    // How far the wash runs up a beach column at wave value s and column strength q.
    static int washHeight(double s, double q);
    // Four schools of fish off the coast; the large sea animal of each 68-second cycle.
    void _shoreFish(PixelSink& sink, const QRectF&, double t);
    void _deepMarine(PixelSink& sink, const QRectF&, double t);
    // A block of length x width water pixels along a heading, centred `along` and `across` from
    // (px, py).
    void _marinePart(PixelSink& sink, uint32_t argb, double px, double py, double hx, double hy, double along,
                     double across, double length, double width);
    // The island's animals at their poses, hidden behind what stands in front of them.
    void _animals(PixelSink& sink, const QRectF&, double t);
    // The flock crossing during the first 22 s of every 38 s.
    void _flock(PixelSink& sink, bool night, double t);

private:
    uint32_t color(const char* key) const;
    static uint32_t withAlpha(uint32_t argb, int alpha) { return (uint32_t(alpha) << 24) | (argb & 0xFFFFFFu); }

    void swaying(PixelSink& sink, double t);
    void outline(PixelSink& sink, const QString& key, uint32_t argb);

    void sparkles(PixelSink& sink, const QRectF&, double t);
    void jumpingFish(PixelSink& sink, const QRectF&, double t);
    void smoke(PixelSink& sink, const QRectF&, double t);
    void bees(PixelSink& sink, const QRectF&, double t);
    void butterflies(PixelSink& sink, const QRectF&, double t);
    void fireflies(PixelSink& sink, const QRectF&, double t);
    void beam(PixelSink& sink, const QRectF&, double t);
    void cloudShadows(PixelSink& sink, const QRectF&, double t);
    void gulls(PixelSink& sink, const QRectF&, double t);
    void flock(PixelSink& sink, const QRectF&, double t);
    void clouds(PixelSink& sink, const QRectF&, double t);
    void cloudLanes(PixelSink& sink, double t, bool shadow);
    void hoverOutline(PixelSink& sink, const QRectF&, double t);
    void selectionOutline(PixelSink& sink, const QRectF&, double t);

    PainterSpec m_spec;
};

}  // namespace verdanel::diorama
