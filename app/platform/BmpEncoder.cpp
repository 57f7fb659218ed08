/*
 * Builds a complete bitmap file in memory. EncodeBmp converts the pixels to one known layout,
 * computes the sizes, then appends both headers and the rows. Nothing is patched afterwards, so
 * the fields must be appended in file order.
 */
#include "app/platform/BmpEncoder.h"

#include <cstdint>

namespace Platform {
namespace {

// Low byte first, whatever the host's byte order: 0x1234 is appended as 34 12.
void PutU16(QByteArray& out, std::uint32_t value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void PutU32(QByteArray& out, std::uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

constexpr std::uint32_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t PixelsPerMetre = 3780;  // 96 dpi

}  // namespace

QByteArray EncodeBmp(const QImage& image)
{
    if (image.isNull())
        return {};
    // The pixel loop reads each scan line as an array of QRgb, which this format guarantees.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const auto width = static_cast<std::uint32_t>(rgb.width());
    const auto height = static_cast<std::uint32_t>(rgb.height());
    // Rounds three bytes per pixel up to a multiple of 4: width 5 needs 15 bytes, and (15 + 3) / 4
    // * 4 gives 16, so each row ends with one padding byte.
    const std::uint32_t rowSize = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowSize * height;
    const std::uint32_t offset = FileHeaderSize + InfoHeaderSize;

    QByteArray out;
    out.reserve(static_cast<qsizetype>(offset + pixelBytes));
    out.append("BM", 2);
    PutU32(out, offset + pixelBytes);
    PutU32(out, 0);  // reserved
    // The pixels start right after the headers, at 14 + 40 = 54, as 24-bit pixels need no colour
    // table.
    PutU32(out, offset);

    PutU32(out, InfoHeaderSize);
    PutU32(out, width);
    PutU32(out, height);  // positive: bottom row first
    PutU16(out, 1);       // planes
    PutU16(out, 24);      // bits per pixel
    PutU32(out, 0);       // BI_RGB
    PutU32(out, pixelBytes);
    PutU32(out, PixelsPerMetre);
    PutU32(out, PixelsPerMetre);
    PutU32(out, 0);  // colours used
    PutU32(out, 0);  // important colours

    const qsizetype padding = static_cast<qsizetype>(rowSize - width * 3);
    for (int y = rgb.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            out.append(static_cast<char>(qBlue(line[x])));
            out.append(static_cast<char>(qGreen(line[x])));
            out.append(static_cast<char>(qRed(line[x])));
        }
        out.append(padding, '\0');
    }
    return out;
}

}  // namespace Platform
