/*
 * Keeps an image's buffer and its layout fields in step, and converts and copies pixels between
 * colour models. Sizes derive from RowBytes: SetSize, SetColorModel and ConvertTo test them in 64
 * bits before anything is allocated, and Reallocate or AdoptBuffer then sets the fields together.
 * Conversions pass through IsConversionDefined, which says which pairs exist, and then
 * ConvertPixels, which works one pixel at a time. The three public copy calls share CopyBlock,
 * which clips, converts the part that lands and writes it row by row. Capacity may exceed
 * ByteLength, because a buffer is reused when the new image fits in it.
 */
#include "utilities/UBitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Utilities {

namespace {

// Row bytes in 64 bits, so that a caller can see a size that does not fit.
std::int64_t RowBytes(std::int64_t w, std::int32_t model)
{
    switch (model) {
    case 1:
    case 4:
        return 4 * w;
    case 3:
    case 500:
    case 444:
    case 501:
        return 3 * w;
    case 100:
    case 101:
    case 105:
    case 106:
    case 5:
    case 6:
    case 422:
        return 2 * w;
    case 400:
    case 7:
    case 107:
        return w;
    case 9:
        // Whole bytes only: nine pixels give 1 byte, and a single pixel gives 0. PixelByteLength
        // is therefore 0 for this model, as it is for 103, and cannot serve as a step from pixel
        // to pixel.
        return w / 8;
    case 103:
        return (9 * w) / 256;
    case 411:
        return w + w / 2;
    default:
        return 0;
    }
}

// The unweighted mean of three bytes, rounded down: 10, 20 and 31 give 61 / 3 = 20. The sum is
// formed in int, so it does not wrap at 255.
std::uint8_t Average(const std::uint8_t* p) { return static_cast<std::uint8_t>((p[0] + p[1] + p[2]) / 3); }

// The pixel is read in the machine's byte order. The memcpy is needed because p is a plain byte
// pointer with no promise of int alignment.
std::int32_t ReadInt(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return static_cast<std::int32_t>(v);
}

void WriteInt(std::uint8_t* p, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    std::memcpy(p, &v, 4);
}

// Integer and float mix that stores hue, saturation and lightness as bytes 0 to 255, hue scaled
// from 360 degrees. Pure red (0, 0, 255) has s = 255, so lightness is 127, saturation 255 * 255 /
// 255 = 255 and hue 0; pure blue has hue 240, stored as 170.
void RgbToHsl(const std::uint8_t* bgr, std::uint8_t* hsl)
{
    const int b = bgr[0], g = bgr[1], r = bgr[2];
    const int mx = std::max({b, g, r});
    const int mn = std::min({b, g, r});
    float hue = 0.0f;
    // Greys have no range to divide by, so they keep hue 0 and, below, saturation 0.
    if (mx != mn) {
        const auto range = static_cast<float>(mx - mn);
        if (r == mx)
            hue = 60.0f * static_cast<float>(g - b) / range + (g >= b ? 0.0f : 360.0f);
        else if (g == mx)
            hue = 60.0f * static_cast<float>(b - r) / range + 120.0f;
        else
            hue = 60.0f * static_cast<float>(r - g) / range + 240.0f;
    }
    const int s = mn + mx;
    const int lightness = s / 2;
    int saturation = 0;
    // Neither divisor can be zero here: a nonzero lightness means s is at least 2, and unequal
    // channels keep s at 509 or less, so 512 - s is at least 3.
    if (lightness != 0 && mx != mn)
        saturation = lightness <= 128 ? (mx - mn) * 255 / s : (mx - mn) * 255 / (512 - s);
    hsl[0] = static_cast<std::uint8_t>(std::clamp(hue * 255.0f / 360.0f, 0.0f, 255.0f));
    hsl[1] = static_cast<std::uint8_t>(std::clamp(saturation, 0, 255));
    hsl[2] = static_cast<std::uint8_t>(lightness);
}

// One channel of the colour, as a position t on a hue circle of length 1: it rises from p to q
// over the first sixth, stays at q to one half, falls back by two thirds and then rests at p. A
// single wrap is enough because callers pass a hue in 0 to 1 shifted by at most a third.
float HueChannel(float p, float q, float t)
{
    if (t < 0.0f)
        t += 1.0f;
    else if (t > 1.0f)
        t -= 1.0f;
    if (t < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < 2.0f / 3.0f)
        return p + (q - p) * 6.0f * (2.0f / 3.0f - t);
    return p;
}

std::uint8_t ChannelByte(float value)
{
    // The clamp comes before the cast, since converting a float outside the byte's range is
    // undefined. The fraction is dropped, not rounded.
    return static_cast<std::uint8_t>(std::clamp(value * 255.0f, 0.0f, 255.0f));
}

// The inverse of RgbToHsl up to rounding: pure red was stored with lightness 127, so its red
// channel comes back no higher than 254. With saturation 0, p and q both equal l and the three
// channels come out the same grey.
void HslToRgb(const std::uint8_t* hsl, std::uint8_t* bgr)
{
    const float h = static_cast<float>(hsl[0]) / 255.0f;
    const float s = static_cast<float>(hsl[1]) / 255.0f;
    const float l = static_cast<float>(hsl[2]) / 255.0f;
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    bgr[0] = ChannelByte(HueChannel(p, q, h - 1.0f / 3.0f));
    bgr[1] = ChannelByte(HueChannel(p, q, h));
    bgr[2] = ChannelByte(HueChannel(p, q, h + 1.0f / 3.0f));
}

bool IsCopiedModel(std::int32_t model) { return model == 1 || model == 3 || model == 400; }

}  // namespace

