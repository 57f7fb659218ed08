#include "utilities/UTextForms.h"

#include <charconv>
#include <cstring>
#include <iomanip>
#include <limits>
#include <type_traits>
#include <locale>
#include <sstream>

namespace Utilities {

namespace {

std::ostringstream ClassicStream()
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    return os;
}

// The shortest text that reads back to the same value, so that what is shown and saved is
// the value held (the stream's six digits would show 2147483647 as 2.14748e+09).
template <typename T>
std::ostream& WriteShortest(std::ostream& os, T value)
{
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return os.write(digits, end - digits);
}

template <typename C>
std::ostream& WriteFlat(std::ostream& os, const C& items)
{
    os << '{';
    bool first = true;
    for (const auto& item : items) {
        if (!first)
            os << ',';
        first = false;
        WriteText(os, item);
    }
    return os << '}';
}

// Reads "{a,b,...}" over an existing vector: element k overwrites element k, and the vector
// ends with the elements read. Any single character separates; "}" ends the list.
template <typename V>
std::istream& ReadVectorOver(std::istream& is, V& items)
{
    // A text that is not a list reads as nothing, so the list is kept.
    if (is.get() != '{') {
        is.setstate(std::ios::failbit);
        return is;
    }
    if (is.peek() == '}') {
        is.get();
        items.clear();
        return is;
    }
    std::size_t count = 0;
    for (;;) {
        typename V::value_type item = count < items.size() ? items[count] : typename V::value_type{};
        ReadText(is, item);
        if (is.fail())
            break;
        if (count < items.size())
            items[count] = std::move(item);
        else
            items.push_back(std::move(item));
        ++count;
        const int separator = is.get();
        if (separator == std::char_traits<char>::eof() || separator == '}')
            break;
    }
    items.resize(count);
    return is;
}

// The stream's slot in which a number's reader notes that its text lay beyond its type.
int OutOfRangeSlot()
{
    static const int slot = std::ios_base::xalloc();
    return slot;
}

// A number beyond its type fails with the type's limit in the value (a text that is no number
// leaves 0): that failure is noted, so that the reason can say so.
template <typename T>
std::istream& ReadNumber(std::istream& is, T& value)
{
    is >> value;
    if constexpr (!std::is_same_v<T, bool>) {
        if (is.fail() && (value == std::numeric_limits<T>::max() || value == std::numeric_limits<T>::lowest()))
            is.iword(OutOfRangeSlot()) = 1;
    }
    return is;
}

}  // namespace

std::string NumberToText(std::int32_t value)
{
    auto os = ClassicStream();
    os << value;
    return os.str();
}

std::string NumberToText(std::int32_t value, std::int32_t width)
{
    auto os = ClassicStream();
    os << std::setw(width) << std::setfill('0') << value;
    return os.str();
}

std::string NumberToText(std::uint32_t value)
{
    auto os = ClassicStream();
    os << value;
    return os.str();
}

std::ostream& SaveTextString(std::ostream& os, const std::string& value)
{
    return os.write(value.data(), static_cast<std::streamsize>(std::strlen(value.c_str())));
}

std::istream& LoadTextLine(std::istream& is, std::string& value)
{
    value.clear();
    if (!is.good()) {
        is.setstate(std::ios::failbit);
        return is;
    }
    bool any = false;
    for (;;) {
        const int c = is.peek();
        if (c == std::char_traits<char>::eof()) {
            if (!any)
                is.setstate(std::ios::failbit);
            break;
        }
        if (c == '\n') {
            is.get();
            break;
        }
        if (value.size() == MaxTextLine) {
            is.setstate(std::ios::failbit);
            break;
        }
        value.push_back(static_cast<char>(is.get()));
        any = true;
    }
    // Lines written on Windows end in CR LF.
    if (!value.empty() && value.back() == '\r')
        value.pop_back();
    return is;
}

