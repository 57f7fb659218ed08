/*
 * Draws points, lines, curves, filled shapes, text and bitmaps on a 24-bit canvas that it does not
 * own. The pen's colour, width and position are shared state that the drawing methods read and
 * that text printing moves. Each drawing first takes the canvas's present size, then clips:
 * outlines go point by point through Plot or PenPoint, while filled circles, ellipses and
 * rectangles write whole clipped rows. Sectors and triangles are filled by flooding from an inner
 * point up to the outline. The resampler at the end works on bitmaps alone and uses none of the
 * pen state.
 */
#include "utilities/UGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "utilities/UAFont.h"

namespace Utilities {

namespace {

// Degrees to radians as the drawing has always converted them.
constexpr float DegreeFactor = 3.1415f / 180.0f;

// A float coordinate truncated toward zero into 32 bits; far-off values stay far off.
std::int64_t Truncate(double value)
{
    // Half the smallest value is far off any canvas and still leaves room for adding to it without
    // overflow.
    if (std::isnan(value))
        return std::numeric_limits<std::int64_t>::min() / 2;
    // Doubles hold integers of this size exactly, and the conversion to 64 bits cannot overflow.
    constexpr double limit = 4.0e15;
    return static_cast<std::int64_t>(std::clamp(value, -limit, limit));
}

using Wide = __int128;

// Truncated single-precision square root of a count that may be negative.
std::int64_t RootOf(std::int64_t value)
{
    // For a circle of radius 5 at offset 3, the count 25 - 9 = 16 gives 4.
    return static_cast<std::int64_t>(std::sqrt(static_cast<float>(value)));
}

}  // namespace

UOffsetSpan OutlineCircleOffsets(std::int64_t centre, std::int64_t extent, std::int32_t radius,
                                 std::int64_t margin)
{
    // Each axis takes the octants within r / sqrt(2) of the centre, and one offset more.
    const auto e = static_cast<std::int64_t>(static_cast<float>(radius) * 1.414f * 0.5f);
    // With radius 10, e is 7 and the span is -8 to 8. A centre at 2 with margin 2 cuts its start
    // to -4, as columns further left cannot show. A circle wholly off the canvas gives From above
    // To, and the caller's loop does nothing.
    return {std::max(-(e + 1), -centre - margin), std::min(e + 1, extent - 1 - centre + margin)};
}

// ---- UAGraphics

bool UAGraphics::SetFont(UAFont* font)
{
    // Only the pointer is kept, so the font must outlive its use here; with null, Text and
    // WideText draw nothing.
    Font = font;
    return true;
}

void UAGraphics::SetPenColor(UBitmapColor color)
{
    if (!(color == PenColor))
        PenColor = color;
}

bool UAGraphics::SetPenWidth(std::int32_t width)
{
    if (width == PenWidth)
        return true;
    // A width of zero or less is refused and the pen stays as it was.
    if (width <= 0)
        return false;
    PenWidth = width;
    HalfPenWidth = width / 2;
    return true;
}

void UAGraphics::MoveTo(std::int32_t x, std::int32_t y)
{
    PenX = x;
    PenY = y;
}

void UAGraphics::WideText(const std::u16string& text, std::int32_t x, std::int32_t y)
{
    if (!Font)
        return;
    // The font draws from the pen, so the pen must be moved first; it ends behind the text, not at
    // x.
    MoveTo(x, y);
    Font->PrintWideText(text, this);
}

void UAGraphics::Text(const std::string& text, std::int32_t x, std::int32_t y)
{
    if (!Font)
        return;
    MoveTo(x, y);
    Font->PrintText(text, this);
}

// ---- UGraphics

bool UGraphics::SetCanvas(UBitmap* canvas)
{
    if (!canvas || canvas->GetColorModel() != ModelBGR)
        return false;
    // The bitmap is borrowed and must outlive the drawing. Only the BGR model is accepted, because
    // the painting below writes three bytes per pixel.
    Canvas = canvas;
    CanvasWidth = canvas->GetWidth();
    CanvasHeight = canvas->GetHeight();
    return true;
}

bool UGraphics::TakeCanvas()
{
    // The owner may have resized, converted or emptied the bitmap since SetCanvas, so the drawing
    // methods check again before they touch its bytes. Sizes kept from before would let the
    // clipping admit pixels that no longer exist.
    if (!Canvas || Canvas->GetColorModel() != ModelBGR || !Canvas->GetData()) {
        CanvasWidth = CanvasHeight = 0;
        return false;
    }
    CanvasWidth = Canvas->GetWidth();
    CanvasHeight = Canvas->GetHeight();
    return CanvasWidth > 0 && CanvasHeight > 0;
}

void UGraphics::PaintRow(std::int64_t y, std::int64_t x0, std::int64_t x1)
{
    // Nothing is clipped here: the caller must pass a row on the canvas and inclusive ends within
    // it.
    std::uint8_t* p = Canvas->GetData() + y * Canvas->GetLineByteLength() + x0 * 3;
    for (std::int64_t x = x0; x <= x1; ++x, p += 3) {
        p[0] = PenColor.b;
        p[1] = PenColor.g;
        p[2] = PenColor.r;
    }
}

void UGraphics::PenPoint(std::int32_t x, std::int32_t y)
{
    if (!TakeCanvas())
        return;
    if (PenWidth == 1) {
        if (x < 0 || x >= CanvasWidth || y < 0 || y >= CanvasHeight)
            return;
        PaintRow(y, x, x);
        return;
    }
    const std::int64_t h = HalfPenWidth;
    // An even width has no middle pixel, so the square reaches one further right and down: width 4
    // covers x - 1 to x + 2, width 5 covers x - 2 to x + 2.
    const std::int64_t shift = PenWidth % 2 == 0 ? 1 : 0;
    const std::int64_t left = std::max<std::int64_t>(std::int64_t{x} - h + shift, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + h, CanvasWidth - 1);
    const std::int64_t top = std::max<std::int64_t>(std::int64_t{y} - h + shift, 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + h, CanvasHeight - 1);
    // This happens when the whole square lies off the canvas; the row pointers below would then be
    // invalid.
    if (left > right || top > bottom)
        return;
    if (PenWidth < 5) {
        for (std::int64_t row = top; row <= bottom; ++row)
            PaintRow(row, left, right);
        return;
    }
    // For wide pens the first row is painted pixel by pixel and then copied to the rows below it.
    PaintRow(top, left, right);
    const std::int64_t stride = Canvas->GetLineByteLength();
    const std::uint8_t* first = Canvas->GetData() + top * stride + left * 3;
    for (std::int64_t row = top + 1; row <= bottom; ++row)
        std::memcpy(Canvas->GetData() + row * stride + left * 3, first,
                    static_cast<std::size_t>((right - left + 1) * 3));
}

void UGraphics::Plot(std::int64_t x, std::int64_t y)
{
    // A point off the canvas still leaves a mark when the pen's square reaches in, so points
    // within one pen width are kept. Rejecting the rest here, in 64 bits, keeps far coordinates
    // from being cut to 32 bits and landing on the canvas.
    const std::int64_t margin = PenWidth;
    if (x < -margin || y < -margin || x >= CanvasWidth + margin || y >= CanvasHeight + margin)
        return;
    PenPoint(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
}

void UGraphics::Point(std::int32_t x, std::int32_t y, bool move)
{
    PenPoint(x, y);
    if (move)
        MoveTo(x, y);
}

void UGraphics::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    if (!TakeCanvas())
        return;
    // 64 bits for the differences, 128 for their products (each difference reaches 2^32).
    std::int64_t ax = x1, ay = y1, bx = x2, by = y2;
    if (bx < ax && by < ay) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (ax >= CanvasWidth || ay >= CanvasHeight)
        return;
    if (ax == bx && ay == by) {
        Plot(ax, ay);
        return;
    }
    // The loops run over the canvas's share of the line, so a line with ends billions of pixels
    // away costs no more than the canvas is wide or high.
    const std::int64_t xFrom = std::max<std::int64_t>(std::min(ax, bx), 0);
    const std::int64_t xTo = std::min<std::int64_t>(std::max(ax, bx), CanvasWidth - 1);
    const std::int64_t yFrom = std::max<std::int64_t>(std::min(ay, by), 0);
    const std::int64_t yTo = std::min<std::int64_t>(std::max(ay, by), CanvasHeight - 1);
    if (ax == bx) {
        for (std::int64_t y = yFrom; y <= yTo; ++y)
            Plot(ax, y);
        return;
    }
    if (ay == by) {
        for (std::int64_t x = xFrom; x <= xTo; ++x)
            Plot(x, ay);
        return;
    }
    const std::int64_t dx = bx - ax;
    const std::int64_t dy = by - ay;
    // Stepping along the longer axis leaves no gaps, since the other coordinate then changes by at
    // most one per step.
    if (std::abs(dy) < std::abs(dx)) {
        for (std::int64_t x = xFrom; x <= xTo; ++x) {
            // The offset is measured from the true end, not from the clipped start, so clipping
            // does not shift the line. From (0, 0) to (10, 4), x = 5 gives y = 2 and x = 3 gives
            // 12 / 10 = 1.
            const auto y = static_cast<std::int64_t>(ay + Wide{dy} * (x - ax) / dx);
            if (y >= 0 && y < CanvasHeight)
                Plot(x, y);
        }
    } else {
        for (std::int64_t y = yFrom; y <= yTo; ++y) {
            // dy cannot be zero here: horizontal lines have already returned.
            const auto x = static_cast<std::int64_t>(ax + Wide{dx} * (y - ay) / dy);
            if (x >= 0 && x < CanvasWidth)
                Plot(x, y);
        }
    }
}

void UGraphics::LineTo(std::int32_t x, std::int32_t y)
{
    Line(PenX, PenY, x, y);
    MoveTo(x, y);
}

void UGraphics::Circle(std::int32_t x, std::int32_t y, std::int32_t r, bool filled)
{
    if (!TakeCanvas() || r < 0)
        return;
    const std::int64_t cx = x, cy = y, rr = std::int64_t{r} * r;
    if (filled) {
        const std::int64_t from = std::max<std::int64_t>(-r, -cy);
        const std::int64_t to = std::min<std::int64_t>(r, CanvasHeight - 1 - cy);
        // Each row is one span: with radius 5, row offset 3 covers cx - 4 to cx + 4. The pen width
        // plays no part in a filled circle.
        for (std::int64_t i = from; i <= to; ++i) {
            const std::int64_t c = RootOf(rr - i * i);
            const std::int64_t left = std::max<std::int64_t>(cx - c, 0);
            const std::int64_t right = std::min<std::int64_t>(cx + c, CanvasWidth - 1);
            if (left <= right)
                PaintRow(cy + i, left, right);
        }
        return;
    }
    // Offset i puts two points in column cx + i and two in row cy + i.
    const std::int64_t margin = PenWidth + 1;
    const auto walk = [&](std::int64_t centre, std::int64_t extent, bool columns) {
        const UOffsetSpan span = OutlineCircleOffsets(centre, extent, r, margin);
        for (std::int64_t i = span.From; i <= span.To; ++i) {
            // Past the radius (radius 0, at i = -1 and 1) the root has no value.
            if (i * i > rr)
                continue;
            const std::int64_t c = RootOf(rr - i * i);
            if (columns) {
                Plot(cx + i, cy + c);
                Plot(cx + i, cy - c);
            } else {
                Plot(cx + c, cy + i);
                Plot(cx - c, cy + i);
            }
        }
    };
    // Columns alone would leave gaps at the left and right, where the curve is steep, and rows
    // alone at the top and bottom; the two walks meet near the diagonals.
    walk(cx, CanvasWidth, true);
    walk(cy, CanvasHeight, false);
}

void UGraphics::Sector(std::int32_t x, std::int32_t y, std::int32_t r, float sweep, float start,
                       bool filled)
{
    if (!TakeCanvas() || r < 1 || !std::isfinite(sweep) || !std::isfinite(start))
        return;
    // Angles are in degrees, and since y grows downward, positive ones turn clockwise on the
    // screen.
    const float a = start * DegreeFactor;
    const float b = sweep * DegreeFactor;
    const double radius = r;
    const auto endX = [&](float angle) { return Truncate(x + radius * std::cos(angle)); };
    const auto endY = [&](float angle) { return Truncate(y + radius * std::sin(angle)); };
    const auto lineTo = [&](float angle) {
        const std::int64_t ex = endX(angle), ey = endY(angle);
        constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
        // Line takes 32-bit ends, so an end past that range is held at its limit instead of
        // wrapping to the other side.
        Line(x, y, static_cast<std::int32_t>(std::clamp(ex, lo, hi)),
             static_cast<std::int32_t>(std::clamp(ey, lo, hi)));
    };
    // The two radii come first; with the arc they close the region that the fill below relies on.
    lineTo(a);
    lineTo(a + b);
    // This is the angle that moves the end by about one pixel. A radius of at least 1, checked
    // above, keeps the argument within the domain of asin.
    const float step = std::asin(1.0f / static_cast<float>(r));
    // A sweep of more than one turn only goes over the same points again; and far from zero
    // the float angle stops advancing, which the count of one turn also ends.
    const auto turn = static_cast<std::int64_t>(2.0 * std::numbers::pi / step) + 2;
    float angle = a;
    for (std::int64_t k = 0; angle < a + b && k < turn; ++k) {
        Plot(endX(angle), endY(angle));
        const float next = angle + step;
        if (next == angle)
            break;
        angle = next;
    }
    if (filled) {
        // The flood starts on the bisector, half a radius out, away from both the centre and the
        // arc. If that point is off the canvas, only the outline is drawn.
        const float middle = a + b / 2.0f;
        const double half = radius * 0.5;
        const std::int64_t fx = Truncate(x + half * std::cos(middle));
        const std::int64_t fy = Truncate(y + half * std::sin(middle));
        if (fx >= 0 && fy >= 0 && fx < CanvasWidth && fy < CanvasHeight)
            Fill(static_cast<std::int32_t>(fx), static_cast<std::int32_t>(fy), PenColor);
    }
}

void UGraphics::Ellipse(std::int32_t x, std::int32_t y, std::int32_t rx, std::int32_t ry,
                        bool filled)
{
    if (!TakeCanvas() || rx < 1 || ry < 1)
        return;
    const std::int64_t cx = x, cy = y;
    const std::int64_t rx2 = std::int64_t{rx} * rx, ry2 = std::int64_t{ry} * ry;
    // A squared radius times a squared offset reaches 2^124: 128 bits hold it.
    const auto across = [&](std::int64_t j) {
        // Half the width at row offset j: with rx = 10, ry = 5 and j = 3 it is the root of 100 -
        // 36 = 64, so 8. Offsets stay within the radius, so the count is not negative.
        return RootOf(static_cast<std::int64_t>(rx2 - Wide{rx2} * j * j / ry2));
    };
    const auto down = [&](std::int64_t j) {
        // The same with the axes exchanged: for j = 6 it is the root of 25 - 9 = 16, so 4.
        return RootOf(static_cast<std::int64_t>(ry2 - Wide{ry2} * j * j / rx2));
    };
    if (filled) {
        const std::int64_t from = std::max<std::int64_t>(-ry, -cy);
        const std::int64_t to = std::min<std::int64_t>(ry, CanvasHeight - 1 - cy);
        for (std::int64_t j = from; j <= to; ++j) {
            const std::int64_t e = across(j);
            const std::int64_t left = std::max<std::int64_t>(cx - e, 0);
            const std::int64_t right = std::min<std::int64_t>(cx + e, CanvasWidth - 1);
            if (left <= right)
                PaintRow(cy + j, left, right);
        }
        return;
    }
    const std::int64_t margin = PenWidth + 1;
    // As with the circle, a walk by columns and one by rows fill each other's gaps; here each runs
    // the full radius, as the axes differ.
    for (std::int64_t j = std::max<std::int64_t>(-rx, -cx - margin);
         j <= std::min<std::int64_t>(rx, CanvasWidth - 1 - cx + margin); ++j) {
        const std::int64_t e = down(j);
        Plot(cx + j, cy + e);
        Plot(cx + j, cy - e);
    }
    for (std::int64_t i = std::max<std::int64_t>(-ry, -cy - margin);
         i <= std::min<std::int64_t>(ry, CanvasHeight - 1 - cy + margin); ++i) {
        const std::int64_t e = across(i);
        Plot(cx + e, cy + i);
        Plot(cx - e, cy + i);
    }
}

void UGraphics::Rect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                     bool filled)
{
    if (!filled) {
        Line(x1, y1, x1, y2);
        Line(x1, y1, x2, y1);
        Line(x2, y1, x2, y2);
        Line(x1, y2, x2, y2);
        return;
    }
    if (!TakeCanvas())
        return;
    // The corners may come in any order, and both edges are included: 2 to 5 is four columns.
    const std::int32_t left = std::min(x1, x2), right = std::max(x1, x2);
    const std::int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (right < 0 || bottom < 0 || left >= CanvasWidth || top >= CanvasHeight)
        return;
    const std::int64_t l = std::max(left, 0), r = std::min(right, CanvasWidth - 1);
    const std::int64_t t = std::max(top, 0), b = std::min(bottom, CanvasHeight - 1);
    // One row is painted and then copied downward, which needs the clipped row to exist; the test
    // above has made sure of that.
    PaintRow(t, l, r);
    const std::int64_t stride = Canvas->GetLineByteLength();
    const std::uint8_t* first = Canvas->GetData() + t * stride + l * 3;
    for (std::int64_t row = t + 1; row <= b; ++row)
        std::memcpy(Canvas->GetData() + row * stride + l * 3, first,
                    static_cast<std::size_t>((r - l + 1) * 3));
}

