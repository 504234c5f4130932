#include "garden/scene/frame_painter.h"

#include "garden/island/conventions.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace verdanel::diorama {

using island::iround;
using island::mod;

// ---- the canvas sink

PainterSink::PainterSink(QPainter& painter) : m_p(painter) {
    m_p.setRenderHint(QPainter::Antialiasing, false);
    m_p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_p.setPen(Qt::NoPen);
}

void PainterSink::fillView(const QRectF& rect, uint32_t argb) { m_p.fillRect(rect, QColor::fromRgba(argb)); }

void PainterSink::image(const QRectF& target, const QImage& image, bool smooth, double opacity) {
    flush();
    if (image.isNull()) return;
    const double before = m_p.opacity();
    if (opacity != 1) m_p.setOpacity(before * opacity);
    m_p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    m_p.drawImage(target, image);
    m_p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (opacity != 1) m_p.setOpacity(before);
}

void PainterSink::seaField(const QRectF& target, const QImage& under, const QImage* over, double opacity,
                           const QRectF& plain) {
    const QImage* shown = &under;
    if (over && (over->size() != under.size() || over->format() != under.format() || under.depth() != 32)) {
        PixelSink::seaField(target, under, over, opacity, plain);
        return;
    }
    if (over) {
        if (m_blend.size() != under.size() || m_blend.format() != under.format()) m_blend = QImage(under.size(), under.format());
        const uint32_t p = uint32_t(std::lround(std::clamp(opacity, 0.0, 1.0) * 256)), q = 256 - p;
        for (int y = 0; y < under.height(); ++y) {
            const auto* a = reinterpret_cast<const uint32_t*>(under.constScanLine(y));
            const auto* b = reinterpret_cast<const uint32_t*>(over->constScanLine(y));
            auto* out = reinterpret_cast<uint32_t*>(m_blend.scanLine(y));
            for (int x = 0; x < under.width(); ++x) {
                const uint32_t rb = (((a[x] & 0xFF00FFu) * q + (b[x] & 0xFF00FFu) * p) >> 8) & 0xFF00FFu;
                const uint32_t ag = (((a[x] >> 8) & 0xFF00FFu) * q + ((b[x] >> 8) & 0xFF00FFu) * p) & 0xFF00FF00u;
                out[x] = rb | ag;
            }
        }
        shown = &m_blend;
    }
    const QRect hole = plain.toAlignedRect().adjusted(1, 1, -1, -1);
    const bool clip = hole.width() > 0 && hole.height() > 0;
    if (clip) {
        m_p.save();
        m_p.setClipRegion(QRegion(target.toAlignedRect()).subtracted(QRegion(hole)));
    }
    image(target, *shown, true, 1);
    if (clip) m_p.restore();
}

void PainterSink::beginArt(QPointF origin, double scale) {
    m_p.save();
    m_p.translate(origin);
    m_p.scale(scale, scale);
}

void PainterSink::endArt() {
    flush();
    m_p.restore();
}

void PainterSink::px(int x, int y, int w, int h, uint32_t argb) {
    if (!m_pending.empty() && argb != m_pendingColour) flush();
    m_pendingColour = argb;
    m_pending.push_back(QRect(x, y, w, h));
}

void PainterSink::flush() {
    if (m_pending.empty()) return;
    // Runs of one colour go to the canvas in one call; the order of colours is kept.
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(QColor::fromRgba(m_pendingColour));
    m_p.drawRects(m_pending.data(), int(m_pending.size()));
    m_pending.clear();
}

void PainterSink::triangle(QPointF a, QPointF b, QPointF c, uint32_t argb, double opacity) {
    flush();
    m_p.save();
    m_p.setRenderHint(QPainter::Antialiasing, true);
    m_p.setOpacity(m_p.opacity() * opacity);
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    m_p.fillPath(path, QColor::fromRgba(argb));
    m_p.restore();
}

// ---- the painter

