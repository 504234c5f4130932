/*
 * Draws the round check and the project stage mark as vector shapes and wraps each in a small
 * widget that holds its state. For the check, taskCheckDrawing turns a progress value into sizes
 * and shares in box units, and paintTaskCheck draws those numbers with no timing of its own. The
 * project mark picks its shape by status and uses progress for its ring alone. Both painters work
 * inside a BoxFrame, so they draw in box coordinates and the caller's painter state comes back on
 * every return.
 */
#include "ui/kit/marks.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/kit/design_tokens.h"

namespace verdanel {

namespace {

constexpr double kPi = std::numbers::pi;
const QColor kLeafGreen = QColor::fromRgba(0xFFB4D67F);

// std::clamp passes NaN through, since every comparison with it is false, so a progress of 0 / 0
// is turned into 0 here.
double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

// Saves the painter and maps the 24-unit box onto the shorter side of `rect`, centred.
struct BoxFrame {
    QPainter& p;
    double side;
    BoxFrame(QPainter& painter, const QRectF& rect) : p(painter), side(std::min(rect.width(), rect.height())) {
        p.save();
        p.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
        p.scale(side / 24.0, side / 24.0);
    }
    ~BoxFrame() { p.restore(); }
};

const QPointF kTick[3] = {{7.2, 12.4}, {10.6, 15.6}, {16.8, 9.0}};

}  // namespace

double CubicEasing::operator()(double x) const {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // Bernstein form of one coordinate with end points 0 and 1.
    auto coord = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    auto slope = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
    };
    // Newton's method from x, falling back to bisection where the slope is flat; x(s) is
    // monotonic because both control x values lie in 0..1.
    double s = x;
    for (int i = 0; i < 8; ++i) {
        const double err = coord(x1, x2, s) - x;
        if (std::abs(err) < 1e-7) return coord(y1, y2, s);
        const double d = slope(x1, x2, s);
        if (std::abs(d) < 1e-6) break;
        s -= err / d;
    }
    // Starts afresh from the whole range, because Newton's s may have left 0..1. Running out of
    // Newton steps also leads here. Each pass keeps the half that contains x.
    double lo = 0, hi = 1;
    s = x;
    for (int i = 0; i < 60; ++i) {
        const double v = coord(x1, x2, s);
        if (std::abs(v - x) < 1e-9) break;
        (v < x ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return coord(y1, y2, s);
}

// Two quadratic curves join a and b, one on each side of the chord. A quadratic comes only half
// way to its control point, so a width of 2.2 puts the outline 1.1 from the chord at its middle.
QPainterPath leafPath(QPointF a, QPointF b, double width) {
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    const QPointF n = len > 0 ? QPointF(-d.y() / len, d.x() / len) : QPointF(0, 0);
    const QPointF m = (a + b) / 2;
    QPainterPath path(a);
    path.quadTo(m + n * width, b);
    path.quadTo(m - n * width, a);
    path.closeSubpath();
    return path;
}

QPainterPath sproutCheckPath() {
    const QPointF base(10.2, 16.4);
    QPainterPath path = leafPath(base, {5.0, 11.2}, 2.3);
    return path.united(leafPath(base, {19.0, 6.0}, 3.1));
}

// --- Task check --------------------------------------------------------------------------------

TaskCheckDrawing taskCheckDrawing(double progress, double side) {
    const double p = clamp01(progress);
    TaskCheckDrawing d;
    // The square root makes the line grow more slowly than the mark: 1.8 units at 24 px but about
    // 2.36 at 14 px, which is 1.37 px on screen instead of 1.05. Below 12 and above 48 px the
    // width in units stays fixed.
    d.ringWidth = 1.8 / std::sqrt(std::clamp(side / 24.0, 0.5, 2.0));
    if (p <= 0) return d;
    d.ringMix = std::clamp(3 * p, 0.0, 1.0);
    // The disc is done at p = 0.55. The curve peaks at nearly 1.09, so the cap of 1.08 holds the
    // radius to 10.26 before it settles at 9.5.
    d.discRadius = 9.5 * std::clamp(kEaseOutBack(clamp01(p / 0.55)), 0.0, 1.08);
    const double t = clamp01((p - 0.35) / 0.65);
    d.tickFraction = t > 0 ? kEaseOut(t) : 0;
    // The leaf lives from p = 0.3 to 0.9 and is largest at 0.6. Testing u < 1 matters at the end:
    // sin(kPi) comes out as a tiny positive number, which would still count as a leaf.
    const double u = clamp01((p - 0.3) / 0.6);
    d.leafScale = u > 0 && u < 1 ? std::sin(u * kPi) : 0;
    return d;
}

QPainterPath tickPath(double fraction) {
    const double f = clamp01(fraction);
    QPainterPath path(kTick[0]);
    if (f <= 0) return path;
    const double l1 = QLineF(kTick[0], kTick[1]).length();
    const double l2 = QLineF(kTick[1], kTick[2]).length();
    // Length still to draw. For a fraction of 0.5 it is 6.86: the first leg takes 4.67 and the
    // remaining 2.19 reach 24 % along the second.
    double left = f * (l1 + l2);
    if (left <= l1) {
        path.lineTo(QLineF(kTick[0], kTick[1]).pointAt(left / l1));
        return path;
    }
    path.lineTo(kTick[1]);
    left -= l1;
    path.lineTo(QLineF(kTick[1], kTick[2]).pointAt(std::min(1.0, left / l2)));
    return path;
}

void paintTaskCheck(QPainter& painter, const QRectF& rect, double progress, const TaskCheckColors& c) {
    BoxFrame box(painter, rect);
    QPainter& p = box.p;
    p.setRenderHint(QPainter::Antialiasing);
    const TaskCheckDrawing d = taskCheckDrawing(progress, box.side);
    const QPointF centre(12, 12);
    p.setBrush(Qt::NoBrush);
    // The ring goes first so that the disc can cover it. The settled disc has the ring's radius
    // and hides only the inner half of the stroke; the outer half stays in view, by then in the
    // fill colour.
    p.setPen(QPen(d.ringMix > 0 ? lerpColor(c.ring, c.fill, d.ringMix) : c.ring, d.ringWidth));
    p.drawEllipse(centre, 9.5, 9.5);
    if (clamp01(progress) <= 0) return;
    if (d.discRadius > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.fill);
        p.drawEllipse(centre, d.discRadius, d.discRadius);
    }
    if (d.tickFraction > 0) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c.tick, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tickPath(d.tickFraction));
    }
    if (d.leafScale > 0) {
        p.save();
        // Moving the origin first makes the leaf grow about its own place, not about the corner of
        // the box.
        p.translate(19.5, 4.5);
        p.scale(d.leafScale, d.leafScale);
        p.setOpacity(p.opacity() * std::clamp(d.leafScale, 0.0, 1.0));
        p.setPen(Qt::NoPen);
        p.fillPath(leafPath({-2.5, 2.5}, {3.0, -3.0}, 2.2), c.leaf);
        p.restore();
    }
}