// The members' default initialisers have already run, so the assignment sees an empty image with
// no capacity.
UBitmap::UBitmap(const UBitmap& other) { *this = other; }

UBitmap& UBitmap::operator=(const UBitmap& other)
{
    if (this == &other)
        return *this;
    // The buffer grows but never shrinks here. The new one is allocated before the old is let go,
    // so a failed allocation leaves this image unchanged.
    if (Capacity < other.ByteLength) {
        Data = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(other.ByteLength));
        Capacity = other.ByteLength;
    }
    if (other.ByteLength > 0)
        std::memcpy(Data.get(), other.Data.get(), static_cast<std::size_t>(other.ByteLength));
    TakeLayout(other);
    return *this;
}

// Capacity is left out because it describes the buffer this image owns, which may be larger than
// the other's.
void UBitmap::TakeLayout(const UBitmap& other)
{
    ColorModel = other.ColorModel;
    Width = other.Width;
    Height = other.Height;
    PixelCount = other.PixelCount;
    ByteLength = other.ByteLength;
    LineByteLength = other.LineByteLength;
    PixelByteLength = other.PixelByteLength;
}

UBitmap::UBitmap(UBitmap&& other) noexcept { *this = std::move(other); }

UBitmap& UBitmap::operator=(UBitmap&& other) noexcept
{
    if (this == &other)
        return *this;
    Data = std::move(other.Data);
    Capacity = other.Capacity;
    TakeLayout(other);
    // Must follow TakeLayout, which still reads the source's sizes. Clear does not touch
    // ColorModel, so the source keeps its model.
    other.Clear();
    return *this;
}

UBitmap::~UBitmap() { Clear(); }

// Every size the image keeps is a 32-bit int: the pixel count, the row and the whole buffer.
// The row is checked before it multiplies the height, so no product overflows 64 bits.
bool UBitmap::Fits(std::int32_t width, std::int32_t height, std::int32_t model)
{
    constexpr std::int64_t Largest = std::numeric_limits<std::int32_t>::max();
    const std::int64_t row = RowBytes(width, model);
    // The pixel count alone is not enough: 30000 x 30000 in model 3 has 900 million pixels, which
    // fit, but 2.7 billion bytes, which do not.
    return std::int64_t{width} * height <= Largest && row <= Largest &&
           row * height <= Largest;
}

