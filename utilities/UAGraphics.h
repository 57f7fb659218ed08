#pragma once

#include <cstdint>
#include <string>

#include "utilities/UBitmap.h"

namespace Utilities {

class UAFont;

// The drawing interface: a pen (colour, width, position) and primitives in pixel coordinates,
// x to the right from column 0 and y down from row 0. Everything off the canvas is clipped.
class UAGraphics {
public:
    UAGraphics() = default;
    UAGraphics(const UAGraphics&) = delete;
    UAGraphics& operator=(const UAGraphics&) = delete;
    virtual ~UAGraphics() = default;

    // The font is not owned.
    bool SetFont(UAFont* font);
    UAFont* GetFont() const { return Font; }
    void SetPenColor(UBitmapColor color);
    UBitmapColor GetPenColor() const { return PenColor; }
    // False, with the width kept, for a width below 1.
    bool SetPenWidth(std::int32_t width);
    std::int32_t GetPenWidth() const { return PenWidth; }
    void MoveTo(std::int32_t x, std::int32_t y);
    std::int32_t GetPenX() const { return PenX; }
    std::int32_t GetPenY() const { return PenY; }
    std::int32_t GetCanvasWidth() const { return CanvasWidth; }
    std::int32_t GetCanvasHeight() const { return CanvasHeight; }

    virtual void Point(std::int32_t x, std::int32_t y, bool move) = 0;
    virtual void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
    virtual void LineTo(std::int32_t x, std::int32_t y) = 0;
    virtual void Circle(std::int32_t x, std::int32_t y, std::int32_t r, bool filled) = 0;
    // Angles in degrees, clockwise on the screen from the x axis.
    virtual void Sector(std::int32_t x, std::int32_t y, std::int32_t r, float sweep, float start,
                        bool filled) = 0;
    virtual void Ellipse(std::int32_t x, std::int32_t y, std::int32_t rx, std::int32_t ry,
                         bool filled) = 0;
    virtual void Rect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      bool filled) = 0;
    virtual void Triangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                          std::int32_t x3, std::int32_t y3, bool filled) = 0;
    // Fills in the pen colour from (x, y) up to pixels of the boundary colour.
    virtual void Fill(std::int32_t x, std::int32_t y, UBitmapColor boundary) = 0;
    // Mode 0 copies the bitmap, 1 skips the colour as transparent, 2 paints the pen colour
    // wherever the bitmap differs from the colour as background.
    virtual void DrawBitmap(std::int32_t x, std::int32_t y, const UBitmap& bitmap,
                            std::int32_t mode, UBitmapColor color) = 0;
    virtual void WideText(const std::u16string& text, std::int32_t x, std::int32_t y);
    // UTF-8 text.
    virtual void Text(const std::string& text, std::int32_t x, std::int32_t y);
    virtual void PenPoint(std::int32_t x, std::int32_t y) = 0;

protected:
    UAFont* Font = nullptr;
    UBitmapColor PenColor;
    std::int32_t PenWidth = 1;
    std::int32_t PenX = 0;
    std::int32_t PenY = 0;
    std::int32_t CanvasWidth = 0;
    std::int32_t CanvasHeight = 0;
    std::int32_t HalfPenWidth = 0;
};

// A bitmap resampler; the output keeps its size and takes the input's colour model.
class UBAResize {
public:
    UBAResize() = default;
    UBAResize(const UBAResize&) = delete;
    UBAResize& operator=(const UBAResize&) = delete;
    virtual ~UBAResize() = default;

    virtual bool Resize(const UBitmap& input, UBitmap& output) = 0;
    bool operator()(const UBitmap& input, UBitmap& output) { return Resize(input, output); }
};

}  // namespace Utilities
