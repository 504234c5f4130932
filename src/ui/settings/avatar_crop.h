#pragma once

#include <QByteArray>
#include <optional>

namespace verdanel {

// The centre square of an encoded image (PNG, JPEG or WebP) as a 320 x 320 PNG. A large image is
// read scaled so that its shorter side is 640; the square's offsets keep their half pixels. None
// when the bytes are not a readable image, or their header announces more than 100 megapixels.
std::optional<QByteArray> cropAvatarPng(const QByteArray& bytes);

}  // namespace verdanel
