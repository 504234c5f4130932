/*
 * Draws three icons as vector shapes on a 24-unit grid, with shades derived from the theme's
 * tokens, and keeps track of the widgets an animation can fly to. paintResource scales the painter
 * and picks the drawing routine; ResourceIcon calls it on every paint with the tokens then in
 * force. The registry is independent of the drawing: its static functions share one object that
 * holds widgets through guarded pointers, so a deleted widget is noticed rather than followed. Its
 * pulse is a counter announced by a signal.
 */
#include "ui/kit/resource_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/kit/theme.h"

namespace verdanel {

// A grey keeps its own saturation of 0 and stays grey when none is given. With a saturation passed
// in it turns reddish, because its missing hue becomes 0.
QColor resourceTone(const QColor& colour, double lightness, std::optional<double> saturation) {
    const QColor hsl = colour.toHsl();
    const float hue = std::max(0.0f, hsl.hslHueF());  // grey has no hue (-1)
    const double s = std::clamp(saturation.value_or(hsl.hslSaturationF()), 0.0, 1.0);
    return QColor::fromHslF(hue, float(s), float(std::clamp(lightness, 0.0, 1.0)), colour.alphaF());
}

namespace {

using Pts = std::initializer_list<QPointF>;

// A smooth closed curve through `points`: one cubic segment between each pair of neighbours, with
// tangents taken from the points on either side.
QPainterPath smoothClosed(const QList<QPointF>& pts) {
    QPainterPath path;
    const qsizetype n = pts.size();
    // Fewer than three points enclose no area and give an empty path.
    if (n < 3) return path;
    path.moveTo(pts[0]);
    for (qsizetype i = 0; i < n; ++i) {
        // The indices wrap around to close the curve. Adding n keeps the first one from going
        // negative: with 5 points, i = 0 takes point 4 as its predecessor.
        const QPointF p0 = pts[(i + n - 1) % n], p1 = pts[i], p2 = pts[(i + 1) % n], p3 = pts[(i + 2) % n];
        // The curve leaves p1 parallel to the line from p0 to p2, and the previous segment arrives
        // there in the same direction, so the joint has no corner.
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    path.closeSubpath();
    return path;
}

QPainterPath disc(QPointF centre, double radius) {
    QPainterPath p;
    p.addEllipse(centre, radius, radius);
    return p;
}

QPen line(const QColor& c, double width) {
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void strokePath(QPainter& p, const QPainterPath& path, const QColor& c, double width) {
    p.strokePath(path, line(c, width));
}

// Painted from back to front: body, opening, ridges and highlight, with the two main outlines last
// so that they cover the edges of the fills.
void paintShell(QPainter& p, const TolvaTokens& t) {
    const QColor warn = t.warn;
    const QPainterPath body = smoothClosed({{4.2, 16.4}, {10.2, 5.4}, {20.4, 3.6}, {16.6, 14.2}, {6.4, 19.6}});
    // Gradient points are in grid units as well, so the shading scales with the icon.
    QLinearGradient g(2, 2, 22, 22);
    g.setColorAt(0, resourceTone(warn, 0.86, 0.70));
    g.setColorAt(0.55, resourceTone(warn, 0.66, 0.78));
    g.setColorAt(1, resourceTone(warn, 0.54, 0.78));
    p.fillPath(body, g);
    const QPainterPath opening = smoothClosed({{5.2, 16.6}, {11, 9.8}, {13.4, 14}, {6.4, 18.8}});
    p.fillPath(opening, resourceTone(warn, 0.44, 0.72));
    p.fillPath(smoothClosed({{6.4, 17}, {11.2, 11.8}, {7.6, 17.6}}), resourceTone(warn, 0.34, 0.68));
    const QColor dark = resourceTone(warn, 0.28, 0.65);
    // Ridges bend away from the shell's middle.
    const QPointF middle(12, 12);
    const std::pair<QPointF, QPointF> ridges[] = {{{9.2, 6.2}, {15.8, 13.4}}, {{13.2, 4.4}, {18.2, 10.2}},
                                                  {{16.6, 3.6}, {19.6, 7.2}}};
    for (auto [a, b] : ridges) {
        const QPointF mid = (a + b) / 2, d = b - a;
        // Perpendicular to the ridge's chord, cut to length 1 and turned round if it points at the
        // middle. For the first ridge the chord's centre is (12.5, 9.8) and the normal flips to
        // about (0.74, -0.68), which puts the control point near (13.7, 8.7).
        QPointF normal(-d.y(), d.x());
        normal /= std::hypot(normal.x(), normal.y());
        if (QPointF::dotProduct(normal, mid - middle) < 0) normal = -normal;
        QPainterPath r(a);
        r.quadTo(mid + normal * 1.6, b);
        strokePath(p, r, dark, 1.2);
    }
    QPainterPath arc;
    const QRectF oval(QPointF(5.4, 6.2), QPointF(14.4, 12.4));
    // Screen angles run clockwise with y downwards; the painter's run the other way.
    arc.arcMoveTo(oval, 153);
    // The negative sweep runs clockwise from 153 to 66.6 degrees, over the top of the oval.
    // arcMoveTo has to come first, or arcTo would add a line from the origin.
    arc.arcTo(oval, 153, -86.4);
    strokePath(p, arc, resourceTone(warn, 0.86, 0.70), 1.4);
    strokePath(p, opening, dark, 1.15);
    strokePath(p, body, dark, 1.45);
}

// The trunk goes first: its top edge lies inside the crown, which is painted over it.
void paintTree(QPainter& p, const TolvaTokens& t) {
    const QColor bark = resourceTone(t.warn, 0.34, 0.44);
    QPainterPath trunk;
    trunk.addPolygon(QPolygonF({{10.5, 14.2}, {10.1, 21}, {13.9, 21}, {13.5, 14.2}}));
    trunk.closeSubpath();
    p.fillPath(trunk, bark);
    strokePath(p, trunk, resourceTone(bark, 0.18), 1.3);
    // Uniting the discs leaves one outer outline, so the stroke below draws no arcs inside the
    // crown.
    const QPainterPath crown = disc({12, 8.6}, 6.2).united(disc({7.5, 12.2}, 4.3)).united(disc({16.5, 12.2}, 4.3));
    QLinearGradient g(3, 2, 21, 17);
    g.setColorAt(0, resourceTone(t.accent, 0.58));
    g.setColorAt(0.52, t.accent);
    g.setColorAt(1, resourceTone(t.accent, 0.36));
    p.fillPath(crown, g);
    p.save();
    // The light disc reaches past the crown and is cut off here; intersecting respects a clip the
    // caller has set. The clip is gone again before the outline, whose outer half would otherwise
    // be lost.
    p.setClipPath(crown, Qt::IntersectClip);
    QColor light = resourceTone(t.accent, 0.66);
    light.setAlphaF(light.alphaF() * 0.45f);
    p.fillPath(disc({9.5, 6.4}, 3.6), light);
    p.restore();
    strokePath(p, crown, resourceTone(t.accent, 0.22), 1.4);
    for (QPointF c : {QPointF(15.2, 9.2), QPointF(8.6, 12.6)}) {
        p.fillPath(disc(c, 1.65), t.danger);
        p.fillPath(disc(c - QPointF(0.45, 0.45), 0.45), resourceTone(t.danger, 0.85));
        strokePath(p, disc(c, 1.65), resourceTone(t.danger, 0.28), 0.85);
    }
}

void paintWeek(QPainter& p, const TolvaTokens& t) {
    const QPointF centre(12, 12);
    QPainterPath seal = disc(centre, 7.6);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        // Eight lobes, one every 45 degrees. They reach 7.4 + 3.3 = 10.7 from the centre, which
        // with half the outline's width still fits the 12 units to the grid's edge.
        seal = seal.united(disc(centre + QPointF(std::cos(a), std::sin(a)) * 7.4, 3.3));
    }
    p.fillPath(seal, t.info);
    p.save();
    p.setClipPath(seal, Qt::IntersectClip);
    p.fillPath(disc({8.4, 7.4}, 6), resourceTone(t.info, 0.66));
    // Covers most of the lighter disc with the base colour again, leaving light only towards the
    // upper left rim.
    p.fillPath(disc(centre, 7), t.info);
    p.restore();
    strokePath(p, seal, resourceTone(t.info, 0.24), 1.5);
    QPainterPath tick(QPointF(8, 12.4));
    tick.lineTo(10.9, 15.2);
    tick.lineTo(16.2, 9.4);
    // The tick is stroked twice; the narrower light line leaves a dark border of 0.8 on each side.
    strokePath(p, tick, resourceTone(t.info, 0.22), 3.8);
    strokePath(p, tick, resourceTone(t.info, 0.98, 0.30), 2.2);
}

}  // namespace

// Saving and restoring keeps the scale and render hint from leaking into the caller's painter. A
// width of 48 gives a scale of 2, which doubles the line widths too.
void paintResource(QPainter& p, const QRectF& rect, Resource resource, const TolvaTokens& tokens) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    const double scale = rect.width() / 24.0;  // the width decides, also for a box that is not square
    p.scale(scale, scale);
    switch (resource) {
    case Resource::shell: paintShell(p, tokens); break;
    case Resource::harvest: paintTree(p, tokens); break;
    case Resource::week: paintWeek(p, tokens); break;
    }
    p.restore();
}

ResourceIcon::ResourceIcon(Resource resource, double size, QWidget* parent)
    : QWidget(parent), m_resource(resource), m_size(size) {
    // Rounded up to whole pixels: 22.5 gives a 23-pixel box, and the icon is then drawn 23 wide
    // because painting uses the widget's width.
    setFixedSize(QSize(int(std::ceil(size)), int(std::ceil(size))));
    setAttribute(Qt::WA_TranslucentBackground);
    // Tokens are read at each paint, so a repaint is enough to follow a theme change. Without a
    // theme manager the icon is simply not told of changes.
    if (ThemeManager* tm = ThemeManager::instance()) connect(tm, &ThemeManager::changed, this, [this] { update(); });
}

void ResourceIcon::setResource(Resource resource) {
    if (resource == m_resource) return;
    m_resource = resource;
    update();
}

QSize ResourceIcon::sizeHint() const { return {int(std::ceil(m_size)), int(std::ceil(m_size))}; }

void ResourceIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintResource(p, QRectF(0, 0, width(), height()), m_resource, TolvaTokens::of(this));
}