namespace {

bool always(const DioramaPainter&, bool) { return true; }
bool animating(const DioramaPainter& p, bool) { return p.spec().animate; }
bool animatingByDay(const DioramaPainter& p, bool night) { return p.spec().animate && !night; }
bool fishJump(const DioramaPainter& p, bool night) {
    return p.spec().animate && !night && !p.spec().scene->art().deepSpots.empty();
}
bool hasChimney(const DioramaPainter& p, bool) { return p.spec().scene->art().chimney.has_value(); }
bool beesOut(const DioramaPainter& p, bool night) {
    return p.spec().scene->art().hives.has_value() && !night && p.spec().season != Season::winter;
}
bool butterfliesOut(const DioramaPainter& p, bool night) {
    return !night && (p.spec().season == Season::spring || p.spec().season == Season::summer);
}
bool atNight(const DioramaPainter&, bool night) { return night; }
bool beamOn(const DioramaPainter& p, bool night) { return night && p.spec().scene->art().lamp.has_value(); }
bool hoverShown(const DioramaPainter& p, bool) { return p.spec().hoverKey && p.spec().hoverKey != p.spec().selectedId; }
bool selectionShown(const DioramaPainter& p, bool) {
    return p.spec().selectedId && p.spec().scene->layout().plantOf(*p.spec().selectedId);
}

}  // namespace

const std::array<DioramaPainter::Layer, 19>& DioramaPainter::layers() {
    static const std::array<Layer, 19> table{{
        {1, "swell", animating, &DioramaPainter::_swell},
        {2, "incoming", animating, &DioramaPainter::_incoming},
        {3, "beach", animating, &DioramaPainter::_beach},
        {4, "sparkles", animating, &DioramaPainter::sparkles},
        {5, "jumpingFish", fishJump, &DioramaPainter::jumpingFish},
        {6, "shoreFish", animating, &DioramaPainter::_shoreFish},
        {7, "deepMarine", animating, &DioramaPainter::_deepMarine},
        {8, "smoke", hasChimney, &DioramaPainter::smoke},
        {9, "bees", beesOut, &DioramaPainter::bees},
        {10, "butterflies", butterfliesOut, &DioramaPainter::butterflies},
        {11, "fireflies", atNight, &DioramaPainter::fireflies},
        {12, "animals", always, &DioramaPainter::_animals},
        {13, "beam", beamOn, &DioramaPainter::beam},
        {14, "cloudShadows", animating, &DioramaPainter::cloudShadows},
        {15, "gulls", animatingByDay, &DioramaPainter::gulls},
        {16, "flock", animating, &DioramaPainter::flock},
        {17, "clouds", animating, &DioramaPainter::clouds},
        {18, "hoverOutline", hoverShown, &DioramaPainter::hoverOutline},
        {19, "selectionOutline", selectionShown, &DioramaPainter::selectionOutline},
    }};
    return table;
}

uint32_t DioramaPainter::color(const char* key) const {
    return m_spec.scene->art().color(QString::fromLatin1(key), m_spec.light);
}

int DioramaPainter::swayDirection(double s) {
    if (s > 0.62) return 1;
    if (s < -0.78) return -1;
    return 0;
}

bool DioramaPainter::shouldRepaint(const DioramaPainter& old) const {
    const PainterSpec &a = m_spec, &b = old.m_spec;
    return a.scene != b.scene || a.light != b.light || !(a.frame == b.frame) || a.selectedId != b.selectedId ||
           a.hoverKey != b.hoverKey || a.season != b.season || a.animate != b.animate;
}

void DioramaPainter::paint(PixelSink& sink, QSizeF size, double t) {
    Scene& scene = *m_spec.scene;
    const DioramaArt& art = scene.art();
    sink.fillView(QRectF(QPointF(), size), art.seaColor(m_spec.light));
    // Without an area there is nothing to frame.
    if (m_spec.frame.empty()) return;
    const Frame& f = m_spec.frame;
    _seaField(sink, size, m_spec.animate ? t : 0);
    sink.image(QRectF(f.origin, QSizeF(art.width * f.scale, art.height * f.scale)), scene.image(m_spec.light));
    if (m_spec.animate) swaying(sink, t);
    sink.beginArt(f.origin, f.scale);
    _overlay(sink, QRectF(f.toArt({0, 0}), f.toArt(QPointF(size.width(), size.height()))), t);
    sink.endArt();
}

