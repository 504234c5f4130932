/*
 * Draws the pixel look from plain rectangles and stair-cornered polygons. Free functions work out
 * the geometry and the widgets paint it: pixelRuns() feeds PixelArt, ditherGrid() and then
 * ditherCells() feed PixelProgress, and burstParticles() is computed anew for each painted frame
 * of the burst. Chips and tiles, as widgets or through the paintPixel functions, share
 * fillStepped(). The progress bar, chip and tile widgets resolve their colours while painting, so
 * a repaint is enough to follow the theme; PixelArt and the paintPixel functions use colours as
 * given.
 */
#include "ui/kit/pixel_art.h"

#include "ui/kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/kit/design_tokens.h"
#include "ui/kit/effects_layer.h"
#include "ui/kit/theme.h"

namespace verdanel {

// --- Bitmaps -----------------------------------------------------------------------------------

QList<PixelRect> pixelRuns(const PixelBitmap& bitmap, const PixelPalette& palette, double scale) {
    QList<PixelRect> out;
    for (int i = 0; i < bitmap.height(); ++i) {
        const QString& row = bitmap.rows[i];
        const int n = int(row.size());
        int j = 0;
        while (j < n) {
            const QChar c = row[j];
            const auto it = palette.constFind(c);
            if (it == palette.constEnd()) {
                ++j;
                continue;
            }
            int k = j;
            while (k < n && row[k] == c) ++k;
            // With "aab" at scale 2 and both letters mapped, the runs start at x = 0 and x = 4 and
            // are 4.05 and 2.05 wide. The overlap is added to the size only, so it never shifts a
            // later run.
            out.append({QRectF(j * scale, i * scale, (k - j) * scale + 0.05, scale + 0.05), *it});
            j = k;
        }
    }
    return out;
}

PixelArt::PixelArt(PixelBitmap bitmap, PixelPalette palette, double scale, QWidget* parent)
    : QWidget(parent), m_bitmap(std::move(bitmap)), m_palette(std::move(palette)), m_scale(scale) {
    setAttribute(Qt::WA_TranslucentBackground);
    resizeToBitmap();
}

void PixelArt::resizeToBitmap() {
    // A change that keeps the pixel size, such as another bitmap of equal dimensions, causes no
    // resize, so the repaint is asked for separately.
    setFixedSize(sizeHint());
    update();
}

void PixelArt::setBitmap(const PixelBitmap& bitmap) {
    if (bitmap == m_bitmap) return;
    m_bitmap = bitmap;
    resizeToBitmap();
}

void PixelArt::setPalette(const PixelPalette& palette) {
    if (palette == m_palette) return;  // same entries with equal colours
    m_palette = palette;
    update();
}

void PixelArt::setScale(double scale) {
    if (scale == m_scale) return;
    m_scale = scale;
    resizeToBitmap();
}

QSize PixelArt::sizeHint() const {
    // Rounds up so that a fractional edge isn't cut off: 7 columns at scale 1.5 need 10.5 and get
    // 11 pixels.
    return QSize(int(std::ceil(m_bitmap.width() * m_scale)), int(std::ceil(m_bitmap.height() * m_scale)));
}

void PixelArt::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    for (const PixelRect& r : pixelRuns(m_bitmap, m_palette, m_scale)) p.fillRect(r.rect, r.color);
}

// --- Dithered progress bar ---------------------------------------------------------------------

QList<QList<DitherCell>> ditherCells(int columns, int rows, double value) {
    // NaN is replaced first because std::clamp would let it through, and the conversion to int
    // below needs a real number.
    const double v = std::clamp(std::isnan(value) ? 0.0 : value, 0.0, 1.0);
    const int n = std::max(0, columns);
    const int c = int(std::round(n * v));  // halves away from zero
    // Matters at 0, where the edge is at column 0 and the band after it would otherwise show. A
    // small value keeps that band even when it rounds to no columns: 0.01 of 20 columns gives c =
    // 0 but still marks the first three.
    const bool between = v > 0 && v < 1;
    QList<QList<DitherCell>> out;
    out.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        QList<DitherCell> row;
        row.reserve(n);
        for (int j = 0; j < n; ++j) {
            // Row plus column makes the checkerboard. With 20 columns at 0.5 the edge c is 10:
            // columns 0 to 6 are solid, 7 to 9 mix fill and mid, 10 to 12 mix mid and empty, and
            // the rest are empty. At 1 the last three columns still mix fill and mid.
            const bool odd = (i + j) % 2 == 1;
            if (j < c - 3) row.append(DitherCell::fill);
            else if (j < c) row.append(odd ? DitherCell::mid : DitherCell::fill);
            else if (j < c + 3 && between) row.append(odd ? DitherCell::empty : DitherCell::mid);
            else row.append(DitherCell::empty);
        }
        out.append(row);
    }
    return out;
}

