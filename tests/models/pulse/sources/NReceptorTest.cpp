/*
 * Drives a receptor and a frequency receiver one step at a time from a hand-set signal and checks
 * the outputs, ranges, bins and counts they reach. The two Fed helpers set the defaults, connect
 * the signal to input 0 and switch the object on. A test then changes properties, sets the signal
 * and steps, and reads the result after the step. Signals are declared before the object they
 * feed, so they are destroyed after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/models/pulse/FixedSignal.h"
#include "models/pulse/sources/NFrequencyReceiver.h"
#include "models/pulse/sources/NReceptor.h"

namespace GLIMO::test {
namespace {

std::unique_ptr<NReceptor> FedReceptor(FixedSignal& signal)
{
    auto receptor = std::make_unique<NReceptor>("Receptor");
    receptor->SetDefaults();
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in a
    // function that returns a pointer. A failed connection is reported and the test goes on.
    EXPECT_TRUE(Feed(signal, *receptor, 0));
    receptor->Activity = true;
    return receptor;
}

TEST(NReceptor, ShapesTheMappedValueByOutputMode)
{
    // With c = 0.05, mode 0 gives c itself, mode 1 gives 2 - exp(-c), about 1.049, and mode 2
    // gives exp(-c), about 0.951.
    struct Case {
        std::int32_t Mode;
        float Output;
    };
    // Input 5 of the default range 0 to 10 maps to c = 0.05 on the output range 0 to 0.1.
    const Case cases[] = {
        {0, 0.05f},
        {1, static_cast<float>(2.0 - std::exp(-0.05))},
        {2, static_cast<float>(std::exp(-0.05))},
        {3, 7.0f},  // writes nothing
        {-1, 7.0f},
    };
    for (const Case& c : cases) {
        FixedSignal signal("Signal");
        auto receptor = FedReceptor(signal);
        receptor->OutputAdaptationMode = c.Mode;
        // None of the three writing modes gives 7 here, so finding it after the step proves that
        // the mode left the output alone.
        receptor->OutputAt(0)->GetFloats()[0] = 7.0f;
        signal.Set(5.0f);
        ASSERT_TRUE(receptor->Step());
        EXPECT_FLOAT_EQ(OutputValue(*receptor, 0), c.Output) << "mode " << c.Mode;
    }
}

TEST(NReceptor, InputRangeWidensToTheValuesSeen)
{
    struct Case {
        std::int32_t Adaptation;
        float Input;
        float Min;
        float Max;
        float Output;  // linear mode
    };
    // Widening comes before mapping. Input 20 first raises the maximum to 20 and then maps to 20 /
    // 20 * 0.1 = 0.1; with adaptation off it maps to 20 / 10 * 0.1 = 0.2, so the output is not
    // clamped to its range. Input -5 becomes the new minimum and maps to 0.
    const Case cases[] = {
        {1, 20.0f, 0.0f, 20.0f, 0.1f},
        {1, -5.0f, -5.0f, 10.0f, 0.0f},
        {1, 5.0f, 0.0f, 10.0f, 0.05f},
        {0, 20.0f, 0.0f, 10.0f, 0.2f},
    };
    for (const Case& c : cases) {
        // A new receptor for each case, because a widened range would carry over into the next
        // one.
        FixedSignal signal("Signal");
        auto receptor = FedReceptor(signal);
        receptor->OutputAdaptationMode = 0;
        receptor->InputAdaptationMode = c.Adaptation;
        signal.Set(c.Input);
        ASSERT_TRUE(receptor->Step());
        EXPECT_FLOAT_EQ(receptor->MinInputRange.Value(), c.Min) << c.Input;
        EXPECT_FLOAT_EQ(receptor->MaxInputRange.Value(), c.Max) << c.Input;
        EXPECT_FLOAT_EQ(OutputValue(*receptor, 0), c.Output) << c.Input;
    }
}

TEST(NReceptor, EmptyInputRangeWritesNothing)
{
    FixedSignal signal("Signal");
    auto receptor = FedReceptor(signal);
    // Adaptation has to be off: input 5 would otherwise widen the range 3 to 3 into 3 to 5, and it
    // would no longer be empty.
    receptor->InputAdaptationMode = 0;
    receptor->MinInputRange = 3.0f;
    receptor->MaxInputRange = 3.0f;
    receptor->OutputAt(0)->GetFloats()[0] = 7.0f;
    signal.Set(5.0f);
    // A range of no width cannot be scaled by, yet the step still succeeds; only the write is left
    // out.
    ASSERT_TRUE(receptor->Step());
    EXPECT_FLOAT_EQ(OutputValue(*receptor, 0), 7.0f);
}

TEST(NReceptor, ConvertsElementsAcrossInputsOnePerOutputElement)
{
    FixedSignal first("First", 2);
    FixedSignal second("Second", 2);
    auto receptor = FedReceptor(first);
    ASSERT_TRUE(Feed(second, *receptor, 1));
    receptor->OutputAdaptationMode = 0;
    receptor->OutputSize = std::vector<std::uint32_t>{3};
    ASSERT_TRUE(receptor->Step());
    first.Set({1.0f, 2.0f});
    // Elements are numbered through the inputs in order, so the three outputs take 1, 2 and 3, and
    // 1 maps to 1 / 10 * 0.1 = 0.01. The 40 lies far outside the range so that reading it would
    // show in the maximum.
    second.Set({3.0f, 40.0f});
    ASSERT_TRUE(receptor->Step());
    EXPECT_FLOAT_EQ(OutputValue(*receptor, 0, 0), 0.01f);
    EXPECT_FLOAT_EQ(OutputValue(*receptor, 0, 1), 0.02f);
    EXPECT_FLOAT_EQ(OutputValue(*receptor, 0, 2), 0.03f);
    // The fourth element was never read, so it widened nothing.
    EXPECT_FLOAT_EQ(receptor->MaxInputRange.Value(), 10.0f);
}

TEST(NReceptor, GainMustBePositive)
{
    NReceptor receptor("Receptor");
    receptor.SetDefaults();
    // NaN is listed because it compares false with everything, so a check for values of zero or
    // less would let it through. A refused value leaves the gain as it was.
    for (const float refused : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        receptor.Gain = refused;
        EXPECT_FLOAT_EQ(receptor.Gain.Value(), 1.0f);
    }
    receptor.Gain = 2.5f;
    EXPECT_FLOAT_EQ(receptor.Gain.Value(), 2.5f);
}

std::unique_ptr<NFrequencyReceiver> FedReceiver(FixedSignal& signal)
{
    auto receiver = std::make_unique<NFrequencyReceiver>("Receiver");
    receiver->SetDefaults();
    EXPECT_TRUE(Feed(signal, *receiver, 0));
    receiver->Activity = true;
    return receiver;
}

// Steps the receiver over a pulse train: `pulses` pulses `width` steps high, every `period`
// steps, the first one rising at the first step.
void PlayPulses(FixedSignal& signal, NFrequencyReceiver& receiver, int pulses, int period,
                int width)
{
    // Each call starts on a rising edge and, with width below period, ends low, so calls in a row
    // with the same period form one unbroken train.
    for (int step = 0; step < pulses * period; ++step) {
        signal.Set(step % period < width ? 1.0f : 0.0f);
        ASSERT_TRUE(receiver.Step());
    }
}

TEST(NFrequencyReceiver, BinsSpanTheLimitsInBoundedTime)
{
    struct Case {
        float Left;
        float Right;
        float Step;
        std::size_t Bins;
        float LastEdge;
    };
    // Edges run from the left limit in whole steps and stay below the right one: 0 to 1 by 0.25
    // gives 0, 0.25, 0.5 and 0.75. At 1e8 neighbouring floats are 8 apart, so adding 1 changes
    // nothing.
    const Case cases[] = {
        {0.0f, 500.0f, 1.0f, 500, 499.0f},
        {0.0f, 1.0f, 0.25f, 4, 0.75f},
        {10.0f, 10.0f, 1.0f, 0, 0.0f},
        {20.0f, 10.0f, 1.0f, 0, 0.0f},
        // A step that does not move the edge gives one bin, however far the right limit is.
        {0.0f, 500.0f, 0.0f, 1, 0.0f},
        {1e8f, 2e8f, 1.0f, 1, 1e8f},
        // Steps too fine for the span, or the farthest right limit, stop at the cap.
        {0.0f, 500.0f, 1e-7f, NFrequencyReceiver::MaxBins, 0.0f},
        {0.0f, std::numeric_limits<float>::max(), 1.0f, NFrequencyReceiver::MaxBins,
         static_cast<float>(NFrequencyReceiver::MaxBins - 1)},
    };
    for (const Case& c : cases) {
        FixedSignal signal("Signal");
        auto receiver = FedReceiver(signal);
        receiver->LeftRange = c.Left;
        receiver->RightRange = c.Right;
        receiver->FrequencyStep = c.Step;
        ASSERT_TRUE(receiver->Step());
        const std::vector<float>& edges = receiver->GetBinEdges();
        ASSERT_EQ(edges.size(), c.Bins) << c.Left << " " << c.Right << " " << c.Step;
        EXPECT_EQ(receiver->GetBinCounts().size(), c.Bins);
        // front() and back() of an empty vector are undefined, so the cases without bins end here.
        if (c.Bins == 0)
            continue;
        EXPECT_FLOAT_EQ(edges.front(), c.Left);
        // The capped run of 1e-7 steps has only a placeholder as its last edge. The zero step is
        // passed over too, but its single edge was checked just above.
        if (c.Step >= 1e-6f) {
            EXPECT_FLOAT_EQ(edges.back(), c.LastEdge);
        }
        for (std::size_t k = 1; k < edges.size(); ++k)
            ASSERT_LT(edges[k - 1], edges[k]);
    }
}

TEST(NFrequencyReceiver, LimitsAndStepRefuseNegativeValuesAndRebuildTheBins)
{
    FixedSignal signal("Signal");
    auto receiver = FedReceiver(signal);
    ASSERT_TRUE(receiver->Step());
    EXPECT_EQ(receiver->GetBinEdges().size(), 500u);
    receiver->FrequencyStep = -1.0f;
    receiver->LeftRange = std::numeric_limits<float>::quiet_NaN();
    // Both refused values leave the former ones in place, and the receiver stays ready because
    // nothing changed.
    EXPECT_FLOAT_EQ(receiver->FrequencyStep.Value(), 1.0f);
    EXPECT_FLOAT_EQ(receiver->LeftRange.Value(), 0.0f);
    EXPECT_TRUE(receiver->IsReady());
    // An accepted limit makes the receiver not ready; the bins are rebuilt by the next step, here
    // 100 of width 1.
    receiver->RightRange = 100.0f;
    EXPECT_FALSE(receiver->IsReady());
    ASSERT_TRUE(receiver->Step());
    EXPECT_EQ(receiver->GetBinEdges().size(), 100u);
}

TEST(NFrequencyReceiver, CountsThePeriodsOfAPulseTrain)
{
    // A period of 32 steps is measured as 30 steps: the rising-edge and falling-edge steps add
    // no time. At 10000 steps per second that is 333.3 pulses per second.
    for (const int width : {1, 3}) {
        FixedSignal signal("Signal");
        auto receiver = FedReceiver(signal);
        PlayPulses(signal, *receiver, 1, 32, width);
        // The first rising edge only starts the timing.
        EXPECT_EQ(receiver->PulseCounter.Value(), 0u);
        // The train goes on without a gap, so the first rise of this call ends the period begun in
        // the call before.
        PlayPulses(signal, *receiver, 4, 32, width);
        // Each of the four later rising edges ends a period.
        EXPECT_EQ(receiver->PulseCounter.Value(), 4u) << "width " << width;
        const std::vector<float>& counts = receiver->GetBinCounts();
        float total = 0.0f;
        for (const float count : counts)
            total += count;
        // Default bins start at 0 and are 1 wide, so 333.3 falls in index 333. The total shows
        // that no other bin was filled.
        EXPECT_FLOAT_EQ(counts[333], 4.0f);
        EXPECT_FLOAT_EQ(total, 4.0f);
        // The last pulse has fallen, and its period is being measured.
        EXPECT_EQ(receiver->GetPulseTime(), -1.0f);
        EXPECT_GT(receiver->GetPeriodTime(), 0.0f);
    }
}

TEST(NFrequencyReceiver, FrequenciesOutsideTheLimitsCountNowhere)
{
    struct Case {
        float Left;
        float Right;
        float Step;
        std::uint32_t Counted;
        std::size_t Bin;
    };
    // Five pulses end four periods, each measured as about 333.3 per second. That is above 300 and
    // below 400, so the first two cases count none. With edges 0, 100, 200 and 300 it lands in
    // index 3.
    const Case cases[] = {
        {0.0f, 300.0f, 1.0f, 0, 0},
        {400.0f, 500.0f, 1.0f, 0, 0},
        // Above the last edge but within the right limit: the last bin takes it.
        {0.0f, 333.5f, 100.0f, 4, 3},
        // One bin of no width takes everything within the limits.
        {0.0f, 500.0f, 0.0f, 4, 0},
    };
    for (const Case& c : cases) {
        FixedSignal signal("Signal");
        auto receiver = FedReceiver(signal);
        receiver->LeftRange = c.Left;
        receiver->RightRange = c.Right;
        receiver->FrequencyStep = c.Step;
        PlayPulses(signal, *receiver, 5, 32, 1);
        EXPECT_EQ(receiver->PulseCounter.Value(), c.Counted) << c.Left << " " << c.Right;
        float total = 0.0f;
        for (const float count : receiver->GetBinCounts())
            total += count;
        EXPECT_FLOAT_EQ(total, static_cast<float>(c.Counted));
        // The bin index means something only when pulses were counted; the other cases hold 0
        // there.
        if (c.Counted) {
            EXPECT_FLOAT_EQ(receiver->GetBinCounts()[c.Bin], static_cast<float>(c.Counted));
        }
    }
}

TEST(NFrequencyReceiver, PulseRightAfterAOneStepPulseIsNoFrequency)
{
    FixedSignal signal("Signal");
    auto receiver = FedReceiver(signal);
    // With the largest finite limit, a count of 0 cannot come from a finite frequency being too
    // high.
    receiver->RightRange = std::numeric_limits<float>::max();
    // Pulses two steps apart consist of a rising and a falling step only. Neither adds time, so
    // the measured period is 0 and has no finite frequency.
    for (const float x : {1.0f, 0.0f, 1.0f, 0.0f, 1.0f}) {
        signal.Set(x);
        ASSERT_TRUE(receiver->Step());
    }
    EXPECT_EQ(receiver->PulseCounter.Value(), 0u);
}

}  // namespace
}  // namespace GLIMO::test
