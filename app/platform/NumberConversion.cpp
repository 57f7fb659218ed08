#include "app/platform/NumberConversion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include <QLocale>
#include <QString>

namespace Platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Digits and decimal exponent of a finite non-zero value rounded to `significant` digits:
// value = d.ddd * 10^exponent, trailing zeros of the digits removed.
struct DecimalForm {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};

DecimalForm Decompose(double value, int significant)
{
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::scientific, significant - 1);
    (void)ec;  // 64 characters hold any double with up to 17 digits
    DecimalForm form;
    std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    if (!text.empty() && text.front() == '-') {
        form.Negative = true;
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (IsDigit(c))
            form.Digits.push_back(c);
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    form.Exponent);
    while (form.Digits.size() > 1 && form.Digits.back() == '0')
        form.Digits.pop_back();
    return form;
}

std::string SpecialText(double value)
{
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

void ReplaceSeparator(std::string& text, char decimalSeparator)
{
    for (char& c : text)
        if (c == '.')
            c = decimalSeparator;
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
    bool hex = false;
    if (!text.empty() && text.front() == '$') {
        hex = true;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (char c : text) {
        const int digit = hex ? HexDigit(c) : (IsDigit(c) ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (hex) {
        const auto bits = static_cast<std::uint32_t>(magnitude);
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    if (negative) {
        if (magnitude > 2147483648ull)
            return std::nullopt;
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    }
    if (magnitude > 2147483647ull)
        return std::nullopt;
    return static_cast<std::int32_t>(magnitude);
}

std::int32_t StrToInt(std::string_view text)
{
    if (const auto value = TryStrToInt(text))
        return *value;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::optional<double> TryStrToFloat(std::string_view text, char decimalSeparator)
{
    text = TrimBlanks(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t intBegin = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    const std::string_view intDigits = text.substr(intBegin, i - intBegin);
    std::string_view fracDigits;
    if (i < text.size() && text[i] == decimalSeparator) {
        const std::size_t fracBegin = ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        fracDigits = text.substr(fracBegin, i - fracBegin);
    }
    if (intDigits.empty() && fracDigits.empty())
        return std::nullopt;
    std::string_view expDigits;
    bool expNegative = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            expNegative = text[i++] == '-';
        const std::size_t expBegin = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        expDigits = text.substr(expBegin, i - expBegin);
        if (expDigits.empty())
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;

    std::string normal;
    normal.reserve(text.size() + 4);
    normal.append(intDigits.empty() ? std::string_view("0") : intDigits);
    normal.push_back('.');
    normal.append(fracDigits.empty() ? std::string_view("0") : fracDigits);
    if (!expDigits.empty()) {
        normal.push_back('e');
        if (expNegative)
            normal.push_back('-');
        normal.append(expDigits);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (end != normal.data() + normal.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Only a value too large fails; one too small to hold reads as zero.
        std::int64_t exponent = 0;
        for (char c : expDigits)
            exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1000000);
        if (expNegative)
            exponent = -exponent;
        const std::size_t firstNonZero = intDigits.find_first_not_of('0');
        std::int64_t magnitude = 0;
        if (firstNonZero != std::string_view::npos) {
            magnitude = static_cast<std::int64_t>(intDigits.size() - firstNonZero);
        } else {
            const std::size_t fracNonZero = fracDigits.find_first_not_of('0');
            magnitude = fracNonZero == std::string_view::npos
                            ? 0
                            : -static_cast<std::int64_t>(fracNonZero);
        }
        if (exponent + magnitude > 0)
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
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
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
    const DecimalForm form = Decompose(value, 15);
    std::string text = form.Negative ? "-" : "";
    const int integerDigits = form.Exponent + 1;
    const int count = static_cast<int>(form.Digits.size());
    if (integerDigits > 15 || integerDigits < -3) {
        text.push_back(form.Digits[0]);
        if (count > 1) {
            text.push_back('.');
            text.append(form.Digits, 1);
        }
        text.push_back('E');
        text += std::to_string(form.Exponent);
    } else if (integerDigits > 0) {
        for (int k = 0; k < integerDigits; ++k)
            text.push_back(k < count ? form.Digits[static_cast<std::size_t>(k)] : '0');
        if (count > integerDigits) {
            text.push_back('.');
            text.append(form.Digits, static_cast<std::size_t>(integerDigits));
        }
    } else {
        text += "0.";
        text.append(static_cast<std::size_t>(-integerDigits), '0');
        text += form.Digits;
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
        const DecimalForm form = Decompose(value, precision);
        if (form.Exponent + 1 > precision)
            return FloatToStr(value, decimalSeparator);
        std::string text = form.Negative ? "-" : "";
        text.push_back(form.Digits[0]);
        text.push_back('.');
        text.append(form.Digits, 1);
        text.push_back('e');
        text += std::to_string(form.Exponent);
        std::from_chars(text.data(), text.data() + text.size(), rounded);
    }
    std::array<char, 400> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded,
                                         std::chars_format::fixed, digits);
    (void)ec;  // at most 17 integer digits and 18 decimals
    std::string text(buffer.data(), end);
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