std::int32_t UBitmap::CalcByteLength(std::int32_t pixels, std::int32_t model)
{
    const std::int64_t bytes = RowBytes(pixels, model);
    // A row too long for 32 bits also gives 0: 600 million pixels of model 1 would need 2.4
    // billion bytes.
    return bytes > std::numeric_limits<std::int32_t>::max() ? 0 : static_cast<std::int32_t>(bytes);
}

// A model is not listed as convertible to itself, so callers handle equal models before asking.
// ConvertPixels relies on this table and does not check the pair again.
bool UBitmap::IsConversionDefined(std::int32_t from, std::int32_t to)
{
    switch (to) {
    case 1:
        return from == 3 || from == 4 || from == 100 || from == 400;
    case 3:
        return from == 1 || from == 4 || from == 400 || from == 500;
    case 4:
        return from == 1 || from == 3 || from == 400;
    case 400:
        return from == 1 || from == 3 || from == 4 || from == 100 || from == 101 || from == 105 ||
               from == 106;
    case 500:
        return from == 3;
    default:
        return false;
    }
}

bool UBitmap::SetSize(std::int32_t width, std::int32_t height, std::int32_t model)
{
    if (width < 0 || height < 0)
        return false;
    if (model == 0)
        model = ColorModel;
    // An unchanged size and model returns early with the pixels as they were, not zeroed.
    if (width == Width && height == Height && model == ColorModel)
        return true;
    if (!Fits(width, height, model))
        return false;
    Reallocate(width, height, model);
    return true;
}

// The size must be non-negative and have passed Fits, since the products are narrowed to 32 bits
// unchecked. A new buffer needs no clearing because make_unique zeroes it.
void UBitmap::Reallocate(std::int32_t width, std::int32_t height, std::int32_t model)
{
    const auto length = static_cast<std::int32_t>(RowBytes(width, model) * height);
    if (Capacity < length) {
        Data = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(length));
        Capacity = length;
    } else if (length > 0) {
        // A reused buffer holds what an earlier image left; the new pixels start black.
        std::memset(Data.get(), 0, static_cast<std::size_t>(length));
    }
    Width = width;
    Height = height;
    PixelCount = width * height;
    ColorModel = model;
    ByteLength = length;
    LineByteLength = static_cast<std::int32_t>(RowBytes(width, model));
    PixelByteLength = static_cast<std::int32_t>(RowBytes(1, model));
}

void UBitmap::SetColorModel(std::int32_t model, bool convert)
{
    if (model == ColorModel)
        return;
    // With no pixels there is nothing to convert or allocate, so just the code and the pixel size
    // change.
    if (Width == 0 && Height == 0) {
        ColorModel = model;
        LineByteLength = 0;
        PixelByteLength = static_cast<std::int32_t>(RowBytes(1, model));
        return;
    }
    if (!Fits(Width, Height, model))
        return;
    const std::int64_t length = RowBytes(Width, model) * Height;
    if (convert) {
        // The buffer starts zeroed, which is what turns the image black when no conversion is
        // defined.
        auto buffer = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(length));
        ConvertData(buffer.get(), model);
        AdoptBuffer(Width, Height, std::move(buffer), model);
    } else if (length != ByteLength) {
        // Bytes can be kept only if the total length matches. A 4 x 2 image going from model 1 to
        // 4 has 32 bytes in both and keeps them; from 3 to 400 it goes from 24 to 8 and starts
        // again black.
        Reallocate(Width, Height, model);
    } else {
        ColorModel = model;
        LineByteLength = static_cast<std::int32_t>(RowBytes(Width, model));
        PixelByteLength = static_cast<std::int32_t>(RowBytes(1, model));
    }
}

