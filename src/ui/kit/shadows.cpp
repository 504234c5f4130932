/*
 * Paints lists of shadows under rounded shapes and a crisp outlined box. paintShadows draws solid
 * shadows directly as paths and gets blurred ones from blurredShadow, which fills the shape, blurs
 * its alpha, tints the result and keeps recent pictures for reuse. ShadowListEffect calls
 * paintShadows beneath a widget's own pixmap, and widens its bounding rectangle by shadowExtent so
 * that the shadows have room outside the widget.
 */
#include "ui/kit/shadows.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace verdanel {

namespace {

// Three box-blur passes over the alpha channel approximate a gaussian of sigma ~ radius/2.
void boxBlurAlpha(QImage& img, int radius) {
    // The blur is a running sum over 2 * radius + 1 pixels, first along the rows, then down the
    // columns. With radius 2, a lone alpha of 255 becomes 255 / 5 = 51 on five pixels after one
    // horizontal run.
    if (radius < 1) return;
    const int w = img.width(), h = img.height();
    std::vector<int> buf(size_t(std::max(w, h)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int dir = 0; dir < 2; ++dir) {
            const int lines = dir == 0 ? h : w, len = dir == 0 ? w : h;
            for (int l = 0; l < lines; ++l) {
                auto at = [&](int i) -> uchar& {
                    return dir == 0 ? img.scanLine(l)[i * 4 + 3] : img.scanLine(i)[l * 4 + 3];
                };
                // The line is copied first because the results overwrite it in place; the sums
                // must read the unblurred values.
                for (int i = 0; i < len; ++i) buf[size_t(i)] = at(i);
                int sum = 0;
                const int win = 2 * radius + 1;
                // This is the window centred on pixel 0. Pixels beyond either end count as
                // transparent, yet the divisor stays the full width, so the shape fades towards
                // the image's edges.
                for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < len) ? buf[size_t(i)] : 0;
                for (int i = 0; i < len; ++i) {
                    at(i) = uchar(sum / win);
                    const int out = i - radius, in = i + radius + 1;
                    if (out >= 0) sum -= buf[size_t(out)];
                    if (in < len) sum += buf[size_t(in)];
                }
            }
        }
    }
}

// A blurred shadow tinted with its colour, for a rounded box of that size: the same picture for the
// same box, so panels that paint again (every refresh of what lies on them) reuse it.
QImage blurredShadow(const QSizeF& size, double radius, double blur, const QColor& color) {
    // The key holds the size but no position, so equal boxes in different places share one
    // picture.
    struct Key {
        double w, h, radius, blur;
        QRgb rgba;
        bool operator==(const Key&) const = default;
    };
    struct Kept {
        Key key;
        QImage image;
    };
    static std::vector<Kept> kept;  // the newest last; painting happens on the GUI thread only
    const Key key{size.width(), size.height(), radius, blur, color.rgba()};
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (!(it->key == key)) continue;
        // A hit moves to the end, which keeps the list ordered by last use; the entry at the front
        // is then the one to drop.
        if (std::next(it) != kept.end()) std::rotate(it, std::next(it), kept.end());
        return kept.back().image;
    }
    const int pad = int(std::ceil(blur));
    QImage img(QSize(int(std::ceil(size.width())) + 2 * pad, int(std::ceil(size.height())) + 2 * pad),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        QPainterPath local;
        local.addRoundedRect(QRectF(pad, pad, size.width(), size.height()), radius, radius);
        // Black keeps the colour bytes at zero, so changing only the alpha afterwards still leaves
        // valid premultiplied pixels.
        ip.fillPath(local, Qt::black);
    }
    boxBlurAlpha(img, std::max(1, int(std::lround(blur / 2))));
    // Colour the blurred alpha.
    QImage tinted(img.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    {
        QPainter tp(&tinted);
        // DestinationIn multiplies the flat colour by the blurred alpha: a half-transparent colour
        // under half coverage ends at a quarter.
        tp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tp.drawImage(0, 0, img);
    }
    constexpr size_t kKeep = 48;
    if (kept.size() >= kKeep) kept.erase(kept.begin());
    kept.push_back({key, tinted});
    return tinted;
}

}  // namespace

QMarginsF shadowExtent(const QList<TolvaShadow>& shadows) {
    // The margins start at zero, so an offset never makes one negative. A blur of 12 with offset
    // (0, 4) gives left 12, top 8, right 12 and bottom 16.
    QMarginsF m;
    for (const TolvaShadow& s : shadows) {
        m.setLeft(std::max(m.left(), s.blur - s.offset.x()));
        m.setRight(std::max(m.right(), s.blur + s.offset.x()));
        m.setTop(std::max(m.top(), s.blur - s.offset.y()));
        m.setBottom(std::max(m.bottom(), s.blur + s.offset.y()));
    }
    return m;
}

void paintShadows(QPainter& p, const QRectF& rect, double radius, const QList<TolvaShadow>& shadows) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Blurred shadows lie underneath the solid ones.
    for (int solid = 0; solid < 2; ++solid) {
        for (const TolvaShadow& s : shadows) {
            if ((s.blur <= 0) != bool(solid)) continue;
            const QRectF r = rect.translated(s.offset);
            QPainterPath path;
            path.addRoundedRect(r, radius, radius);
            if (s.blur <= 0) {
                p.fillPath(path, s.color);
                continue;
            }
            // This padding must be computed as in blurredShadow, or the picture lands shifted from
            // its shape.
            const int pad = int(std::ceil(s.blur));
            const QImage tinted = blurredShadow(r.size(), radius, s.blur, s.color);
            p.drawImage(QPointF(r.left() - pad, r.top() - pad), tinted);
        }
    }
    p.restore();
}

ShadowListEffect::ShadowListEffect(QList<TolvaShadow> shadows, double radius, QObject* parent)
    : QGraphicsEffect(parent), m_shadows(std::move(shadows)), m_radius(radius) {}

QRectF ShadowListEffect::boundingRectFor(const QRectF& rect) const {
    return rect.marginsAdded(shadowExtent(m_shadows));
}

void ShadowListEffect::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pm.isNull()) return;
    // The pixmap's size is in device pixels while the painter works in logical ones: 200 pixels at
    // ratio 2 make a shape 100 wide.
    const QRectF shape(offset, QSizeF(pm.size()) / pm.devicePixelRatio());
    paintShadows(*painter, shape, m_radius, m_shadows);
    painter->drawPixmap(offset, pm);
}

void paintOutlinedBox(QPainter& p, const QRectF& rect, double radius, const QColor& fill, const QColor& line) {
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, fill);
    p.setPen(QPen(line, 1));
    p.drawPath(path);
}

}  // namespace verdanel
