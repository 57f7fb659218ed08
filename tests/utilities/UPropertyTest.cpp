/*
 * Checks how properties pass values to their owner's setters, and how they save and load as text
 * and as bytes. The test owner counts its setter calls and refuses some values, so a test can tell
 * a skipped setter from a refusing one: the first leaves the counter alone, the second raises it
 * but leaves the value. Text goes through string streams in the classic locale, binary data
 * through a byte queue that one property fills and another reads. Short queues are built byte by
 * byte to show that a partial value changes nothing.
 */
#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "utilities/UProperty.h"

namespace {

using Utilities::Real;
using Utilities::UCProperty;
using Utilities::UProperty;
using Utilities::UVProperty;
using Utilities::ser::USerStorage;

// An owner whose setters count their calls and accept positive values only.
class Owner {
public:
    // GetOwnerTypeName gives this text with " *" behind it.
    static constexpr std::string_view TypeName = "GLIMO::NTestOwner";

    int SetterCalls = 0;
    int WholeSetterCalls = 0;
    // Backs LiveValue: the setter writes it and the getter reads it, so a test can also look at it
    // without going through the property.
    std::uint32_t Live = 0;

    bool SetCount(std::int32_t v) { ++SetterCalls; return v > 0; }
    bool SetName(const std::string& v) { ++SetterCalls; return !v.empty(); }
    bool SetLive(std::uint32_t v) { ++SetterCalls; if (v > 100) return false; Live = v; return true; }
    std::uint32_t GetLive() const { return Live; }
    bool CheckElement(float v) { ++SetterCalls; return v >= 0; }
    bool SetWhole(const Real& v) { ++WholeSetterCalls; return v.size() < 3; }

    UProperty<std::int32_t, Owner> Count{this, &Owner::SetCount};
    UProperty<std::string, Owner> Name{this, &Owner::SetName};
    UProperty<float, Owner> Free{this, nullptr};
    UVProperty<std::uint32_t, Owner> LiveValue{this, &Owner::SetLive, &Owner::GetLive};
    // Checked and Whole hold the same container type; the parameter of the function decides the
    // check. One that takes a float is asked about elements, one that takes a Real about the
    // container as a whole.
    UCProperty<Real, Owner> Checked{this, &Owner::CheckElement};
    UCProperty<Real, Owner> Whole{this, &Owner::SetWhole};
};

// A second class that declares a property served by Owner's functions.
class Declarer {
public:
    static constexpr std::string_view TypeName = "GLIMO::NDeclarer";
    explicit Declarer(Owner* o) : Borrowed(o, &Owner::SetCount) {}
    UProperty<std::int32_t, Owner> Borrowed;
};

// The classic locale keeps the decimal point a "." with no digit grouping, whatever global locale
// is set.
std::string SaveText(const Utilities::UIProperty& p)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    p.SaveText(os);
    return os.str();
}

void LoadText(Utilities::UIProperty& p, const std::string& text)
{
    std::istringstream is(text);
    is.imbue(std::locale::classic());
    p.LoadText(is);
}

TEST(UProperty, EqualValueSkipsTheSetterAndRefusalKeepsTheOld)
{
    Owner o;
    o.Count = 5;
    EXPECT_EQ(o.Count.Get(), 5);
    EXPECT_EQ(o.SetterCalls, 1);
    o.Count = 5;
    EXPECT_EQ(o.SetterCalls, 1);
    // The counter rises to 2, so the setter was asked and said no; the 5 stays.
    o.Count = -1;
    EXPECT_EQ(o.SetterCalls, 2);
    EXPECT_EQ(o.Count.Get(), 5);
    EXPECT_EQ(SaveText(o.Count), "5");

    o.Name = std::string("N");
    o.Name = std::string();
    EXPECT_EQ(o.Name.Get(), "N");
}

TEST(UProperty, WithoutSetterOrOwnerEveryValueIsTaken)
{
    Owner o;
    o.Free = -3.5f;
    EXPECT_EQ(o.Free.Get(), -3.5f);
    // SetCount would refuse -9, but there is no owner to call it on, so the value is stored
    // unchecked.
    UProperty<std::int32_t, Owner> orphan(nullptr, &Owner::SetCount);
    orphan = -9;
    EXPECT_EQ(orphan.Get(), -9);
}

