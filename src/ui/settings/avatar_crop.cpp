/*
 * Turns the bytes of a picked image into a small square PNG. cropAvatarPng() does the work
 * synchronously: it checks the size in the header, decodes, and draws the centre square into the
 * output. cropAvatar() runs it on a pool thread and turns an empty result into an exception in the
 * awaiting coroutine.
 */
#include "ui/settings/avatar_crop.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace verdanel {

namespace {
constexpr int kSide = 320;
constexpr int kReadSide = 640;
constexpr qint64 kMaxPixels = 100'000'000;
}  // namespace

std::optional<QByteArray> cropAvatarPng(const QByteArray& bytes) {
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    const QSize size = reader.size();  // from the header, without decoding
    // The product is computed in 64 bits, since two int sides could overflow. A format that cannot
    // tell its size up front is refused too.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMaxPixels) return std::nullopt;
    const int shorter = std::min(size.width(), size.height());
    if (shorter > kReadSide) {
        // The other side follows the aspect ratio, rounded to the nearest pixel.
        if (size.width() < size.height())
            reader.setScaledSize(QSize(kReadSide, int(std::lround(double(size.height()) * kReadSide / size.width()))));
        else
            reader.setScaledSize(QSize(int(std::lround(double(size.width()) * kReadSide / size.height())), kReadSide));
    }
    const QImage decoded = reader.read();
    if (decoded.isNull()) return std::nullopt;
    // A 4000 x 3000 picture is decoded at 853 x 640, so the square has side 640 and starts at x
    // 106.5, y 0. An image with a side under 320 is enlarged.
    const double s = std::min(decoded.width(), decoded.height());
    const QRectF square((decoded.width() - s) / 2, (decoded.height() - s) / 2, s, s);
    QImage out(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved.
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, kSide, kSide), decoded, square);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!out.save(&buffer, "PNG")) return std::nullopt;
    return png;
}

QCoro::Task<QByteArray> cropAvatar(QByteArray bytes) {
    // The promise always gets a result, so the awaited future never ends without one.
    auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
    QFuture<std::optional<QByteArray>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, bytes = std::move(bytes)] {
        std::optional<QByteArray> png;
        try {
            // An exception leaving a pool thread's function would end the program, so it becomes
            // an empty result.
            png = cropAvatarPng(bytes);
        } catch (const std::exception&) {  // an allocation that failed: no picture
        }
        promise->addResult(std::move(png));
        promise->finish();
    });
    std::optional<QByteArray> png = co_await future;
    if (!png) throw std::runtime_error("the picked file is not a readable image");
    co_return std::move(*png);
}

}  // namespace verdanel
