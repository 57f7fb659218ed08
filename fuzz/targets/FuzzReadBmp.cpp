#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "fuzz/FuzzTargets.h"
#include "fuzz/TemporaryFile.h"
#include "utilities/UBitmap.h"
#include "utilities/UBitmapFont.h"
#include "utilities/UGraphics.h"

namespace {

// As a glyph file: a glyph the font keeps is within the glyph bounds, whatever the header
// declares, and so are its scaled glyphs.
void LoadAsGlyph(const std::uint8_t* data, std::size_t size)
{
    using namespace Utilities;
    WithTemporaryFile(data, size, [](const std::string& path) {
        UBitmapFont font;
        if (!font.LoadSymbol(u'a', path))
            return;
        const UBitmap* glyph = font.GetGlyph(u'a');
        if (glyph == nullptr || glyph->GetWidth() > MaxGlyphSide ||
            glyph->GetHeight() > MaxGlyphSide || glyph->GetColorModel() != ModelBGR)
            __builtin_trap();
        font.SetScale(3.0f);
        const UBitmap* scaled = font.GetScaledGlyph(u'a');
        if (scaled == nullptr || scaled->GetPixelCount() > MaxScaledFontPixels)
            __builtin_trap();
    });
}

}  // namespace

int FuzzReadBmp(const std::uint8_t* data, std::size_t size)
{
    using namespace Utilities;
    LoadAsGlyph(data, size);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    UBitmap image;
    image.SetSize(2, 2, 400);
    // An input holds at most one pixel per byte.
    if (!ReadBmp(in, image, MaxBmpSide, static_cast<std::int64_t>(size))) {
        // A refused file leaves the image as it was.
        if (image.GetWidth() != 2 || image.GetColorModel() != 400)
            __builtin_trap();
        return 0;
    }

    // What the program does with a glyph: kept as 24 bits, scaled, and drawn in every mode.
    UBitmap glyph = image;
    glyph.SetColorModel(ModelBGR, true);
    UBitmap scaled;
    scaled.SetSize(glyph.GetWidth() / 2 + 1, glyph.GetHeight() * 2, ModelBGR);
    UBAResizeEdges resize;
    resize(glyph, scaled);
    UBitmap canvas;
    canvas.SetSize(24, 16, ModelBGR);
    UGraphics graphics;
    graphics.SetCanvas(&canvas);
    for (std::int32_t mode = 0; mode < 3; ++mode)
        graphics.DrawBitmap(static_cast<std::int32_t>(mode * 7), 3, scaled, mode,
                            UBitmapColor{255, 255, 255});

    // Written and read again, it gives back the same pixels.
    std::ostringstream out(std::ios::binary);
    if (!WriteBmp(out, image))
        __builtin_trap();
    std::istringstream again(out.str(), std::ios::binary);
    UBitmap back;
    if (!ReadBmp(again, back, std::max(image.GetWidth(), image.GetHeight()), image.GetPixelCount()) || back.GetWidth() != image.GetWidth() ||
        back.GetHeight() != image.GetHeight() || back.GetColorModel() != image.GetColorModel() ||
        std::memcmp(back.GetData(), image.GetData(), static_cast<std::size_t>(image.GetByteLength())) != 0)
        __builtin_trap();
    return 0;
}