TaskCheck::TaskCheck(bool checked, bool compact, QWidget* parent)
    : QWidget(parent), m_checked(checked), m_compact(compact), m_grow(checked ? 1.0 : 0.0, [this] { update(); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    m_grow.setCurve(QEasingCurve::Linear);
}

QSize TaskCheck::sizeHint() const { return m_compact ? QSize(14, 14) : QSize(24, 24); }

void TaskCheck::setCompact(bool compact) {
    if (compact == m_compact) return;
    m_compact = compact;
    setFixedSize(sizeHint());
    update();
}

void TaskCheck::setChecked(bool checked) {
    // Without this a repeated call would restart a running animation from 0.
    if (checked == m_checked) return;
    m_checked = checked;
    // Unchecking has no reverse animation; reduced motion shows the final drawing now.
    m_grow.jumpTo(0.0);
    if (checked) m_grow.animateTo(1.0, 240);
}

double TaskCheck::progress() const { return m_checked ? m_grow.value() : 0.0; }

TaskCheckColors TaskCheck::colors() const {
    const TolvaTokens t = TolvaTokens::of(this);
    return {t.control, t.accent, t.onAccent, kLeafGreen};
}

void TaskCheck::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintTaskCheck(p, rect(), progress(), colors());
}

// --- Project glyph -----------------------------------------------------------------------------