QSize ditherGrid(QSizeF size, double cell) {
    const double c = std::max(1.0, cell);  // a cell below one pixel would never end
    const int columns = std::max(0, int(std::floor(size.width() / c)));
    // A bar 121 by 6 with cells of 3 gives 40 columns and 2 rows, leaving one pixel blank at the
    // right. A bar lower than one cell still gets a row, which the widget's edge cuts off.
    const int rows = std::clamp(int(std::floor(size.height() / c)), 1, 1000);
    return {columns, rows};
}

PixelProgress::PixelProgress(double value, QColor color, int height, double cell, QWidget* parent)
    : QWidget(parent), m_value(std::clamp(value, 0.0, 1.0)), m_color(color), m_height(height), m_cell(cell) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(std::max(1, height));
}

void PixelProgress::setValue(double value) {
    // Clamped before the comparison, so going from 1 to 1.2 counts as no change and causes no
    // repaint.
    const double v = std::clamp(value, 0.0, 1.0);
    if (v == m_value) return;
    m_value = v;
    update();
}

QSize PixelProgress::sizeHint() const { return {120, std::max(1, m_height)}; }

void PixelProgress::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    // The colour given at construction is drawn in the present theme, and its band is mixed here.
    const QColor fill = followTheme(m_color, InkUse::fill);
    // Indexed by DitherCell, so the order must stay fill, mid, empty like the enum's.
    const QColor colours[] = {fill, lerpColor(fill, t.card, 0.45), t.border};
    // The same lower limit as in ditherGrid(); with another cell size here the grid would not
    // match the area painted.
    const double cell = std::max(1.0, m_cell);
    const QSize grid = ditherGrid(size(), cell);
    const auto cells = ditherCells(grid.width(), grid.height(), m_value);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < cells.size(); ++i)
        for (int j = 0; j < cells[i].size(); ++j)
            p.fillRect(QRectF(j * cell, i * cell, cell, cell), colours[int(cells[i][j])]);
}

// --- Stepped corners, chips and tiles ----------------------------------------------------------

QPolygonF steppedCorners(QSizeF size, double s) {
    // Goes clockwise from the left edge's upper end, five points to a corner. Each corner takes 2
    // * s from both of its sides, so sides shorter than 4 * s would make opposite corners cross.
    const double w = size.width(), h = size.height();
    return QPolygonF({{0, 2 * s}, {s, 2 * s}, {s, s}, {2 * s, s}, {2 * s, 0}, {w - 2 * s, 0}, {w - 2 * s, s},
                      {w - s, s}, {w - s, 2 * s}, {w, 2 * s}, {w, h - 2 * s}, {w - s, h - 2 * s}, {w - s, h - s},
                      {w - 2 * s, h - s}, {w - 2 * s, h}, {2 * s, h}, {2 * s, h - s}, {s, h - s}, {s, h - 2 * s},
                      {0, h - 2 * s}});
}

namespace {

void fillStepped(QPainter& p, const QRectF& r, double step, const QColor& color) {
    // Saving and restoring leaves the caller's pen, brush and antialiasing as they were, which
    // matters to items that paint more with the same painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(steppedCorners(r.size(), step).translated(r.topLeft()));
    p.restore();
}

// The tile's inner box: its fill and the centred child, clipped by its own stepped corners.
class TileInner : public QWidget {
public:
    TileInner(int step, std::optional<QColor> color, QWidget* parent)
        : QWidget(parent), m_step(step), m_color(color) {
        setAttribute(Qt::WA_TranslucentBackground);
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
    }
    void setChild(QWidget* child) {
        // A null child is allowed and leaves the box empty; otherwise the layout makes the child a
        // child of this box.
        if (child) static_cast<QVBoxLayout*>(layout())->addWidget(child, 0, Qt::AlignCenter);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The mask cuts the child to the stairs too, which painting alone can't do. It depends on
        // the size, so it is rebuilt on each resize.
        setMask(QRegion(steppedCorners(size(), m_step).toPolygon()));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        fillStepped(p, rect(), m_step, m_color ? followTheme(*m_color, InkUse::fill) : TolvaTokens::of(this).panel);
    }

private:
    int m_step;
    std::optional<QColor> m_color;
};

}  // namespace

// Unlike PixelChip, this doesn't pass the colour through followTheme(); the caller gives the one
// to be drawn now.
void paintPixelChip(QPainter& p, const QRectF& rect, const QColor& color) { fillStepped(p, rect, 2, color); }

