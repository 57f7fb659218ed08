#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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

// Readers. A number that the type cannot hold (3.5e38 as a float) fails the stream and is
// noted in it; TakeOutOfRange tells whether one was since the last call, and forgets it.
bool TakeOutOfRange(std::ios_base& stream);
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

// What a text of type T must be, as a refusal of one that does not read says it.
template <typename T>
constexpr std::string_view TextFormOf()
{
    if constexpr (std::is_same_v<T, bool>)
        return "0 или 1";
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return "целое число от -2147483648 до 2147483647";
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return "целое число от 0 до 4294967295";
    else if constexpr (std::is_same_v<T, float>)
        return "конечное число от -3.40282e+38 до 3.40282e+38";
    else if constexpr (std::is_same_v<T, std::string>)
        return "строка";
    else if constexpr (std::is_same_v<T, FloatIntPair>)
        return "число и целое в фигурных скобках, например {0.5,1}";
    else if constexpr (std::is_same_v<T, Math::MVector>)
        return "три числа в фигурных скобках, например {0,2,0}";
    else if constexpr (std::is_same_v<T, std::vector<float>> || std::is_same_v<T, FloatList>)
        return "числа в фигурных скобках через запятую, например {0.5,2}";
    else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>)
        return "целые числа в фигурных скобках через запятую, например {1,-2}";
    else if constexpr (std::is_same_v<T, std::vector<std::uint32_t>>)
        return "целые числа не меньше 0 в фигурных скобках через запятую, например {1,2}";
    else if constexpr (std::is_same_v<T, std::vector<Real>>)
        return "списки чисел в фигурных скобках, например {{1,2},{3}}";
    else
        return {};
}

}  // namespace Utilities
