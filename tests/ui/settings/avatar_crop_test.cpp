// The profile picture's crop: the centre square of portrait, landscape and small images as a
// 320 x 320 PNG, and bytes that are no image refused.
#include "ui/settings/avatar_crop.h"

#include "support/await_task.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// A picture whose centre square is green and everything else red, encoded as `format`.
QByteArray picture(int w, int h, const char* format = "PNG") {
    // The square starts at half the longer side's surplus: 1000 x 3000 gives s = 1000 at (0,
    // 1000), and 200 x 100 gives s = 100 at (50, 0).
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    const int s = std::min(w, h);
    // The painter is a temporary and ends with this statement, so nothing is painting on the image
    // when it is saved below.
    QPainter(&image).fillRect(QRect((w - s) / 2, (h - s) / 2, s, s), Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace

TEST(AvatarCrop, TakesTheCentreSquareOfEveryShape) {
    for (const QSize size : {QSize(1000, 3000), QSize(4000, 3000), QSize(200, 100)}) {
        const std::optional<QByteArray> png = cropAvatarPng(picture(size.width(), size.height()));
        ASSERT_TRUE(png) << size.width() << "x" << size.height();
        EXPECT_TRUE(png->startsWith("\x89PNG"));
        const QImage out = QImage::fromData(*png, "PNG");
        ASSERT_EQ(out.size(), QSize(320, 320));
        // The middle and three points a few pixels inside the corners. An off-centre crop, or the
        // whole picture squeezed into the square, would show red at one of them; the loose colour
        // limits leave room for scaling.
        for (const QPoint at : {QPoint(160, 160), QPoint(4, 4), QPoint(315, 315), QPoint(4, 315)}) {
            const QColor c = out.pixelColor(at);
            EXPECT_GT(c.green(), 200) << size.width() << "x" << size.height() << " at " << at.x() << "," << at.y();
            EXPECT_LT(c.red(), 60);
        }
    }
    EXPECT_EQ(QImage::fromData(*cropAvatarPng(picture(900, 700, "JPG")), "PNG").size(), QSize(320, 320));
}

TEST(AvatarCrop, RefusesWhatIsNoImage) {
    EXPECT_FALSE(cropAvatarPng(QByteArray("Lista de la compra: tomates & <b>pan</b>\n")));
    EXPECT_FALSE(cropAvatarPng(QByteArray()));
    // A PNG header announcing 20000 x 20000 pixels is refused before any decoding.
    QByteArray huge = picture(10, 10);
    // Width and height start at byte 16 of a PNG, after the 8-byte signature and the first chunk's
    // length and type of 4 bytes each. They are big-endian: 0x4e20 is 78 x 256 + 32 = 20000.
    const char dims[] = {0, 0, 0x4e, 0x20, 0, 0, 0x4e, 0x20};
    huge.replace(16, 8, QByteArray(dims, 8));
    EXPECT_FALSE(cropAvatarPng(huge));
}

TEST(AvatarCrop, WebPIsReadWhenQtHasItsPlugin) {
    if (!QImageWriter::supportedImageFormats().contains("webp")) GTEST_SKIP() << "no WebP plug-in";
    const std::optional<QByteArray> png = cropAvatarPng(picture(1200, 800, "WEBP"));
    ASSERT_TRUE(png);
    const QImage out = QImage::fromData(*png, "PNG");
    EXPECT_EQ(out.size(), QSize(320, 320));
    EXPECT_GT(out.pixelColor(160, 160).green(), 200);
}

TEST(AvatarCrop, RunsOnAWorkerThreadAndFailsThroughTheTask) {
    // A failure inside the task comes back as `error` rather than as an exception here, so success
    // and refusal are told apart by that field once `done` is set.
    const auto ok = test::awaitTask(cropAvatar(picture(4000, 3000)));
    ASSERT_TRUE(ok.done);
    ASSERT_FALSE(ok.error);
    EXPECT_EQ(QImage::fromData(*ok.value, "PNG").size(), QSize(320, 320));
    const auto refused = test::awaitTask(cropAvatar(QByteArray("no es una imagen")));
    ASSERT_TRUE(refused.done);
    EXPECT_TRUE(refused.error);
}
