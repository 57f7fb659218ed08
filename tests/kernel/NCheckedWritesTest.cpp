#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kernel/NADItem.h"
#include "utilities/USerStorage.h"

namespace GLIMO::test {
namespace {

using Utilities::FloatIntPair;
using Utilities::ser::USerStorage;

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A model class with a checked float, a vector in space, a pair, a list and float states.
class CheckedItem : public NADItem {
public:
    static constexpr std::string_view TypeName = "CheckedItem";

    explicit CheckedItem(const std::string& name) : NADItem(name) {}
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<CheckedItem>(name);
    }

    bool SetRate(float value)
    {
        if (value > 100.0f) {
            ExplainRefusal("должно быть не больше 100");
            return false;
        }
        return true;
    }

    NProperty<float, CheckedItem> Rate{"Rate", this, NDomain::AtLeast(0.0), &CheckedItem::SetRate,
                                       "rate"};
    NProperty<std::int32_t, CheckedItem> Count{"Count", this, NDomain::Within(0, 10), "count"};
    NProperty<Math::MVector, CheckedItem> Place{"Place", this, NDomain::Finite(), "place"};
    NProperty<FloatIntPair, CheckedItem> Mark{"Mark", this, NDomain::Finite(), "mark"};
    NCProperty<Utilities::Real, CheckedItem> Weights{"Weights", this, NDomain::Finite(), nullptr,
                                                     "weights"};
    NStateProperty<float, CheckedItem> Level{"Level", this, nullptr, "level"};
    NStateProperty<Math::MVector, CheckedItem> Heading{"Heading", this, nullptr, "heading"};
    NCStateProperty<Utilities::Real, CheckedItem> Trace{"Trace", this, NDomain::Any(), nullptr,
                                                        "trace"};