std::ostream& WriteText(std::ostream& os, bool value) { return os << (value ? 1 : 0); }
std::ostream& WriteText(std::ostream& os, std::int32_t value) { return os << value; }
std::ostream& WriteText(std::ostream& os, std::uint32_t value) { return os << value; }
std::ostream& WriteText(std::ostream& os, float value) { return WriteShortest(os, value); }
std::ostream& WriteText(std::ostream& os, const std::string& value) { return SaveTextString(os, value); }

std::ostream& WriteText(std::ostream& os, const FloatIntPair& value)
{
    os << '{';
    WriteShortest(os, value.first);
    return os << ',' << value.second << '}';
}

std::ostream& WriteText(std::ostream& os, const Math::MVector& value)
{
    os << '{';
    WriteShortest(os, value.x);
    os << ',';
    WriteShortest(os, value.y);
    os << ',';
    WriteShortest(os, value.z);
    return os << '}';
}

std::ostream& WriteText(std::ostream& os, const std::vector<float>& value) { return WriteFlat(os, value); }
std::ostream& WriteText(std::ostream& os, const std::vector<std::int32_t>& value) { return WriteFlat(os, value); }
std::ostream& WriteText(std::ostream& os, const std::vector<std::uint32_t>& value) { return WriteFlat(os, value); }
std::ostream& WriteText(std::ostream& os, const std::vector<Real>& value) { return WriteFlat(os, value); }
std::ostream& WriteText(std::ostream& os, const FloatList& value) { return WriteFlat(os, value); }

std::istream& ReadText(std::istream& is, bool& value) { return ReadNumber(is, value); }
std::istream& ReadText(std::istream& is, std::int32_t& value) { return ReadNumber(is, value); }
std::istream& ReadText(std::istream& is, std::uint32_t& value) { return ReadNumber(is, value); }
std::istream& ReadText(std::istream& is, float& value) { return ReadNumber(is, value); }
std::istream& ReadText(std::istream& is, std::string& value) { return LoadTextLine(is, value); }

// A text that does not begin with "{" leaves the value as it was and fails the stream, so that
// a caller that asks for a whole value does not take the fresh one the text never gave.
std::istream& ReadText(std::istream& is, FloatIntPair& value)
{
    if (is.get() != '{') {
        is.setstate(std::ios::failbit);
        return is;
    }
    ReadNumber(is, value.first);
    is.ignore(static_cast<std::streamsize>(MaxTextLine), ',');
    ReadNumber(is, value.second);
    if (is.get() != '}')
        is.setstate(std::ios::failbit);
    return is;
}

// As the pair; "{}" too leaves the vector as it was, and holds no three numbers.
std::istream& ReadText(std::istream& is, Math::MVector& value)
{
    if (is.get() != '{') {
        is.setstate(std::ios::failbit);
        return is;
    }
    if (is.peek() == '}') {
        is.get();
        is.setstate(std::ios::failbit);
        return is;
    }
    ReadNumber(is, value.x);
    is.get();
    ReadNumber(is, value.y);
    is.get();
    ReadNumber(is, value.z);
    if (is.get() != '}')
        is.setstate(std::ios::failbit);
    return is;
}

std::istream& ReadText(std::istream& is, std::vector<float>& value) { return ReadVectorOver(is, value); }
std::istream& ReadText(std::istream& is, std::vector<std::int32_t>& value) { return ReadVectorOver(is, value); }
std::istream& ReadText(std::istream& is, std::vector<std::uint32_t>& value) { return ReadVectorOver(is, value); }
std::istream& ReadText(std::istream& is, std::vector<Real>& value) { return ReadVectorOver(is, value); }

bool TakeOutOfRange(std::ios_base& stream)
{
    long& noted = stream.iword(OutOfRangeSlot());
    const bool was = noted != 0;
    noted = 0;
    return was;
}

std::istream& ReadText(std::istream& is, FloatList& value)
{
    value.clear();
    std::vector<float> items;
    ReadVectorOver(is, items);
    value.assign(items.begin(), items.end());
    return is;
}

}  // namespace Utilities
