#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Number parsing and formatting of the windows. Parsing never depends on the process locale:
// the decimal separator is passed in, '.' unless the caller asks for the user's one.
namespace Platform {

// Raised by the conversions below on text they cannot read; the application's catch-all
// shows its message, in the program's language as every other message.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decimal integer with optional sign and leading blanks, or hexadecimal after "$" or "0x"
// (up to 32 bits, taken as the bit pattern); anything else, or a value outside 32 bits, fails.
std::optional<std::int32_t> TryStrToInt(std::string_view text);
std::int32_t StrToInt(std::string_view text);

// [sign] digits [separator digits] [E [sign] digits], blanks allowed around; at least one digit
// in the mantissa. A value beyond the double range fails.
std::optional<double> TryStrToFloat(std::string_view text, char decimalSeparator = '.');
double StrToFloat(std::string_view text, char decimalSeparator = '.');

std::string IntToStr(std::int32_t value);

// General format: up to 15 significant digits, no trailing zeros, fixed notation while the
// value has at most 15 integer digits and is at least 1E-4 in magnitude, else "1.5E-7" form.
std::string FloatToStr(double value, char decimalSeparator = '.');

// Fixed format: the value rounded to `precision` significant digits, then written with exactly
// `digits` decimals; a value with more integer digits than `precision` falls back to general form.
std::string FloatToStrFixed(double value, int precision, int digits, char decimalSeparator = '.');

// The decimal separator of the user's locale, for texts the user reads and types.
char UserDecimalSeparator();

}  // namespace Platform