void UBitmap::AdoptBuffer(std::int32_t width, std::int32_t height,
                          std::unique_ptr<std::uint8_t[]> data, std::int32_t model)
{
    // Two owners of one buffer would free it twice, so the argument gives up its claim. The size
    // and model passed are then ignored.
    if (data.get() == Data.get()) {
        data.release();
        return;
    }
    Data = std::move(data);
    Width = width;
    Height = height;
    PixelCount = width * height;
    ColorModel = model;
    LineByteLength = static_cast<std::int32_t>(RowBytes(width, model));
    PixelByteLength = static_cast<std::int32_t>(RowBytes(1, model));
    ByteLength = LineByteLength * height;
    Capacity = ByteLength;
}

void UBitmap::Clear()
{
    // ColorModel survives, so a later SetSize with model 0 uses the same model again.
    Data.reset();
    Width = Height = PixelCount = ByteLength = Capacity = LineByteLength = PixelByteLength = 0;
}

void UBitmap::ConvertData(std::uint8_t* target, std::int32_t targetModel) const
{
    if (!IsConversionDefined(ColorModel, targetModel) || !Data)
        return;  // the target keeps the zeros it was made with
    ConvertPixels(Data.get(), ColorModel, target, targetModel, PixelCount);
}

// The source and target must be separate buffers holding count pixels each, since their steps
// differ: from model 3 to 400, pixel 10 is read at byte 30 and written at byte 10.
void UBitmap::ConvertPixels(const std::uint8_t* source, std::int32_t from, std::uint8_t* target,
                            std::int32_t targetModel, std::int32_t count)
{
    const auto inStep = static_cast<std::int32_t>(RowBytes(1, from));
    const std::int32_t outStep = static_cast<std::int32_t>(RowBytes(1, targetModel));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* in = source + static_cast<std::ptrdiff_t>(i) * inStep;
        std::uint8_t* out = target + static_cast<std::ptrdiff_t>(i) * outStep;
        switch (targetModel) {
        case 1:
            // The grey fills the whole 32-bit integer as a value from 0 to 255: a pixel of 30, 60,
            // 90 is stored as 60.
            WriteInt(out, (from == 3 || from == 4) ? Average(in) : in[0]);
            break;
        case 3:
        case 4:
            if (from == 500) {
                HslToRgb(in, out);
            } else if (from == 3 || from == 4) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            } else {
                // Grey from model 1 (the integer's lowest byte) or model 400.
                const std::uint8_t grey = from == 1 ? static_cast<std::uint8_t>(ReadInt(in)) : in[0];
                out[0] = out[1] = out[2] = grey;
            }
            if (targetModel == 4)
                out[3] = 0;
            break;
        // For the two-byte sources the grey is the pixel's first byte, except in model 106, where
        // it is the second.
        case 400:
            if (from == 1)
                out[0] = static_cast<std::uint8_t>(ReadInt(in));
            else if (from == 3 || from == 4)
                out[0] = Average(in);
            else
                out[0] = from == 106 ? in[1] : in[0];
            break;
        case 500:
            RgbToHsl(in, out);
            break;
        default:
            break;
        }
    }
}

void UBitmap::ConvertTo(UBitmap& target) const
{
    if (&target == this)
        return;
    // An empty image also hands over its own model, so the target's model can change here.
    if (target.ColorModel == ColorModel || IsEmpty()) {
        target = *this;
        return;
    }
    // Fails when the image is too large in the target's model, such as grey bytes growing to four
    // bytes a pixel; the target is then left alone.
    if (!target.SetSize(Width, Height, 0))
        return;
    ConvertData(target.Data.get(), target.ColorModel);
}

void UBitmap::CopyTo(UBitmap& target, std::int32_t x, std::int32_t y) const
{
    CopyBlock(target, x, y, CopyMode::Plain, {}, {});
}

void UBitmap::CopyTransparentTo(UBitmap& target, std::int32_t x, std::int32_t y,
                                UBitmapColor transparent) const
{
    CopyBlock(target, x, y, CopyMode::Transparent, transparent, {});
}

void UBitmap::CopyShapeTo(UBitmap& target, std::int32_t x, std::int32_t y,
                          UBitmapColor background, UBitmapColor paint) const
{
    CopyBlock(target, x, y, CopyMode::Shape, background, paint);
}

