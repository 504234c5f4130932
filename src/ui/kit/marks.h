#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>

#include "records/project_status.h"
#include "ui/kit/transition.h"

class QPainter;

namespace verdanel {

// The round check of tasks, subtasks and habits and the stage mark of projects. Both are
// drawn in a 24-unit box centred at (12, 12) and scaled to the shorter side of their area.

// A cubic Bézier easing from (0, 0) to (1, 1) with two control points, solved for x (the
// curve's y where its x equals the input), as CSS and design tools define it.
struct CubicEasing {
    double x1, y1, x2, y2;
    double operator()(double x) const;
};

// Overshoots 1 before settling: (0.175, 0.885), (0.32, 1.275).
inline constexpr CubicEasing kEaseOutBack{0.175, 0.885, 0.32, 1.275};
// (0.25, 0.1), (0.25, 1.0).
inline constexpr CubicEasing kEaseOut{0.25, 0.1, 0.25, 1.0};

// The closed outline of a leaf from `a` to `b`, bulging `width` to each side.
QPainterPath leafPath(QPointF a, QPointF b, double width);
// The two-leaf sprout that reads as a check mark (24-unit box).
QPainterPath sproutCheckPath();

// --- Task check --------------------------------------------------------------------------------

struct TaskCheckColors {
    QColor ring, fill, tick, leaf;
    bool operator==(const TaskCheckColors&) const = default;
};

// What the check draws at progress `p` (clamped to 0..1) for a side of `side` pixels, in box
// units: the painter draws exactly this.
struct TaskCheckDrawing {
    double ringWidth = 0;     // box units
    double ringMix = 0;       // ring colour: 0 the ring colour .. 1 the fill colour
    double discRadius = 0;    // 0: no disc
    double tickFraction = 0;  // share of the tick's length drawn, 0..1
    double leafScale = 0;     // 0: no leaf; else its scale and opacity (sin of its phase)
};
TaskCheckDrawing taskCheckDrawing(double progress, double side);

// The tick from its start covering `fraction` (0..1) of its length.
QPainterPath tickPath(double fraction);

// Paints the check into `rect` (the shorter side, centred) at `progress`.
void paintTaskCheck(QPainter& p, const QRectF& rect, double progress, const TaskCheckColors& colors);

// The task check: 24 px (14 when compact). Checking animates the fill, tick and leaf over
// 240 ms, at once under reduced motion; unchecking shows the empty ring at once. It is not
// interactive: rows handle the taps.
class TaskCheck : public QWidget {
    Q_OBJECT
public:
    explicit TaskCheck(bool checked = false, bool compact = false, QWidget* parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    void setCompact(bool compact);
    // What the painter gets now: the animation's value while checked, 0 otherwise.
    double progress() const;
    // The colours for the current theme: ring `control`, fill `accent`, tick `onAccent`.
    TaskCheckColors colors() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_checked;
    bool m_compact;
    Transition<double> m_grow;  // linear: the painter applies the curves
};

// --- Project glyph -----------------------------------------------------------------------------

// 2.8 box units from 16.8 px up, else 3.4, so small glyphs keep a visible line.
double projectGlyphStroke(double side);

// Paints a project's stage into `rect`: a dotted ring (seed), a progress ring over a faint
// track (growing, dormant) or a disc with the sprout (harvested). Progress is clamped.
void paintProjectGlyph(QPainter& p, const QRectF& rect, ProjectStatus status, double progress,
                       const QColor& color, const QColor& markColor);

class ProjectGlyph : public QWidget {
    Q_OBJECT
public:
    ProjectGlyph(ProjectStatus status, double progress, int size, QWidget* parent = nullptr);
    void set(ProjectStatus status, double progress);
    ProjectStatus status() const { return m_status; }
    double progress() const { return m_progress; }
    // `warn` for dormant, `inkFaint` for seed, `accent` otherwise.
    QColor color() const;
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ProjectStatus m_status;
    double m_progress;
    int m_size;
};

}  // namespace verdanel
