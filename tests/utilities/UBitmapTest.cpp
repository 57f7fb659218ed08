#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "utilities/UBitmap.h"

namespace {

using Utilities::UBitmap;
using Utilities::UBitmapColor;
using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const UBitmap& image)
{
    const std::uint8_t* data = image.GetData();
    return data ? Bytes(data, data + image.GetByteLength()) : Bytes{};
}

// A width x height image of the model holding the bytes given (repeated when shorter).
UBitmap Image(std::int32_t width, std::int32_t height, std::int32_t model, const Bytes& bytes)
{
    UBitmap image;
    image.SetSize(width, height, model);
    for (std::int32_t i = 0; i < image.GetByteLength(); ++i)
        image.GetData()[i] = bytes[static_cast<std::size_t>(i) % bytes.size()];
    return image;
}

TEST(UBitmapColor, ThreeBytesZeroTheSpareByte)
{
    const UBitmapColor three{1, 2, 3};
    EXPECT_EQ(three.d, 0);
    EXPECT_EQ(three.Value(), 0x030201u);
    EXPECT_EQ(three, (UBitmapColor{1, 2, 3, 0}));
    EXPECT_FALSE(three == (UBitmapColor{1, 2, 3, 9}));
}

TEST(UBitmap, RowAndPixelBytesOfEveryColourModel)
{
    struct Case {
        std::int32_t Model, RowBytesOf16, PixelBytes;
    };
    const Case cases[] = {
        {1, 64, 4},   {3, 48, 3},   {4, 64, 4},   {400, 16, 1}, {100, 32, 2}, {101, 32, 2},
        {105, 32, 2}, {106, 32, 2}, {500, 48, 3}, {444, 48, 3}, {501, 48, 3}, {5, 32, 2},
        {6, 32, 2},   {422, 32, 2}, {7, 16, 1},   {107, 16, 1}, {9, 2, 0},    {103, 0, 0},
        {411, 24, 1}, {2, 0, 0},    {0, 0, 0},    {-3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Model);
        EXPECT_EQ(UBitmap::CalcByteLength(16, c.Model), c.RowBytesOf16);
        UBitmap image;
        image.SetSize(16, 2, c.Model);
        EXPECT_EQ(image.GetColorModel(), c.Model == 0 ? 3 : c.Model);
        EXPECT_EQ(image.GetPixelByteLength(), c.Model == 0 ? 3 : c.PixelBytes);
        EXPECT_EQ(image.GetLineByteLength(), c.Model == 0 ? 48 : c.RowBytesOf16);
        EXPECT_EQ(image.GetByteLength(), image.GetLineByteLength() * 2);
    }
    EXPECT_EQ(UBitmap::CalcByteLength(256, 103), 9);
}

TEST(UBitmap, SizesAndTheBufferThatOnlyGrows)
{
    UBitmap image;
    EXPECT_EQ(image.GetColorModel(), 3);
    EXPECT_TRUE(image.SetSize(10, 10, 0));
    EXPECT_EQ(image.GetColorModel(), 3);
    EXPECT_EQ(image.GetByteLength(), 300);
    EXPECT_EQ(image.GetLineByteLength(), 30);
    EXPECT_EQ(image.GetPixelCount(), 100);

    EXPECT_FALSE(image.SetSize(-1, 5, 3));
    EXPECT_EQ(image.GetWidth(), 10);
    EXPECT_EQ(image.GetByteLength(), 300);
    // More bytes than 32 bits hold are refused, not wrapped.
    EXPECT_FALSE(image.SetSize(50000, 50000, 4));
    EXPECT_EQ(image.GetWidth(), 10);

    // A smaller size reuses the buffer, and its pixels start at zero, not at what was there.
    std::memset(image.GetData(), 0xAB, 300);
    const std::uint8_t* buffer = image.GetData();
    EXPECT_TRUE(image.SetSize(4, 2, 0));
    EXPECT_EQ(image.GetData(), buffer);
    EXPECT_EQ(image.GetCapacity(), 300);
    EXPECT_EQ(BytesOf(image), Bytes(24, 0));

    image.Clear();
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_EQ(image.GetByteLength(), 0);
    EXPECT_EQ(image.GetColorModel(), 3);
}

