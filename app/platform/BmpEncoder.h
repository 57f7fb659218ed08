#pragma once

#include <QByteArray>
#include <QImage>

namespace Platform {

// A standard Windows bitmap file of the image: BITMAPFILEHEADER, BITMAPINFOHEADER, 24 bits per
// pixel, rows bottom first, each padded to 4 bytes, 96 dpi. Empty for an empty image.
QByteArray EncodeBmp(const QImage& image);

}  // namespace Platform
