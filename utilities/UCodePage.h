#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Windows Cyrillic code page (1251), in which the bitmap font keeps its 256 glyphs.
namespace Utilities {

// The character of a code; 0 for the one code (0x98) that the page leaves undefined.
char16_t Cp1251ToUnicode(std::uint8_t code);
// The code of a character, or '?' when the page has none.
std::uint8_t UnicodeToCp1251(char32_t character);
// UTF-8 text in codes of the page. A byte that does not begin a valid UTF-8 sequence is taken
// as a code of its own, so that text already in the page's codes passes unchanged.
std::string Utf8ToCp1251(std::string_view text);

}  // namespace Utilities