// Each of pixel count, row and buffer must fit 32 bits; the 64-bit product of row and height
// itself overflowed for the largest sizes and let a 48-byte buffer through.
TEST(UBitmap, SizesThatDoNotFitAreRefused)
{
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    const struct {
        std::int32_t Width, Height, Model;
        bool Fits;
    } cases[] = {
        {Max, Max, 4, false},
        {1800000000, 1800000000, 3, false},
        {Max, 1, 400, true},
        {Max, 2, 400, false},
        {Max / 4 + 1, 1, 4, false},
        {Max / 4, 1, 4, true},
        // Model 9 holds 8 pixels a byte: the pixel count overflows before the buffer does.
        {65536, 65536, 9, false},
        {46341, 46341, 400, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << " model " << c.Model);
        if (c.Fits) {
            // Only the verdict is checked: a buffer this large is not made in a test.
            EXPECT_LE(std::int64_t{UBitmap::CalcByteLength(c.Width, c.Model)} * c.Height,
                      std::int64_t{Max});
            continue;
        }
        UBitmap image;
        ASSERT_TRUE(image.SetSize(4, 3, 3));
        EXPECT_FALSE(image.SetSize(c.Width, c.Height, c.Model));
        EXPECT_EQ(image.GetWidth(), 4);
        EXPECT_EQ(image.GetHeight(), 3);
        EXPECT_EQ(image.GetByteLength(), 36);
        EXPECT_EQ(image.GetColorModel(), 3);
    }
}

TEST(UBitmap, ChangesOfColourModelWithAndWithoutConversion)
{
    UBitmap two = Image(2, 1, 3, {1, 2, 3, 4, 5, 6});
    two.SetColorModel(4, true);
    EXPECT_EQ(two.GetByteLength(), 8);
    EXPECT_EQ(BytesOf(two), (Bytes{1, 2, 3, 0, 4, 5, 6, 0}));

    UBitmap three = Image(3, 1, 3, {7});
    three.SetColorModel(400, false);
    EXPECT_EQ(three.GetColorModel(), 400);
    EXPECT_EQ(three.GetCapacity(), 9);
    EXPECT_EQ(three.GetByteLength(), 3);

    // An image without pixels only takes the code.
    UBitmap empty;
    empty.SetColorModel(500, true);
    EXPECT_EQ(empty.GetColorModel(), 500);
    EXPECT_EQ(empty.GetData(), nullptr);
}

TEST(UBitmap, ConversionsBetweenColourModels)
{
    struct Case {
        std::int32_t From;
        Bytes Pixel;
        std::int32_t To;
        Bytes Expected;
    };
    const Case cases[] = {
        {3, {30, 60, 91}, 1, {60, 0, 0, 0}},
        {4, {30, 60, 91, 200}, 1, {60, 0, 0, 0}},
        {100, {77, 5}, 1, {77, 0, 0, 0}},
        {400, {200}, 1, {200, 0, 0, 0}},
        {1, {0x34, 0x12, 0, 0}, 3, {0x34, 0x34, 0x34}},
        {4, {1, 2, 3, 4}, 3, {1, 2, 3}},
        {400, {9}, 3, {9, 9, 9}},
        {1, {0x34, 0x12, 0, 0}, 4, {0x34, 0x34, 0x34, 0}},
        {3, {1, 2, 3}, 4, {1, 2, 3, 0}},
        {400, {9}, 4, {9, 9, 9, 0}},
        {1, {0x34, 0x12, 0, 0}, 400, {0x34}},
        {3, {0, 0, 255}, 400, {85}},
        {4, {3, 3, 4, 99}, 400, {3}},
        {100, {1, 2}, 400, {1}},
        {101, {1, 2}, 400, {1}},
        {105, {1, 2}, 400, {1}},
        {106, {1, 2}, 400, {2}},
        // Undefined pairs give black, not what the buffer held.
        {400, {9}, 500, {0, 0, 0}},
        {444, {1, 2, 3}, 4, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << " -> " << c.To);
        UBitmap image = Image(1, 1, c.From, c.Pixel);
        image.SetColorModel(c.To, true);
        EXPECT_EQ(image.GetColorModel(), c.To);
        EXPECT_EQ(BytesOf(image), c.Expected);
    }
}

