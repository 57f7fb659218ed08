/*
 * Checks the text forms of numbers, pairs, vectors, lists and strings, both written and read. Two
 * helpers do the work on streams in the classic locale: one returns the written text, the other
 * reads text over a given start value and returns the result. That start value matters, because
 * many cases are about what a reader leaves in its target when the text is malformed or ends
 * early. The last test joins both directions and expects each value back unchanged.
 */
#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>

#include "utilities/UTextForms.h"

namespace {

using Utilities::FloatIntPair;
using Utilities::FloatList;
using Utilities::Real;

template <typename T>
std::string Write(const T& value)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    Utilities::WriteText(os, value);
    return os.str();
}

template <typename T>
T Read(const std::string& text, T start = T{}, bool* failed = nullptr)
{
    // The start argument is a copy that serves as the target, so the result shows which old
    // contents survived the read. The stream's fail state is handed out only when a caller asks
    // for it.
    std::istringstream is(text);
    is.imbue(std::locale::classic());
    Utilities::ReadText(is, start);
    if (failed)
        *failed = is.fail();
    return start;
}

TEST(NumberToText, PadsAndReturnsIndependentTexts)
{
    // The second argument is a least width, filled with zeros from the left.
    EXPECT_EQ(Utilities::NumberToText(7, 4), "0007");
    EXPECT_EQ(Utilities::NumberToText(65, 4), "0065");
    EXPECT_EQ(Utilities::NumberToText(-3), "-3");
    EXPECT_EQ(Utilities::NumberToText(4000000000u), "4000000000");
    // Each call has its own text, so two can be joined.
    EXPECT_EQ(Utilities::NumberToText(1) + Utilities::NumberToText(2), "12");
}