TEST(UProperty, CompoundOperatorsBypassTheSetter)
{
    Owner o;
    o.Count = 2;
    o.SetterCalls = 0;
    // From 2 the steps give 5, 6 and 12, and the subtraction below gives -8, all with the call
    // counter still at 0.
    o.Count += 3;
    ++o.Count;
    o.Count.Value() *= 2;
    EXPECT_EQ(o.Count.Get(), 12);
    o.Count -= 20;   // negative: a setter would have refused it
    EXPECT_EQ(o.Count.Get(), -8);
    // The property already holds -8, so this assignment skips the setter as well and the counter
    // stays at 0.
    o.Count = -8;
    EXPECT_EQ(o.SetterCalls, 0);
    EXPECT_TRUE(o.Count < 0);
    EXPECT_EQ(-o.Count, 8);
    EXPECT_EQ(o.Count * o.Count, 64);
    EXPECT_FALSE(!o.Count);
}

TEST(UProperty, AssigningAnotherPropertyGoesThroughTheSetter)
{
    Owner a, b;
    a.Count = 4;
    // Only the value crosses over: b's own setter judges it and b's counter rises, while b stays
    // tied to its own owner.
    b.Count = a.Count;
    EXPECT_EQ(b.Count.Get(), 4);
    EXPECT_EQ(b.SetterCalls, 1);
}

TEST(UVProperty, SetterRunsAlsoForTheValueItHas)
{
    Owner o;
    o.LiveValue = 7u;
    o.LiveValue = 7u;
    EXPECT_EQ(o.SetterCalls, 2);
    EXPECT_EQ(o.LiveValue.Get(), 7u);
    // The setter refuses values above 100 before it touches Live, so the getter still gives 7.
    o.LiveValue = 500u;
    EXPECT_EQ(o.LiveValue.Get(), 7u);

    UVProperty<std::uint32_t, Owner> noOwner(nullptr, &Owner::SetLive, &Owner::GetLive);
    EXPECT_EQ(noOwner.Get(), 0u);
    noOwner = 3u;   // nothing happens
    // Without a getter there is nothing to ask, so Get falls back to an empty value even though an
    // owner is set.
    UVProperty<Real, Owner> noGetter(&o, &Owner::SetWhole, nullptr);
    EXPECT_TRUE(noGetter.Get().empty());
}

TEST(UCProperty, ElementCheckJudgesEachElement)
{
    Owner o;
    o.Checked = Real{1, 2};
    EXPECT_EQ(o.Checked.Get(), (Real{1, 2}));
    // One refused element refuses the whole assignment: 3 passes and -1 does not, so nothing of
    // the new list is stored.
    o.Checked = Real{3, -1, 4};
    EXPECT_EQ(o.Checked.Get(), (Real{1, 2}));
    // An empty container has no element that could be refused, so it is taken.
    o.Checked = Real{};
    EXPECT_TRUE(o.Checked.Get().empty());
    EXPECT_EQ(o.WholeSetterCalls, 0);
}

TEST(UCProperty, WholeSetterJudgesTheContainer)
{
    Owner o;
    o.Whole = Real{1, 2};
    // SetWhole accepts fewer than three elements, so this list is refused as a whole and {1, 2}
    // stays.
    o.Whole = Real{1, 2, 3};
    EXPECT_EQ(o.Whole.Get(), (Real{1, 2}));
    EXPECT_EQ(o.WholeSetterCalls, 2);
    // Indexing reaches into the held container, so a single element can be changed in place.
    o.Whole[1] = 9;
    EXPECT_EQ(o.Whole.Value(), (Real{1, 9}));
}

TEST(UIProperty, TextLoadAssignsWhatTheReaderLeft)
{
    Owner o;
    o.Whole = Real{1, 2};
    LoadText(o.Whole, "{}");
    EXPECT_TRUE(o.Whole.Get().empty());
    o.Whole = Real{1, 2};
    LoadText(o.Whole, "1,2");   // not a list: an empty one is assigned
    EXPECT_TRUE(o.Whole.Get().empty());
    // Two elements stay within SetWhole's limit, so the loaded list is stored.
    LoadText(o.Whole, "{0.5,0.25}");
    EXPECT_EQ(SaveText(o.Whole), "{0.5,0.25}");

    o.Count = 3;
    LoadText(o.Count, "-4");   // refused
    EXPECT_EQ(o.Count.Get(), 3);
    LoadText(o.Count, "12");
    EXPECT_EQ(o.Count.Get(), 12);
    LoadText(o.LiveValue, "44");
    EXPECT_EQ(SaveText(o.LiveValue), "44");
}