void UGraphics::Triangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                         std::int32_t x3, std::int32_t y3, bool filled)
{
    Line(x1, y1, x2, y2);
    Line(x1, y1, x3, y3);
    Line(x2, y2, x3, y3);
    if (filled) {
        // The mean of the corners is the centroid. Three 32-bit values can overflow 32 bits when
        // added, but their mean fits again.
        const std::int64_t cx = (std::int64_t{x1} + x2 + x3) / 3;
        const std::int64_t cy = (std::int64_t{y1} + y2 + y3) / 3;
        Fill(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy), PenColor);
    }
}

void UGraphics::Fill(std::int32_t x, std::int32_t y, UBitmapColor boundary)
{
    if (!TakeCanvas())
        return;
    // Checked one by one: a linear index alone lets x = -1 wrap into the row above.
    if (x < 0 || y < 0 || x >= CanvasWidth || y >= CanvasHeight)
        return;
    std::uint8_t* data = Canvas->GetData();
    const std::int64_t width = CanvasWidth;
    // Pixels are numbered row by row without gaps, which needs canvas rows of exactly width × 3
    // bytes.
    const std::int64_t count = width * CanvasHeight;
    const auto paint = [&](std::int64_t index) {
        std::uint8_t* p = data + index * 3;
        p[0] = PenColor.b;
        p[1] = PenColor.g;
        p[2] = PenColor.r;
    };
    const auto open = [&](std::int64_t index) {
        const std::uint8_t* p = data + index * 3;
        const bool isBoundary = p[0] == boundary.b && p[1] == boundary.g && p[2] == boundary.r;
        const bool isPen = p[0] == PenColor.b && p[1] == PenColor.g && p[2] == PenColor.r;
        // A pixel in the pen's colour counts as closed: it is either painted already or part of an
        // outline. Without this test the flood would queue its own pixels again and never end.
        return !isBoundary && !isPen;
    };
    std::vector<std::int64_t> queue;
    const std::int64_t startIndex = x + y * width;
    // The start is painted without asking whether it is open, so it changes even when it has the
    // boundary's colour.
    paint(startIndex);
    queue.push_back(startIndex);
    // The queue grows while it is read, so it is walked by position; a reference or iterator would
    // not survive a reallocation.
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::int64_t index = queue[head];
        // The column guards the row ends: at width 10, pixel 20 has no left neighbour, though 19
        // is a valid index in the row above.
        const std::int64_t column = index % width;
        const std::int64_t next[4] = {column > 0 ? index - 1 : -1,
                                      column < width - 1 ? index + 1 : -1,
                                      index + width < count ? index + width : -1,
                                      index - width};
        for (const std::int64_t n : next) {
            if (n >= 0 && open(n)) {
                // Painting before queueing marks the pixel as taken, so no pixel enters the queue
                // twice and it holds at most one entry per canvas pixel.
                paint(n);
                queue.push_back(n);
            }
        }
    }
}

