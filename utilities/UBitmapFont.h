#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>

#include "utilities/UAFont.h"
#include "utilities/UBitmap.h"

namespace Utilities {

// One glyph of a bitmap font.
struct UBitmapFontSymbol {
    UBitmap Bitmap;
};

// A font of one image per character code, painted in the pen colour wherever the glyph is not
// white. Glyphs of 32 bits per pixel are kept as 24-bit ones.
class UBitmapFont : public UAFont {
public:
    UBitmapFont() = default;

    // Resamples every glyph to the scale (the scaled glyphs are dropped at scale 1).
    bool SetScale(float scale) override;

    // The width that the glyph advances the pen by; 0 for a code without a glyph.
    std::int32_t GetSymbolWidth(char16_t symbol) const override;
    std::int32_t GetCharWidth(char symbol) const override;
    // False, with the glyph left as it was, when the file cannot be opened, is no regular file,
    // is not a BMP file of the layout that WriteBmp writes, is larger than MaxGlyphSide on a
    // side, or would take the font's glyphs past MaxFontPixels (ReadBmpFile).
    bool LoadSymbol(char16_t symbol, const std::string& fileName) override;
    // False when the code has no glyph or the file cannot be written; a failed save leaves the
    // old file as it was (WriteBmpFile).
    bool SaveSymbol(char16_t symbol, const std::string& fileName) override;
    void DrawSymbol(char16_t symbol, UAGraphics* target) override;
    void DrawChar(char symbol, UAGraphics* target) override;

    // The glyph as loaded; null for a code without one.
    const UBitmap* GetGlyph(char16_t symbol) const;
    const UBitmap* GetScaledGlyph(char16_t symbol) const;
    std::size_t GetGlyphCount() const { return Glyphs.size(); }

private:
    // The scaled glyph is left empty when it would take more than room pixels.
    void RebuildScaled(char16_t symbol, std::int64_t room);

    std::map<char16_t, UBitmapFontSymbol> Glyphs;
    std::map<char16_t, UBitmapFontSymbol> ScaledGlyphs;
};

// BMP files of this system: a 54-byte header, 24 bits per pixel (model 3) or 32 (model 4), the
// rows top first and unpadded, exactly as the image holds them.
inline constexpr std::int32_t BmpHeaderSize = 54;
// Largest width or height that ReadBmp accepts.
inline constexpr std::int32_t MaxBmpSide = 1 << 15;
// A glyph is one character's image: a file larger than this on a side is no glyph.
inline constexpr std::int32_t MaxGlyphSide = 256;
// The pixels of all glyphs of a font together (256 glyphs of 64 × 64), and of all its scaled
// glyphs (the whole font at scale 4); a glyph that would take a font past them is not kept.
inline constexpr std::int64_t MaxFontPixels = std::int64_t{1} << 20;
inline constexpr std::int64_t MaxScaledFontPixels = MaxFontPixels * 16;

// Bytes a BMP file may hold beyond its header and pixels (a longer info header, a gap before the
// pixels, a tail) and still be read from a file.
inline constexpr std::int32_t MaxBmpExtraBytes = 4096;

// Reads the image from the stream's position. False, with the image as it was, unless the
// header is one of that layout (uncompressed, one plane, a positive size of at most maxSide
// on a side and maxPixels in all) and the stream holds all of its pixels from the data offset
// on; more bytes than the pixels are left. Nothing is allocated for a file that fails. Each
// caller bounds the image by what it reads (a glyph, a canvas): the widest bounds let a file
// of a few KB on disk ask for gigabytes.
bool ReadBmp(std::istream& is, UBitmap& image, std::int32_t maxSide, std::int64_t maxPixels);
// Models other than 3 and 4 are written as model 3. False for an empty image, a model that does
// not convert to 3, or a failed write.
bool WriteBmp(std::ostream& os, const UBitmap& image);

// ReadBmp of a file through one bounded read of a regular file (ReadRegularFile): false, with
// the image as it was, also for a name that is no regular file (a pipe is not waited for) and
// for a file longer than an image within the bounds can be, plus MaxBmpExtraBytes.
bool ReadBmpFile(const std::string& fileName, UBitmap& image, std::int32_t maxSide,
                 std::int64_t maxPixels);
// WriteBmp into a file through WriteRegularFile: a failed write leaves the old file whole, and a
// target that is no regular file is refused.
bool WriteBmpFile(const std::string& fileName, const UBitmap& image);

// folder + "/" + the code in four digits + ".bmp": the glyph files of the 256 codes.
std::string GlyphFileName(std::int32_t code, const std::string& folder = "Font");
// Loads the glyphs of the codes 0 to 255 from the folder; the count of glyphs loaded.
std::int32_t LoadGlyphs(UAFont& font, const std::string& folder = "Font");

}  // namespace Utilities
