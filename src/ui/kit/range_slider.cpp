/*
 * Turns mouse and arrow-key input into two ordered values and paints them as thumbs on a track. A
 * pointer position becomes a step through valueAt, and a value becomes a pixel position through
 * pointOf. Mouse and keys both end in moveThumb, the one place that calls the change callback. A
 * press chooses the thumb that moves until the release. Setting values from outside is silent, so
 * an owner can write them back from the callback without a loop.
 */
#include "ui/kit/range_slider.h"
#include "ui/kit/keyboard_focus.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

namespace {

constexpr double kKnob = 18;      // thumb diameter
constexpr double kTrack = 4;      // track thickness
constexpr double kTagHeight = 20; // the value tag above each thumb
constexpr double kTagGap = 4;
constexpr double kSide = 22;      // room at both ends for half a tag

}  // namespace

RangeSlider::RangeSlider(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Rango"));
}

// A maximum below the minimum is raised to it and a step below 1 becomes 1, which keeps the clamps
// valid and the division in valueAt away from zero. The current values are then fitted in: 20 and
// 80 become 30 and 60 in a range of 30 to 60.
void RangeSlider::setRange(int minimum, int maximum, int step) {
    m_min = minimum;
    m_max = std::max(minimum, maximum);
    m_step = std::max(1, step);
    setValues(m_lower, m_upper);
}

// Values are clamped and put in order, but not rounded to a step: (83, 12) is stored as 12 and 83
// even with a step of 5.
void RangeSlider::setValues(int lower, int upper) {
    lower = std::clamp(lower, m_min, m_max);
    upper = std::clamp(upper, m_min, m_max);
    if (lower > upper) std::swap(lower, upper);
    if (lower == m_lower && upper == m_upper) return;
    m_lower = lower;
    m_upper = upper;
    update();
}

QSize RangeSlider::sizeHint() const { return {240, int(kTagHeight + kTagGap + kKnob + 4)}; }
QSize RangeSlider::minimumSizeHint() const { return {120, sizeHint().height()}; }

// At a width of 240 the track is 196 long, so 25 in 0 to 100 lies at 22 + 49 = 71. A span of at
// least 1 avoids dividing by zero when both ends are equal.
QPointF RangeSlider::pointOf(int value) const {
    const double span = std::max(1, m_max - m_min);
    const double x = kSide + (width() - 2 * kSide) * (value - m_min) / span;
    return {x, kTagHeight + kTagGap + kKnob / 2};
}

// Steps are counted from the minimum. At a width of 240, x = 100 gives about 39.8 in 0 to 100,
// which is 7.96 steps of 5 and so 8 steps, or 40. Positions beyond the track end at the minimum or
// maximum.
int RangeSlider::valueAt(double x) const {
    const double usable = std::max(1.0, width() - 2 * kSide);
    const double raw = m_min + (x - kSide) / usable * (m_max - m_min);
    const int steps = int(std::lround((raw - m_min) / m_step));
    return std::clamp(m_min + steps * m_step, m_min, m_max);
}

QString RangeSlider::tagText(int value) const { return QString::number(value) + m_suffix; }

void RangeSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    const QPointF a = pointOf(m_min), b = pointOf(m_max);
    const QPointF lo = pointOf(m_lower), hi = pointOf(m_upper);
    QPainterPath track;
    track.addRoundedRect(QRectF(a.x(), a.y() - kTrack / 2, b.x() - a.x(), kTrack), kTrack / 2, kTrack / 2);
    p.fillPath(track, t.border);
    QPainterPath active;
    active.addRoundedRect(QRectF(lo.x(), lo.y() - kTrack / 2, hi.x() - lo.x(), kTrack), kTrack / 2, kTrack / 2);
    p.fillPath(active, t.accent);

    const TextStyle tagStyle = activeTheme().text.labelSmall.withColor(t.onAccent);
    // The upper thumb is painted last and covers the lower one when they meet.
    for (const auto& [value, point] : {std::pair{m_lower, lo}, std::pair{m_upper, hi}}) {
        // The knob: a card-coloured disc ringed in accent.
        const QRectF knob(point.x() - kKnob / 2, point.y() - kKnob / 2, kKnob, kKnob);
        p.setPen(QPen(t.accent, 2));
        p.setBrush(t.card);
        // The pen is 2 wide and centred on the outline, so insetting by 1 keeps the ring within
        // the knob's diameter.
        p.drawEllipse(knob.adjusted(1, 1, -1, -1));
        // Its value on a small accent tag above it.
        const QString text = tagText(value);
        const double w = std::ceil(measureText(text, tagStyle, -1, {Qt::AlignLeft, 1, false}).width()) + 10;
        const QRectF tag(point.x() - w / 2, 0, w, kTagHeight);
        QPainterPath tagPath;
        tagPath.addRoundedRect(tag, 6, 6);
        p.fillPath(tagPath, t.accent);
        drawText(p, tag, text, tagStyle, {Qt::AlignCenter, 1, false});
    }
    if (KeyboardFocus::shows(this)) {
        p.setPen(QPen(t.focus, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

// The chosen thumb jumps to the press at once: with thumbs at 20 and 80, a press at 40 moves the
// lower one there. A press exactly halfway between two separate thumbs takes the upper one.
void RangeSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    const double x = e->position().x();
    const double toLower = std::abs(x - pointOf(m_lower).x());
    const double toUpper = std::abs(x - pointOf(m_upper).x());
    // Equal distances (thumbs on top of each other): the side of the press decides.
    if (toLower < toUpper) m_dragging = Thumb::lower;
    else if (toUpper < toLower) m_dragging = Thumb::upper;
    else m_dragging = x < pointOf(m_lower).x() ? Thumb::lower : Thumb::upper;
    moveThumb(m_dragging, valueAt(x));
}

void RangeSlider::mouseMoveEvent(QMouseEvent* e) {
    if (m_dragging != Thumb::none) moveThumb(m_dragging, valueAt(e->position().x()));
}

void RangeSlider::mouseReleaseEvent(QMouseEvent* e) {
    // The last position is applied while the thumb is still known; after the reset moveThumb would
    // do nothing.
    if (m_dragging != Thumb::none) moveThumb(m_dragging, valueAt(e->position().x()));
    m_dragging = Thumb::none;
}

void RangeSlider::keyPressEvent(QKeyEvent* e) {
    int delta = 0;
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Down) delta = -m_step;
    else if (e->key() == Qt::Key_Right || e->key() == Qt::Key_Up) delta = m_step;
    // Other keys go on to the base class, so they still reach the parent.
    if (!delta) return QWidget::keyPressEvent(e);
    if (e->modifiers() & Qt::ShiftModifier) moveThumb(Thumb::upper, m_upper + delta);
    else moveThumb(Thumb::lower, m_lower + delta);
}

// The moving thumb stops at the other one: with 20 and 40, dragging the lower to 70 leaves it at
// 40. Movement within the same step changes nothing and calls nobody. The new values are stored
// before the callback, so setting the same pair from inside it returns early.
void RangeSlider::moveThumb(Thumb thumb, int value) {
    int lower = m_lower, upper = m_upper;
    if (thumb == Thumb::lower) lower = std::clamp(value, m_min, upper);
    else if (thumb == Thumb::upper) upper = std::clamp(value, lower, m_max);
    else return;
    if (lower == m_lower && upper == m_upper) return;
    m_lower = lower;
    m_upper = upper;
    update();
    if (m_onChanged) m_onChanged(m_lower, m_upper);
}

}  // namespace verdanel
