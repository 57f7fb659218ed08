#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "utilities/UBitmap.h"
#include "utilities/UGraphics.h"

namespace {

using Utilities::UBitmap;
using Utilities::UBitmapColor;
using Utilities::UGraphics;
using Pixels = std::set<std::pair<int, int>>;

const UBitmapColor White{255, 255, 255};
const UBitmapColor Red{0, 0, 255};

// A white model-3 canvas with a red pen.
class UGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override { MakeCanvas(10, 10); }

    void MakeCanvas(int width, int height)
    {
        Canvas.SetSize(width, height, 3);
        std::memset(Canvas.GetData(), 255, static_cast<std::size_t>(Canvas.GetByteLength()));
        ASSERT_TRUE(Graphics.SetCanvas(&Canvas));
        Graphics.SetPenColor(Red);
    }

    UBitmapColor At(int x, int y) const
    {
        const std::uint8_t* p = Canvas.GetData() + y * Canvas.GetLineByteLength() + x * 3;
        return {p[0], p[1], p[2]};
    }

    // Every pixel that is no longer white.
    Pixels Painted() const
    {
        Pixels painted;
        for (int y = 0; y < Canvas.GetHeight(); ++y)
            for (int x = 0; x < Canvas.GetWidth(); ++x)
                if (!(At(x, y) == White))
                    painted.emplace(x, y);
        return painted;
    }

    static Pixels Block(int x0, int y0, int x1, int y1)
    {
        Pixels block;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                block.emplace(x, y);
        return block;
    }

    UBitmap Canvas;
    UGraphics Graphics;
};

TEST_F(UGraphicsTest, PenPointsOfEveryWidthAreClippedSquares)
{
    struct Case {
        int Width, X, Y;
        Pixels Expected;
    };
    const Case cases[] = {
        {1, 4, 5, {{4, 5}}},
        {1, -1, 5, {}},
        {1, 10, 5, {}},
        {3, 0, 0, Block(0, 0, 1, 1)},
        {3, 9, 9, Block(8, 8, 9, 9)},
        {2, 5, 5, Block(5, 5, 6, 6)},
        {4, 5, 5, Block(4, 4, 7, 7)},
        {5, 5, 5, Block(3, 3, 7, 7)},
        {6, 0, 9, Block(0, 7, 3, 9)},
        {7, -100000, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.Width << " at " << c.X << ", " << c.Y);
        MakeCanvas(10, 10);
        ASSERT_TRUE(Graphics.SetPenWidth(c.Width));
        Graphics.PenPoint(c.X, c.Y);
        EXPECT_EQ(Painted(), c.Expected);
    }
}

TEST_F(UGraphicsTest, PenWidthBelowOneIsRefused)
{
    ASSERT_TRUE(Graphics.SetPenWidth(3));
    EXPECT_FALSE(Graphics.SetPenWidth(0));
    EXPECT_FALSE(Graphics.SetPenWidth(-2));
    EXPECT_EQ(Graphics.GetPenWidth(), 3);
}

TEST_F(UGraphicsTest, LinesPaintTheirExactPixels)
{
    struct Case {
        const char* What;
        int X1, Y1, X2, Y2;
        Pixels Expected;
    };
    const int big = 100000;
    const Case cases[] = {
        {"shallow", 0, 0, 9, 3,
         {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 2}, {9, 3}}},
        {"partly off the canvas: only its points on it", -5, 0, 5, 10,
         {{0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 9}}},
        {"start beyond the right edge, not swapped", 20, 5, 0, 5, {}},
        {"both ends reversed are swapped", 9, 3, 0, 0,
         {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 2}, {9, 3}}},
        {"vertical", 3, 8, 3, 6, {{3, 6}, {3, 7}, {3, 8}}},
        {"horizontal, clipped", -3, 2, 1, 2, {{0, 2}, {1, 2}}},
        {"one point", 4, 4, 4, 4, {{4, 4}}},
        {"ends beyond 46,340: no 32-bit overflow", -big, -big, big, big,
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        MakeCanvas(10, 10);
        Graphics.Line(c.X1, c.Y1, c.X2, c.Y2);
        EXPECT_EQ(Painted(), c.Expected);
    }
}

