/*
 * Puts one frame of the island on a pixel sink, and implements the sink that draws through a
 * QPainter. A frame is built back to front: flat view fill, sea field, enlarged still picture,
 * swaying patches, then the layer table in art coordinates between beginArt and endArt. The sink
 * holds back two things, the view fill and a run of rectangles in one colour; its other drawing
 * calls issue them first, so the order on the canvas follows the calls. The still copies, widened
 * rows and sampling buffers are statics shared by all sinks without a lock, so painting has to
 * stay on one thread.
 */
#include "garden/scene/frame_painter.h"

#include "garden/island/conventions.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace verdanel::diorama {

using island::iround;
using island::mod;

// ---- the canvas sink

PainterSink::PainterSink(QPainter& painter) : m_p(painter) {
    // Pixel art needs hard edges, so both hints start off; image() and triangle() turn one on for
    // a single drawing and put it back.
    m_p.setRenderHint(QPainter::Antialiasing, false);
    m_p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_p.setPen(Qt::NoPen);
}

// The painter has to outlive the sink. If it was ended first, whatever is still held back is
// dropped, because an inactive painter can draw nothing.
PainterSink::~PainterSink() {
    if (!m_p.isActive()) return;
    fillPending();
    flush();
}

// The fill is only remembered here, so that a sea field coming next can leave out the pixels it
// would cover anyway. An earlier fill still waiting is drawn first.
void PainterSink::fillView(const QRectF& rect, uint32_t argb) {
    fillPending();
    m_fill.emplace(rect, argb);
}

void PainterSink::fillPending() {
    if (!m_fill) return;
    // Taken by value, because the reset on the next line destroys the stored pair.
    const auto [rect, argb] = *m_fill;
    m_fill.reset();
    m_p.fillRect(rect, QColor::fromRgba(argb));
}

namespace {

// The enlarged copies of still images, the most recently used first. Two are enough for the
// canvases shown at once; each is at most the size of its canvas.
struct StillCopy {
    // QImage::cacheKey of the source; it changes when the image's pixels are modified, so a
    // repainted source no longer matches.
    qint64 key = 0;
    QRectF target;
    // Includes the device pixel ratio, so moving to a screen with another ratio makes a new copy.
    QTransform toDevice;
    // The visible part of the target in whole device pixels; the copy holds just this part, not
    // the whole enlargement.
    QRect device;
    QImage image;
};
std::vector<StillCopy>& stillCopies() {
    static std::vector<StillCopy> copies;
    return copies;
}
constexpr size_t kStillCopies = 2;

}  // namespace

// Enlarging the picture is the costly step, so the result is kept at device resolution and a
// repeated frame costs one unscaled copy. Zooming or panning changes the target and so makes a new
// copy.
void PainterSink::still(const QRectF& target, const QImage& image, const QRectF& view) {
    fillPending();
    flush();
    if (image.isNull()) return;
    const double dpr = m_p.device() ? m_p.device()->devicePixelRatio() : 1;
    // The left factor applies first: logical units go through the world transform, then to device
    // pixels.
    const QTransform toDevice = m_p.worldTransform() * QTransform::fromScale(dpr, dpr);
    // Only a copy at whole device pixels is the same picture; anything else is drawn as it comes.
    if (toDevice.type() > QTransform::TxScale || m_p.opacity() != 1 ||
        m_p.compositionMode() != QPainter::CompositionMode_SourceOver) {
        // Qualified because the parameter called image hides the method of that name.
        PainterSink::image(target, image, false, 1);
        return;
    }
    // Rounded outwards, so device pixels that are only partly covered belong to the copy too.
    const QRect device = toDevice.mapRect(target.intersected(view)).toAlignedRect();
    if (device.isEmpty()) return;
    auto& copies = stillCopies();
    auto it = std::find_if(copies.begin(), copies.end(), [&](const StillCopy& c) {
        return c.key == image.cacheKey() && c.target == target && c.toDevice == toDevice && c.device == device;
    });
    if (it == copies.end()) {
        StillCopy copy{image.cacheKey(), target, toDevice, device, QImage(device.size(), QImage::Format_ARGB32_Premultiplied)};
        // A new QImage holds undefined pixels, and the picture may be transparent in places.
        copy.image.fill(Qt::transparent);
        {
            // The same drawing as into the canvas (over nothing, so the very pixels), moved by whole
            // pixels.
            QPainter q(&copy.image);
            // Shifts the device rectangle's corner to pixel (0, 0) of the copy. The copy still has
            // a ratio of 1 here, since toDevice already contains the scale.
            q.setTransform(toDevice * QTransform::fromTranslate(-device.x(), -device.y()));
            q.drawImage(target, image);
        }
        // Set only after the drawing; set earlier, it would scale the picture a second time.
        copy.image.setDevicePixelRatio(dpr);
        // The least recently used copy sits at the back. Dropping it before the insert keeps the
        // list within its limit.
        if (copies.size() >= kStillCopies) copies.pop_back();
        copies.insert(copies.begin(), std::move(copy));
        it = copies.begin();
    } else if (it != copies.begin()) {
        // Moves the found copy to the front and keeps the order of the others. The iterator then
        // points at a different element, so it is taken again.
        std::rotate(copies.begin(), it, std::next(it));
        it = copies.begin();
    }
    m_p.save();
    m_p.resetTransform();
    // The painter multiplies by dpr again, so the corner lands on a whole device pixel: at 1.5,
    // device column 3 is given as 2.0.
    m_p.drawImage(QPointF(device.topLeft()) / dpr, it->image);
    m_p.restore();
}