void DioramaPainter::swaying(PixelSink& sink, double t) {
    const auto& patches = m_spec.scene->art().sway;
    const Frame& f = m_spec.frame;
    const double g = std::sin(0.21 * t);
    for (int i = 0; i < int(patches.size()); ++i) {
        const island::SwayPatch& p = patches[size_t(i)];
        const double s = 0.7 * std::sin(1.3 * t + p.phase) + 0.3 * std::sin(1.7 * p.phase + 2.9 * t) + 0.35 * g;
        const int d = swayDirection(s);
        if (d == 0) continue;
        sink.image(QRectF(f.origin.x() + p.x * f.scale, f.origin.y() + p.y * f.scale, p.w * f.scale, p.h * f.scale),
                   m_spec.scene->sway(i, d, m_spec.light));
    }
}

void DioramaPainter::_overlay(PixelSink& sink, const QRectF& viewRect, double t) {
    const bool night = m_spec.light == DioramaLight::noche;
    for (const Layer& layer : layers()) {
        if (!layer.when(*this, night)) continue;
        sink.layer(layer.step);
        (this->*layer.draw)(sink, viewRect, t);
    }
}

void DioramaPainter::_px(PixelSink& sink, double x, double y, uint32_t argb, int w, int h) {
    sink.px(int(std::floor(x)), int(std::floor(y)), w, h, argb);
}

void DioramaPainter::_water(PixelSink& sink, uint32_t argb, double x, double y, int run) {
    for (int i = 0; i < run; ++i)
        if (m_spec.scene->isOpenWater(x + i, y)) _px(sink, x + i, y, argb);
}

void DioramaPainter::_wet(PixelSink& sink, double x, double y, uint32_t argb) {
    if (!m_spec.scene->isAfloat(x, y)) _px(sink, x, y, argb);
}

void DioramaPainter::sparkles(PixelSink& sink, const QRectF&, double t) {
    const auto& shore = m_spec.scene->art().shore;
    const uint32_t white = color("white"), foam = color("foam");
    for (int i = 0; i < int(shore.size()); ++i) {
        const island::ShorePoint& p = shore[size_t(i)];
        const double s = std::sin(0.8 * t - 5 * p.angle + (i % 7) * 0.4);
        if (s <= 0.55) continue;
        if (s > 0.88)
            _wet(sink, p.x + std::cos(p.angle), p.y + std::sin(p.angle), white);
        else
            _wet(sink, p.x, p.y, foam);
    }
}

void DioramaPainter::jumpingFish(PixelSink& sink, const QRectF&, double t) {
    const auto& spots = m_spec.scene->art().deepSpots;
    const double k = std::floor(t / 5.5);
    const QPoint spot = spots[size_t(mod(int(k), int(spots.size())))];
    const double x = spot.x(), y = spot.y();
    const double u = t / 5.5 - k;
    if (u < 0.22) {
        const double v = u / 0.22, s = std::sin(std::numbers::pi * v);
        const uint32_t body = color(m_spec.season == Season::winter ? "st4" : "fo");
        _px(sink, x + 10 * v, y - 7 * s, body, 2, 1);
        if (v < 0.5)
            _px(sink, x + 10 * v - 1, y - 7 * s + 1, body);
        else
            _px(sink, x + 10 * v + 2, y - 7 * s - 1, body);
        if (v < 0.15) _px(sink, x - 1, y, color("foam"), 3, 1);
    } else if (u < 0.5) {
        const double r = (u - 0.22) / 0.28 * 5 + 1;
        const uint32_t ring = color(u < 0.38 ? "foam" : "sea5");
        for (int n = 0;; ++n) {
            const double theta = n * 0.9 / r;
            if (theta >= 2 * std::numbers::pi) break;
            _wet(sink, x + 10 + r * std::cos(theta), y + 0.45 * r * std::sin(theta), ring);
        }
    }
}

