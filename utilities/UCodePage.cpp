/*
 * Converts between Unicode and the one-byte codes by which the bitmap font finds its glyphs. One
 * table of the upper 128 codes serves both directions: it is indexed to get a character and
 * searched to get a code. The UTF-8 conversion decodes each sequence and passes the character to
 * that search, while bytes that form no valid sequence are copied.
 */
#include "utilities/UCodePage.h"

#include <array>

namespace Utilities {

namespace {

// Codes 0x80 to 0xFF; below them the page is ASCII.
constexpr std::array<char16_t, 128> UpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

}  // namespace

char16_t Cp1251ToUnicode(std::uint8_t code)
{
    // Code 0xC0 reads entry 0x40, which is 0x0410.
    return code < 0x80 ? char16_t{code} : UpperHalf[code - 0x80];
}

std::uint8_t UnicodeToCp1251(char32_t character)
{
    if (character < 0x80)
        return static_cast<std::uint8_t>(character);
    // The position found is the code: 0x0416 stands at entry 70, so 0x80 + 70 gives 0xC6.
    for (std::size_t i = 0; i < UpperHalf.size(); ++i) {
        if (UpperHalf[i] != 0 && UpperHalf[i] == character)
            return static_cast<std::uint8_t>(0x80 + i);
    }
    return '?';
}

std::string Utf8ToCp1251(std::string_view text)
{
    std::string codes;
    codes.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t character = 0;
        // The other leads keep length 0: ASCII, stray continuation bytes, 0xC0 and 0xC1 (overlong
        // forms only) and those above 0xF4.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            character = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            character = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            character = lead & 0x07;
        }
        // A sequence cut off by the end of the text is invalid, which also keeps the loop below
        // from reading past it.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: D0 96 (hex) gives 0x10, then 0x10 << 6 | 0x16
            // = 0x0416.
            character = character << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past the last character are not UTF-8.
        if (valid && ((length == 3 && character < 0x800) || (length == 4 && character < 0x10000) ||
                      (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF))
            valid = false;
        if (!valid) {
            // ASCII takes this path too and is copied as it is. Only one byte is consumed, so the
            // next one is tried as a lead in its turn.
            codes.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        codes.push_back(static_cast<char>(UnicodeToCp1251(character)));
        i += length;
    }
    return codes;
}

}  // namespace Utilities
