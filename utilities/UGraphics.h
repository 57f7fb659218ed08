#pragma once

#include <cstdint>

#include "utilities/UAGraphics.h"
#include "utilities/UBitmap.h"

namespace Utilities {

// The offsets i from an outline circle's centre that its drawing walks along one axis: offset i
// puts points in column (or row) centre + i, so only the offsets that bring it within margin of
// the extent's pixels are walked, however large the radius or far the centre. Empty when From
// is above To.
struct UOffsetSpan {
    std::int64_t From;
    std::int64_t To;
};
UOffsetSpan OutlineCircleOffsets(std::int64_t centre, std::int64_t extent, std::int32_t radius,
                                 std::int64_t margin);

// Draws in software on a model-3 canvas, three bytes per pixel; it owns neither the canvas nor
// the font. Every operation takes the canvas's size anew, and draws nothing on a canvas that
// has meanwhile taken another colour model.
class UGraphics : public UAGraphics {
public:
    UGraphics() = default;

    // False for null and for a canvas of another model than 3.
    bool SetCanvas(UBitmap* canvas);
    UBitmap* GetCanvas() const { return Canvas; }

    void Point(std::int32_t x, std::int32_t y, bool move) override;
    void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
    void LineTo(std::int32_t x, std::int32_t y) override;
    void Circle(std::int32_t x, std::int32_t y, std::int32_t r, bool filled) override;
    void Sector(std::int32_t x, std::int32_t y, std::int32_t r, float sweep, float start,
                bool filled) override;
    void Ellipse(std::int32_t x, std::int32_t y, std::int32_t rx, std::int32_t ry,
                 bool filled) override;
    void Rect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
              bool filled) override;
    void Triangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  std::int32_t x3, std::int32_t y3, bool filled) override;
    void Fill(std::int32_t x, std::int32_t y, UBitmapColor boundary) override;
    void DrawBitmap(std::int32_t x, std::int32_t y, const UBitmap& bitmap, std::int32_t mode,
                    UBitmapColor color) override;
    void PenPoint(std::int32_t x, std::int32_t y) override;

private:
    // Takes the canvas's size; false when there is nothing to draw on.
    bool TakeCanvas();
    // A pen point at coordinates that may lie far off the canvas (or outside 32 bits).
    void Plot(std::int64_t x, std::int64_t y);
    // Pixels x0 to x1 of row y in the pen colour; the caller clips.
    void PaintRow(std::int64_t y, std::int64_t x0, std::int64_t x1);

    UBitmap* Canvas = nullptr;
};

// Each output pixel is the mean of the four corners of its block of the input; models 1, 3 and
// 400 only.
class UBAResizeEdges : public UBAResize {
public:
    bool Resize(const UBitmap& input, UBitmap& output) override;
};

}  // namespace Utilities