void paintPixelTile(QPainter& p, const QRectF& rect, const QColor& color, const QColor& borderColor) {
    const int step = PixelTile::stepFor(int(rect.width()));
    // The whole tile is filled in the border colour first and the inner box painted over it; what
    // stays visible is the frame. The inset must match PixelTile::innerRect(): a tile of 32 has an
    // inner box of 30 by 29.
    fillStepped(p, rect, step, borderColor);
    fillStepped(p, rect.adjusted(1, 1, -1, -2), step, color);
}

PixelChip::PixelChip(QColor color, QWidget* child, QWidget* parent) : QWidget(parent), m_color(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* h = new QHBoxLayout(this);
    // With the fixed size policy, layouts give the chip its child's size hint plus 16 by 4.
    h->setContentsMargins(8, 2, 8, 2);
    if (child) h->addWidget(child, 0, Qt::AlignCenter);
}

void PixelChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    fillStepped(p, rect(), 2, followTheme(m_color, InkUse::fill));
}

PixelTile::PixelTile(int size, QWidget* child, std::optional<QColor> color, std::optional<QColor> borderColor,
                     QWidget* parent)
    : QWidget(parent), m_size(size), m_color(color), m_borderColor(borderColor) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size, size);
    // Placed by hand without a layout, which is enough because the tile's size is fixed. The inner
    // box paints the fill and holds the child; the tile itself paints only the frame behind it.
    auto* inner = new TileInner(step(), color, this);
    inner->setGeometry(innerRect());
    inner->setChild(child);
}

void PixelTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    fillStepped(p, rect(), step(),
                m_borderColor ? followTheme(*m_borderColor, InkUse::fill) : TolvaTokens::of(this).borderStrong);
}

void PixelTile::changeEvent(QEvent* e) {
    // The frame's colour is looked up in paintEvent(), so nothing stored has to be refreshed here.
    if (e->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(e);
}

// --- Burst -------------------------------------------------------------------------------------

QList<BurstParticle> burstParticles(QPointF origin, double t, const QList<QColor>& colours) {
    QList<BurstParticle> out;
    if (colours.isEmpty()) return out;
    // Full opacity up to t = 0.66, half at 0.83 and none at 1.
    const double fade = 1.0 - std::clamp((t - 0.66) / 0.34, 0.0, 1.0);
    for (int i = 0; i < 24; ++i) {
        // Speed, side and size all derive from the index instead of a random source, which is what
        // makes each burst the same. f stays within 0 to 59.
        const double f = (37 * i) % 60;
        const double direction = std::fmod(2.39996 * i, 6.283) < 3.1416 ? 1.0 : -1.0;
        const int side = i % 3 == 0 ? 4 : 3;
        const double x = origin.x() + (f + 70) * 1.1 * direction * (((13 * i) % 10) / 10.0 + 0.2) * t;
        // The y axis points down, so the linear term lifts and the squared one pulls back.
        // Particle 1 has f = 37 and rises at 107 * 1.25 = 133.75: it peaks about 17 px up near t =
        // 0.26 and ends about 126 px below the origin.
        const double y = origin.y() - (f + 70) * (((7 * i) % 10) / 20.0 + 0.9) * t + 260 * t * t;
        QColor c = colours[i % colours.size()];
        // Multiplied rather than set, so a translucent colour keeps its own opacity as the
        // starting point.
        c.setAlphaF(c.alphaF() * fade);
        out.append({QRect(int(std::round(x)), int(std::round(y)), side, side), c});
    }
    return out;
}

QList<QColor> burstColours(const QWidget* context) {
    const TolvaTokens t = TolvaTokens::of(context);
    return {t.accent, t.info, t.warn, QColor::fromRgba(0xFFB4D67F), QColor::fromRgba(0xFF7FC15A)};
}

QWidget* pixelBurst(const QWidget* context) {
    if (TolvaMotion::reduced()) return nullptr;
    if (!context || !context->isVisible() || context->width() <= 0 || context->height() <= 0) return nullptr;
    EffectsLayer* layer = EffectsLayer::of(context);
    if (!layer) return nullptr;
    // Mapped once at the start, so the burst stays where it began even if the widget moves.
    const QPointF origin = layer->mapFromWidget(context, QRectF(context->rect()).center());
    const QList<QColor> colours = burstColours(context);
    // Origin and colours are captured by value because painting goes on after this returns; the
    // lambda doesn't touch the context, which may be gone by then.
    return layer->play(750, [origin, colours](QPainter& p, double t) {
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const BurstParticle& b : burstParticles(origin, t, colours))
            if (b.color.alpha() > 0) p.fillRect(b.rect, b.color);
    });
}

}  // namespace verdanel