    int Heard = 0;

protected:
    void OnParameterWritten(const Utilities::UIProperty&) override { ++Heard; }
};

// A parameter is written only through its assignment; the one direct write says so by name.
template <typename P>
constexpr bool WritesValue = requires(P& p) { p.Value() = p.Value(); };
template <typename P>
constexpr bool WritesElement = requires(P& p) { p[0] = p[0]; };
template <typename P>
constexpr bool WritesUnchecked = requires(P& p) { p.UncheckedValue() = p.Value(); };
static_assert(!WritesValue<NProperty<float, CheckedItem>>);
static_assert(!WritesValue<NCProperty<Utilities::Real, CheckedItem>>);
static_assert(!WritesElement<NCProperty<Utilities::Real, CheckedItem>>);
static_assert(WritesUnchecked<NProperty<float, CheckedItem>>);
static_assert(WritesUnchecked<NCProperty<Utilities::Real, CheckedItem>>);
// A state is the step's own to write.
static_assert(WritesValue<NStateProperty<float, CheckedItem>>);

// "Frequency += inf" was taken, and "Es *= 1e38" twice left inf in the property while the
// step kept the old value: the changes in place skipped the domain, the setter and the owner.
TEST(NCheckedWrites, ChangesInPlaceGoThroughTheAssignment)
{
    const char* const domain = "должно быть конечным и не меньше 0";
    struct Case {
        const char* What;
        void (*Change)(CheckedItem&);
        float Expected;
        const char* Reason;
    };
    const Case cases[] = {
        {"+= 1", [](CheckedItem& c) { c.Rate += 1.0f; }, 3.0f, ""},
        {"+= inf", [](CheckedItem& c) { c.Rate += Inf; }, 2.0f, domain},
        {"-= 5", [](CheckedItem& c) { c.Rate -= 5.0f; }, 2.0f, domain},
        {"*= 1e38", [](CheckedItem& c) { c.Rate *= 1e38f; }, 2.0f, "должно быть не больше 100"},
        {"*= 60", [](CheckedItem& c) { c.Rate *= 60.0f; }, 2.0f, "должно быть не больше 100"},
        {"/= 0", [](CheckedItem& c) { c.Rate /= 0.0f; }, 2.0f, domain},
        {"/= 4", [](CheckedItem& c) { c.Rate /= 4.0f; }, 0.5f, ""},
        {"++", [](CheckedItem& c) { ++c.Rate; }, 3.0f, ""},
        {"--", [](CheckedItem& c) { --c.Rate; }, 1.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        CheckedItem item("C");
        item.Rate = 2.0f;
        const int heard = item.Heard;
        c.Change(item);
        EXPECT_EQ(item.Rate.Value(), c.Expected);
        EXPECT_EQ(item.RefusalReason("Rate"), c.Reason);
        // A value taken is heard by the owner, as any assignment is.
        EXPECT_EQ(item.Heard - heard, *c.Reason ? 0 : 1);
    }
    CheckedItem item("C");
    item.Count = 9;
    ++item.Count;
    EXPECT_EQ(item.Count.Value(), 10);
    ++item.Count;
    EXPECT_EQ(item.Count.Value(), 10);
    EXPECT_EQ(item.RefusalReason("Count"), "должно быть конечным, от 0 до 10");
}

// A float state or a vector takes no value that is not finite from outside: loaded, read as
// text or copied (a controller's "Energy" NaN poisoned the run, "Coord" took {nan,nan,nan}
// and {inf,0,0}, a classifier's "QualityRate" (nan, 1)).
TEST(NCheckedWrites, NoWayInTakesAValueThatIsNotFinite)
{
    CheckedItem item("C");
    item.Level.Value() = 1.5f;
    item.Heading.Value() = {1, 2, 3};
    item.Trace.Value() = {4.0f};
    // By name, whatever the ids.
    auto load = [&item](const char* name, auto value, bool state) {
        USerStorage q;
        q << value;
        for (const NVariable& v : state ? item.GetStates() : item.GetParameters())
            if (v.Name == name)
                return state ? item.LoadState(v.Id, q) : item.LoadParameter(v.Id, q);
        return false;
    };
    for (float bad : {NaN, Inf, -Inf}) {
        EXPECT_TRUE(load("Level", bad, true));   // read whole, and refused
        EXPECT_EQ(item.Level.Value(), 1.5f);
    }
    EXPECT_TRUE(load("Heading", Math::MVector{NaN, NaN, NaN}, true));
    EXPECT_TRUE(load("Heading", Math::MVector{Inf, 0, 0}, true));
    EXPECT_EQ(item.Heading.Value(), (Math::MVector{1, 2, 3}));
    EXPECT_TRUE(load("Trace", Utilities::Real{NaN}, true));
    EXPECT_EQ(item.Trace.Value(), (Utilities::Real{4.0f}));
    EXPECT_TRUE(load("Heading", Math::MVector{0, 2, 0}, true));
    EXPECT_EQ(item.Heading.Value(), (Math::MVector{0, 2, 0}));

    item.Place = Math::MVector{0, 2, 0};
    for (const Math::MVector bad : {Math::MVector{NaN, NaN, NaN}, Math::MVector{Inf, 0, 0}}) {
        EXPECT_TRUE(load("Place", bad, false));
        EXPECT_EQ(item.Place.Value(), (Math::MVector{0, 2, 0}));
        EXPECT_EQ(item.RefusalReason("Place"), "должно быть конечным");
    }
    item.Mark = FloatIntPair{0.5f, 1};
    EXPECT_TRUE(load("Mark", FloatIntPair{NaN, 1}, false));
    EXPECT_EQ(item.Mark.Value(), (FloatIntPair{0.5f, 1}));
    EXPECT_NE(item.RefusalReason("Mark"), "");

    // A copy of a source whose step left a value that is not finite.
    CheckedItem source("S");
    source.Level.Value() = NaN;
    source.Heading.Value() = {Inf, 0, 0};
    ASSERT_TRUE(source.CopyStateInto(&item));
    EXPECT_EQ(item.Level.Value(), 1.5f);
    EXPECT_EQ(item.Heading.Value(), (Math::MVector{0, 2, 0}));
    source.Level.Value() = 2.5f;
    ASSERT_TRUE(source.CopyStateInto(&item));
    EXPECT_EQ(item.Level.Value(), 2.5f);
}

// A load that cannot read its whole value is no success and changes nothing: an empty queue
// once gave T{} ("NumInputs" 1 → 0), two bytes a denormal, and a list that claimed 2^32 − 1
// elements with eight bytes behind it two elements.
TEST(NCheckedWrites, AShortQueueLoadsNothing)
{
    struct Case {
        const char* What;
        const char* Parameter;
        std::vector<unsigned char> Bytes;
    };
    const Case cases[] = {
        {"empty queue", "Rate", {}},
        {"two bytes of a float", "Rate", {0xAA, 0xBB}},
        {"empty queue", "NumInputs", {}},
        {"eight bytes of a vector in space", "Place", {0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F}},
        {"a list that claims 2^32 - 1", "Weights", {255, 255, 255, 255, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}},
        {"a list cut in its count", "Weights", {1, 0}},
        {"a pair without its int", "Mark", {0, 0, 0x80, 0x3F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Parameter) + ": " + c.What);
        CheckedItem item("C");
        item.SetDefaults();
        item.Rate = 1.0f;
        item.Weights = Utilities::Real{7.0f};
        item.Place = Math::MVector{1, 2, 3};
        item.Mark = FloatIntPair{0.5f, 2};
        std::int32_t id = InvalidId;
        for (const NVariable& v : item.GetParameters())
            if (v.Name == c.Parameter)
                id = v.Id;
        ASSERT_NE(id, InvalidId);
        USerStorage before;
        item.SaveParameter(id, before);
        USerStorage q;
        for (unsigned char b : c.Bytes)
            q.Push(b);
        EXPECT_FALSE(item.LoadParameter(id, q));
        USerStorage after;
        item.SaveParameter(id, after);
        std::vector<unsigned char> a, b;
        before.CopyTo(a);
        after.CopyTo(b);
        EXPECT_EQ(a, b);
    }
}

}  // namespace
}  // namespace GLIMO::test
