/*
 * Encodes bytes as a QR code with libqrencode and paints the result sharply at any pixel ratio.
 * qrMatrix copies the library's modules into a QrMatrix, renderQr turns that into an image, and
 * QrCodeView keeps the image between paints.
 */
#include "ui/spaces/qr_code.h"

#include <QPainter>
#include <cmath>
#include <qrencode.h>

namespace verdanel {

std::optional<QrMatrix> qrMatrix(const QByteArray& data) {
    if (data.isEmpty()) return std::nullopt;
    // Version 0 lets the library pick the smallest version that fits.
    QRcode* code = QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0,
                                     QR_ECLEVEL_L);
    if (!code) return std::nullopt;
    QrMatrix m;
    m.width = code->width;
    m.dark.reserve(code->width * code->width);
    // Only the lowest bit of each byte tells dark from light; the others carry other information
    // about the module.
    for (int i = 0; i < code->width * code->width; ++i) m.dark << bool(code->data[i] & 1);
    // The library allocated the code, so it must be freed here, after the copy.
    QRcode_free(code);
    return m;
}

QImage renderQr(const QrMatrix& matrix, int side, int margin, qreal dpr) {
    const int pixels = int(std::lround(side * dpr));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (matrix.width <= 0) {
        image.setDevicePixelRatio(dpr);
        return image;
    }
    const double start = margin * dpr;
    const double module = (side - 2.0 * margin) * dpr / matrix.width;
    // Neighbours share a rounded edge, so no gaps or overlaps appear. With side 200, margin 10,
    // ratio 1 and 25 modules, a module is 7.2: edges fall at 10, 17, 24 and 32, giving widths 7, 7
    // and 8.
    auto edge = [&](int i) { return int(std::lround(start + i * module)); };
    // Painted in device pixels; the ratio is set once the modules are in.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    for (int y = 0; y < matrix.width; ++y) {
        const int top = edge(y), bottom = edge(y + 1);
        for (int x = 0; x < matrix.width; ++x) {
            if (!matrix.at(x, y)) continue;
            const int left = edge(x);
            p.fillRect(QRect(left, top, edge(x + 1) - left, bottom - top), Qt::black);
        }
    }
    p.end();
    image.setDevicePixelRatio(dpr);
    return image;
}

QrCodeView::QrCodeView(QrMatrix matrix, QWidget* parent) : QWidget(parent), m_matrix(std::move(matrix)) {
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_TranslucentBackground);
}

void QrCodeView::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    // Rendered on the first paint and again only when the pixel ratio changes, as on moving to
    // another screen.
    if (m_image.isNull() || !qFuzzyCompare(m_image.devicePixelRatio(), dpr))
        m_image = renderQr(m_matrix, kSide, kMargin, dpr);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPointF(0, 0), m_image);
}

}  // namespace verdanel
