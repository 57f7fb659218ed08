/*
 * Checks what a parameter's declaration does with its default, its domain, its bound field and its
 * setter, and what a declaration record remembers about it. Values go in through SetDefaults or
 * assignment, and an accepted one reaches both the property and any field tied to it. The record
 * answers by property object and knows only those made during its own lifetime, so the order in
 * which records and items are made matters in the last two tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kernel/NADItem.h"

namespace GLIMO::test {
namespace {

// A class with each target of a parameter's declaration: the property alone, a field of the
// owner that its step would read, and a setter with work to do (a bound on another parameter).
class DeclaredItem : public NADItem {
public:
    static constexpr std::string_view TypeName = "DeclaredItem";

    explicit DeclaredItem(const std::string& name) : NADItem(name) {}
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<DeclaredItem>(name);
    }

    bool SetHigh(float value)
    {
        // Equality passes, since only a value below "Low" is refused. The answer depends on what
        // "Low" holds at the time of the write.
        if (value < Low.Value()) {
            ExplainRefusal("должно быть не меньше \"Low\"");
            return false;
        }
        return true;
    }

    // It starts at -1, unlike the default of 1 declared for "Low", so the test can tell that
    // SetDefaults wrote it.
    float StepLow = -1.0f;

    NProperty<float, DeclaredItem> Gain{"Gain", this, NDomain::Positive(), 2.0f, "gain"};
    NProperty<float, DeclaredItem> Low{"Low", this, NDomain::Within(-5.0, 5.0), 1.0f, StepLow,
                                       "lower bound, s"};
    NProperty<float, DeclaredItem> High{"High", this, NDomain::Finite(), 3.0f,
                                        &DeclaredItem::SetHigh, "upper bound, s"};
    NStateField<float, DeclaredItem> Level{"Level", this, StepLow, "level"};
};

TEST(NDeclarationTest, TargetsTakeTheDefaultsAndOnlyAcceptedValues)
{
    DeclaredItem item("item");
    ASSERT_TRUE(item.SetDefaults());
    EXPECT_EQ(item.Gain.Value(), 2.0f);
    EXPECT_EQ(item.Low.Value(), 1.0f);
    EXPECT_EQ(item.StepLow, 1.0f) << "the default reaches the field";
    EXPECT_EQ(item.High.Value(), 3.0f);

    struct Case {
        float low;
        float expectedLow;
    };
    // -2.5 lies within -5 to 5 and is taken; 6 does not, so both property and field stay at -2.5;
    // the last case writes the held value again.
    for (const Case c : {Case{-2.5f, -2.5f}, Case{6.0f, -2.5f}, Case{-2.5f, -2.5f}}) {
        item.Low = c.low;
        EXPECT_EQ(item.Low.Value(), c.expectedLow) << c.low;
        EXPECT_EQ(item.StepLow, c.expectedLow) << "the field follows the property only";
    }
    // -3 is finite and so passes the domain, but it is below the -2.5 now in "Low", so the refusal
    // comes from the setter.
    item.High = -3.0f;
    EXPECT_EQ(item.High.Value(), 3.0f) << "the setter's bound holds";
    EXPECT_NE(item.RefusalReason("High"), "");
    item.Gain = 0.0f;
    EXPECT_EQ(item.Gain.Value(), 2.0f);
}

TEST(NDeclarationTest, RecordKeepsTheLinesOfWhatIsMadeWhileItLives)
{
    DeclaredItem before("before");
    std::unique_ptr<DeclaredItem> during;
    {
        NDeclarationRecord record;
        during = std::make_unique<DeclaredItem>("during");
        EXPECT_EQ(record.Of(during->Low).Line, "lower bound, s");
        // The domain comes as a pointer that is null when none is known, so it is asserted before
        // the next line reads through it.
        ASSERT_NE(record.Of(during->Low).Domain, nullptr);
        EXPECT_EQ(*record.Of(during->Low).Domain, NDomain::Within(-5.0, 5.0));
        EXPECT_EQ(record.Of(during->High).Line, "upper bound, s");
        EXPECT_EQ(record.Of(during->Level).Line, "level");
        EXPECT_EQ(record.Of(during->Level).Domain, nullptr);
        EXPECT_EQ(record.Of(before.Low).Line, "") << "made before the record";
        EXPECT_EQ(record.Of(before.Low).Domain, nullptr);
    }
    // The item outlives the first record, yet a new record does not learn of it.
    NDeclarationRecord later;
    EXPECT_EQ(later.Of(during->Low).Line, "") << "a record keeps only its own time's";
}

// A state declared without a line, made where a declared parameter lived, has no line.
class PlainItem : public NADItem {
public:
    static constexpr std::string_view TypeName = "PlainItem";
    explicit PlainItem(const std::string& name) : NADItem(name) {}
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<PlainItem>(name);
    }
    float Field = 0.0f;
    NStateField<float, PlainItem> Level{"Level", this, Field};
};

TEST(NDeclarationTest, RecordForgetsWhatLivedWhereANewPropertyIsMade)
{
    NDeclarationRecord record;
    // The buffer is sized and aligned for either class, so the second object is built over the
    // addresses the first one's properties had.
    alignas(DeclaredItem) alignas(PlainItem) unsigned char place[std::max(sizeof(DeclaredItem),
                                                                        sizeof(PlainItem))];
    // The global placement form is named outright, so the object lands in the buffer even if its
    // class has an operator new of its own. Nothing destroys such an object by itself, hence the
    // explicit destructor calls.
    auto* declared = ::new (static_cast<void*>(place)) DeclaredItem("declared");
    const Utilities::UIProperty* low = &declared->Low;
    ASSERT_EQ(record.Of(*low).Line, "lower bound, s");
    declared->~DeclaredItem();
    auto* item = ::new (static_cast<void*>(place)) PlainItem("plain");
    // A record that kept the old entry for an address would give a line of the destroyed item
    // here.
    for (const NVariable& v : item->GetStates())
        EXPECT_EQ(record.Of(*v.Property).Line, "") << v.Name;
    for (const NVariable& v : item->GetParameters())
        EXPECT_EQ(record.Of(*v.Property).Line.empty(), false) << v.Name << " is the base's own";
    item->~PlainItem();
}

}  // namespace
}  // namespace GLIMO::test