// --- Registry -----------------------------------------------------------------------------------

ResourceAnchorRegistry& ResourceAnchorRegistry::instance() {
    static auto* registry = new ResourceAnchorRegistry;  // for the whole run
    return *registry;
}

void ResourceAnchorRegistry::prune() {
    m_shellTargets.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
}

// Registering a widget again keeps its old place in the list, so it does not become the newest. A
// null counter only clears out deleted entries.
void ResourceAnchorRegistry::registerShellTarget(QWidget* counter) {
    ResourceAnchorRegistry& r = instance();
    r.prune();
    if (!counter) return;
    for (const QPointer<QWidget>& w : r.m_shellTargets)
        if (w == counter) return;
    r.m_shellTargets.append(counter);
}

void ResourceAnchorRegistry::unregisterShellTarget(QWidget* counter) {
    ResourceAnchorRegistry& r = instance();
    r.m_shellTargets.removeIf([counter](const QPointer<QWidget>& w) { return w.isNull() || w == counter; });
}

int ResourceAnchorRegistry::shellTargetCount() {
    instance().prune();
    return int(instance().m_shellTargets.size());
}

// Walks the list from the end, so the latest registration that qualifies wins. `window` has to be
// a top-level widget, as it is compared with each counter's window().
std::optional<QPointF> ResourceAnchorRegistry::shellTargetCenter(const QWidget* window) {
    if (!window) return std::nullopt;
    const QList<QPointer<QWidget>>& targets = instance().m_shellTargets;
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        const QWidget* w = *it;
        // Skipped: deleted, not shown, not laid out yet, or in another window.
        if (!w || !w->isVisible() || w->width() <= 0 || w->height() <= 0 || w->window() != window) continue;
        // A 40 x 20 counter at (300, 10) gives (320, 20). A visible widget can still lie outside
        // the window's area, for example when scrolled away, so the point is tested before it is
        // returned.
        const QPointF centre = w->mapTo(window, QPointF(w->width() / 2.0, w->height() / 2.0));
        // Window coordinates, so a point inside the window is never negative whatever screen it is on.
        if (std::isfinite(centre.x()) && std::isfinite(centre.y()) && centre.x() >= 0 && centre.y() >= 0 &&
            centre.x() < window->width() && centre.y() < window->height())
            return centre;
    }
    return std::nullopt;
}

void ResourceAnchorRegistry::pulseShell() {
    ResourceAnchorRegistry& r = instance();
    // Raised before the signal is sent, so a slot that asks for shellPulse() gets the number it
    // was passed.
    emit r.shellPulseChanged(++r.m_shellPulse);
}

int ResourceAnchorRegistry::shellPulse() { return instance().m_shellPulse; }

}  // namespace verdanel
