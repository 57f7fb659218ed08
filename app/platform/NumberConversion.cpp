#include "app/platform/NumberConversion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include <QLocale>
#include <QString>

namespace Platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The whole text as one number of the type, or nothing.
template <typename T>
std::optional<T> ParseWhole(std::string_view text, int base = 10)
{
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// from_chars gives no value on underflow as on overflow: only a value too large fails, one too
// small to hold reads as zero. The text is digits with a '.' and an optional exponent.
bool TooLarge(std::string_view text)
{
    const std::size_t e = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = text.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix(1);
        // An exponent beyond the range of long long is far beyond any double either way.
        exponent = ParseWhole<long long>(digits).value_or(1000000);
        if (negative)
            exponent = -exponent;
    }
    // The power of ten of the first significant digit, plus one.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos)
        return false;
    const long long magnitude = first < point ? static_cast<long long>(point - first)
                                              : -static_cast<long long>(first - point - 1);
    return exponent + magnitude > 0;
}

std::string SpecialText(double value)
{
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

void ReplaceSeparator(std::string& text, char decimalSeparator)
{
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
}

std::string ToChars(double value, std::chars_format format, int precision)
{
    // Fixed form holds at most 17 integer digits here and 18 decimals.
    std::array<char, 400> buffer{};
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    (void)ec;
    return std::string(buffer.data(), end);
}

}  // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.starts_with('$') || (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X")))) {
        // Hexadecimal is the bit pattern of the 32 bits.
        const auto bits = ParseWhole<std::uint32_t>(text.substr(text.front() == '$' ? 1 : 2), 16);
        if (!bits)
            return std::nullopt;
        return static_cast<std::int32_t>(negative ? 0u - *bits : *bits);
    }
    // A sign of its own would be a second one; from_chars reads the magnitude without it.
    if (text.empty() || !IsDigit(text.front()))
        return std::nullopt;
    const auto magnitude = ParseWhole<std::uint32_t>(text);
    if (!magnitude || *magnitude > (negative ? 2147483648u : 2147483647u))
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*magnitude)
                                              : static_cast<std::int64_t>(*magnitude));
}

std::int32_t StrToInt(std::string_view text)
{
    if (const auto value = TryStrToInt(text))
        return *value;
    throw EConvertError("«" + std::string(text) + "» не является целым числом");
}

std::optional<double> TryStrToFloat(std::string_view text, char decimalSeparator)
{
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Only digits and the separator may begin the number: from_chars would also take "inf"
    // and "nan", and a '.' is no separator of a user who writes ','.
    if (text.empty() || !(IsDigit(text.front()) || text.front() == decimalSeparator) ||
        (decimalSeparator != '.' && text.find('.') != std::string_view::npos))
        return std::nullopt;
    std::string normal(text);
    std::replace(normal.begin(), normal.end(), decimalSeparator, '.');
    double value = 0;
    const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (end != normal.data() + normal.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        if (TooLarge(normal))
            return std::nullopt;
        value = 0.0;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

double StrToFloat(std::string_view text, char decimalSeparator)
{
    if (const auto value = TryStrToFloat(text, decimalSeparator))
        return *value;
    throw EConvertError("«" + std::string(text) + "» не является числом");
}

std::string IntToStr(std::int32_t value)
{
    return std::to_string(value);
}

std::string FloatToStr(double value, char decimalSeparator)
{
    if (!std::isfinite(value))
        return SpecialText(value);
    if (value == 0)
        return "0";
    // The general form of 15 digits switches to an exponent where this format does; only the
    // exponent is written the other way, "E-5" in place of "e-05".
    std::string text = ToChars(value, std::chars_format::general, 15);
    const std::size_t e = text.find('e');
    if (e != std::string::npos) {
        const int exponent = ParseWhole<int>(std::string_view(text).substr(
                                 e + (text[e + 1] == '+' ? 2 : 1)))
                                 .value_or(0);
        text.resize(e);
        text += 'E';
        text += std::to_string(exponent);
    }
    ReplaceSeparator(text, decimalSeparator);
    return text;
}

std::string FloatToStrFixed(double value, int precision, int digits, char decimalSeparator)
{
    if (!std::isfinite(value))
        return SpecialText(value);
    precision = std::clamp(precision, 1, 17);
    digits = std::clamp(digits, 0, 18);
    double rounded = 0;
    if (value != 0) {
        const std::string scientific = ToChars(value, std::chars_format::scientific, precision - 1);
        const std::size_t e = scientific.find('e');
        const std::string_view exponent = std::string_view(scientific).substr(e + 1);
        if (ParseWhole<int>(exponent.substr(exponent.front() == '+' ? 1 : 0)).value_or(0) + 1 >
            precision)
            return FloatToStr(value, decimalSeparator);
        std::from_chars(scientific.data(), scientific.data() + scientific.size(), rounded);
    }
    std::string text = ToChars(rounded, std::chars_format::fixed, digits);
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    ReplaceSeparator(text, decimalSeparator);
    return text;
}

char UserDecimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    if (point.size() == 1 && point[0].unicode() < 0x80)
        return static_cast<char>(point[0].unicode());
    return '.';
}

}  // namespace Platform