TEST_F(UGraphicsTest, LineToAndPointMoveThePen)
{
    Graphics.Point(2, 2, true);
    Graphics.LineTo(2, 4);
    EXPECT_EQ(Graphics.GetPenX(), 2);
    EXPECT_EQ(Graphics.GetPenY(), 4);
    EXPECT_EQ(Painted(), (Pixels{{2, 2}, {2, 3}, {2, 4}}));
}

TEST_F(UGraphicsTest, CirclesEllipsesAndRectangles)
{
    Graphics.Circle(5, 5, 0, true);
    EXPECT_EQ(Painted(), (Pixels{{5, 5}}));

    // Radius 0 asks for the root of -1 at either side: those offsets are left out.
    MakeCanvas(10, 10);
    Graphics.Circle(5, 5, 0, false);
    EXPECT_EQ(Painted(), (Pixels{{5, 5}}));

    MakeCanvas(10, 10);
    Graphics.Circle(5, 5, 2, true);
    Pixels disc = Block(3, 5, 7, 5);
    disc.merge(Block(4, 4, 6, 4));
    disc.merge(Block(4, 6, 6, 6));
    disc.insert({5, 3});
    disc.insert({5, 7});
    EXPECT_EQ(Painted(), disc);

    MakeCanvas(10, 10);
    Graphics.Circle(5, 5, 2, false);
    EXPECT_EQ(Painted(), (Pixels{{3, 5}, {4, 4}, {4, 6}, {5, 3}, {5, 7}, {6, 4}, {6, 6}, {7, 5}}));

    // A radius far beyond the canvas ends at once and paints what lies on it.
    MakeCanvas(10, 10);
    Graphics.Circle(0, 0, std::numeric_limits<std::int32_t>::max(), true);
    EXPECT_EQ(Painted().size(), 100u);

    MakeCanvas(10, 10);
    Graphics.Ellipse(5, 5, 3, 1, true);
    Pixels ellipse = Block(2, 5, 8, 5);
    ellipse.insert({5, 4});
    ellipse.insert({5, 6});
    EXPECT_EQ(Painted(), ellipse);

    MakeCanvas(10, 10);
    Graphics.Ellipse(5, 5, 0, 3, true);
    EXPECT_TRUE(Painted().empty());

    MakeCanvas(10, 10);
    Graphics.Rect(7, 8, -3, 2, true);
    EXPECT_EQ(Painted(), Block(0, 2, 7, 8));

    MakeCanvas(10, 10);
    Graphics.Rect(1, 1, 3, 3, false);
    Pixels outline = Block(1, 1, 3, 3);
    outline.erase({2, 2});
    EXPECT_EQ(Painted(), outline);

    MakeCanvas(10, 10);
    Graphics.Rect(20, 20, 30, 30, true);
    EXPECT_TRUE(Painted().empty());
}

TEST_F(UGraphicsTest, FillPaintsExactlyTheEnclosedPixels)
{
    Graphics.Rect(2, 2, 7, 7, false);
    Graphics.Fill(4, 4, Red);
    EXPECT_EQ(Painted(), Block(2, 2, 7, 7));

    // A boundary of another colour than the pen's still ends: painted pixels are not entered again.
    MakeCanvas(10, 10);
    Graphics.Fill(0, 0, UBitmapColor{1, 2, 3});
    EXPECT_EQ(Painted().size(), 100u);

    // Started left of the canvas, the fill does not wrap into the end of the row above.
    MakeCanvas(10, 10);
    Graphics.Rect(0, 0, 9, 4, false);
    Graphics.Fill(-1, 3, Red);
    Graphics.Fill(10, 3, Red);
    Graphics.Fill(3, -1, Red);
    Pixels frame = Block(0, 0, 9, 4);
    for (const auto& inside : Block(1, 1, 8, 3))
        frame.erase(inside);
    EXPECT_EQ(Painted(), frame);
}

