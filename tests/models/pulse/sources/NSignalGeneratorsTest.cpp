/*
 * Steps the pulse, constant and sine generators and checks their outputs and counters against
 * values worked out by hand for 10000 steps per second. Most of the pulse tests rest on
 * PulseCounter, which is above zero while pulse time runs down and below zero during a pause.
 * Frequencies are drawn from a fixed seed unless a test turns to the clock, so the random runs can
 * be repeated. Assignments to parameters are tested as well, since some are refused and others
 * restart the generator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <memory>
#include <vector>

#include "tests/models/pulse/FixedSignal.h"
#include "models/pulse/sources/NConstGenerator.h"
#include "models/pulse/parts/NPulseChannel.h"
#include "models/pulse/sources/NPulseGenerator.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/sources/NSinusGenerator.h"

namespace GLIMO::test {
namespace {

constexpr std::int32_t IntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t IntMin = std::numeric_limits<std::int32_t>::min();

template <class T>
std::unique_ptr<T> Make()
{
    auto g = std::make_unique<T>("Generator");
    g->SetDefaults();
    return g;
}

// A pulse generator running with the given frequency and pulse length.
std::unique_ptr<NPulseGenerator> Running(float frequency, float pulseLength,
                                         float deviation = 0.0f)
{
    auto g = Make<NPulseGenerator>();
    g->FixSeed(12345);
    g->PulseLength = pulseLength;
    g->FrequencyDeviation = deviation;
    // Set after the length and the deviation because a change of frequency restarts the generator,
    // and the restart loads PulseCounter from the pulse length: 0.001 s gives 10 steps.
    g->Frequency = frequency;
    g->Activity = true;
    return g;
}

// Output 0 over the steps 1 to n.
std::vector<float> Trace(NPulseGenerator& g, int n)
{
    std::vector<float> trace;
    // The output is read after the step, so entry 0 belongs to step 1.
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(g.Step());
        trace.push_back(OutputValue(g, PulseGeneratorOutput::Pulse));
    }
    return trace;
}

TEST(NPulseGenerator, DefaultsAndChildren)
{
    auto g = Make<NPulseGenerator>();
    EXPECT_EQ(g->OutputSize.Get(), (std::vector<std::uint32_t>{1, 1}));
    EXPECT_EQ(g->Frequency.Value(), 0.0f);
    EXPECT_FLOAT_EQ(g->PulseLength.Value(), 0.001f);
    EXPECT_EQ(g->Amplitude.Value(), 1.0f);
    EXPECT_EQ(g->FrequencyDeviation.Value(), 0.0f);
    EXPECT_EQ(g->ActionPeriod.Value(), 0);

    NPulseChannel channel("Channel");
    NPulseLTZone zone("LTZone");
    // A channel may be a child of the pulse generator but an LT zone may not, and the constant and
    // sine generators refuse even the channel.
    EXPECT_TRUE(g->AcceptsChild(&channel));
    EXPECT_FALSE(g->AcceptsChild(&zone));
    EXPECT_FALSE(Make<NConstGenerator>()->AcceptsChild(&channel));
    EXPECT_FALSE(Make<NSinusGenerator>()->AcceptsChild(&channel));
}

TEST(NPulseGenerator, AtFrequencyZeroEverythingStaysZero)
{
    auto g = Make<NPulseGenerator>();
    g->Activity = true;
    const std::int32_t counter = g->PulseCounter.Value();
    // The default length of 0.001 s is 10 steps. At frequency 0 the counter is not run down, so
    // the same 10 is found after 100 steps.
    EXPECT_EQ(counter, 10);
    for (float v : Trace(*g, 100))
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(OutputValue(*g, PulseGeneratorOutput::Frequency), 0.0f);
    EXPECT_EQ(g->PulseCounter.Value(), counter);
}

TEST(NPulseGenerator, FirstPulseFollowsAFullPulseTimeAndPause)
{
    struct Case {
        float Frequency;
        float PulseLength;
        int FirstPulse;  // the step in which output 0 first rises
        int PulseSteps;
        int PauseSteps;
    };
    // The first rise comes after the pulse steps plus the pause, and the pause is 10000 divided by
    // the frequency, cut to a whole number: 3 Hz gives 3333, so the rise is in step 3343. At 20000
    // Hz the quotient is 0.5 and the pause is held at one step. The full period is thus pulse plus
    // pause, 1010 steps at 10 Hz.
    const Case cases[] = {
        {10.0f, 0.001f, 1010, 10, 1000},
        {100.0f, 0.002f, 120, 20, 100},
        {3.0f, 0.001f, 3343, 10, 3333},
        {20000.0f, 0.001f, 11, 10, 1},  // above "TimeStep": pauses of one step
    };
    for (const Case& c : cases) {
        auto g = Running(c.Frequency, c.PulseLength);
        // Three periods past the first rise leave room for the three rises and two falls indexed
        // below.
        const int n = c.FirstPulse + 3 * (c.PulseSteps + c.PauseSteps);
        const std::vector<float> trace = Trace(*g, n);
        std::vector<int> rises;
        std::vector<int> falls;
        for (int i = 0; i < n; ++i) {
            // The output counts as 0 before step 1, so a pulse already high in the first step
            // would be seen as a rise.
            const float before = i > 0 ? trace[i - 1] : 0.0f;
            if (trace[i] == 1.0f && before == 0.0f)
                rises.push_back(i + 1);
            if (trace[i] == 0.0f && before == 1.0f)
                falls.push_back(i + 1);
        }
        ASSERT_GE(rises.size(), 3u) << c.Frequency;
        ASSERT_GE(falls.size(), 2u) << c.Frequency;
        EXPECT_EQ(rises[0], c.FirstPulse) << c.Frequency;
        EXPECT_EQ(falls[0] - rises[0], c.PulseSteps) << c.Frequency;
        EXPECT_EQ(rises[1] - falls[0], c.PauseSteps) << c.Frequency;
        EXPECT_EQ(rises[2] - rises[1], c.PulseSteps + c.PauseSteps) << c.Frequency;
        EXPECT_EQ(OutputValue(*g, PulseGeneratorOutput::Frequency), c.Frequency);
    }
}

TEST(NPulseGenerator, APulseShorterThanAStepHoldsTheOutputHigh)
{
    // Half a step is cut to a pulse of no steps. The output is then high from the first step on
    // and no pause ever shows.
    auto g = Running(10.0f, 0.00005f);
    g->Amplitude = 2.5f;
    for (float v : Trace(*g, 3000))
        EXPECT_EQ(v, 2.5f);
}

TEST(NPulseGenerator, ExtremeLengthsAreHeldAtTheRangeOfAnInt)
{
    auto longPulse = Running(10.0f, 1e30f);
    // 1e30 s would be 1e34 steps, so the counter is held at the largest int and still counts down
    // by one in each step.
    EXPECT_EQ(longPulse->PulseCounter.Value(), IntMax);
    longPulse->Step();
    EXPECT_EQ(longPulse->PulseCounter.Value(), IntMax - 1);

    // Multiplied by 10000 this length leaves even the range of a float, and the result must be the
    // same limit.
    auto endless = Running(10.0f, std::numeric_limits<float>::max());
    EXPECT_EQ(endless->PulseCounter.Value(), IntMax);

    // A pulse of one step, then a pause longer than an int can count.
    auto slow = Running(1e-30f, 0.0001f);
    // The first step uses up the pulse time of one step and begins the pause. That would be -1e34
    // steps, so it is held at the smallest int and then counts up towards zero.
    slow->Step();
    EXPECT_EQ(slow->PulseCounter.Value(), IntMin);
    slow->Step();
    EXPECT_EQ(slow->PulseCounter.Value(), IntMin + 1);

    auto slowRandom = Running(1e-30f, 0.0001f, 1e-31f);
    slowRandom->Step();
    EXPECT_EQ(slowRandom->PulseCounter.Value(), IntMin);
}

TEST(NPulseGenerator, RandomFrequenciesSpanTheDeviationUniformly)
{
    // Draws lie between 50 and 150 Hz, so pauses last from 66 to 200 steps and about 110 on
    // average. The 300000 steps therefore give some 2700 draws, well over the 2000 asked for
    // below.
    auto g = Running(100.0f, 0.0001f, 50.0f);
    float lowest = 1e9f;
    float highest = -1e9f;
    double sum = 0;
    int draws = 0;
    std::int32_t last = g->PulseCounter.Value();
    for (int i = 0; i < 300000; ++i) {
        ASSERT_TRUE(g->Step());
        const std::int32_t counter = g->PulseCounter.Value();
        if (counter < 0 && last > 0) {
            // A pause began: its length follows the frequency just drawn.
            const float f = g->RandomFrequency.Value();
            EXPECT_EQ(counter, static_cast<std::int32_t>(-10000.0f / f));
            EXPECT_EQ(OutputValue(*g, PulseGeneratorOutput::Frequency), f);
            lowest = std::min(lowest, f);
            highest = std::max(highest, f);
            sum += f;
            ++draws;
        }
        last = counter;
    }
    ASSERT_GT(draws, 2000);
    EXPECT_GE(lowest, 50.0f);
    EXPECT_LE(highest, 150.0f);
    EXPECT_LT(lowest, 52.0f);
    EXPECT_GT(highest, 148.0f);
    // One draw spreads by about 29 Hz around the mean, so the mean of some 2700 draws spreads by
    // about 0.6 Hz; 2.5 is more than four times that.
    EXPECT_NEAR(sum / draws, 100.0, 2.5);
}

TEST(NPulseGenerator, AFixedSeedRepeatsTheRunAfterEveryRestart)
{
    auto a = Running(50.0f, 0.0001f, 40.0f);
    auto b = Running(50.0f, 0.0001f, 40.0f);
    const std::vector<float> first = Trace(*a, 20000);
    EXPECT_EQ(Trace(*b, 20000), first);
    // A restart goes back to the beginning of the seeded sequence, so the second trace equals the
    // first instead of continuing it.
    ASSERT_TRUE(a->Restart());
    EXPECT_EQ(Trace(*a, 20000), first);

    // Seeded from the clock, two runs draw apart.
    a->SeedFromClock();
    b->SeedFromClock();
    ASSERT_TRUE(a->Restart());
    ASSERT_TRUE(b->Restart());
    EXPECT_NE(Trace(*a, 20000), Trace(*b, 20000));
}

TEST(NPulseGenerator, ADrawnFrequencyOfZeroOrBelowStartsThePulseAtTheNextStep)
{
    // Draws range from -999 to 1001 Hz, so nearly half are zero or below and 20 of them turn up
    // soon. The bound on steps ends the loop if they do not.
    auto g = Running(1.0f, 0.0001f, 1000.0f);
    int checked = 0;
    std::int32_t last = g->PulseCounter.Value();
    for (int i = 0; i < 20000 && checked < 20; ++i) {
        ASSERT_TRUE(g->Step());
        if (last > 0 && g->PulseCounter.Value() <= 0 && g->RandomFrequency.Value() <= 0.0f) {
            // No pause can be worked out from such a frequency. The counter stays at 0, the output
            // is low for this step, and the next step starts the pulse.
            EXPECT_EQ(g->PulseCounter.Value(), 0);
            EXPECT_EQ(OutputValue(*g, PulseGeneratorOutput::Pulse), 0.0f);
            ASSERT_TRUE(g->Step());
            EXPECT_EQ(OutputValue(*g, PulseGeneratorOutput::Pulse), 1.0f);
            ++checked;
        }
        last = g->PulseCounter.Value();
    }
    EXPECT_EQ(checked, 20);
}

TEST(NPulseGenerator, ChangingTheFrequencyRestartsBeforeTheValueIsStored)
{
    auto g = Running(10.0f, 0.001f);
    Trace(*g, 500);
    // After 500 steps the run is inside its first pause, so the counter is negative and a restart
    // would show as a jump back to 10.
    ASSERT_LT(g->PulseCounter.Value(), 0);

    g->Frequency = -1.0f;
    EXPECT_EQ(g->Frequency.Value(), 10.0f);
    // A refused value must not restart the run.
    EXPECT_LT(g->PulseCounter.Value(), 0);

    g->Frequency = 5.0f;
    EXPECT_EQ(g->Frequency.Value(), 5.0f);
    EXPECT_EQ(g->PulseCounter.Value(), 10);
    // The restart ran while 10 was still stored, so RandomFrequency holds the old frequency, not
    // 5.
    EXPECT_EQ(g->RandomFrequency.Value(), 10.0f);

    g->FrequencyDeviation = -1.0f;
    EXPECT_EQ(g->FrequencyDeviation.Value(), 0.0f);
    Trace(*g, 500);
    g->FrequencyDeviation = 2.0f;
    EXPECT_EQ(g->PulseCounter.Value(), 10);
    // A change of deviation restarts too; the 5 has been stored by now, so that is what
    // RandomFrequency takes.
    EXPECT_EQ(g->RandomFrequency.Value(), 5.0f);

    g->PulseLength = 0.0f;
    EXPECT_FLOAT_EQ(g->PulseLength.Value(), 0.001f);
}

TEST(NConstGenerator, WritesOnlyAfterARestartOrAChangeOfAmplitude)
{
    auto g = Make<NConstGenerator>();
    EXPECT_EQ(g->Amplitude.Value(), 100.0f);
    ASSERT_TRUE(g->ResizeOutput(0, 3));
    g->Activity = true;
    // Switching the generator on writes nothing; the amplitude arrives with the first step.
    EXPECT_EQ(OutputValue(*g, 0), 0.0f);
    ASSERT_TRUE(g->Step());
    for (std::uint32_t e = 0; e < 3; ++e)
        EXPECT_EQ(OutputValue(*g, 0, e), 100.0f);

    // Left alone, a value written over the output stays.
    g->OutputAt(0)->GetFloats()[1] = 7.0f;
    ASSERT_TRUE(g->Step());
    EXPECT_EQ(OutputValue(*g, 0, 1), 7.0f);

    g->Amplitude = -1.0f;
    // Assigning the amplitude only marks the output for writing, so the old 100 stays until the
    // next step.
    EXPECT_EQ(OutputValue(*g, 0, 0), 100.0f);
    ASSERT_TRUE(g->Step());
    for (std::uint32_t e = 0; e < 3; ++e)
        EXPECT_EQ(OutputValue(*g, 0, e), -1.0f);

    ASSERT_TRUE(g->Restart());
    EXPECT_EQ(OutputValue(*g, 0), 0.0f);
    // Restart zeroes the output and makes the write due again, which the following step carries
    // out with the amplitude kept from before.
    EXPECT_TRUE(g->IsOutputPending());
    ASSERT_TRUE(g->Step());
    EXPECT_EQ(OutputValue(*g, 0), -1.0f);
}

TEST(NSinusGenerator, FollowsTheSineOfTheTimeSinceRestart)
{
    auto g = Make<NSinusGenerator>();
    EXPECT_EQ(g->Amplitude.Value(), 1.0f);
    EXPECT_EQ(g->Frequency.Value(), 1.0f);
    // A frequency of 0 is refused and the default of 1 stays.
    g->Frequency = 0.0f;
    EXPECT_EQ(g->Frequency.Value(), 1.0f);
    g->Amplitude = 3.0f;
    g->Frequency = 2.0f;
    g->Activity = true;

    // Not 0 in the first step.
    ASSERT_TRUE(g->Step());
    // The time has already moved on by one step, 1/10000 s, when the sine is taken, which gives
    // about 0.0038.
    EXPECT_FLOAT_EQ(OutputValue(*g, 0), 3.0f * std::sin(2.0 * std::numbers::pi * 2.0 / 10000));
    for (int n = 2; n <= 1250; ++n)
        ASSERT_TRUE(g->Step());
    // An eighth of a second at 2 Hz is a quarter period.
    EXPECT_NEAR(OutputValue(*g, 0), 3.0f, 1e-4f);
    // The sine is flat at its peak, so a time error of 1e-5 s moves the output by only about 2e-8,
    // and both tolerances can hold together.
    EXPECT_NEAR(g->TimeCounter.Value(), 0.125f, 1e-5f);

    ASSERT_TRUE(g->Restart());
    EXPECT_EQ(g->TimeCounter.Value(), 0.0f);
}

}  // namespace
}  // namespace GLIMO::test
