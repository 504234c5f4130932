#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <optional>

class QPainter;

namespace verdanel {

// The hard-edged pixel primitives of the game side of the interface. Everything here paints
// with anti-aliasing off.

// A small bitmap written as text: one character per pixel, top row first. It carries no
// colours; a palette maps characters to colours and an unmapped character is transparent.
struct PixelBitmap {
    QStringList rows;

    // The first row's length (0 without rows) and the number of rows.
    int width() const { return rows.isEmpty() ? 0 : int(rows.first().size()); }
    int height() const { return int(rows.size()); }
    bool operator==(const PixelBitmap&) const = default;
};

using PixelPalette = QHash<QChar, QColor>;

// One painted rectangle.
struct PixelRect {
    QRectF rect;
    QColor color;
    bool operator==(const PixelRect&) const = default;
};

// The rectangles of a bitmap: one per run of the same mapped character in a row (two letters
// of the same colour are two runs), each 0.05 wider and taller than its cells so that
// neighbours overlap and no seams show at fractional scales. A row shorter than the first
// paints only the characters it has.
QList<PixelRect> pixelRuns(const PixelBitmap& bitmap, const PixelPalette& palette, double scale);

// A bitmap painted at `scale` logical pixels per bitmap pixel; exactly width·scale by
// height·scale.
class PixelArt : public QWidget {
    Q_OBJECT
public:
    PixelArt(PixelBitmap bitmap, PixelPalette palette, double scale, QWidget* parent = nullptr);
    void setBitmap(const PixelBitmap& bitmap);
    void setPalette(const PixelPalette& palette);
    void setScale(double scale);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void resizeToBitmap();
    PixelBitmap m_bitmap;
    PixelPalette m_palette;
    double m_scale;
};

// --- Dithered progress bar ---------------------------------------------------------------------

enum class DitherCell { fill, mid, empty };

// The cells of a bar of `columns` by `rows` at `value` (clamped to 0..1), row by row: solid up
// to three columns before the edge, a checkered fill/mid band just inside it, a checkered
// mid/empty band just after it (only while the value is strictly between 0 and 1), empty beyond.
QList<QList<DitherCell>> ditherCells(int columns, int rows, double value);

// The grid of a bar of `size` with square cells of `cell` (below 1 counts as 1): whole columns
// only (the rest at the right stays blank), at least one and at most 1000 rows.
QSize ditherGrid(QSizeF size, double cell);

// A progress bar of square dithered cells, full width; `height` logical pixels high. A theme's
// colour given to it is drawn in whatever theme is present when it paints.
class PixelProgress : public QWidget {
    Q_OBJECT
public:
    PixelProgress(double value, QColor color, int height = 6, double cell = 3, QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return m_value; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_value;
    QColor m_color;
    int m_height;
    double m_cell;
};

// --- Stepped corners, chips and tiles ----------------------------------------------------------

// A rectangle of `size` whose four corners are cut as two-step stairs of `step` by `step`.
QPolygonF steppedCorners(QSizeF size, double step);

// The chip's box alone, for rows that paint their chips themselves.
void paintPixelChip(QPainter& p, const QRectF& rect, const QColor& color);

// A label on a box of `color` with corners cut in 2 px steps; padding 8 by 2. Like the tile's
// colours, a theme's colour follows a change of theme.
class PixelChip : public QWidget {
    Q_OBJECT
public:
    PixelChip(QColor color, QWidget* child, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
};

// A tile's look alone, for items that paint their tiles themselves: the frame in `borderColor`
// over `rect`, the inner box (inset 1, 1, 1, 2) in `color`, with the steps of a tile that size.
void paintPixelTile(QPainter& p, const QRectF& rect, const QColor& color, const QColor& borderColor);

// A square pixel tile: a 1 px frame in `borderColor` (default `borderStrong`) with a 2 px lower
// edge, an inner box in `color` (default `panel`) holding the child centred, both with stepped
// corners: two-pixel steps from 24 up, one-pixel steps below.
class PixelTile : public QWidget {
    Q_OBJECT
public:
    PixelTile(int size, QWidget* child = nullptr, std::optional<QColor> color = std::nullopt,
              std::optional<QColor> borderColor = std::nullopt, QWidget* parent = nullptr);

    static int stepFor(int size) { return size >= 24 ? 2 : 1; }
    int step() const { return stepFor(m_size); }
    // The inner box, inside the frame.
    QRect innerRect() const { return QRect(1, 1, m_size - 2, m_size - 3); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    int m_size;
    std::optional<QColor> m_color, m_borderColor;
};

// --- Burst -------------------------------------------------------------------------------------

// One square of the celebration burst at time `t` (0..1).
struct BurstParticle {
    QRect rect;
    QColor color;  // with the fade applied to its opacity
};

// The 24 particles of a burst around `origin` at `t`: they leave upwards and sideways, fall
// back under a constant pull and fade over the last third. The same burst plays every time.
QList<BurstParticle> burstParticles(QPointF origin, double t, const QList<QColor>& colours);

// The burst's colours: accent, info, warn, a light leaf green and a green.
QList<QColor> burstColours(const QWidget* context);

// Plays the celebration burst (750 ms) centred on `context`, on its window's effects layer,
// and returns at once with the burst's item. Shows nothing (null) under reduced motion or
// when `context` is not laid out (hidden or without area). Several may play at once.
QWidget* pixelBurst(const QWidget* context);

}  // namespace verdanel