TEST_F(UGraphicsTest, TrianglesAndSectors)
{
    Graphics.Triangle(1, 1, 8, 1, 1, 8, true);
    const Pixels painted = Painted();
    EXPECT_TRUE(painted.contains({3, 3}));
    EXPECT_TRUE(painted.contains({1, 8}));
    EXPECT_FALSE(painted.contains({8, 8}));
    EXPECT_FALSE(painted.contains({6, 6}));

    MakeCanvas(20, 20);
    Graphics.Sector(10, 10, 8, 90.0f, 0.0f, true);
    const Pixels quarter = Painted();
    EXPECT_TRUE(quarter.contains({13, 13}));
    EXPECT_TRUE(quarter.contains({18, 10}));
    EXPECT_FALSE(quarter.contains({7, 7}));
    EXPECT_FALSE(quarter.contains({13, 7}));

    // The float angle stops advancing far from zero, and a NaN has no point: both end.
    MakeCanvas(20, 20);
    Graphics.Sector(10, 10, 8, 90.0f, 1.0e30f, false);
    Graphics.Sector(10, 10, 8, 1.0e30f, 0.0f, false);
    Graphics.Sector(10, 10, 8, std::nanf(""), 0.0f, true);
    Graphics.Sector(10, 10, 0, 90.0f, 0.0f, true);
    SUCCEED();
}

