/*
 * Drives the two separators step by step on hand-set signals and compares the floats left in their
 * outputs. The usual path is to build a separator with its defaults, link a signal to each input,
 * switch it on, fill its parameter lists, set the signals and step; the results are then read back
 * by output and element. Values placed in an output beforehand show whether a step wrote there at
 * all. The remaining cases cover refused parameter values, missing inputs, undersized elements and
 * a repeated return to the defaults.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/models/pulse/FixedSignal.h"
#include "models/pulse/sources/NIntervalSeparator.h"
#include "models/pulse/sources/NSignumSeparator.h"

namespace GLIMO::test {
namespace {

// Hands the separator back with its defaults but not switched on, so a test can change parameters
// or the number of inputs before the first step.
template <class Separator>
std::unique_ptr<Separator> MakeSeparator()
{
    auto separator = std::make_unique<Separator>("Separator");
    separator->SetDefaults();
    return separator;
}

// A separator switched on and fed from output 0 of each signal, in order.
template <class Separator>
std::unique_ptr<Separator> Fed(std::vector<FixedSignal*> signals)
{
    auto separator = MakeSeparator<Separator>();
    // The position in the list is also the input number. EXPECT is used because a gtest ASSERT
    // returns without a value and so cannot stand in a function that returns one.
    for (std::size_t i = 0; i < signals.size(); ++i)
        EXPECT_TRUE(Feed(*signals[i], *separator, static_cast<std::int32_t>(i)));
    separator->Activity = true;
    return separator;
}

TEST(NSignumSeparator, PassesValuesOfItsSignScaledBySignAndGain)
{
    struct Case {
        float Sign;
        float Gain;
        float Input;
        float Output;
    };
    // The output is input times sign times gain when the input has the sign asked for, and 0
    // otherwise: sign -1, gain 3 and input -0.5 give 1.5. A sign of 0 lets neither side through.
    const Case cases[] = {
        {1.0f, 1.0f, 0.5f, 0.5f},   {1.0f, 1.0f, -0.3f, 0.0f}, {-1.0f, 1.0f, -0.3f, 0.3f},
        {-1.0f, 1.0f, 0.5f, 0.0f},  {0.0f, 1.0f, 0.5f, 0.0f},  {0.0f, 1.0f, -0.5f, 0.0f},
        {1.0f, 2.0f, 0.5f, 1.0f},   {-1.0f, 3.0f, -0.5f, 1.5f}, {1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Declared before the separator, so it is destroyed after it and the link never outlasts
        // the signal. Both are new for each case, so no output carries over.
        FixedSignal signal("Signal");
        auto separator = Fed<NSignumSeparator>({&signal});
        separator->Sign = std::vector<float>{c.Sign};
        separator->Gain = std::vector<float>{c.Gain};
        signal.Set(c.Input);
        ASSERT_TRUE(separator->Step());
        EXPECT_FLOAT_EQ(OutputValue(*separator, 0), c.Output)
            << "sign " << c.Sign << ", gain " << c.Gain << ", input " << c.Input;
    }
}

TEST(NSignumSeparator, PairsInputsWithOutputsAndHandlesTheSmallestInput)
{
    FixedSignal wide("Wide", 3);
    FixedSignal narrow("Narrow", 1);
    auto separator = Fed<NSignumSeparator>({&wide, &narrow});
    separator->Sign = std::vector<float>{1.0f, 1.0f, 1.0f};
    separator->Gain = std::vector<float>{1.0f, 1.0f, 1.0f};
    separator->NumOutputs = 2u;
    separator->OutputSize = std::vector<std::uint32_t>{3, 3};
    // This step runs before the signals are set; the results checked below come from the second
    // one.
    ASSERT_TRUE(separator->Step());
    wide.Set({0.1f, 0.2f, 0.3f});
    narrow.Set(0.7f);
    ASSERT_TRUE(separator->Step());
    // The narrow signal has one element, so just element 0 is handled for both pairs. Elements 1
    // and 2 of output 0 stay 0 although 0.2 and 0.3 have the right sign and the lists are long
    // enough.
    EXPECT_FLOAT_EQ(OutputValue(*separator, 0, 0), 0.1f);
    EXPECT_FLOAT_EQ(OutputValue(*separator, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(OutputValue(*separator, 0, 2), 0.0f);
    EXPECT_FLOAT_EQ(OutputValue(*separator, 1, 0), 0.7f);

    // Lists shorter than the signal bound the elements handled as well.
    separator->Sign = std::vector<float>{};
    wide.Set({0.4f, 0.5f, 0.6f});
    ASSERT_TRUE(separator->Step());
    // An empty sign list leaves no element to handle, so the 0.1 of the step before stays; it
    // becomes neither 0.4 nor 0.
    EXPECT_FLOAT_EQ(OutputValue(*separator, 0, 0), 0.1f);
}

// Modes 0 and 1 take both limits as inside and write 0 outside them; mode 1 also subtracts the
// lower limit, so 0.8 gives 0.6. Modes 2 and 3 compare strictly with one limit and leave the
// output alone when the input fails, so 0.2 in mode 2 and 0.8 in mode 3 keep the 9.
TEST(NIntervalSeparator, ModesPassInsideAboveOrBelowTheLimits)
{
    struct Case {
        std::int32_t Mode;
        float Input;
        float Output;
    };
    // Limits 0.2 and 0.8; the output holds 9 before the step, to see which modes write.
    const Case cases[] = {
        {0, 0.5f, 0.5f}, {0, 0.9f, 0.0f}, {0, 0.2f, 0.2f}, {0, 0.1f, 0.0f},
        {1, 0.5f, 0.3f}, {1, 0.9f, 0.0f}, {1, 0.8f, 0.6f},
        {2, 0.5f, 0.5f}, {2, 0.9f, 0.9f}, {2, 0.1f, 9.0f}, {2, 0.2f, 9.0f},
        {3, 0.5f, 0.5f}, {3, 0.1f, 0.1f}, {3, 0.9f, 9.0f}, {3, 0.8f, 9.0f},
    };
    for (const Case& c : cases) {
        FixedSignal signal("Signal");
        auto separator = Fed<NIntervalSeparator>({&signal});
        separator->MinRange = std::vector<float>{0.2f};
        separator->MaxRange = std::vector<float>{0.8f};
        separator->Mode = std::vector<std::int32_t>{c.Mode};
        // No case would write a 9, so finding it afterwards means the step did not touch the
        // output, which a starting value of 0 could not show.
        separator->OutputAt(0)->GetFloats()[0] = 9.0f;
        signal.Set(c.Input);
        ASSERT_TRUE(separator->Step());
        EXPECT_FLOAT_EQ(OutputValue(*separator, 0), c.Output)
            << "mode " << c.Mode << ", input " << c.Input;
    }
}

TEST(NIntervalSeparator, ReadsOnlyTheFirstElementsAllInputsHold)
{
    FixedSignal wide("Wide", 3);
    FixedSignal narrow("Narrow", 1);
    auto separator = Fed<NIntervalSeparator>({&wide, &narrow});
    separator->MinRange = std::vector<float>{0.0f, 0.0f, 0.0f};
    separator->MaxRange = std::vector<float>{1.0f, 1.0f, 1.0f};
    separator->Mode = std::vector<std::int32_t>{0, 0, 0};
    separator->OutputSize = std::vector<std::uint32_t>{3};
    ASSERT_TRUE(separator->Step());
    wide.Set({0.1f, 0.2f, 0.3f});
    narrow.Set(0.7f);
    ASSERT_TRUE(separator->Step());
    // Both inputs lie within 0 and 1, yet output 0 holds the first input's 0.1. Elements 1 and 2
    // stay 0 because the narrow input has no such elements.
    EXPECT_FLOAT_EQ(OutputValue(*separator, 0, 0), 0.1f);
    EXPECT_FLOAT_EQ(OutputValue(*separator, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(OutputValue(*separator, 0, 2), 0.0f);
}

TEST(NIntervalSeparator, ModeListIsCheckedWhole)
{
    auto separator = MakeSeparator<NIntervalSeparator>();
    // The 0 would be accepted alone, but the 4 beside it has the whole list refused, and the
    // default of one 2 remains.
    separator->Mode = std::vector<std::int32_t>{0, 4};
    EXPECT_EQ(separator->Mode.Value(), (std::vector<std::int32_t>{2}));
    separator->Mode = std::vector<std::int32_t>{-1};
    EXPECT_EQ(separator->Mode.Value(), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(separator->RefusalReason("Mode"), "должно быть целым от 0 до 3");
    separator->Mode = std::vector<std::int32_t>{3, 0};
    EXPECT_EQ(separator->Mode.Value(), (std::vector<std::int32_t>{3, 0}));
    // An accepted value clears the reason left by the refusal before it.
    EXPECT_EQ(separator->RefusalReason("Mode"), "");

    // The same check holds for text typed into the parameter tree.
    std::istringstream text("{1,5}");
    separator->Mode.LoadText(text);
    EXPECT_EQ(separator->Mode.Value(), (std::vector<std::int32_t>{3, 0}));
}

TEST(NIntervalSeparator, WithoutInputsLeavesItsOutput)
{
    auto separator = MakeSeparator<NIntervalSeparator>();
    separator->NumInputs = 0u;
    separator->Activity = true;
    separator->OutputAt(0)->GetFloats()[0] = 4.0f;
    ASSERT_TRUE(separator->Step());
    EXPECT_FLOAT_EQ(OutputValue(*separator, 0), 4.0f);

    // An unlinked input holds no elements: nothing is written either.
    separator->NumInputs = 1u;
    // Takes the step that follows the changed number of inputs first, so that the 4 is written
    // just before the step under test.
    ASSERT_TRUE(separator->Step());
    separator->OutputAt(0)->GetFloats()[0] = 4.0f;
    ASSERT_TRUE(separator->Step());
    EXPECT_FLOAT_EQ(OutputValue(*separator, 0), 4.0f);
}

TEST(Separators, ElementSizeBelowFourBytesReadsNothing)
{
    // A user may give a buffer 1-byte elements: no float may be read past its bytes.
    FixedSignal signal("Signal", 3);
    auto sign = Fed<NSignumSeparator>({&signal});
    auto interval = Fed<NIntervalSeparator>({&signal});
    sign->OutputSize = std::vector<std::uint32_t>{3};
    sign->Sign = std::vector<float>{1.0f, 1.0f, 1.0f};
    sign->Gain = std::vector<float>{1.0f, 1.0f, 1.0f};
    // Three elements of 1 byte make 3 bytes, less than a single float of 4. Counting elements
    // alone would read 12 bytes.
    signal.DataOutputSize = std::vector<std::uint32_t>{1};
    signal.Prepare();
    EXPECT_TRUE(sign->Step());
    EXPECT_TRUE(interval->Step());
}

// The lists come back with the defaults, whatever they were changed to.
TEST(NIntervalSeparator, ListsTakeTheirDefaultsAgain)
{
    NIntervalSeparator interval("Interval");
    NSignumSeparator sign("Sign");
    // The second pass starts from the lists changed at the end of the first, so SetDefaults has to
    // replace stored values and not merely fill new objects.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(interval.SetDefaults());
        ASSERT_TRUE(sign.SetDefaults());
        EXPECT_EQ(interval.MinRange.Value(), std::vector<float>{0.0f});
        EXPECT_EQ(interval.MaxRange.Value(), std::vector<float>{1.0f});
        EXPECT_EQ(interval.Mode.Value(),
                  std::vector<std::int32_t>{NIntervalSeparator::PassAboveMin});
        EXPECT_EQ(interval.Gain.Value(), std::vector<float>{1.0f});
        EXPECT_EQ(sign.Sign.Value(), std::vector<float>{1.0f});
        EXPECT_EQ(sign.Gain.Value(), std::vector<float>{1.0f});
        // The new lists differ from the defaults in length too, one longer and one empty, so
        // restoring just the first element would not pass.
        interval.MinRange = std::vector<float>{0.5f, 0.5f};
        interval.MaxRange = std::vector<float>{};
        interval.Mode = std::vector<std::int32_t>{NIntervalSeparator::PassBelowMax};
        interval.Gain = std::vector<float>{2.0f};
        sign.Sign = std::vector<float>{-1.0f};
        sign.Gain = std::vector<float>{};
    }
}

}  // namespace
}  // namespace GLIMO::test