void UBitmap::CopyBlock(UBitmap& target, std::int32_t x, std::int32_t y, CopyMode mode,
                        UBitmapColor key, UBitmapColor paint) const
{
    // A negative position copies nothing; it is not clipped at the left or top. The right and
    // bottom are clipped below: a 10-wide image at x = 95 in a 100-wide target lands 5 columns.
    if (x < 0 || y < 0 || x >= target.Width || y >= target.Height || IsEmpty() || &target == this)
        return;
    if (!IsCopiedModel(ColorModel))
        return;
    // The target keeps its model: a block of another model is converted first.
    const std::int32_t columns = std::min(Width, target.Width - x);
    const std::int32_t rows = std::min(Height, target.Height - y);
    // Only the block that lands is converted: the whole of a large image may not fit.
    const std::uint8_t* block = Data.get();
    std::int32_t blockLine = LineByteLength;
    std::unique_ptr<std::uint8_t[]> converted;
    if (target.ColorModel != ColorModel) {
        if (!IsConversionDefined(ColorModel, target.ColorModel))
            return;
        // No larger than the target, whose sizes fit.
        blockLine = static_cast<std::int32_t>(RowBytes(columns, target.ColorModel));
        converted = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(blockLine) *
                                                     static_cast<std::size_t>(rows));
        // Converted a row at a time because a source row may be wider than the block, so its line
        // length differs from blockLine.
        for (std::int32_t row = 0; row < rows; ++row)
            ConvertPixels(Data.get() + static_cast<std::ptrdiff_t>(row) * LineByteLength,
                          ColorModel,
                          converted.get() + static_cast<std::ptrdiff_t>(row) * blockLine,
                          target.ColorModel, columns);
        block = converted.get();
    }
    const std::int32_t inPixel = PixelByteLength;
    const std::int32_t outPixel = target.PixelByteLength;
    // Laid out like a BGR pixel and compared over the source's pixel size: model 3 ignores the
    // spare byte, model 400 looks at blue alone, and model 1 compares all four bytes. The paint
    // bytes go into the target raw, over its own pixel size, without conversion.
    const std::uint8_t keyBytes[4] = {key.b, key.g, key.r, key.d};
    const std::uint8_t paintBytes[4] = {paint.b, paint.g, paint.r, paint.d};
    for (std::int32_t row = 0; row < rows; ++row) {
        // Two views of the same row: test points at the original pixels for the key comparison, in
        // at the bytes to write. They differ only when the block was converted.
        const std::uint8_t* test = Data.get() + static_cast<std::ptrdiff_t>(row) * LineByteLength;
        const std::uint8_t* in = block + static_cast<std::ptrdiff_t>(row) * blockLine;
        std::uint8_t* out = target.Data.get() +
                            static_cast<std::ptrdiff_t>(y + row) * target.LineByteLength +
                            static_cast<std::ptrdiff_t>(x) * outPixel;
        if (mode == CopyMode::Plain) {
            std::memcpy(out, in, static_cast<std::size_t>(columns) * static_cast<std::size_t>(outPixel));
            continue;
        }
        // Pixels are tested in this image's own model, whatever the target's.
        for (std::int32_t c = 0; c < columns; ++c) {
            const bool differs = std::memcmp(test + static_cast<std::ptrdiff_t>(c) * inPixel,
                                             keyBytes, static_cast<std::size_t>(inPixel)) != 0;
            if (!differs)
                continue;
            std::uint8_t* pixel = out + static_cast<std::ptrdiff_t>(c) * outPixel;
            if (mode == CopyMode::Transparent)
                std::memcpy(pixel, in + static_cast<std::ptrdiff_t>(c) * outPixel,
                            static_cast<std::size_t>(outPixel));
            else
                std::memcpy(pixel, paintBytes, static_cast<std::size_t>(outPixel));
        }
    }
}

}  // namespace Utilities