TEST_F(UGraphicsTest, NothingIsWrittenOutsideAModel3Canvas)
{
    UBitmap wide;
    wide.SetSize(4, 4, 4);
    EXPECT_FALSE(Graphics.SetCanvas(&wide));
    EXPECT_FALSE(Graphics.SetCanvas(nullptr));
    EXPECT_EQ(Graphics.GetCanvas(), &Canvas);

    // A canvas that takes another model afterwards is left alone: one byte per pixel would
    // be overrun by three.
    Canvas.SetColorModel(400, false);
    Graphics.Rect(0, 0, 9, 9, true);
    Graphics.Circle(5, 5, 4, true);
    Graphics.Line(0, 0, 9, 9);
    Graphics.Fill(5, 5, Red);
    EXPECT_EQ(Canvas.GetByteLength(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Canvas.GetData()[i], 0);

    // Drawing a bitmap never changes the canvas's model.
    MakeCanvas(10, 10);
    UBitmap glyph;
    glyph.SetSize(2, 2, 400);
    Graphics.DrawBitmap(1, 1, glyph, 2, White);
    EXPECT_EQ(Canvas.GetColorModel(), 3);
    EXPECT_EQ(Painted(), Block(1, 1, 2, 2));
    Graphics.DrawBitmap(5, 5, glyph, 0, White);
    EXPECT_EQ(Canvas.GetColorModel(), 3);
    EXPECT_EQ(At(5, 5), (UBitmapColor{0, 0, 0}));
}

// Huge coordinates: the products of squared radii and offsets, and of a line's differences,
// reach 2^124 and 2^64, so 64 bits wrapped (whole rows painted, a line losing its pixels).
TEST_F(UGraphicsTest, HugeShapesPaintTheirExactPixels)
{
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
    Pixels diagonal;
    for (int i = 0; i < 10; ++i)
        diagonal.emplace(i, i);
    Graphics.Line(Min, Min + 1, Max, Max);
    EXPECT_EQ(Painted(), diagonal);

    // The bottom of a circle of radius 2e9 whose lowest point is (5, 5): rows 0 to 4 lie
    // inside in full, row 5 holds the one point, and nothing below.
    constexpr std::int32_t R = 2000000000;
    MakeCanvas(10, 10);
    Graphics.Ellipse(5, 5 - R, R, R, true);
    Pixels cap = Block(0, 0, 9, 4);
    cap.emplace(5, 5);
    EXPECT_EQ(Painted(), cap);

    // A tall ellipse two pixels wide: the same five columns in every row.
    MakeCanvas(10, 10);
    Graphics.Ellipse(5, 5, 2, R, true);
    EXPECT_EQ(Painted(), Block(3, 0, 7, 9));
    MakeCanvas(10, 10);
    Graphics.Ellipse(5, 5, 2, R, false);
    EXPECT_EQ(Painted(), (Pixels{{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6},
                                 {3, 7}, {3, 8}, {3, 9}, {7, 0}, {7, 1}, {7, 2}, {7, 3},
                                 {7, 4}, {7, 5}, {7, 6}, {7, 7}, {7, 8}, {7, 9}}));

    // The right edge of a circle centred a radius off to the left passes down column 5 (the
    // outline walks only the offsets near the canvas, whatever the radius).
    for (const std::int32_t r : {1000000000, Max}) {
        SCOPED_TRACE(r);
        MakeCanvas(10, 10);
        Graphics.Circle(static_cast<std::int32_t>(std::int64_t{5} - r), 5, r, false);
        const Pixels painted = Painted();
        EXPECT_GE(painted.size(), 10u);
        for (const auto& [x, y] : painted)
            EXPECT_TRUE(x >= 4 && x <= 6) << x << "," << y;
    }
}

// The offsets an outline circle walks along one axis of a 10-pixel canvas: every one that
// brings a column or row of the circle onto the canvas, and no more than the canvas and its
// margins hold, however large the radius and far off the centre (walking all 2 r / sqrt(2) of
// them took seconds).
TEST(OutlineCircleOffsets, SpanOnlyTheCanvasWhateverTheRadius)
{
    constexpr std::int64_t Extent = 10;
    constexpr std::int64_t Margin = 2;
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    for (const std::int32_t r : {3, 1000, 1000000000, Max}) {
        const auto e = static_cast<std::int64_t>(static_cast<float>(r) * 1.414f * 0.5f);
        for (const std::int64_t centre : {std::int64_t{5}, std::int64_t{-3}, std::int64_t{12},
                                          std::int64_t{5} - r, std::int64_t{5} + r,
                                          std::int64_t{-2} * Max, std::int64_t{2} * Max}) {
            SCOPED_TRACE(testing::Message() << "radius " << r << ", centre " << centre);
            const auto span = Utilities::OutlineCircleOffsets(centre, Extent, r, Margin);
            EXPECT_LE(std::max<std::int64_t>(span.To - span.From + 1, 0), Extent + 2 * Margin);
            for (std::int64_t at = 0; at < Extent; ++at) {
                const std::int64_t i = at - centre;
                if (i >= -e && i <= e) {
                    EXPECT_TRUE(i >= span.From && i <= span.To) << "offset " << i;
                }
            }
        }
    }
}

TEST(UBAResizeEdges, AveragesTheCornersOfEachBlock)
{
    UBitmap input;
    input.SetSize(4, 4, 400);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            input.GetData()[y * 4 + x] = static_cast<std::uint8_t>(4 * x);
    UBitmap output;
    output.SetSize(2, 2, 3);
    Utilities::UBAResizeEdges resize;
    EXPECT_TRUE(resize(input, output));
    EXPECT_EQ(output.GetColorModel(), 400);
    EXPECT_EQ(output.GetWidth(), 2);
    EXPECT_EQ(std::vector<std::uint8_t>(output.GetData(), output.GetData() + 4),
              (std::vector<std::uint8_t>{2, 10, 2, 10}));

    // Doubling a colour image repeats each pixel.
    UBitmap colour;
    colour.SetSize(2, 1, 3);
    const std::uint8_t pixels[6] = {10, 20, 30, 40, 50, 60};
    std::memcpy(colour.GetData(), pixels, 6);
    UBitmap doubled;
    doubled.SetSize(4, 2, 3);
    EXPECT_TRUE(resize(colour, doubled));
    const std::vector<std::uint8_t> row{10, 20, 30, 10, 20, 30, 40, 50, 60, 40, 50, 60};
    EXPECT_EQ(std::vector<std::uint8_t>(doubled.GetData(), doubled.GetData() + 12), row);
    EXPECT_EQ(std::vector<std::uint8_t>(doubled.GetData() + 12, doubled.GetData() + 24), row);

    // An empty input has nothing to read.
    UBitmap empty;
    EXPECT_FALSE(resize(empty, doubled));
}

}  // namespace