double projectGlyphStroke(double side) { return side / 24.0 >= 0.7 ? 2.8 : 3.4; }

void paintProjectGlyph(QPainter& painter, const QRectF& rect, ProjectStatus status, double progress,
                       const QColor& color, const QColor& markColor) {
    BoxFrame box(painter, rect);
    QPainter& p = box.p;
    p.setRenderHint(QPainter::Antialiasing);
    const double b = projectGlyphStroke(box.side);
    // The stroke's outer edge lands at r + b / 2 = 11.6 for either width, which is also the radius
    // of the harvested disc: r is 10.2 with a stroke of 2.8 and 9.9 with 3.4.
    const double r = 12 - b / 2 - 0.4;
    const QRectF ring(12 - r, 12 - r, 2 * r, 2 * r);
    const double q = clamp01(progress);
    // QPainter angles: sixteenths of a degree, counter-clockwise from 3 o'clock.
    auto deg16 = [](double radians) { return int(std::lround(radians * 180.0 / kPi * 16.0)); };
    switch (status) {
    case ProjectStatus::seed: {
        p.setPen(QPen(color, b, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 8; ++i) {
            const double start = i * kPi / 4 - kPi / 2 + 0.22;
            // Round caps add half a stroke at both ends: with a 2.8 stroke, 0.145 rad of sweep
            // shows as about 0.42 of the 0.785 rad slot, and the rest is the gap.
            const double sweep = kPi / 4 - 0.64;
            p.drawArc(ring, -deg16(start), -deg16(sweep));  // clockwise on screen
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
        break;
    }
    case ProjectStatus::growing:
    case ProjectStatus::dormant: {
        QColor track = color;
        track.setAlphaF(color.alphaF() * 0.25);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(track, b));
        p.drawEllipse(QPointF(12, 12), r, r);
        if (q > 0) {
            p.setPen(QPen(color, b, Qt::SolidLine, Qt::RoundCap));
            // Starts at 12 o'clock; the negative span runs clockwise, so q = 0.25 gives -1440 and
            // ends at 3 o'clock.
            p.drawArc(ring, 90 * 16, -deg16(q * 2 * kPi));
        }
        break;
    }
    case ProjectStatus::harvested: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 12), 11.6, 11.6);
        // Read from the last call up: the sprout's box centre moves to the origin, shrinks to 78 %
        // there and lands at (12, 12.6), slightly below the disc's centre.
        p.translate(12, 12.6);
        p.scale(0.78, 0.78);
        p.translate(-12, -12);
        p.fillPath(sproutCheckPath(), markColor);
        break;
    }
    }
}

ProjectGlyph::ProjectGlyph(ProjectStatus status, double progress, int size, QWidget* parent)
    : QWidget(parent), m_status(status), m_progress(clamp01(progress)), m_size(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size, size);
}

void ProjectGlyph::set(ProjectStatus status, double progress) {
    // Clamped before comparing, so going from 1.0 to 1.5 counts as no change and asks for no
    // repaint.
    const double q = clamp01(progress);
    if (status == m_status && q == m_progress) return;
    m_status = status;
    m_progress = q;
    update();
}

QColor ProjectGlyph::color() const {
    const TolvaTokens t = TolvaTokens::of(this);
    switch (m_status) {
    case ProjectStatus::dormant: return t.warn;
    case ProjectStatus::seed: return t.inkFaint;
    default: return t.accent;
    }
}

void ProjectGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintProjectGlyph(p, rect(), m_status, m_progress, color(), TolvaTokens::of(this).onAccent);
}

}  // namespace verdanel
