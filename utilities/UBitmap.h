#pragma once

#include <cstdint>
#include <memory>

namespace Utilities {

// Colour-model codes that the drawing classes use by name.
inline constexpr std::int32_t ModelGrey32 = 1;
inline constexpr std::int32_t ModelBGR = 3;
inline constexpr std::int32_t ModelBGRX = 4;
inline constexpr std::int32_t ModelGrey8 = 400;
inline constexpr std::int32_t ModelHSL = 500;

// Blue, green, red and a spare byte; two colours are equal when all four bytes are.
struct UBitmapColor {
    std::uint8_t b = 0;
    std::uint8_t g = 0;
    std::uint8_t r = 0;
    std::uint8_t d = 0;

    constexpr UBitmapColor() = default;
    constexpr UBitmapColor(std::uint8_t blue, std::uint8_t green, std::uint8_t red,
                           std::uint8_t spare)
        : b(blue), g(green), r(red), d(spare)
    {
    }
    // The spare byte is zeroed, so that colours built either way compare as one value.
    constexpr UBitmapColor(std::uint8_t blue, std::uint8_t green, std::uint8_t red)
        : b(blue), g(green), r(red), d(0)
    {
    }

    constexpr std::uint32_t Value() const
    {
        return std::uint32_t{b} | std::uint32_t{g} << 8 | std::uint32_t{r} << 16 |
               std::uint32_t{d} << 24;
    }
    constexpr bool operator==(const UBitmapColor& other) const { return Value() == other.Value(); }
};

// A raster image in one owned buffer: rows from the top, pixels from the left, no row padding,
// the bytes of a pixel fixed by the colour-model code.
class UBitmap {
public:
    UBitmap() = default;
    UBitmap(const UBitmap& other);
    UBitmap& operator=(const UBitmap& other);
    // The source is left empty, in its colour model.
    UBitmap(UBitmap&& other) noexcept;
    UBitmap& operator=(UBitmap&& other) noexcept;
    ~UBitmap();

    // Row bytes of the model for a count of pixels; 0 for an unknown model.
    static std::int32_t CalcByteLength(std::int32_t pixels, std::int32_t model);
    // Whether ConvertData turns pixels of model from into pixels of model to.
    static bool IsConversionDefined(std::int32_t from, std::int32_t to);

    // Model 0 keeps the current model. Pixels are zeroed whenever the size or model changes.
    // False, with nothing changed, for a negative size or one whose bytes exceed 32 bits.
    bool SetSize(std::int32_t width, std::int32_t height, std::int32_t model = 0);
    // With convert the pixels are converted (zero where no conversion is defined); without,
    // the bytes stay as they are and only the code changes.
    void SetColorModel(std::int32_t model, bool convert = true);
    // Takes ownership of a buffer of exactly the byte length of the size and model.
    void AdoptBuffer(std::int32_t width, std::int32_t height, std::unique_ptr<std::uint8_t[]> data,
                     std::int32_t model);
    void Clear();

    // The target keeps its own model and receives this image converted, unless it is of the
    // same model or this image is empty: then it becomes a copy.
    void ConvertTo(UBitmap& target) const;

    // Copies into the target at (x, y), clipped to it; the target keeps its colour model, and
    // the block is converted into it (nothing is copied where no conversion is defined).
    // Only images of models 1, 3 and 400 are copied.
    void CopyTo(UBitmap& target, std::int32_t x, std::int32_t y) const;
    // Copies the pixels that differ from the transparent colour.
    void CopyTransparentTo(UBitmap& target, std::int32_t x, std::int32_t y,
                           UBitmapColor transparent) const;
    // Paints the target where this image's pixels differ from the background colour.
    void CopyShapeTo(UBitmap& target, std::int32_t x, std::int32_t y, UBitmapColor background,
                     UBitmapColor paint) const;

    std::int32_t GetWidth() const { return Width; }
    std::int32_t GetHeight() const { return Height; }
    std::uint8_t* GetData() { return Data.get(); }
    const std::uint8_t* GetData() const { return Data.get(); }
    std::int32_t GetColorModel() const { return ColorModel; }
    std::int32_t GetByteLength() const { return ByteLength; }
    std::int32_t GetLineByteLength() const { return LineByteLength; }
    std::int32_t GetPixelByteLength() const { return PixelByteLength; }
    std::int32_t GetPixelCount() const { return PixelCount; }
    std::int32_t GetCapacity() const { return Capacity; }
    bool IsEmpty() const { return Width == 0 || Height == 0; }

private:
    enum class CopyMode { Plain, Transparent, Shape };

    void Reallocate(std::int32_t width, std::int32_t height, std::int32_t model);
    // The other image's model and sizes, its buffer's capacity apart.
    void TakeLayout(const UBitmap& other);
    // This image's pixels into a buffer of the target model, pixel by pixel.
    void ConvertData(std::uint8_t* target, std::int32_t targetModel) const;
    // count pixels of model from into the target model; the conversion must be defined.
    static void ConvertPixels(const std::uint8_t* source, std::int32_t from, std::uint8_t* target,
                              std::int32_t targetModel, std::int32_t count);
    // Whether pixel count, row and buffer of this size and model all fit 32 bits.
    static bool Fits(std::int32_t width, std::int32_t height, std::int32_t model);
    void CopyBlock(UBitmap& target, std::int32_t x, std::int32_t y, CopyMode mode,
                   UBitmapColor key, UBitmapColor paint) const;

    std::unique_ptr<std::uint8_t[]> Data;
    std::int32_t ColorModel = ModelBGR;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t PixelCount = 0;
    std::int32_t ByteLength = 0;
    std::int32_t Capacity = 0;
    std::int32_t LineByteLength = 0;
    std::int32_t PixelByteLength = 0;
};

}  // namespace Utilities