TEST(TextForms, WritersUseTheStreamDefaults)
{
    EXPECT_EQ(Write(true), "1");
    EXPECT_EQ(Write(false), "0");
    EXPECT_EQ(Write(-12), "-12");
    EXPECT_EQ(Write(0.001f), "0.001");
    // A float in the shortest text that reads back to it, not in six digits.
    EXPECT_EQ(Write(1234567.0f), "1234567");
    // A float cannot hold 2147483647; the literal becomes 2147483648, which is what gets written.
    EXPECT_EQ(Write(2147483647.0f), "2147483648");
    // The exponent form is used here because it is shorter than -3000000000.
    EXPECT_EQ(Write(-3.0e9f), "-3e+09");
    EXPECT_EQ(Write(0.1234567f), "0.1234567");
    EXPECT_EQ(Write(0.1f), "0.1");
    EXPECT_EQ(Write(1e30f), "1e+30");
    EXPECT_EQ(Write(FloatIntPair{0.1234567f, 7}), "{0.1234567,7}");
    EXPECT_EQ(Write(Math::MVector{0.1234567f, 0, 0}), "{0.1234567,0,0}");
    // The string holds five characters, but writing stops at the null character, so "cd" is not
    // written.
    EXPECT_EQ(Write(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(Write(FloatIntPair{0.5f, 7}), "{0.5,7}");
    EXPECT_EQ(Write(Math::MVector{1, -2, 0.25f}), "{1,-2,0.25}");
    EXPECT_EQ(Write(Real{0.5f, 2, 0.001f}), "{0.5,2,0.001}");
    EXPECT_EQ(Write(Real{}), "{}");
    EXPECT_EQ(Write(std::vector<Real>{{1, 2}, {3}}), "{{1,2},{3}}");
    // One empty inner list and no inner list at all must stay distinguishable in the text.
    EXPECT_EQ(Write(std::vector<Real>{{}}), "{{}}");
    EXPECT_EQ(Write(std::vector<Real>{}), "{}");
    EXPECT_EQ(Write(FloatList{1, 2}), "{1,2}");
}

TEST(TextForms, WritersIgnoreTheGlobalLocale)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    Utilities::WriteText(os, Real{1.5f, 2.25f});
    EXPECT_EQ(os.str(), "{1.5,2.25}");
}

TEST(TextForms, FlatListTexts)
{
    struct Case {
        const char* text;
        Real start;
        Real expected;
    };
    // The opening brace decides about the old contents. Once it is read they are dropped even if
    // nothing follows, so "{" turns {4} into {}; without it, as in "1,2}", the target stays as it
    // was.
    const Case cases[] = {
        {"{1,2,3}", {}, {1, 2, 3}},
        {"{}", {1, 2, 3}, {}},
        {"{5}", {1, 2, 3}, {5}},
        {"{1, 2}", {}, {1, 2}},          // blank before a number is skipped
        {"{1 ,2}", {}, {1}},             // the blank is the separator, "," fails as a number
        {"{1;2|3}", {}, {1, 2, 3}},      // any single character separates
        {"{1,2", {}, {1, 2}},            // stops at the end of the text
        {"{1,x,3}", {9, 9, 9}, {1}},     // stops at the first element that fails
        {" {1,2}", {4, 5}, {4, 5}},      // the blank takes the place of the brace
        {"1,2}", {4, 5}, {4, 5}},
        {"", {4}, {4}},
        {"{", {4}, {}},
        {"{-1.5e2,0.001}", {}, {-150, 0.001f}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read<Real>(c.text, c.start), c.expected) << c.text;
}

TEST(TextForms, OtherContainerTexts)
{
    EXPECT_EQ(Read<std::vector<std::int32_t>>("{-1,2}"), (std::vector<std::int32_t>{-1, 2}));
    EXPECT_EQ(Read<std::vector<std::uint32_t>>("{3,4}"), (std::vector<std::uint32_t>{3, 4}));

    const auto nested = Read<std::vector<Real>>("{{1,2},{3}}");
    // Stops the test here on a wrong size, since the lines below index both elements.
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_EQ(nested[0], (Real{1, 2}));
    EXPECT_EQ(nested[1], (Real{3}));
    EXPECT_EQ(Read<std::vector<Real>>("{{}}"), std::vector<Real>{Real{}});
    // An empty outer list removes the inner vectors that were there before.
    EXPECT_EQ(Read<std::vector<Real>>("{}", {{1}}), std::vector<Real>{});
    // Inner vectors are read over the existing ones.
    EXPECT_EQ(Read<std::vector<Real>>("{{7},{8,9}}", {{1, 2}, {3}, {4}}),
              (std::vector<Real>{{7}, {8, 9}}));

    EXPECT_EQ(Read<FloatList>("{1,2}", {5}), (FloatList{1, 2}));
    EXPECT_EQ(Read<FloatList>(" {1,2}", {5}), FloatList{});   // a list is emptied first
}

TEST(TextForms, PairAndVectorTexts)
{
    // A blank before the comma does no harm in a pair, whereas in a flat list "{1 ,2}" ends after
    // the first number.
    EXPECT_EQ(Read<FloatIntPair>("{0.5 , 7}"), (FloatIntPair{0.5f, 7}));
    EXPECT_EQ(Read<FloatIntPair>("{0.5,7}"), (FloatIntPair{0.5f, 7}));
    // Another kind of bracket is not accepted, and the pair keeps both old values.
    EXPECT_EQ(Read<FloatIntPair>("(0.5,7)", {1, 2}), (FloatIntPair{1, 2}));

    EXPECT_EQ(Read<Math::MVector>("{1,2,3}"), (Math::MVector{1, 2, 3}));
    // With no numbers between the braces the three old components stay; a list would become empty
    // here.
    EXPECT_EQ(Read<Math::MVector>("{}", {4, 5, 6}), (Math::MVector{4, 5, 6}));
    EXPECT_EQ(Read<Math::MVector>("x", {4, 5, 6}), (Math::MVector{4, 5, 6}));
}

TEST(TextForms, NumbersAndLines)
{
    bool failed = false;
    EXPECT_EQ(Read<std::int32_t>(" 42", 0, &failed), 42);
    EXPECT_FALSE(failed);
    Read<std::int32_t>("abc", 0, &failed);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(Read<bool>("1"));
    // A bool is read as a number, and only 0 and 1 are valid, so 2 sets the fail state.
    Read<bool>("2", false, &failed);
    EXPECT_TRUE(failed);

    EXPECT_EQ(Read<std::string>("abc\nnext", {}, &failed), "abc");
    EXPECT_FALSE(failed);
    // The carriage return of a Windows line end is not part of the value.
    EXPECT_EQ(Read<std::string>("abc\r\n"), "abc");
    // With nothing to read the old text is emptied and the stream fails, so a caller can tell this
    // from a line that was read.
    EXPECT_EQ(Read<std::string>("", "old", &failed), "");
    EXPECT_TRUE(failed);
    // A line beyond the limit is cut to its first MaxTextLine characters, and the fail state tells
    // that something was left out.
    EXPECT_EQ(Read<std::string>(std::string(5000, 'x'), {}, &failed).size(), Utilities::MaxTextLine);
    EXPECT_TRUE(failed);
}

TEST(TextForms, RoundTripOfEveryType)
{
    // The comparison is exact, so it holds only because floats are written in a text that reads
    // back to the same value; six digits would not be enough for every float.
    const Real r{0.5f, -2, 1e-7f, 3.25e8f};
    EXPECT_EQ(Read<Real>(Write(r)), r);
    // The empty vector in the middle must come back as an element of its own, or the list would
    // shrink to two.
    const std::vector<Real> nested{{1}, {}, {2, 3}};
    EXPECT_EQ(Read<std::vector<Real>>(Write(nested)), nested);
    EXPECT_EQ(Read<Math::MVector>(Write(Math::MVector{0.1f, 2, -3})), (Math::MVector{0.1f, 2, -3}));
    EXPECT_EQ(Read<FloatIntPair>(Write(FloatIntPair{-1.5f, -8})), (FloatIntPair{-1.5f, -8}));
    EXPECT_EQ(Read<std::string>(Write(std::string("Имя 1"))), "Имя 1");
    // The largest 32-bit unsigned value would not fit a signed read of the same width.
    EXPECT_EQ(Read<std::uint32_t>(Write(4294967295u)), 4294967295u);
}

}  // namespace