// The opacity multiplies the painter's own and is put back afterwards. Held work goes out first,
// so earlier rectangles stay underneath the image.
void PainterSink::image(const QRectF& target, const QImage& image, bool smooth, double opacity) {
    fillPending();
    flush();
    if (image.isNull()) return;
    const double before = m_p.opacity();
    if (opacity != 1) m_p.setOpacity(before * opacity);
    m_p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    m_p.drawImage(target, image);
    m_p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (opacity != 1) m_p.setOpacity(before);
}

namespace {

// Whether every pixel of a 32-bit image is opaque.
bool opaqueImage(const QImage& image) {
    if (!image.hasAlphaChannel()) return true;
    // Other formats with alpha count as not opaque without being read, which sends the caller down
    // the general path.
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32) return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// Two pixels mixed with weights 256 - w and w, channel by channel, rounded down.
inline uint32_t mixPixels(uint32_t a, uint32_t b, uint32_t w) {
    // Two channels share one multiplication, each with eight spare bits above it. The weights add
    // up to 256, so a channel reaches at most 255 * 256 = 65280 and cannot carry into its
    // neighbour. Mixing 200 and 100 at w = 64 gives (200 * 192 + 100 * 64) >> 8 = 175.
    const uint32_t v = 256 - w;
    const uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    // Alpha and green are shifted down before the multiplication, so their results already lie in
    // the right bytes and a mask replaces the shift.
    const uint32_t ag = (((a >> 8) & 0xFF00FFu) * v + ((b >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

// One row mixed from two, the same weight for every pixel.
void mixRows(const uint32_t* a, const uint32_t* b, uint32_t* out, int n, uint32_t w) {
    // Shared by both loops: the scalar one carries on where the vector one stops.
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time, each channel widened to 16 bits. Sums can pass 32767, so the shift
    // has to be the logical one; the results then equal those of mixPixels, and no seam shows
    // where the scalar loop takes over.
    const __m128i zero = _mm_setzero_si128();
    const __m128i wb = _mm_set1_epi16(short(w)), wa = _mm_set1_epi16(short(256 - w));
    for (; x + 4 <= n; x += 4) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb)), 8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    // The last one to three pixels, or the whole row without SSE2.
    for (; x < n; ++x) out[x] = mixPixels(a[x], b[x], w);
}

// Where a device pixel's centre falls in a field stretched over [start, start + length): the
// field pixel at or before it and the weight of the next one, out of 256, clamped at the edges.
struct Sample {
    // Both are valid field indices; at an edge they are the same pixel, which then mixes with
    // itself and keeps its value.
    int from, to;
    uint32_t weight;
};
Sample sampleAt(int pixel, double start, double step, int count) {
    // Pixel centres lie at .5 in both grids, hence the two halves. With 4 field pixels over 16
    // device pixels from 0 (step 0.25), pixel 5 gives u = 0.875: field pixels 0 and 1, weight 224.
    // Pixel 0 gives u = -0.375, and both indices clamp to 0.
    const double u = (pixel + 0.5 - start) * step - 0.5;
    const double f = std::floor(u);
    const int i = int(f);
    // For a tiny negative u the difference can round to exactly 1, which would give 256; the cap
    // keeps the weight below that.
    const uint32_t w = std::min(uint32_t((u - f) * 256), 255u);
    return {std::clamp(i, 0, count - 1), std::clamp(i + 1, 0, count - 1), w};
}

// A field's rows widened to the device columns of an area; kept for the frames that show the
// same field at the same place.
struct WideField {
    qint64 key = 0;
    QRectF target;
    QRect area;
    // The field row held at the start of pixels; the rows follow one another, each area.width()
    // long.
    int firstRow = 0;
    std::vector<uint32_t> pixels;
};

// Looks the field up in three slots and widens it into the next slot in turn when it is missing.
// The reference holds only until that slot is reused, so a caller still reading one passes it as
// keep. The columns are not compared, because they must be those computed from the same target,
// area and field width.
const WideField& widened(const QImage& field, const QRectF& target, const QRect& area, const std::vector<Sample>& columns,
                         int firstRow, int lastRow, const WideField* keep = nullptr) {
    // The field under, the one over it and the one after: three are in use at most.
    static std::array<WideField, 3> kept;
    static size_t next = 0;
    for (const WideField& w : kept)
        if (w.key == field.cacheKey() && w.target == target && w.area == area && w.firstRow == firstRow &&
            w.pixels.size() == size_t(lastRow - firstRow + 1) * size_t(area.width()))
            return w;
    // Passes over the slot the caller still reads; otherwise the field on top would overwrite the
    // rows of the one underneath.
    if (&kept[next] == keep) next = (next + 1) % kept.size();
    WideField& w = kept[next];
    next = (next + 1) % kept.size();
    const size_t n = size_t(area.width());
    // Moving the old buffer through the new value keeps its capacity, so the resize rarely has to
    // allocate.
    w = {field.cacheKey(), target, area, firstRow, std::move(w.pixels)};
    w.pixels.resize(size_t(lastRow - firstRow + 1) * n);
    for (int r = firstRow; r <= lastRow; ++r) {
        const auto* src = reinterpret_cast<const uint32_t*>(field.constScanLine(r));
        uint32_t* row = w.pixels.data() + size_t(r - firstRow) * n;
        for (size_t x = 0; x < n; ++x) {
            const Sample& c = columns[x];
            // At weight 0 the mix equals the first pixel, so the arithmetic is skipped.
            row[x] = c.weight == 0 ? src[c.from] : mixPixels(src[c.from], src[c.to], c.weight);
        }
    }
    return w;
}

// The field (`under`, and `over` mixed in at p / 256) stretched smoothly over `target` (device
// pixels): the pixels of `area` outside `hole` are written into `out`, whose first pixel is device
// pixel `origin`. Each field's rows are widened once while it is shown, the two are mixed, then
// every device row mixes two widened rows.
void enlargeField(const QImage& under, const QImage* over, uint32_t p, const QRectF& target, QImage& out, QPoint origin,
                  const QRect& area, const QRect& hole) {
    const int W = under.width(), H = under.height(), n = area.width();
    // Field pixels per device pixel, so below 1 when the field is enlarged.
    const double sx = W / target.width(), sy = H / target.height();
    // Kept between frames (painting happens on one thread): a frame needs no allocation.
    static std::vector<Sample> columns;
    static std::vector<uint32_t> mixed;
    columns.resize(size_t(n));
    for (int x = 0; x < n; ++x) columns[size_t(x)] = sampleAt(area.left() + x, target.left(), sx, W);
    // The rows needed by the first and last device rows bound all those between, so field rows out
    // of view are not widened.
    const Sample top = sampleAt(area.top(), target.top(), sy, H), bottom = sampleAt(area.bottom(), target.top(), sy, H);
    const int firstRow = top.from, lastRow = bottom.to;
    const WideField& wideUnder = widened(under, target, area, columns, firstRow, lastRow);
    const uint32_t* wide = wideUnder.pixels.data();
    // At p = 0 the upper field contributes nothing and is not even widened.
    if (over && p > 0) {
        const size_t count = size_t(lastRow - firstRow + 1) * size_t(n);
        mixed.resize(count);
        const WideField& wideOver = widened(*over, target, area, columns, firstRow, lastRow, &wideUnder);
        // The widened rows lie back to back, so the whole block is mixed as one long row.
        mixRows(wide, wideOver.pixels.data(), mixed.data(), int(count), p);
        wide = mixed.data();
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const Sample r = sampleAt(y, target.top(), sy, H);
        const uint32_t* a = wide + size_t(r.from - firstRow) * size_t(n);
        const uint32_t* b = wide + size_t(r.to - firstRow) * size_t(n);
        // Points at the area's left column in this row of out. Pixels are overwritten, not
        // blended, so the fields have to be opaque.
        auto* dst = reinterpret_cast<uint32_t*>(out.scanLine(y - origin.y())) + (area.left() - origin.x());
        const auto span = [&](int from, int to) {  // device columns [from, to)
            if (to <= from) return;
            const int i = from - area.left();
            if (r.weight == 0)
                std::memcpy(dst + i, a + i, size_t(to - from) * 4);
            else
                mixRows(a + i, b + i, dst + i, to - from, r.weight);
        };
        // Clamping makes a span empty where the hole lies beyond the area. With columns 0 to 99
        // and a hole from 20 to 59, the spans are [0, 20) and [60, 100).
        if (!hole.isEmpty() && y >= hole.top() && y <= hole.bottom()) {
            span(area.left(), std::clamp(hole.left(), area.left(), area.right() + 1));
            span(std::clamp(hole.right() + 1, area.left(), area.right() + 1), area.right() + 1);
        } else {
            span(area.left(), area.right() + 1);
        }
    }
}

// The device pixels of a rectangle at `dpr`: those whose centres lie inside it. Every part of the
// sea drawn pixel by pixel (the field, its plain hole and the view's fill around them) takes its
// pixels by this one rule, so at any scale they meet without a gap.
QRect devicePixels(const QRectF& r, double dpr) {
    // The first pixel whose centre is at or after the edge. At 1.25, a rectangle from 1 to 3 gives
    // edges 1 and 4, so pixels 1 to 3, and a neighbour starting at 3 begins at pixel 4.
    const auto edge = [dpr](double v) { return int(std::ceil(v * dpr - 0.5)); };
    // A QRect built from two points includes the second one, hence the -1.
    return QRect(QPoint(edge(r.left()), edge(r.top())), QPoint(edge(r.right()) - 1, edge(r.bottom()) - 1));
}

}  // namespace

void PainterSink::seaField(const QRectF& target, const QImage& under, const QImage* over, double opacity,
                           const QRectF& plain) {
    // Mixing reads both fields as 32-bit pixels at the same coordinates, so a pair that differs in
    // size or format goes to the base sink's version.
    if (over && (over->size() != under.size() || over->format() != under.format() || under.depth() != 32)) {
        PixelSink::seaField(target, under, over, opacity, plain);
        return;
    }
    // 256 steps rather than 255, so that an opacity of 1 shows the upper field alone; 0.5 becomes
    // 128.
    const uint32_t p = uint32_t(std::lround(std::clamp(opacity, 0.0, 1.0) * 256)), q = 256 - p;
    // One pixel smaller on each side than the aligned plain part, so the field overlaps its rim. A
    // part two pixels wide or less leaves no hole.
    const QRect hole = plain.toAlignedRect().adjusted(1, 1, -1, -1);
    const bool clip = hole.width() > 0 && hole.height() > 0;
    const bool opaque = opaqueImage(under) && (!over || opaqueImage(*over));
    std::optional<uint32_t> plainColour;
    if (m_fill && m_p.worldTransform().type() == QTransform::TxNone && opaque) {
        // The field covers every device pixel of its rectangle but the plain part: the view's fill
        // is only needed around it and inside the plain part, counted in device pixels too (at a
        // scale of 125 % a logical pixel's edge falls inside a device pixel).
        const double dpr = m_p.device() ? m_p.device()->devicePixelRatio() : 1;
        QRegion covered(devicePixels(target, dpr));
        if (clip) covered -= QRegion(devicePixels(QRectF(hole), dpr));
        const auto [rect, argb] = *m_fill;
        m_fill.reset();
        // Kept only when opaque, because the colour is later written over pixels instead of being
        // blended.
        if (qAlpha(argb) == 255) plainColour = argb;
        const QRegion fill = QRegion(devicePixels(rect, dpr)) - covered;
        const QColor colour = QColor::fromRgba(argb);
        m_p.save();
        // Cancels the device pixel ratio, so the rectangles below are given in device pixels.
        m_p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
        for (const QRect& r : fill) m_p.fillRect(r, colour);
        m_p.restore();
    }
    // Draws the fill whole when the branch above did not take it.
    fillPending();
    flush();
    if (opaque && enlargeOnto(target, under, over, p, clip ? hole : QRect(), plainColour)) return;
    // The general path: mix at the field's own size, then let QPainter enlarge the result
    // smoothly.
    const QImage* shown = &under;
    if (over) {
        // The buffer is reused from frame to frame while the fields keep their size and format.
        if (m_blend.size() != under.size() || m_blend.format() != under.format()) m_blend = QImage(under.size(), under.format());
        for (int y = 0; y < under.height(); ++y) {
            const auto* a = reinterpret_cast<const uint32_t*>(under.constScanLine(y));
            const auto* b = reinterpret_cast<const uint32_t*>(over->constScanLine(y));
            auto* out = reinterpret_cast<uint32_t*>(m_blend.scanLine(y));
            for (int x = 0; x < under.width(); ++x) {
                // The same arithmetic as mixPixels, so both paths mix the two fields alike.
                const uint32_t rb = (((a[x] & 0xFF00FFu) * q + (b[x] & 0xFF00FFu) * p) >> 8) & 0xFF00FFu;
                const uint32_t ag = (((a[x] >> 8) & 0xFF00FFu) * q + ((b[x] >> 8) & 0xFF00FFu) * p) & 0xFF00FF00u;
                out[x] = rb | ag;
            }
        }
        shown = &m_blend;
    }
    if (clip) {
        m_p.save();
        // Keeps the smooth image out of the plain part, which goes on showing what was painted
        // there before.
        m_p.setClipRegion(QRegion(target.toAlignedRect()).subtracted(QRegion(hole)));
    }
    image(target, *shown, true, 1);
    if (clip) m_p.restore();
}

// Writes or copies ready-made device pixels. Returns false, with nothing drawn, when the painter's
// state rules that out, and true also when no pixel is visible. Both fields must be opaque.
bool PainterSink::enlargeOnto(const QRectF& target, const QImage& under, const QImage* over, uint32_t p,
                              const QRect& hole, std::optional<uint32_t> plain) {
    if (m_p.worldTransform().type() != QTransform::TxNone || m_p.opacity() != 1 ||
        m_p.compositionMode() != QPainter::CompositionMode_SourceOver || under.isNull() || !m_p.device())
        return false;
    QPaintDevice* device = m_p.device();
    const double dpr = device->devicePixelRatio();
    // Left unrounded, so the sampling follows the exact position while the area is cut to whole
    // pixels.
    const QRectF onDevice(target.topLeft() * dpr, target.size() * dpr);
    const QRect holeOnDevice = hole.isEmpty() ? QRect() : devicePixels(QRectF(hole), dpr);
    QRect area = devicePixels(target, dpr);
    // A canvas image nobody else shares takes the pixels as they are made.
    auto* canvas = device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    // Direct writes bypass the painter, so they would ignore a clip, and scanLine on a shared
    // image would detach it into a new buffer. In both formats an opaque pixel has the same
    // layout.
    if (canvas && !m_p.hasClipping() && canvas->isDetached() &&
        (canvas->format() == QImage::Format_ARGB32_Premultiplied || canvas->format() == QImage::Format_RGB32)) {
        // Rows and columns outside the image must not be written.
        area &= canvas->rect();
        if (!area.isEmpty()) enlargeField(under, over, p, onDevice, *canvas, QPoint(), area, holeOnDevice);
        return true;
    }
    if (canvas) area &= canvas->rect();
    if (area.isEmpty()) return true;
    // Reused while large enough both ways, so it may be bigger than the area; just the area's part
    // is read below.
    if (m_enlarged.width() < area.width() || m_enlarged.height() < area.height())
        m_enlarged = QImage(area.size(), QImage::Format_RGB32);
    enlargeField(under, over, p, onDevice, m_enlarged, area.topLeft(), area, holeOnDevice);
    m_enlarged.setDevicePixelRatio(dpr);
    // Copied untransformed, in one piece with the plain part's colour in it when it has one: a
    // canvas placed between device pixels (a widget at an odd position at 150 %) rounds the edges
    // of separate pieces apart, which would leave a line of pixels between them unpainted.
    const QRect plainPart = holeOnDevice & area;
    // The enlargement skipped the hole, so the buffer holds leftovers there until the colour is
    // written.
    if (plain && !plainPart.isEmpty()) {
        const uint32_t colour = *plain;
        for (int y = plainPart.top(); y <= plainPart.bottom(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(m_enlarged.scanLine(y - area.top())) + (plainPart.left() - area.left());
            std::fill(row, row + plainPart.width(), colour);
        }
    }
    // Without a plain colour the hole's pixels in the buffer are stale, so the copy is split into
    // bands around it.
    const QRegion bands = holeOnDevice.isEmpty() || plain ? QRegion(area) : QRegion(area) - QRegion(holeOnDevice);
    // The target is in logical units, the source in pixels of the buffer, whose corner is the
    // area's corner.
    for (const QRect& band : bands)
        m_p.drawImage(QRectF(QPointF(band.topLeft()) / dpr, QSizeF(band.size()) / dpr), m_enlarged,
                      QRectF(band.translated(-area.topLeft())));
    return true;
}

// Up to endArt coordinates are art pixels: a point lands at origin + point * scale. The view's
// fill is drawn before the change, as it is in view coordinates.
void PainterSink::beginArt(QPointF origin, double scale) {
    fillPending();
    m_p.save();
    m_p.translate(origin);
    m_p.scale(scale, scale);
}

void PainterSink::endArt() {
    // The held rectangles are in art coordinates, so they have to go out before the transform is
    // undone.
    flush();
    m_p.restore();
}

// Only collects; a change of colour sends out the run so far. Callers that draw one colour at a
// time therefore need fewer painter calls.
void PainterSink::px(int x, int y, int w, int h, uint32_t argb) {
    if (!m_pending.empty() && argb != m_pendingColour) flush();
    m_pendingColour = argb;
    m_pending.push_back(QRect(x, y, w, h));
}

void PainterSink::flush() {
    // The fill belongs underneath, so it goes first even when no rectangle is waiting.
    fillPending();
    if (m_pending.empty()) return;
    // Runs of one colour go to the canvas in one call; the order of colours is kept.
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(QColor::fromRgba(m_pendingColour));
    m_p.drawRects(m_pending.data(), int(m_pending.size()));
    m_pending.clear();
}

// The opacity multiplies the painter's own; the restore also brings back hard edges.
void PainterSink::triangle(QPointF a, QPointF b, QPointF c, uint32_t argb, double opacity) {
    fillPending();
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
// Conditions that do not ask for animate, such as those of smoke, animals and outlines, let their
// layers show in a still view too.
bool animating(const DioramaPainter& p, bool) { return p.spec().animate; }
bool animatingByDay(const DioramaPainter& p, bool night) { return p.spec().animate && !night; }
bool fishJump(const DioramaPainter& p, bool night) {
    // jumpingFish takes a remainder by the number of spots, so an empty list must be ruled out
    // here.
    return p.spec().animate && !night && !p.spec().scene->art().deepSpots.empty();
}
// smoke dereferences the chimney without a check of its own, as bees does with the hives and beam
// with the lamp; these conditions are their guard.
bool hasChimney(const DioramaPainter& p, bool) { return p.spec().scene->art().chimney.has_value(); }
bool beesOut(const DioramaPainter& p, bool night) {
    return p.spec().scene->art().hives.has_value() && !night && p.spec().season != Season::winter;
}
bool butterfliesOut(const DioramaPainter& p, bool night) {
    return !night && (p.spec().season == Season::spring || p.spec().season == Season::summer);
}
bool atNight(const DioramaPainter&, bool night) { return night; }
bool beamOn(const DioramaPainter& p, bool night) { return night && p.spec().scene->art().lamp.has_value(); }
// A thing both hovered and selected gets the selection's outline alone.
bool hoverShown(const DioramaPainter& p, bool) { return p.spec().hoverKey && p.spec().hoverKey != p.spec().selectedId; }
// An id without a plant in the layout draws nothing.
bool selectionShown(const DioramaPainter& p, bool) {
    return p.spec().selectedId && p.spec().scene->layout().plantOf(*p.spec().selectedId);
}

}  // namespace

// The order of the rows is the painting order, so moving one changes what covers what: clouds pass
// over gulls, and both outlines lie on top.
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

// Each call builds a QString and looks it up, which is why the layers fetch their colours before
// looping.
uint32_t DioramaPainter::color(const char* key) const {
    return m_spec.scene->art().color(QString::fromLatin1(key), m_spec.light);
}

// The thresholds are uneven, so a patch leans to the positive side more readily: 0.7 gives 1, but
// -0.7 gives 0.
int DioramaPainter::swayDirection(double s) {
    if (s > 0.62) return 1;
    if (s < -0.78) return -1;
    return 0;
}

// The scene is compared by address, and time is not compared at all, so movement has to trigger
// its repaint elsewhere.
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
    // A still view asks for the sea at time 0, so it shows the same water at every repaint.
    _seaField(sink, size, m_spec.animate ? t : 0);
    sink.still(QRectF(f.origin, QSizeF(art.width * f.scale, art.height * f.scale)), scene.image(m_spec.light),
               QRectF(QPointF(), size));
    // Drawn before beginArt, so the patches are placed in view coordinates.
    if (m_spec.animate) swaying(sink, t);
    sink.beginArt(f.origin, f.scale);
    // The view's corners turned into art coordinates, so a layer can tell which part is visible.
    _overlay(sink, QRectF(f.toArt({0, 0}), f.toArt(QPointF(size.width(), size.height()))), t);
    sink.endArt();
}

void DioramaPainter::swaying(PixelSink& sink, double t) {
    const auto& patches = m_spec.scene->art().sway;
    const Frame& f = m_spec.frame;
    // A slow gust shared by all patches, about 30 seconds a cycle, so they tend to lean together.
    const double g = std::sin(0.21 * t);
    for (int i = 0; i < int(patches.size()); ++i) {
        const island::SwayPatch& p = patches[size_t(i)];
        // The patch's phase keeps neighbours out of step. The sum stays within 1.35 either way.
        const double s = 0.7 * std::sin(1.3 * t + p.phase) + 0.3 * std::sin(1.7 * p.phase + 2.9 * t) + 0.35 * g;
        const int d = swayDirection(s);
        // The still picture already shows the patch upright.
        if (d == 0) continue;
        sink.image(QRectF(f.origin.x() + p.x * f.scale, f.origin.y() + p.y * f.scale, p.w * f.scale, p.h * f.scale),
                   m_spec.scene->sway(i, d, m_spec.light));
    }
}

void DioramaPainter::_overlay(PixelSink& sink, const QRectF& viewRect, double t) {
    const bool night = m_spec.light == DioramaLight::noche;
    for (const Layer& layer : layers()) {
        if (!layer.when(*this, night)) continue;
        // The step is announced before the layer draws, so a sink can tell which layer the
        // following calls belong to.
        sink.layer(layer.step);
        (this->*layer.draw)(sink, viewRect, t);
    }
}

void DioramaPainter::_px(PixelSink& sink, double x, double y, uint32_t argb, int w, int h) {
    // Floor, not a cast: -0.5 has to become -1, or movement would stall for a pixel around zero.
    sink.px(int(std::floor(x)), int(std::floor(y)), w, h, argb);
}

// Each pixel is tested by itself, so a run breaks where the water is not open instead of vanishing
// whole.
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
        // The angle term makes the crests travel along the shore, and the index term roughens them
        // so they do not move as one clean front.
        const double s = std::sin(0.8 * t - 5 * p.angle + (i % 7) * 0.4);
        if (s <= 0.55) continue;
        // The brightest part of a crest turns white and moves one pixel along the point's angle;
        // from 0.55 to 0.88 it stays foam on the point.
        if (s > 0.88)
            _wet(sink, p.x + std::cos(p.angle), p.y + std::sin(p.angle), white);
        else
            _wet(sink, p.x, p.y, foam);
    }
}

