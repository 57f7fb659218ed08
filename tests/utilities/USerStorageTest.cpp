/*
 * Checks the byte form in which values are saved and how reads behave when bytes are missing.
 * Values are streamed into a byte queue and either compared byte by byte or read back in the same
 * order. Damaged input is pushed as raw bytes, to show what a target holds after a short read and
 * that the queue marks such a read once. The last part ties SameForm to the encoding: two values
 * count as the same exactly when their bytes are equal.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "utilities/USerStorage.h"

namespace {

using Utilities::FloatIntPair;
using Utilities::FloatList;
using Utilities::Real;
using Utilities::ser::USerStorage;

// Empties the queue it reads, so it can be called once per encoded value.
std::vector<int> Bytes(USerStorage& q)
{
    std::vector<int> out;
    while (!q.Empty()) {
        out.push_back(q.Front());
        q.Pop();
    }
    return out;
}

template <typename T>
std::vector<int> Encode(const T& value)
{
    USerStorage q;
    q << value;
    return Bytes(q);
}

void PushBytes(USerStorage& q, std::vector<int> bytes)
{
    for (int b : bytes)
        q.Push(static_cast<unsigned char>(b));
}

TEST(USerStorage, EncodingsAreByteExact)
{
    EXPECT_EQ(Encode(true), (std::vector<int>{1}));
    EXPECT_EQ(Encode('A'), (std::vector<int>{65}));
    EXPECT_EQ(Encode(1.0f), (std::vector<int>{0, 0, 128, 63}));
    EXPECT_EQ(Encode(std::int32_t{-1}), (std::vector<int>{255, 255, 255, 255}));
    // Numbers go out low byte first, so 0x01020304 starts with 4.
    EXPECT_EQ(Encode(std::uint32_t{0x01020304}), (std::vector<int>{4, 3, 2, 1}));
    // Strings and lists put a four-byte count before their contents, here 3 and then the three
    // characters.
    EXPECT_EQ(Encode(std::string("abc")), (std::vector<int>{3, 0, 0, 0, 97, 98, 99}));
    EXPECT_EQ(Encode(Real{}), (std::vector<int>{0, 0, 0, 0}));
    // The outer count 1 is followed by the inner count 0, so an empty inner list still takes four
    // bytes.
    EXPECT_EQ(Encode(std::vector<Real>{Real{}}), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Encode(FloatIntPair{1.0f, 2}), (std::vector<int>{0, 0, 128, 63, 2, 0, 0, 0}));
    // The size is fixed, so there is no count: three floats of four bytes each.
    EXPECT_EQ(Encode(Math::MVector{1, 0, 0}).size(), 12u);
    EXPECT_EQ(Encode(FloatList{1.0f}), (std::vector<int>{1, 0, 0, 0, 0, 0, 128, 63}));
}

TEST(USerStorage, EveryTypeRoundTrips)
{
    USerStorage q;
    const std::vector<Real> nested{{1, 2}, {}, {3}};
    q << true << std::int32_t{-7} << std::uint32_t{9} << 2.5f << std::string("Имя") << FloatIntPair{0.5f, 3}
      << Math::MVector{1, 2, 3} << Real{4, 5} << std::vector<std::int32_t>{-1} << std::vector<std::uint32_t>{8}
      << nested << FloatList{6, 7};
    bool b = false;
    std::int32_t i = 0;
    std::uint32_t u = 0;
    float f = 0;
    std::string s;
    FloatIntPair p;
    Math::MVector v;
    Real r;
    std::vector<std::int32_t> vi;
    std::vector<std::uint32_t> vu;
    std::vector<Real> vr;
    FloatList l;
    // The bytes carry values and counts but no types, so the reads must follow the order of the
    // writes exactly; one wrong type would shift everything after it.
    q >> b >> i >> u >> f >> s >> p >> v >> r >> vi >> vu >> vr >> l;
    EXPECT_TRUE(b);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(u, 9u);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(s, "Имя");
    EXPECT_EQ(p, (FloatIntPair{0.5f, 3}));
    EXPECT_EQ(v, (Math::MVector{1, 2, 3}));
    EXPECT_EQ(r, (Real{4, 5}));
    EXPECT_EQ(vi, (std::vector<std::int32_t>{-1}));
    EXPECT_EQ(vu, (std::vector<std::uint32_t>{8}));
    EXPECT_EQ(vr, nested);
    EXPECT_EQ(l, (FloatList{6, 7}));
    EXPECT_TRUE(q.Empty());
}

TEST(USerStorage, ShortQueueReads)
{
    USerStorage q;
    Real r{1, 2};
    q >> r;
    EXPECT_EQ(r, (Real{1, 2}));   // the count cannot be read: the vector stays as it is

    std::string s = "old";
    // Unlike the vector above, a string or a FloatList loses its old contents even when the count
    // cannot be read.
    q >> s;
    EXPECT_EQ(s, "");
    FloatList l{1};
    q >> l;
    EXPECT_TRUE(l.empty());

    std::int32_t n = 0x11223344;
    PushBytes(q, {0xAA, 0xBB});
    // 0xAA replaces the lowest byte 0x44 and 0xBB replaces 0x33, while the upper half 0x1122 stays
    // from before.
    q >> n;
    EXPECT_EQ(n, 0x1122BBAA);   // only the two low-order bytes arrived
}

// Every read that ran out of bytes, or met a count the bytes left cannot fill, says so once;
// a whole read says nothing.
TEST(USerStorage, AShortReadIsMarked)
{
    struct Case {
        const char* What;
        std::vector<int> Bytes;
        bool (*Read)(USerStorage&);
        bool Short;
    };
    // These lambdas must not capture anything, as only then do they convert to the plain function
    // pointer in Case. Each one reads a value and hands back the mark that the read left.
    auto readInt = [](USerStorage& q) { std::int32_t v = 0; q >> v; return q.TakeShortRead(); };
    auto readBool = [](USerStorage& q) { bool v = false; q >> v; return q.TakeShortRead(); };
    auto readString = [](USerStorage& q) { std::string v; q >> v; return q.TakeShortRead(); };
    auto readReal = [](USerStorage& q) { Real v; q >> v; return q.TakeShortRead(); };
    auto readList = [](USerStorage& q) { FloatList v; q >> v; return q.TakeShortRead(); };
    auto readNested = [](USerStorage& q) { std::vector<Real> v; q >> v; return q.TakeShortRead(); };
    auto readVector = [](USerStorage& q) { Math::MVector v; q >> v; return q.TakeShortRead(); };
    // In "nested, inner cut" the outer list claims one element and the inner one claims two
    // floats, but the bytes hold just one. A shortage inside an element must mark the whole read.
    const Case cases[] = {
        {"int, whole", {1, 0, 0, 0}, readInt, false},
        {"int, two bytes", {1, 0}, readInt, true},
        {"bool, empty", {}, readBool, true},
        {"bool, whole", {1}, readBool, false},
        {"string, whole", {1, 0, 0, 0, 'x'}, readString, false},
        {"string, cut", {2, 0, 0, 0, 'x'}, readString, true},
        {"vector, whole", {1, 0, 0, 0, 0, 0, 128, 63}, readReal, false},
        {"vector, count cut", {1, 0}, readReal, true},
        {"vector, claims 2^32 - 1", {255, 255, 255, 255, 0, 0, 128, 63, 0, 0, 0, 64}, readReal, true},
        {"list, claims 2^32 - 1", {255, 255, 255, 255, 0, 0, 128, 63, 0, 0, 0, 64}, readList, true},
        {"nested, inner cut", {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 128, 63}, readNested, true},
        {"MVector, eight bytes", {0, 0, 0, 0, 0, 0, 0, 0}, readVector, true},
    };
    for (const Case& c : cases) {
        USerStorage q;
        PushBytes(q, c.Bytes);
        EXPECT_EQ(c.Read(q), c.Short) << c.What;
        // Taking the mark also clears it, so asking a second time gives false even after a short
        // read.
        EXPECT_FALSE(q.TakeShortRead()) << c.What;
    }
}

TEST(USerStorage, ClaimedCountIsNotTrusted)
{
    USerStorage q;
    PushBytes(q, {255, 255, 255, 255, 0, 0, 128, 63});   // four billion floats claimed, one there
    Real r;
    q >> r;
    EXPECT_EQ(r, (Real{1.0f}));

    // The count claims 2147483647 characters and one follows; the string gets that one instead of
    // room for all of them.
    PushBytes(q, {255, 255, 255, 127, 'x'});
    std::string s;
    q >> s;
    EXPECT_EQ(s, "x");

    // The four bytes behind the huge outer count form one inner count of 0, so exactly one empty
    // vector is read before the bytes run out.
    PushBytes(q, {255, 255, 255, 255, 0, 0, 0, 0});
    std::vector<Real> nested;
    q >> nested;
    EXPECT_EQ(nested.size(), 1u);

    // A count with nothing at all behind it gives an empty list and still uses up its own four
    // bytes.
    PushBytes(q, {200, 0, 0, 0});
    FloatList l;
    q >> l;
    EXPECT_TRUE(l.empty());
    EXPECT_TRUE(q.Empty());
}

TEST(USerStorage, VectorIsReadOverItsOldContents)
{
    USerStorage q;
    q << Real{7};
    // The target starts out longer than the saved vector, so the read has to drop the surplus
    // elements and not just overwrite the first.
    Real r{1, 2, 3};
    q >> r;
    EXPECT_EQ(r, (Real{7}));
}

// Equal saved forms and equal values by SameForm are one thing, for every type that is saved.
template <typename T>
void ExpectSameFormMatchesBytes(const std::vector<T>& values)
{
    // Each value is also compared with itself, which matters for NaN: it is unequal to itself by
    // ==, yet its bytes are the same, so SameForm must say true.
    for (const T& a : values) {
        for (const T& b : values) {
            EXPECT_EQ(Utilities::ser::SameForm(a, b), Encode(a) == Encode(b));
        }
    }
}

TEST(USerStorage, SameFormIsEqualBytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ExpectSameFormMatchesBytes<bool>({false, true});
    ExpectSameFormMatchesBytes<char>({'a', 'b', '\0'});
    ExpectSameFormMatchesBytes<std::int32_t>({0, -1, 1, INT32_MIN});
    ExpectSameFormMatchesBytes<std::uint32_t>({0u, 1u, UINT32_MAX});
    // 0.0f and -0.0f are equal by == but differ in the sign bit, so they are different forms.
    // 1e-45f becomes the smallest denormal, which must not be taken for zero.
    ExpectSameFormMatchesBytes<float>({0.0f, -0.0f, 1.0f, nan, -nan, inf, -inf, 1e-45f});
    // The explicit length keeps the null character in the string, so it differs from "a" in count
    // and contents.
    ExpectSameFormMatchesBytes<std::string>({"", "a", "ab", std::string("a\0", 2)});
    ExpectSameFormMatchesBytes<FloatIntPair>({{0.0f, 1}, {-0.0f, 1}, {0.0f, 2}, {nan, 1}});
    ExpectSameFormMatchesBytes<Math::MVector>({{0, 0, 0}, {0, -0.0f, 0}, {1, 2, 3}, {nan, 0, 0}});
    ExpectSameFormMatchesBytes<std::vector<float>>({{}, {0.0f}, {-0.0f}, {0.0f, 0.0f}, {nan}});
    ExpectSameFormMatchesBytes<std::vector<std::int32_t>>({{}, {0}, {1}, {0, 1}});
    ExpectSameFormMatchesBytes<std::vector<std::uint32_t>>({{}, {0u}, {1u}, {1u, 0u}});
    ExpectSameFormMatchesBytes<std::vector<Real>>({{}, {{}}, {{0.0f}}, {{-0.0f}}, {{}, {}}});
    ExpectSameFormMatchesBytes<FloatList>({{}, {0.0f}, {-0.0f}, {1.0f, 2.0f}});
}

}  // namespace