void DioramaPainter::smoke(PixelSink& sink, const QRectF&, double t) {
    const QPoint chimney = *m_spec.scene->art().chimney;
    const double sx = chimney.x(), sy = chimney.y();
    const uint32_t young = color("smoke1"), old = color("smoke0");
    for (int i = 0; i < 7; ++i) {
        const double u = mod(0.15 * t + i / 7.0, 1.0);
        const double f = u < 0.12 ? u / 0.12 : std::pow(1 - (u - 0.12) / 0.88, 1.35);
        const int a = std::clamp(iround(184 * f), 0, 192);
        if (a <= 7) continue;
        const double x = sx + 11 * std::pow(u, 1.25) + std::sin(0.55 * t + 1.4 * i) * (2.2 * u + 0.8);
        const double y = sy - 21 * u;
        const uint32_t base = u < 0.38 ? young : old;
        const uint32_t core = withAlpha(base, a), fringe = withAlpha(base, iround(0.55 * a));
        if (u < 0.25) {
            _px(sink, x, y, core, 2, 2);
        } else if (u < 0.62) {
            _px(sink, x - 1, y, core, 3, 1);
            _px(sink, x, y - 1, fringe, 2, 1);
            _px(sink, x, y + 1, fringe, 2, 1);
        } else {
            _px(sink, x - 1, y, core, 3, 2);
            _px(sink, x - 2, y, fringe);
            _px(sink, x + 2, y + 1, fringe);
            _px(sink, x, y - 1, fringe, 2, 1);
        }
    }
}

void DioramaPainter::bees(PixelSink& sink, const QRectF&, double t) {
    const QPoint hive = *m_spec.scene->art().hives;
    const uint32_t c = color("fy");
    for (int i = 0; i < 4; ++i) {
        const double e = t * (2 + 0.3 * i) + 1.7 * i;
        _px(sink, hive.x() + (6 + i) * std::cos(e), hive.y() - 4 + 4 * std::sin(1.3 * e), c);
    }
}

void DioramaPainter::butterflies(PixelSink& sink, const QRectF&, double t) {
    static const char* const wings[] = {"fw", "fy", "fp", "fb", "fr"};
    const auto& spots = m_spec.scene->art().groundSpots;
    const uint32_t ink = color("ink");
    for (int i = 0; i < std::min(int(spots.size()), 5); ++i) {
        const QPoint s = spots[size_t(i)];
        const double X = s.x() + 10 * std::sin(0.7 * t + i), Y = s.y() - 6 + 4 * std::sin(1.3 * t + 2 * i);
        const uint32_t c = color(wings[i]);
        _px(sink, X, Y, c);
        _px(sink, X + 2, Y, c);
        if (mod(6 * t + i, 1.0) < 0.5) _px(sink, X + 1, Y + 1, ink);
    }
}

void DioramaPainter::fireflies(PixelSink& sink, const QRectF&, double t) {
    const auto& spots = m_spec.scene->art().groundSpots;
    const uint32_t c = color("fly");
    for (int i = 0; i < int(spots.size()); ++i) {
        if (std::sin(1.7 * t + 1.3 * i) <= 0.2) continue;
        const QPoint s = spots[size_t(i)];
        _px(sink, s.x() + 3 * std::sin(0.4 * t + i), s.y() - 3 + 2 * std::cos(0.5 * t + i), c);
    }
}

void DioramaPainter::beam(PixelSink& sink, const QRectF&, double t) {
    const QPointF lamp = *m_spec.scene->art().lamp;
    const double a = 0.8 * t;
    sink.triangle(lamp, lamp + QPointF(90 * std::cos(a - 0.12), 45 * std::sin(a - 0.12)),
                  lamp + QPointF(90 * std::cos(a + 0.12), 45 * std::sin(a + 0.12)), color("glow2"), 0.18);
}

void DioramaPainter::outline(PixelSink& sink, const QString& key, uint32_t argb) {
    const island::Silhouette* s = m_spec.scene->silhouette(key);
    const QImage* image = m_spec.scene->outline(key, argb);
    if (!s || !image) return;
    sink.image(QRectF(s->x - 1, s->y - 1, image->width(), image->height()), *image);
}

void DioramaPainter::hoverOutline(PixelSink& sink, const QRectF&, double) { outline(sink, *m_spec.hoverKey, color("glow1")); }

void DioramaPainter::selectionOutline(PixelSink& sink, const QRectF&, double t) {
    const bool dim = m_spec.animate && std::sin(2.4 * t) < -0.4;
    outline(sink, *m_spec.selectedId, color(dim ? "glow0" : "glow1"));
}

}  // namespace verdanel::diorama
