#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <optional>

namespace verdanel {

// The centre square of an encoded image (PNG, JPEG or WebP) as a 320 x 320 PNG. A large image is
// read scaled so that its shorter side is 640; the square's offsets keep their half pixels. None
// when the bytes are not a readable image, or their header announces more than 100 megapixels.
std::optional<QByteArray> cropAvatarPng(const QByteArray& bytes);

// The same crop on a worker thread of the global pool, awaited without blocking the caller's
// thread. Throws std::runtime_error when the bytes are refused.
QCoro::Task<QByteArray> cropAvatar(QByteArray bytes);

}  // namespace verdanel