TEST(UBitmap, HueSaturationLightness)
{
    struct Case {
        const char* What;
        Bytes Bgr, Hsl, BackToBgr;
    };
    const Case cases[] = {
        {"red", {0, 0, 255}, {0, 255, 127}, {0, 0, 254}},
        {"magenta: 300 degrees", {255, 0, 255}, {212, 255, 127}, {254, 0, 251}},
        {"green: 120 degrees", {0, 255, 0}, {85, 255, 127}, {0, 254, 0}},
        {"blue: 240 degrees", {255, 0, 0}, {170, 255, 127}, {254, 0, 0}},
        {"grey: no hue or saturation", {128, 128, 128}, {0, 0, 128}, {128, 128, 128}},
        {"white", {255, 255, 255}, {0, 0, 255}, {255, 255, 255}},
        {"black", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"light: saturation over 512 - s", {200, 255, 255}, {42, 246, 227}, {199, 253, 254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        UBitmap image = Image(1, 1, 3, c.Bgr);
        image.SetColorModel(500, true);
        EXPECT_EQ(BytesOf(image), c.Hsl);
        image.SetColorModel(3, true);
        EXPECT_EQ(BytesOf(image), c.BackToBgr);
    }
}

TEST(UBitmap, ConvertToKeepsTheTargetsModel)
{
    const UBitmap red = Image(2, 2, 3, {0, 0, 255});
    UBitmap grey;
    grey.SetSize(0, 0, 400);
    red.ConvertTo(grey);
    EXPECT_EQ(grey.GetColorModel(), 400);
    EXPECT_EQ(BytesOf(grey), Bytes(4, 85));

    // Every pixel of a grey image reaches the integer model, not the first few bytes' worth.
    const UBitmap ramp = Image(3, 2, 400, {10, 20, 30, 40, 50, 60});
    UBitmap wide;
    wide.SetSize(1, 1, 1);
    ramp.ConvertTo(wide);
    ASSERT_EQ(wide.GetByteLength(), 24);
    for (int i = 0; i < 6; ++i) {
        std::int32_t v;
        std::memcpy(&v, wide.GetData() + 4 * i, 4);
        EXPECT_EQ(v, 10 * (i + 1));
    }

    // The same model gives a copy.
    UBitmap same;
    red.ConvertTo(same);
    EXPECT_EQ(BytesOf(same), BytesOf(red));
}

TEST(UBitmap, AssignmentIsADeepCopy)
{
    UBitmap source = Image(2, 2, 400, {1, 2, 3, 4});
    UBitmap copy(source);
    source.GetData()[0] = 99;
    EXPECT_EQ(BytesOf(copy), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(copy.GetColorModel(), 400);

    UBitmap large = Image(10, 10, 3, {5});
    const std::uint8_t* buffer = large.GetData();
    large = copy;
    EXPECT_EQ(large.GetData(), buffer);
    EXPECT_EQ(large.GetCapacity(), 300);
    EXPECT_EQ(large.GetWidth(), 2);
    EXPECT_EQ(BytesOf(large), (Bytes{1, 2, 3, 4}));
}

// Which pixels of a one-byte target differ from the fill value, as "x,y" in row order.
std::vector<std::pair<int, int>> Marked(const UBitmap& image, std::uint8_t background)
{
    std::vector<std::pair<int, int>> marked;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetData()[y * image.GetLineByteLength() + x * image.GetPixelByteLength()] !=
                background)
                marked.emplace_back(x, y);
    return marked;
}

TEST(UBitmap, CopiesAreClippedToTheTarget)
{
    const UBitmap block = Image(5, 5, 400, {7});
    UBitmap target = Image(10, 10, 400, {0});

    block.CopyTo(target, -1, 0);
    block.CopyTo(target, 0, -1);
    block.CopyTo(target, 10, 0);
    block.CopyTo(target, 0, 10);
    EXPECT_TRUE(Marked(target, 0).empty());

    block.CopyTo(target, 8, 8);
    EXPECT_EQ(Marked(target, 0), (std::vector<std::pair<int, int>>{{8, 8}, {9, 8}, {8, 9}, {9, 9}}));
}

TEST(UBitmap, TransparentAndShapeCopies)
{
    // A 3 x 1 glyph: white, black, grey.
    const UBitmap glyph = Image(3, 1, 3, {255, 255, 255, 0, 0, 0, 9, 9, 9});
    const UBitmapColor white{255, 255, 255};

    UBitmap target = Image(4, 1, 3, {50});
    glyph.CopyTransparentTo(target, 1, 0, white);
    EXPECT_EQ(BytesOf(target), (Bytes{50, 50, 50, 50, 50, 50, 0, 0, 0, 9, 9, 9}));

    UBitmap shape = Image(4, 1, 3, {50});
    glyph.CopyShapeTo(shape, 0, 0, white, UBitmapColor{1, 2, 3});
    EXPECT_EQ(BytesOf(shape), (Bytes{50, 50, 50, 1, 2, 3, 1, 2, 3, 50, 50, 50}));
    EXPECT_EQ(shape.GetColorModel(), 3);
}

TEST(UBitmap, CopiesConvertIntoTheTargetsModelAndNeverChangeIt)
{
    // A grey glyph on a colour canvas: the canvas stays model 3 and its size in bytes.
    const UBitmap grey = Image(2, 1, 400, {40, 255});
    UBitmap canvas = Image(3, 1, 3, {0});
    grey.CopyTo(canvas, 1, 0);
    EXPECT_EQ(canvas.GetColorModel(), 3);
    EXPECT_EQ(BytesOf(canvas), (Bytes{0, 0, 0, 40, 40, 40, 255, 255, 255}));

    UBitmap shapeCanvas = Image(3, 1, 3, {0});
    grey.CopyShapeTo(shapeCanvas, 0, 0, UBitmapColor{255, 255, 255}, UBitmapColor{5, 6, 7});
    EXPECT_EQ(BytesOf(shapeCanvas), (Bytes{5, 6, 7, 0, 0, 0, 0, 0, 0}));

    // A colour image into a grey target is converted to grey.
    const UBitmap red = Image(1, 1, 3, {0, 0, 255});
    UBitmap greyTarget = Image(2, 1, 400, {1});
    red.CopyTransparentTo(greyTarget, 1, 0, UBitmapColor{255, 255, 255});
    EXPECT_EQ(greyTarget.GetColorModel(), 400);
    EXPECT_EQ(BytesOf(greyTarget), (Bytes{1, 85}));

    // Without a conversion nothing is copied; an image of a model that is not copied neither.
    UBitmap hsl = Image(2, 1, 500, {3});
    grey.CopyTo(hsl, 0, 0);
    EXPECT_EQ(hsl.GetColorModel(), 500);
    EXPECT_EQ(BytesOf(hsl), Bytes(6, 3));
    const UBitmap wide = Image(1, 1, 4, {9});
    wide.CopyTo(canvas, 0, 0);
    EXPECT_EQ(BytesOf(canvas)[0], 0);
}


// A source whose whole conversion does not fit 32 bits (23,200 squared grey pixels into a
// model-4 target) crashed on the missing converted copy; only the block that lands is
// converted. The source's pixels are never touched beyond that block.
TEST(UBitmap, CopyOfALargeSourceConvertsOnlyTheBlockThatLands)
{
#if defined(__SANITIZE_ADDRESS__)
    // The suite's sanitized run keeps every allocation below 256 MB, to catch readers that
    // trust a hostile size; this source alone needs 538 MB.
    GTEST_SKIP() << "needs more than the sanitizer's allocation limit";
#endif
    constexpr std::int32_t Side = 23200;
    UBitmap source;
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[std::size_t{Side} * Side]);
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 4; ++x)
            pixels[static_cast<std::size_t>(y) * Side + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(10 * y + x);
    source.AdoptBuffer(Side, Side, std::move(pixels), 400);
    ASSERT_EQ(source.GetWidth(), Side);
    for (const std::int32_t model : {4, 3, 1}) {
        SCOPED_TRACE(model);
        UBitmap target;
        ASSERT_TRUE(target.SetSize(4, 4, model));
        source.CopyTo(target, 0, 0);
        EXPECT_EQ(target.GetColorModel(), model);
        for (std::int32_t y = 0; y < 4; ++y) {
            for (std::int32_t x = 0; x < 4; ++x) {
                const std::uint8_t* p = target.GetData() + y * target.GetLineByteLength() +
                                        x * target.GetPixelByteLength();
                EXPECT_EQ(p[0], 10 * y + x) << x << "," << y;
            }
        }
    }
}

}  // namespace
