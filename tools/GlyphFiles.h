#pragma once

#include <cstdint>
#include <string>

namespace Tools {

// Pixel size of the glyphs: the names over the net drawing's circles fit above their bars.
inline constexpr int GlyphPixelSize = 11;

// Writes the bitmap font's 256 glyph files into the folder (made when missing), one per code
// of the Windows Cyrillic page, drawn in black on white from DejaVu Sans without smoothing.
// Codes without a printable character get a blank glyph as wide as a space. Needs a
// QGuiApplication; returns the count of files written.
std::int32_t WriteGlyphFiles(const std::string& folder);

}  // namespace Tools
