/*
 * Draws text with fonts made of one image per character code, and moves those images to and from
 * BMP files. Printing walks the codes of a text, draws each at the target's pen and moves the pen
 * on by the glyph's width; the target supplies the ink colour. The glyphs as loaded are kept apart
 * from their resampled copies, which are rebuilt from them when the scale is set or a glyph is
 * loaded. Reading a file passes a byte limit, then the header checks, and only then fills a pixel
 * buffer, so a refused file leaves the earlier image in place.
 */
#include "utilities/UBitmapFont.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

#include "utilities/UAGraphics.h"
#include "utilities/UCodePage.h"
#include "utilities/UGraphics.h"
#include "utilities/URegularFile.h"
#include "utilities/UTextForms.h"

namespace Utilities {

namespace {

// A float size or position truncated into 32 bits; NaN gives the fallback.
std::int32_t TruncateOr(float value, std::int32_t fallback)
{
    // An infinity takes the fallback as well, since converting it to an integer is undefined.
    if (!std::isfinite(value))
        return fallback;
    // The largest 32-bit integer rounds up to 2^31 as a float and would no longer fit; 2.0e9 is
    // exact and stays below it.
    constexpr float limit = 2.0e9f;
    return static_cast<std::int32_t>(value < -limit ? -limit : (value > limit ? limit : value));
}

const UBitmapColor White{255, 255, 255};

std::uint32_t Get32(const std::uint8_t* p)
{
    // Each byte is widened before the shift, so a top byte of 0x80 or more does not run into a
    // sign bit. The bytes 36 00 00 00 (hex) give 54 on a machine of either byte order.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// The pixels of the glyphs other than the one of the code.
std::int64_t PixelsBesides(const std::map<char16_t, UBitmapFontSymbol>& glyphs, char16_t symbol)
{
    std::int64_t pixels = 0;
    for (const auto& [code, glyph] : glyphs) {
        // A glyph about to be replaced frees its own pixels, so it must not count against the
        // limit for its successor.
        if (code != symbol)
            pixels += glyph.Bitmap.GetPixelCount();
    }
    return pixels;
}

}  // namespace

// ---- UAFont

bool UAFont::SetName(const std::string& name)
{
    if (name != Name)
        Name = name;
    return true;
}

bool UAFont::SetSpacing(float spacing)
{
    if (spacing != Spacing)
        Spacing = spacing;
    return true;
}

bool UAFont::SetScale(float scale)
{
    if (scale != Scale)
        Scale = scale;
    return true;
}

std::int32_t UAFont::Advance(std::int32_t x, std::int32_t width) const
{
    const auto w = static_cast<float>(width);
    // Spacing is a percentage of the width: at scale 1, x = 10, width 8 and spacing 25 give 10 + 8
    // + 2 = 20. A sum that is not finite leaves the pen at x.
    return TruncateOr(static_cast<float>(x) + w + Spacing * Scale * w / 100.0f, x);
}

void UAFont::PrintText(const std::string& text, UAGraphics* target)
{
    if (!target)
        return;
    std::int32_t x = target->GetPenX();
    const std::int32_t y = target->GetPenY();
    // The text becomes one byte per character here, so each byte picks one glyph.
    for (const char code : Utf8ToCp1251(text)) {
        DrawChar(code, target);
        x = Advance(x, GetCharWidth(code));
        // The row is set again from the saved y, so the text stays on one line whatever the
        // drawing did to the pen; afterwards the pen stands behind the last character.
        target->MoveTo(x, y);
    }
}

void UAFont::PrintWideText(const std::u16string& text, UAGraphics* target)
{
    if (!target)
        return;
    std::int32_t x = target->GetPenX();
    const std::int32_t y = target->GetPenY();
    // The symbols serve as glyph codes directly, without the code page step of PrintText.
    for (const char16_t symbol : text) {
        DrawSymbol(symbol, target);
        x = Advance(x, GetSymbolWidth(symbol));
        target->MoveTo(x, y);
    }
}

// ---- UBitmapFont

bool UBitmapFont::SetScale(float scale)
{
    Scale = scale;
    if (scale == 1.0f) {
        ScaledGlyphs.clear();
        return true;
    }
    ScaledGlyphs.clear();
    // One allowance is shared by all scaled glyphs and spent in ascending order of code, so when
    // it runs short a higher code may go without while a smaller glyph after it still fits.
    std::int64_t room = MaxScaledFontPixels;
    for (const auto& entry : Glyphs) {
        RebuildScaled(entry.first, room);
        room -= ScaledGlyphs[entry.first].Bitmap.GetPixelCount();
    }
    return true;
}

void UBitmapFont::RebuildScaled(char16_t symbol, std::int64_t room)
{
    const UBitmap& glyph = Glyphs[symbol].Bitmap;
    UBitmap& scaled = ScaledGlyphs[symbol].Bitmap;
    const std::int32_t width = TruncateOr(static_cast<float>(glyph.GetWidth()) * Scale, 0);
    const std::int32_t height = TruncateOr(static_cast<float>(glyph.GetHeight()) * Scale, 0);
    // Each side is at most 2.0e9, so the product of 4.0e18 still fits 64 bits. A refused glyph
    // keeps an empty entry, and its advance still comes from the loaded glyph.
    if (std::int64_t{width} * height > room ||
        !scaled.SetSize(width, height, glyph.GetColorModel())) {
        scaled.Clear();
        return;
    }
    UBAResizeEdges resize;
    resize(glyph, scaled);
}

const UBitmap* UBitmapFont::GetGlyph(char16_t symbol) const
{
    const auto pos = Glyphs.find(symbol);
    return pos != Glyphs.end() ? &pos->second.Bitmap : nullptr;
}

const UBitmap* UBitmapFont::GetScaledGlyph(char16_t symbol) const
{
    const auto pos = ScaledGlyphs.find(symbol);
    return pos != ScaledGlyphs.end() ? &pos->second.Bitmap : nullptr;
}

std::int32_t UBitmapFont::GetSymbolWidth(char16_t symbol) const
{
    const UBitmap* glyph = GetGlyph(symbol);
    // The width is computed from the loaded glyph by the same truncation as in RebuildScaled: 7
    // pixels at scale 1.5 give 10.
    return glyph ? TruncateOr(static_cast<float>(glyph->GetWidth()) * Scale, 0) : 0;
}

std::int32_t UBitmapFont::GetCharWidth(char symbol) const
{
    // Where char is signed, code 0xC0 is -64 and would widen to 0xFFC0; the cast keeps it 0x00C0.
    return GetSymbolWidth(static_cast<unsigned char>(symbol));
}

bool UBitmapFont::LoadSymbol(char16_t symbol, const std::string& fileName)
{
    // A glyph file is bounded before anything is allocated for it: four files of a few KB on
    // disk may declare gigabytes of pixels in sparse blocks.
    UBitmap image;
    // The pixel allowance is what the other glyphs leave; at zero or below, ReadBmp refuses every
    // image, as the smallest has one pixel.
    if (!ReadBmpFile(fileName, image, MaxGlyphSide, MaxFontPixels - PixelsBesides(Glyphs, symbol)))
        return false;
    // The copies draw only 8-, 24- and 32-bit grey or colour images of one byte order.
    if (image.GetColorModel() == ModelBGRX)
        image.SetColorModel(ModelBGR, true);
    Glyphs[symbol].Bitmap = std::move(image);
    // A new glyph needs its scaled copy at once, because DrawSymbol takes glyphs from the scaled
    // set at any scale but 1.
    if (Scale != 1.0f)
        RebuildScaled(symbol, MaxScaledFontPixels - PixelsBesides(ScaledGlyphs, symbol));
    return true;
}

bool UBitmapFont::SaveSymbol(char16_t symbol, const std::string& fileName)
{
    const UBitmap* glyph = GetGlyph(symbol);
    if (!glyph || glyph->IsEmpty())
        return false;
    return WriteBmpFile(fileName, *glyph);
}

void UBitmapFont::DrawSymbol(char16_t symbol, UAGraphics* target)
{
    if (!target)
        return;
    const UBitmap* glyph = Scale != 1.0f ? GetScaledGlyph(symbol) : GetGlyph(symbol);
    if (!glyph)
        return;
    // Mode 2 takes white as the background to leave out and paints the rest in the target's pen
    // colour.
    target->DrawBitmap(target->GetPenX(), target->GetPenY(), *glyph, 2, White);
}

void UBitmapFont::DrawChar(char symbol, UAGraphics* target)
{
    DrawSymbol(static_cast<unsigned char>(symbol), target);
}

// ---- BMP files

bool ReadBmp(std::istream& is, UBitmap& image, std::int32_t maxSide, std::int64_t maxPixels)
{
    // The image may begin in the middle of a stream, so the data offset and the available length
    // are both counted from here.
    const std::istream::pos_type start = is.tellg();
    if (start == std::istream::pos_type(-1))
        return false;
    if (!is.seekg(0, std::ios::end))
        return false;
    const std::streamoff available = is.tellg() - start;
    if (!is.seekg(start) || available < BmpHeaderSize)
        return false;
    std::array<std::uint8_t, BmpHeaderSize> header{};
    if (!is.read(reinterpret_cast<char*>(header.data()), BmpHeaderSize))
        return false;

    const std::uint32_t dataOffset = Get32(&header[10]);
    const std::uint32_t infoSize = Get32(&header[14]);
    const auto width = static_cast<std::int32_t>(Get32(&header[18]));
    const auto height = static_cast<std::int32_t>(Get32(&header[22]));
    const std::uint16_t planes = Get16(&header[26]);
    const std::uint16_t bits = Get16(&header[28]);
    const std::uint32_t compression = Get32(&header[30]);
    if (header[0] != 'B' || header[1] != 'M' || infoSize < 40 || planes != 1 ||
        (bits != 24 && bits != 32) || compression != 0)
        return false;
    // A size with its top bit set has become negative and fails here. MaxBmpSide holds even when
    // the caller asks for more.
    if (width <= 0 || height <= 0 || width > std::min(maxSide, MaxBmpSide) ||
        height > std::min(maxSide, MaxBmpSide) || std::int64_t{width} * height > maxPixels)
        return false;
    // Nothing is allocated before the file is seen to hold every pixel byte.
    const std::int64_t length = std::int64_t{width} * height * (bits / 8);
    // Within the side limit the length can still be too large: 32768 × 32768 pixels of 4 bytes are
    // 2^32.
    if (length > std::numeric_limits<std::int32_t>::max())
        return false;
    // The pixels may not overlap the 14-byte file header and the info header after it: 14 + 40 =
    // 54 is the smallest offset. The sums are taken in 64 bits, so large header values cannot wrap
    // round.
    if (std::int64_t{dataOffset} < 14 + std::int64_t{infoSize} ||
        std::int64_t{dataOffset} + length > available)
        return false;

    const std::int32_t model = bits == 24 ? ModelBGR : ModelBGRX;
    auto pixels = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(length));
    if (!is.seekg(start + static_cast<std::streamoff>(dataOffset)) ||
        !is.read(reinterpret_cast<char*>(pixels.get()), static_cast<std::streamsize>(length)))
        return false;
    // The image is first touched here, after every check and the whole read.
    image.AdoptBuffer(width, height, std::move(pixels), model);
    return true;
}

bool WriteBmp(std::ostream& os, const UBitmap& image)
{
    if (image.IsEmpty())
        return false;
    const UBitmap* written = &image;
    UBitmap converted;
    if (image.GetColorModel() != ModelBGR && image.GetColorModel() != ModelBGRX) {
        if (!UBitmap::IsConversionDefined(image.GetColorModel(), ModelBGR))
            return false;
        converted.SetSize(0, 0, ModelBGR);
        image.ConvertTo(converted);
        written = &converted;
    }
    const std::int32_t length = written->GetByteLength();
    // Fields not set below stay zero, among them the compression at byte 30, which ReadBmp
    // requires to be zero.
    std::array<std::uint8_t, BmpHeaderSize> header{};
    header[0] = 'B';
    header[1] = 'M';
    // The file size counts the header too: 2 × 2 pixels of 24 bits take 12 bytes, so 66 is
    // written.
    Put32(&header[2], static_cast<std::uint32_t>(length) + BmpHeaderSize);
    Put32(&header[10], BmpHeaderSize);
    Put32(&header[14], 40);
    Put32(&header[18], static_cast<std::uint32_t>(written->GetWidth()));
    Put32(&header[22], static_cast<std::uint32_t>(written->GetHeight()));
    Put16(&header[26], 1);
    Put16(&header[28], written->GetColorModel() == ModelBGR ? 24 : 32);
    Put32(&header[38], 2835);
    Put32(&header[42], 2835);
    os.write(reinterpret_cast<const char*>(header.data()), BmpHeaderSize);
    os.write(reinterpret_cast<const char*>(written->GetData()), length);
    return static_cast<bool>(os);
}

bool ReadBmpFile(const std::string& fileName, UBitmap& image, std::int32_t maxSide,
                 std::int64_t maxPixels)
{
    // The bounds are clamped before they are multiplied, so that a negative allowance or a huge
    // side cannot spoil the byte limit. For a glyph in an otherwise empty font it is 54 + 65536 ×
    // 4 + 4096 = 266294 bytes.
    const std::int64_t side = std::clamp<std::int64_t>(maxSide, 0, MaxBmpSide);
    const std::int64_t pixels = std::clamp<std::int64_t>(maxPixels, 0, side * side);
    const auto maxBytes =
        static_cast<std::uint64_t>(BmpHeaderSize + pixels * 4 + MaxBmpExtraBytes);
    // One open of a regular file, read to its end: a name swapped for a pipe after a check
    // would block the open for as long as no writer comes.
    std::string bytes;
    if (!ReadRegularFile(fileName, maxBytes, bytes))
        return false;
    std::istringstream in(std::move(bytes), std::ios::binary);
    return ReadBmp(in, image, maxSide, maxPixels);
}

bool WriteBmpFile(const std::string& fileName, const UBitmap& image)
{
    // The whole file is composed in memory first, so an image that cannot be written never reaches
    // the file on disk.
    std::ostringstream out(std::ios::binary);
    if (!WriteBmp(out, image))
        return false;
    const std::string bytes = std::move(out).str();
    return WriteRegularFile(
        fileName, {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

std::string GlyphFileName(std::int32_t code, const std::string& folder)
{
    // Code 192 in the default folder gives Font/0192.bmp.
    return folder + "/" + NumberToText(code, 4) + ".bmp";
}

std::int32_t LoadGlyphs(UAFont& font, const std::string& folder)
{
    std::int32_t loaded = 0;
    for (std::int32_t code = 0; code < 256; ++code) {
        // A file that fails to load is not counted and does not stop the codes after it.
        if (font.LoadSymbol(static_cast<char16_t>(code), GlyphFileName(code, folder)))
            ++loaded;
    }
    return loaded;
}

}  // namespace Utilities
