/*
 * Tests conversions between numbers and text in both directions, mostly from tables of cases. For
 * parsing, the Try functions return an empty optional on bad text where the plain ones throw
 * EConvertError, and each case is put to both forms. Formatting is checked in a general and a
 * fixed form, with a point or a comma as separator.
 */
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/platform/NumberConversion.h"

using namespace Platform;

TEST(NumberConversion, IntegerTexts)
{
    struct Case {
        const char* Text;
        std::optional<std::int32_t> Expected;
    };
    // Decimal text must fit a signed 32-bit number, but hexadecimal may fill all 32 bits, so
    // $FFFFFFFF is -1 while 2147483648 is refused. Leading spaces are accepted, trailing ones are
    // not.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"  -17", -17},
        {"+8", 8},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$FF", 255},
        {"0x20000000", 536870912},
        {"$FFFFFFFF", -1},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"0x", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TryStrToInt(c.Text), c.Expected);
        if (c.Expected) {
            EXPECT_EQ(StrToInt(c.Text), *c.Expected);
        } else {
            EXPECT_THROW(StrToInt(c.Text), EConvertError);
        }
    }
}

TEST(NumberConversion, FloatTexts)
{
    struct Case {
        const char* Text;
        char Separator;
        std::optional<double> Expected;
    };
    // Unlike integers, these allow spaces on both sides. Only the given separator is accepted. A
    // value too small for a double becomes 0, as 1e-400 does, while one too large, 1e400, is
    // refused.
    const Case cases[] = {
        {"0.5", '.', 0.5},
        {" -2.25 ", '.', -2.25},
        {"3", '.', 3.0},
        {".5", '.', 0.5},
        {"5.", '.', 5.0},
        {"1E3", '.', 1000.0},
        {"1.5e-7", '.', 1.5e-7},
        {"+4e+2", '.', 400.0},
        {"0,5", ',', 0.5},
        {"1e-400", '.', 0.0},
        {"0,5", '.', std::nullopt},
        {"0.5", ',', std::nullopt},
        {"1e400", '.', std::nullopt},
        {"abc", '.', std::nullopt},
        {"", '.', std::nullopt},
        {".", '.', std::nullopt},
        {"1e", '.', std::nullopt},
        {"1.2.3", '.', std::nullopt},
        {"nan", '.', std::nullopt},
        {"inf", '.', std::nullopt},
        {"0x10", '.', std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " with " + c.Separator);
        EXPECT_EQ(TryStrToFloat(c.Text, c.Separator), c.Expected);
        if (!c.Expected) {
            EXPECT_THROW(StrToFloat(c.Text, c.Separator), EConvertError);
        }
    }
}

TEST(NumberConversion, ErrorMessagesQuoteTheText)
{
    try {
        StrToFloat("abc");
        // Reached only if nothing was thrown; without it a missing exception would pass unnoticed.
        FAIL();
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "«abc» не является числом");
    }
    try {
        StrToInt("x1");
        FAIL();
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "«x1» не является целым числом");
    }
}

TEST(NumberConversion, GeneralFormat)
{
    struct Case {
        double Value;
        const char* Expected;
    };
    // Values are rounded to 15 significant digits, which turns 0.1 + 0.2 into 0.3. The 16 digits
    // of 1234567890123456 no longer fit and switch to an exponent, as does 0.00001, while 0.0001
    // stays plain.
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {100.0, "100"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e20, "1E20"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {0.1 + 0.2, "0.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(FloatToStr(c.Value), c.Expected);
    }
    EXPECT_EQ(FloatToStr(0.5, ','), "0,5");
    EXPECT_EQ(StrToFloat(FloatToStr(0.5, ','), ','), 0.5);
}

TEST(NumberConversion, FixedFormat)
{
    struct Case {
        double Value;
        int Precision;
        int Digits;
        const char* Expected;
    };
    // Precision rounds to significant digits first, then Digits sets the decimals: 1.23456 at 5
    // becomes 1.2346 and is padded to 1.23460. A negative value that rounds to zero loses its
    // sign. 12345 has more whole digits than its precision of 3 and comes out complete, without
    // decimals.
    const Case cases[] = {
        {0.5, 3, 3, "0.500"},
        {1.23456, 5, 5, "1.23460"},
        {123.456, 3, 3, "123.000"},
        {0.12345, 3, 3, "0.123"},
        {-0.0001, 3, 3, "0.000"},
        {42.0, 5, 0, "42"},
        {0.0, 5, 5, "0.00000"},
        {12345.0, 3, 3, "12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(FloatToStrFixed(c.Value, c.Precision, c.Digits), c.Expected);
    }
    EXPECT_EQ(FloatToStrFixed(0.25, 3, 3, ','), "0,250");
}