TEST(UIProperty, BinaryLoadReportsTrueEvenWhenRefused)
{
    Owner a, b;
    a.Count = 8;
    b.Count = 2;
    USerStorage q;
    EXPECT_TRUE(a.Count.SaveBinary(q));
    EXPECT_TRUE(b.Count.LoadBinary(q));
    EXPECT_EQ(b.Count.Get(), 8);

    // The load above used up the queue, so this value is next. It is read whole but refused by
    // SetCount: the result tells whether the bytes were there, not whether the owner took the
    // value.
    q << std::int32_t{-5};
    EXPECT_TRUE(b.Count.LoadBinary(q));
    EXPECT_EQ(b.Count.Get(), 8);

    a.LiveValue = 9u;
    a.LiveValue.SaveBinary(q);
    b.LiveValue.LoadBinary(q);
    // Looking at Live shows that the load went through b's setter and reached the owner itself.
    EXPECT_EQ(b.Live, 9u);
}

// A queue that holds only part of a value is no success, and the property keeps its value:
// an empty queue once loaded T(), two bytes of a float a denormal, and a list that claimed
// 2^32 - 1 elements with eight bytes behind it two of them.
TEST(UIProperty, BinaryLoadOfAShortQueueTakesNothing)
{
    struct Case {
        const char* What;
        std::vector<int> Bytes;
    };
    // Both an int32 and a float take four bytes, so none of these queues holds a whole value.
    const Case scalars[] = {{"empty queue", {}}, {"two bytes", {0xAA, 0xBB}}, {"three bytes", {1, 2, 3}}};
    for (const Case& c : scalars) {
        SCOPED_TRACE(c.What);
        Owner o;
        o.Count = 7;
        o.Free = 1.0f;
        // The casts give both pointers one type; a braced list of two different pointer types
        // could not be looped over.
        for (Utilities::UIProperty* p : {static_cast<Utilities::UIProperty*>(&o.Count),
                                          static_cast<Utilities::UIProperty*>(&o.Free)}) {
            // Each property gets a fresh queue, so bytes that one load took or left cannot affect
            // the next.
            USerStorage q;
            for (int b : c.Bytes)
                q.Push(static_cast<unsigned char>(b));
            EXPECT_FALSE(p->LoadBinary(q));
        }
        EXPECT_EQ(o.Count.Get(), 7);
        EXPECT_EQ(o.Free.Get(), 1.0f);
    }
    // A list starts with a four-byte count, low byte first, then four bytes per float. In "claims
    // 3, holds 2" the count {3, 0, 0, 0} is followed by only eight bytes, which are 1.0 and 2.0.
    const Case lists[] = {{"empty queue", {}},
                          {"count cut", {2, 0}},
                          {"claims 2^32 - 1", {255, 255, 255, 255, 0, 0, 128, 63, 0, 0, 0, 64}},
                          {"claims 3, holds 2", {3, 0, 0, 0, 0, 0, 128, 63, 0, 0, 0, 64}},
                          {"last element cut", {2, 0, 0, 0, 0, 0, 128, 63, 0, 0}}};
    for (const Case& c : lists) {
        SCOPED_TRACE(c.What);
        Owner o;
        o.Whole = Real{5};
        USerStorage q;
        for (int b : c.Bytes)
            q.Push(static_cast<unsigned char>(b));
        // The assignment of Real{5} may already have raised the counter, so the value just before
        // the load is the one to compare with. A short read must not even ask the setter.
        const int calls = o.WholeSetterCalls;
        EXPECT_FALSE(o.Whole.LoadBinary(q));
        EXPECT_EQ(o.Whole.Get(), Real{5});
        EXPECT_EQ(o.WholeSetterCalls, calls);
    }
    // A whole value after a short one is taken: the short read is forgotten.
    Owner o;
    USerStorage q;
    q << std::int32_t{9};
    // The mark is set by hand while a whole value waits in the queue, so a load that trusted a
    // mark left from earlier would wrongly report failure.
    q.MarkShortRead();
    EXPECT_TRUE(o.Count.LoadBinary(q));
    EXPECT_EQ(o.Count.Get(), 9);
}

TEST(UIProperty, OwnerTypeNameDependsOnTheOwnerAlone)
{
    Owner o;
    Declarer d(&o);
    EXPECT_EQ(o.Count.GetOwnerTypeName(), "GLIMO::NTestOwner *");
    EXPECT_EQ(o.Checked.GetOwnerTypeName(), "GLIMO::NTestOwner *");
    // Borrowed is declared inside Declarer, yet it names the class whose functions serve it, not
    // the class that holds it.
    EXPECT_EQ(d.Borrowed.GetOwnerTypeName(), "GLIMO::NTestOwner *");
}

}  // namespace