void UGraphics::DrawBitmap(std::int32_t x, std::int32_t y, const UBitmap& bitmap,
                           std::int32_t mode, UBitmapColor color)
{
    if (!TakeCanvas())
        return;
    switch (mode) {
    case 0:
        bitmap.CopyTo(*Canvas, x, y);
        break;
    case 1:
        bitmap.CopyTransparentTo(*Canvas, x, y, color);
        break;
    case 2:
        // Here color names the background of the bitmap and the pen supplies the ink; bitmap fonts
        // draw their glyphs this way.
        bitmap.CopyShapeTo(*Canvas, x, y, color, PenColor);
        break;
    // Any other mode draws nothing.
    default:
        break;
    }
}

// ---- UBAResizeEdges

bool UBAResizeEdges::Resize(const UBitmap& input, UBitmap& output)
{
    const std::int32_t model = input.GetColorModel();
    // The output takes the input's model but keeps its own size, which the caller must have set,
    // as that size decides the scale.
    output.SetColorModel(model, false);
    const std::int32_t w = input.GetWidth(), h = input.GetHeight();
    const std::int32_t ow = output.GetWidth(), oh = output.GetHeight();
    // Model 4 is not handled, which is one reason why LoadSymbol turns 32-bit glyphs into 24-bit
    // ones.
    if (model != 1 && model != 3 && model != 400)
        return false;
    if (w <= 0 || h <= 0 || ow <= 0 || oh <= 0 || !output.GetData())
        return false;
    const float sy = static_cast<float>(h) / static_cast<float>(oh);
    const float sx = static_cast<float>(w) / static_cast<float>(ow);
    // When shrinking, the samples span the block that one output pixel stands for: 8 rows to 2
    // give a ratio of 4 and an edge of 3, so rows 0 and 3 are read, then 4 and 7. When enlarging,
    // the edge is 0 and the four corners fall on one pixel, which is copied.
    const float edgeY = sy > 1.0f ? sy - 1.0f : 0.0f;
    const float edgeX = sx > 1.0f ? sx - 1.0f : 0.0f;
    const std::int32_t pixel = input.GetPixelByteLength();
    const std::uint8_t* in = input.GetData();
    std::uint8_t* out = output.GetData();
    const auto index = [](float at, std::int32_t size) {
        // The positions are running float sums and may drift past the last row or column, so the
        // index is held inside.
        return std::clamp(static_cast<std::int32_t>(at), 0, size - 1);
    };
    float yAt = 0.0f;
    for (std::int32_t i = 0; i < oh; ++i, yAt += sy) {
        const std::int32_t y0 = index(yAt, h), y1 = index(yAt + edgeY, h);
        float xAt = 0.0f;
        for (std::int32_t j = 0; j < ow; ++j, xAt += sx) {
            const std::int32_t x0 = index(xAt, w), x1 = index(xAt + edgeX, w);
            const std::uint8_t* corners[4] = {
                in + (static_cast<std::ptrdiff_t>(y0) * w + x0) * pixel,
                in + (static_cast<std::ptrdiff_t>(y0) * w + x1) * pixel,
                in + (static_cast<std::ptrdiff_t>(y1) * w + x0) * pixel,
                in + (static_cast<std::ptrdiff_t>(y1) * w + x1) * pixel};
            std::uint8_t* o = out + (static_cast<std::ptrdiff_t>(i) * ow + j) * pixel;
            if (model == 1) {
                std::int64_t sum = 0;
                for (const std::uint8_t* c : corners) {
                    std::int32_t v;
                    // Model 1 holds one 32-bit integer per pixel; copying the bytes avoids any
                    // demand on their alignment.
                    std::memcpy(&v, c, 4);
                    sum += v;
                }
                // Four 32-bit values need the 64-bit sum. The shift rounds down, so a sum of -5
                // gives -2.
                const auto mean = static_cast<std::int32_t>(sum >> 2);
                std::memcpy(o, &mean, 4);
            } else {
                // Each channel is averaged by itself; four bytes add up to at most 1020, so the
                // mean fits a byte.
                for (std::int32_t k = 0; k < pixel; ++k)
                    o[k] = static_cast<std::uint8_t>(
                        (corners[0][k] + corners[1][k] + corners[2][k] + corners[3][k]) >> 2);
            }
        }
    }
    return true;
}

}  // namespace Utilities