void DioramaPainter::jumpingFish(PixelSink& sink, const QRectF&, double t) {
    const auto& spots = m_spec.scene->art().deepSpots;
    // Each cycle lasts 5.5 seconds and takes the next spot. At t = 12, k is 2 and u about 0.18,
    // which is late in the leap.
    const double k = std::floor(t / 5.5);
    const QPoint spot = spots[size_t(mod(int(k), int(spots.size())))];
    const double x = spot.x(), y = spot.y();
    const double u = t / 5.5 - k;
    // The leap fills the first 22 % of the cycle, about 1.2 seconds, in an arc 10 pixels long and
    // 7 high.
    if (u < 0.22) {
        const double v = u / 0.22, s = std::sin(std::numbers::pi * v);
        const uint32_t body = color(m_spec.season == Season::winter ? "st4" : "fo");
        _px(sink, x + 10 * v, y - 7 * s, body, 2, 1);
        // The third pixel tilts the fish: behind and below on the rise, ahead and above on the way
        // down.
        if (v < 0.5)
            _px(sink, x + 10 * v - 1, y - 7 * s + 1, body);
        else
            _px(sink, x + 10 * v + 2, y - 7 * s - 1, body);
        if (v < 0.15) _px(sink, x - 1, y, color("foam"), 3, 1);
    } else if (u < 0.5) {
        // The ring grows from 1 to 6 pixels around the landing point, 10 pixels along; at u = 0.36
        // it is 3.5. After u = 0.5 nothing shows until the next cycle.
        const double r = (u - 0.22) / 0.28 * 5 + 1;
        const uint32_t ring = color(u < 0.38 ? "foam" : "sea5");
        for (int n = 0;; ++n) {
            // Steps of 0.9 pixel along the circle leave no gaps at any radius: 7 points at r = 1,
            // 42 at r = 6.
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
        // Seven puffs spaced evenly through one life of about 6.7 seconds, so one is always rising
        // as another fades.
        const double u = mod(0.15 * t + i / 7.0, 1.0);
        // Fades in over the first 12 % of its life, then out along a curve. At u = 0.56 f is about
        // 0.39, which makes an alpha of 72 for the core and 40 for the fringe.
        const double f = u < 0.12 ? u / 0.12 : std::pow(1 - (u - 0.12) / 0.88, 1.35);
        const int a = std::clamp(iround(184 * f), 0, 192);
        if (a <= 7) continue;
        // Drifts up to 11 pixels to the right with a sideways wobble that widens with age.
        const double x = sx + 11 * std::pow(u, 1.25) + std::sin(0.55 * t + 1.4 * i) * (2.2 * u + 0.8);
        const double y = sy - 21 * u;
        const uint32_t base = u < 0.38 ? young : old;
        const uint32_t core = withAlpha(base, a), fringe = withAlpha(base, iround(0.55 * a));
        // The shape spreads with age, from a 2 by 2 block to a core with a fainter fringe.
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
        // Each bee has its own speed, start and width of orbit, so they do not fly in formation.
        const double e = t * (2 + 0.3 * i) + 1.7 * i;
        _px(sink, hive.x() + (6 + i) * std::cos(e), hive.y() - 4 + 4 * std::sin(1.3 * e), c);
    }
}

void DioramaPainter::butterflies(PixelSink& sink, const QRectF&, double t) {
    static const char* const wings[] = {"fw", "fy", "fp", "fb", "fr"};
    const auto& spots = m_spec.scene->art().groundSpots;
    const uint32_t ink = color("ink");
    // The limit of five is also the length of wings, which i indexes.
    for (int i = 0; i < std::min(int(spots.size()), 5); ++i) {
        const QPoint s = spots[size_t(i)];
        const double X = s.x() + 10 * std::sin(0.7 * t + i), Y = s.y() - 6 + 4 * std::sin(1.3 * t + 2 * i);
        const uint32_t c = color(wings[i]);
        _px(sink, X, Y, c);
        _px(sink, X + 2, Y, c);
        // The body pixel shows for half of each sixth of a second, which reads as a wing beat.
        if (mod(6 * t + i, 1.0) < 0.5) _px(sink, X + 1, Y + 1, ink);
    }
}

void DioramaPainter::fireflies(PixelSink& sink, const QRectF&, double t) {
    const auto& spots = m_spec.scene->art().groundSpots;
    const uint32_t c = color("fly");
    for (int i = 0; i < int(spots.size()); ++i) {
        // Each light is on for a little under half of its cycle, shifted by its index so they
        // blink in turn.
        if (std::sin(1.7 * t + 1.3 * i) <= 0.2) continue;
        const QPoint s = spots[size_t(i)];
        _px(sink, s.x() + 3 * std::sin(0.4 * t + i), s.y() - 3 + 2 * std::cos(0.5 * t + i), c);
    }
}

void DioramaPainter::beam(PixelSink& sink, const QRectF&, double t) {
    const QPointF lamp = *m_spec.scene->art().lamp;
    // One turn takes about 7.9 seconds. The far corners run on an ellipse half as high as wide, so
    // the beam seems to sweep level ground.
    const double a = 0.8 * t;
    sink.triangle(lamp, lamp + QPointF(90 * std::cos(a - 0.12), 45 * std::sin(a - 0.12)),
                  lamp + QPointF(90 * std::cos(a + 0.12), 45 * std::sin(a + 0.12)), color("glow2"), 0.18);
}

void DioramaPainter::outline(PixelSink& sink, const QString& key, uint32_t argb) {
    const island::Silhouette* s = m_spec.scene->silhouette(key);
    const QImage* image = m_spec.scene->outline(key, argb);
    // A key the scene has no silhouette or outline for is passed over.
    if (!s || !image) return;
    // The outline reaches one pixel beyond the silhouette, so it starts one up and one to the
    // left.
    sink.image(QRectF(s->x - 1, s->y - 1, image->width(), image->height()), *image);
}

// Relies on hoverShown having found a key; the optional is not checked again.
void DioramaPainter::hoverOutline(PixelSink& sink, const QRectF&, double) { outline(sink, *m_spec.hoverKey, color("glow1")); }

void DioramaPainter::selectionOutline(PixelSink& sink, const QRectF&, double t) {
    // Pulses about every 2.6 seconds, dim for roughly a third of that; a still view keeps it
    // bright.
    const bool dim = m_spec.animate && std::sin(2.4 * t) < -0.4;
    outline(sink, *m_spec.selectedId, color(dim ? "glow0" : "glow1"));
}

}  // namespace verdanel::diorama
