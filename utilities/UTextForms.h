#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "utilities/MVector.h"
#include "utilities/UTypes.h"

// Text forms of every value type that parameters hold: what the parameter tree shows and
// reads back. Callers give streams imbued with the classic locale.
namespace Utilities {

std::string NumberToText(std::int32_t value);
std::string NumberToText(std::int32_t value, std::int32_t width);
std::string NumberToText(std::uint32_t value);

// A string is written up to its first zero character and read as one line.
std::ostream& SaveTextString(std::ostream& os, const std::string& value);
std::istream& LoadTextLine(std::istream& is, std::string& value);

// The next line of text without its line feed and one carriage return before it, so that files
// written on Windows read as their line-feed twins; text moves past the line. For text that
// is not empty.
inline std::string_view TakeLine(std::string_view& text)
{
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// Longest line that LoadTextLine takes; a longer one fails the stream.
inline constexpr std::size_t MaxTextLine = 4094;

std::ostream& WriteText(std::ostream& os, bool value);
std::ostream& WriteText(std::ostream& os, std::int32_t value);
std::ostream& WriteText(std::ostream& os, std::uint32_t value);
std::ostream& WriteText(std::ostream& os, float value);
std::ostream& WriteText(std::ostream& os, const std::string& value);
std::ostream& WriteText(std::ostream& os, const FloatIntPair& value);
std::ostream& WriteText(std::ostream& os, const Math::MVector& value);
std::ostream& WriteText(std::ostream& os, const std::vector<float>& value);
std::ostream& WriteText(std::ostream& os, const std::vector<std::int32_t>& value);
std::ostream& WriteText(std::ostream& os, const std::vector<std::uint32_t>& value);
std::ostream& WriteText(std::ostream& os, const std::vector<Real>& value);
std::ostream& WriteText(std::ostream& os, const FloatList& value);

std::istream& ReadText(std::istream& is, bool& value);
std::istream& ReadText(std::istream& is, std::int32_t& value);
std::istream& ReadText(std::istream& is, std::uint32_t& value);
std::istream& ReadText(std::istream& is, float& value);
std::istream& ReadText(std::istream& is, std::string& value);
std::istream& ReadText(std::istream& is, FloatIntPair& value);
std::istream& ReadText(std::istream& is, Math::MVector& value);
std::istream& ReadText(std::istream& is, std::vector<float>& value);
std::istream& ReadText(std::istream& is, std::vector<std::int32_t>& value);
std::istream& ReadText(std::istream& is, std::vector<std::uint32_t>& value);
std::istream& ReadText(std::istream& is, std::vector<Real>& value);
std::istream& ReadText(std::istream& is, FloatList& value);

}  // namespace Utilities
