#pragma once

#include <cstdint>
#include <span>

#include <QColor>
#include <Qt>

// Colours and pen styles as the settings files and series records keep them, and how they
// are drawn. Files keep these numbers; Qt values exist only while painting.
namespace Platform {

// A colour is 0x00BBGGRR. A value with a non-zero top byte is not a plain colour; the one the
// files use is DefaultColor, "the series' own default colour".
inline constexpr std::int32_t DefaultColor = 0x20000000;  // 536870912

constexpr std::int32_t RgbColor(int red, int green, int blue)
{
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

constexpr bool IsPlainColor(std::int32_t color) { return (color & 0xFF000000) == 0; }

// Only meaningful for plain colours; other values draw black.
QColor ToQColor(std::int32_t color);
// The alpha channel is dropped.
std::int32_t FromQColor(const QColor& color);

// The fixed palette that series without a colour of their own take from, in order.
std::span<const std::int32_t> DefaultSeriesColors();

inline constexpr std::int32_t BackgroundColor = RgbColor(255, 255, 255);

// Pen styles 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot; any other value draws solid.
enum PenStyleValue : std::int32_t {
    PenSolid = 0,
    PenDash = 1,
    PenDot = 2,
    PenDashDot = 3,
    PenDashDotDot = 4,
};

Qt::PenStyle ToQtPenStyle(std::int32_t style);

}  // namespace Platform
