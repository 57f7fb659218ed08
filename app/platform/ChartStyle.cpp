/*
 * Translates the stored colour and pen style numbers to Qt values and back, and supplies the
 * palette for series without a colour of their own.
 */
#include "app/platform/ChartStyle.h"

#include <array>

namespace Platform {
namespace {

// Distinct on white and on each other; white itself is left out because it is the background.
constexpr std::array<std::int32_t, 16> Palette = {
    RgbColor(214, 39, 40),   RgbColor(31, 119, 180), RgbColor(44, 160, 44),
    RgbColor(255, 127, 14),  RgbColor(148, 103, 189), RgbColor(140, 86, 75),
    RgbColor(227, 119, 194), RgbColor(127, 127, 127), RgbColor(188, 189, 34),
    RgbColor(23, 190, 207),  RgbColor(0, 0, 128),     RgbColor(128, 0, 0),
    RgbColor(0, 128, 128),   RgbColor(128, 128, 0),   RgbColor(255, 0, 255),
    RgbColor(0, 0, 0),
};

}  // namespace

QColor ToQColor(std::int32_t color)
{
    if (!IsPlainColor(color))
        return QColor(0, 0, 0);
    // Red sits in the lowest byte: the palette's RgbColor(255, 127, 14) is stored as 0x000E7FFF
    // and comes back as red 0xFF, green 0x7F, blue 0x0E.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

std::int32_t FromQColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return RgbColor(rgb.red(), rgb.green(), rgb.blue());
}

std::span<const std::int32_t> DefaultSeriesColors()
{
    // The span points into a constant with static lifetime, so callers may keep it.
    return Palette;
}

Qt::PenStyle ToQtPenStyle(std::int32_t style)
{
    switch (style) {
    case PenDash:
        return Qt::DashLine;
    case PenDot:
        return Qt::DotLine;
    case PenDashDot:
        return Qt::DashDotLine;
    case PenDashDotDot:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

}  // namespace Platform
