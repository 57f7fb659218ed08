/*
 * Checks the zone that turns a neuron's inputs into pulses. A step sums the inputs, divides by
 * half their number to get the potential, and lets the pre-potential follow it with a lag. Rising
 * past the threshold starts a pulse and records the model time; falling to zero ends it, and the
 * recorded onsets give the average frequency. Model time is shared state outside the zone, so it
 * has to be set before a step whose onsets matter. The last tests put the zone into a neuron and
 * follow the count of pulse readers it adds there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/models/pulse/FixedSignal.h"
#include "kernel/NModelTime.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NPulseNeuron.h"

namespace GLIMO::test {
namespace {

using Utilities::FloatList;

// Sets the defaults right after construction, because the expected values in the tests are worked
// out from them.
std::unique_ptr<NPulseLTZone> MakeZone()
{
    auto zone = std::make_unique<NPulseLTZone>("LTZone");
    zone->SetDefaults();
    return zone;
}

TEST(NPulseLTZone, DefaultsAndTables)
{
    auto zone = MakeZone();
    EXPECT_EQ(zone->OutputSize.Get(), (std::vector<std::uint32_t>{1, 1, 1}));
    EXPECT_FLOAT_EQ(zone->TimeConstant.Value(), 0.005f);
    EXPECT_FLOAT_EQ(zone->Threshold.Value(), 0.001f);
    EXPECT_FLOAT_EQ(zone->PulseAmplitude.Value(), 1.0f);
    EXPECT_FLOAT_EQ(zone->PulseLength.Value(), 0.001f);
    EXPECT_FLOAT_EQ(zone->AvgInterval.Value(), 1.0f);

    // The names are looked up by id, so the test pins each id to its name and does not depend on
    // the order of the table. An id that is absent yields an empty name and a failed comparison,
    // not a crash.
    std::map<std::int32_t, std::string> byId;
    for (const NVariable& entry : zone->GetParameters())
        byId[entry.Id] = entry.Name;
    const char* parameters[] = {"TimeConstant", "Threshold", "PulseAmplitude", "PulseLength",
                                "AvgInterval"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(byId[11 + i], parameters[i]);
    byId.clear();
    for (const NVariable& entry : zone->GetStates())
        byId[entry.Id] = entry.Name;
    const char* states[] = {"NeuralPotential", "PrePotential", "PulseCounter",
                            "AvgFrequencyCounter", "PulseFlag"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(byId[1 + i], states[i]);
    EXPECT_EQ(NAContainer::PropertySection(zone->AvgFrequencyCounter), "NPulseLTZone");

    // A zero time constant and a negative amplitude are refused and leave the defaults. The
    // threshold, set further down, may be negative.
    zone->TimeConstant = 0.0f;
    zone->PulseAmplitude = -1.0f;
    EXPECT_FLOAT_EQ(zone->TimeConstant.Value(), 0.005f);
    EXPECT_FLOAT_EQ(zone->PulseAmplitude.Value(), 1.0f);
    zone->Threshold = -3.0f;
    EXPECT_FLOAT_EQ(zone->Threshold.Value(), -3.0f);
    EXPECT_FALSE(zone->AcceptsChild(MakeZone().get()));
}

TEST(NPulseLTZone, WithoutInputsThePrePotentialDecaysAndNeverPulses)
{
    SetModelTime(0.0f);
    auto zone = MakeZone();
    zone->Activity = true;
    // Written straight into the state and below the threshold of 0.001, so there is something to
    // decay but nothing to start a pulse.
    zone->PrePotential.Value() = 0.0005f;
    ASSERT_TRUE(zone->Step());
    EXPECT_EQ(zone->NeuralPotential.Value(), 0.0f);
    // The time constant of 0.005 s is 50 steps, so each step without input removes a fiftieth.
    EXPECT_FLOAT_EQ(zone->PrePotential.Value(), 0.0005f * 49.0f / 50.0f);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(zone->Step());
    // 0.98^1000 is about 2e-9, well under the bound of 1e-6.
    EXPECT_LT(zone->PrePotential.Value(), 0.0005f * 1e-6f);
    EXPECT_FALSE(zone->PulseFlag.Value());
    EXPECT_TRUE(zone->AvgFrequencyCounter.Value().empty());
    EXPECT_EQ(OutputValue(*zone, LTZoneOutput::Pulse), 0.0f);
    EXPECT_EQ(OutputValue(*zone, LTZoneOutput::AvgFrequency), 0.0f);
}

TEST(NPulseLTZone, PotentialSumsEveryElementOverHalfTheInputCount)
{
    struct Case {
        std::vector<std::vector<float>> Inputs;  // an empty one stays unlinked
        float Expected;
    };
    // The divisor is half the number of inputs: three inputs give 1.5, so 1 + 1 becomes 1.33, and
    // one input gives 0.5, so 1 + 2 + 3 becomes 12. In the last row ten inputs divide the
    // surviving 1 by 5. Floats near 1e8 lie 8 apart, which is why a 1 added to 1e8 would vanish.
    const Case cases[] = {
        {{{1.0f}, {1.0f}, {0.0f}}, 2.0f / 1.5f},
        {{{1.0f}, {}, {1.0f}}, 2.0f / 1.5f},  // unlinked inputs count too
        {{{1.0f, 2.0f, 3.0f}}, 6.0f / 0.5f},  // elements do not
        {{{-0.5f}, {0.25f, 0.25f}}, 0.0f},
        // Input i goes into the (i % 8)-th of eight sums: 1e8 meets -1e8 before the 1 is
        // added, which one chain would have lost to the 1e8.
        {{{1e8f}, {1.0f}, {0.0f}, {0.0f}, {0.0f}, {0.0f}, {0.0f}, {0.0f}, {-1e8f}, {0.0f}},
         1.0f / 5.0f},
    };
    for (const Case& c : cases) {
        auto zone = MakeZone();
        // Held by pointer so that each producer keeps its address while the vector grows; the zone
        // is linked to the producers already made.
        std::vector<std::unique_ptr<FixedSignal>> producers;
        // All inputs are created up front, so those left unlinked still exist and count in the
        // divisor.
        zone->NumInputs = static_cast<std::uint32_t>(c.Inputs.size());
        for (std::size_t i = 0; i < c.Inputs.size(); ++i) {
            if (c.Inputs[i].empty())
                continue;
            producers.push_back(std::make_unique<FixedSignal>(
                "P", static_cast<std::uint32_t>(c.Inputs[i].size())));
            float* out = producers.back()->OutputAt(0)->GetFloats();
            for (float v : c.Inputs[i])
                *out++ = v;
            ASSERT_TRUE(Feed(*producers.back(), *zone, static_cast<std::int32_t>(i)));
        }
        zone->Activity = true;
        ASSERT_TRUE(zone->Step());
        EXPECT_FLOAT_EQ(zone->NeuralPotential.Value(), c.Expected);
        // One step with the defaults moves the pre-potential a fiftieth of the way.
        EXPECT_FLOAT_EQ(zone->PrePotential.Value(), c.Expected / 50.0f);
    }
}

TEST(NPulseLTZone, InputsAreReadOnlyAsFarAsTheProducerHoldsFloats)
{
    FixedSignal narrow("Narrow", 4);
    // Four elements of one byte each make a buffer of 4 bytes. Reading four floats, as the element
    // count alone suggests, would run 12 bytes past its end.
    ASSERT_TRUE(narrow.SetOutputElementSize(0, 1));
    ASSERT_TRUE(narrow.Prepare());
    narrow.OutputAt(0)->GetFloats()[0] = 1.0f;  // the buffer's 4 bytes hold one float
    auto zone = MakeZone();
    ASSERT_TRUE(Feed(narrow, *zone, 0));
    zone->Activity = true;
    ASSERT_TRUE(zone->Step());
    // The one readable float, 1, divided by half of one input gives 2.
    EXPECT_FLOAT_EQ(zone->NeuralPotential.Value(), 2.0f);
}

// A zone whose pre-potential follows its input exactly: one step of lag covers the whole way.
struct Driven {
    FixedSignal Input{"Input"};
    std::unique_ptr<NPulseLTZone> Zone = MakeZone();

    Driven()
    {
        // A time constant of one step makes the lag 1, so a step puts the pre-potential right on
        // the potential.
        Zone->TimeConstant = 1.0f / 10000.0f;
        Feed(Input, *Zone, 0);
        Zone->Activity = true;
    }
    // One step with the given pre-potential at the given model time.
    void StepTo(float pre, float time = 0.0f)
    {
        // The time must be in place before the step, which records it when a pulse starts and
        // measures the age of the onsets against it.
        SetModelTime(time);
        // A single input is divided by 0.5 and so doubled; half of the wanted value goes in.
        Input.Set(pre * 0.5f);
        ASSERT_TRUE(Zone->Step());
        // Guards the premise of the tests that use this helper. A failure returns only from
        // StepTo, and the calling test goes on.
        ASSERT_NEAR(Zone->PrePotential.Value(), pre, 1e-7f);
    }
};

TEST(NPulseLTZone, APulseLastsUntilThePrePotentialFallsToZero)
{
    struct Case {
        float Pre;
        float Pulse;
        float Level;
        bool Flag;
        std::size_t Onsets;
    };
    // The rows are successive steps of one zone, so their order matters and the onsets add up. The
    // potential output shows the amplitude of 1 while the pre-potential is above the threshold,
    // and otherwise the pre-potential itself, even during a pulse, as the third row shows.
    const Case cases[] = {
        {0.0005f, 0.0f, 0.0005f, false, 0},
        {0.002f, 1.0f, 1.0f, true, 1},
        {0.0005f, 1.0f, 0.0005f, true, 1},  // sinking below the threshold does not end it
        {0.003f, 1.0f, 1.0f, true, 1},      // nor does rising again start another
        {0.0f, 0.0f, 0.0f, false, 1},
        {0.0005f, 0.0f, 0.0005f, false, 1},
        {0.002f, 1.0f, 1.0f, true, 2},
        {-0.001f, 0.0f, -0.001f, false, 2},
    };
    Driven d;
    d.Zone->PulseLength = 5.0f;  // read by nothing
    int step = 0;
    for (const Case& c : cases) {
        // Model time stays at 0, so no onset grows old and the list length counts the pulses
        // started so far.
        d.StepTo(c.Pre);
        EXPECT_EQ(OutputValue(*d.Zone, LTZoneOutput::Pulse), c.Pulse) << step;
        EXPECT_FLOAT_EQ(OutputValue(*d.Zone, LTZoneOutput::Potential), c.Level) << step;
        EXPECT_EQ(d.Zone->PulseFlag.Value(), c.Flag) << step;
        EXPECT_EQ(d.Zone->AvgFrequencyCounter.Value().size(), c.Onsets) << step;
        ++step;
    }
}

TEST(NPulseLTZone, AThresholdOfZeroPulsesOnAnyPositivePrePotential)
{
    Driven d;
    d.Zone->Threshold = 0.0f;
    // 1e-6 is a thousand times below the default threshold, so only the changed threshold can let
    // this pulse start.
    d.StepTo(1e-6f);
    EXPECT_EQ(OutputValue(*d.Zone, LTZoneOutput::Pulse), 1.0f);
}

TEST(NPulseLTZone, AverageFrequencyCountsFourOnsetsOverTheirSpan)
{
    Driven d;
    const float onsets[] = {0.1f, 0.2f, 0.35f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        d.StepTo(1.0f, onsets[i]);
        // Below four onsets the frequency is 0. With the fourth it is 4 / (0.5 - 0.1) = 10.
        const float expected = i < 3 ? 0.0f : 4.0f / (0.5f - 0.1f);
        EXPECT_FLOAT_EQ(OutputValue(*d.Zone, LTZoneOutput::AvgFrequency), expected) << i;
        // Going back to 0 ends the pulse; without that the next rise would continue it and record
        // no onset.
        d.StepTo(0.0f, onsets[i] + 0.01f);
    }
    EXPECT_FLOAT_EQ(OutputValue(*d.Zone, LTZoneOutput::AvgFrequency), 10.0f);
    // A fifth onset much later: the old ones go, down to three, and the frequency is 0 again.
    d.StepTo(1.0f, 1.7f);
    // At 1.7 with an interval of 1, onsets before 0.7 are old. All four are, but removal stops
    // once three are held, so 0.35 and 0.5 stay.
    EXPECT_EQ(d.Zone->AvgFrequencyCounter.Value(), (FloatList{0.35f, 0.5f, 1.7f}));
    EXPECT_EQ(OutputValue(*d.Zone, LTZoneOutput::AvgFrequency), 0.0f);
}

TEST(NPulseLTZone, OldOnsetsGoOldestFirstWhileMoreThanThreeAreHeld)
{
    struct Case {
        FloatList Onsets;
        float Now;
        FloatList Left;
        float Frequency;
    };
    // In the third row, at 1.25, onsets before 0.25 are old: 0.1 and 0.2 go, and the four left
    // span 0.3. Four equal times span nothing and must give 0, not a division by zero. In the
    // sixth row the span is last minus first as stored, 0.95 - 0.9. A NaN compares as neither old
    // nor new and so stays.
    const Case cases[] = {
        {{0.3f}, 5.0f, {0.3f}, 0.0f},
        {{0.1f, 0.2f, 0.3f}, 5.0f, {0.1f, 0.2f, 0.3f}, 0.0f},
        {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, 1.25f, {0.3f, 0.4f, 0.5f, 0.6f}, 4.0f / 0.3f},
        {{0.5f, 0.5f, 0.5f, 0.5f}, 0.6f, {0.5f, 0.5f, 0.5f, 0.5f}, 0.0f},
        // Times out of order (the clock was set back): every held time is looked at.
        {{0.9f, 0.1f, 0.8f, 0.2f, 0.85f}, 1.5f, {0.9f, 0.8f, 0.85f}, 0.0f},
        {{0.9f, 0.1f, 0.8f, 0.2f, 0.85f, 0.95f}, 1.5f, {0.9f, 0.8f, 0.85f, 0.95f}, 4.0f / 0.05f},
        {{std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.2f, 0.3f, 0.4f}, 5.0f,
         {std::numeric_limits<float>::quiet_NaN(), 0.3f, 0.4f}, 0.0f},
    };
    for (const Case& c : cases) {
        auto zone = MakeZone();
        zone->Activity = true;
        // The list is set directly. With no input the zone starts no pulse, so the step only
        // prunes the list and computes the frequency.
        zone->AvgFrequencyCounter = c.Onsets;
        SetModelTime(c.Now);
        ASSERT_TRUE(zone->Step());
        const FloatList& left = zone->AvgFrequencyCounter.Value();
        ASSERT_EQ(left.size(), c.Left.size()) << c.Now;
        auto expected = c.Left.begin();
        for (float t : left) {
            // NaN never equals itself, so it needs its own check.
            if (std::isnan(*expected))
                EXPECT_TRUE(std::isnan(t));
            else
                EXPECT_EQ(t, *expected);
            ++expected;
        }
        const float frequency = OutputValue(*zone, LTZoneOutput::AvgFrequency);
        // The tolerance grows with the expected value, because a short span such as 0.05 magnifies
        // the rounding of the stored times.
        EXPECT_NEAR(frequency, c.Frequency, 1e-3f * std::max(1.0f, c.Frequency)) << c.Now;
    }
}

// An interval that is not a finite positive number kept every onset for good; a long one
// that is still holds no more than MaxOnsets, the oldest making way.
TEST(NPulseLTZone, AveragingIntervalIsFiniteAndPositiveAndTheOnsetsAreBounded)
{
    for (const float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()}) {
        auto zone = MakeZone();
        zone->AvgInterval = bad;
        EXPECT_EQ(zone->AvgInterval.Value(), 1.0f) << bad;
    }

    Driven d;
    // Finite and positive, so accepted, and so long that no onset ever gets old. Only the bound on
    // the list can remove any.
    d.Zone->AvgInterval = 1e30f;
    ASSERT_EQ(d.Zone->AvgInterval.Value(), 1e30f);
    FloatList full;
    for (std::size_t i = 0; i < NPulseLTZone::MaxOnsets; ++i)
        full.push_back(static_cast<float>(i) * 1e-4f);
    FloatList over = full;
    over.push_back(1.0f);
    d.Zone->AvgFrequencyCounter = over;
    // A list one longer than the bound is refused whole, not cut to fit: the counter stays empty.
    EXPECT_EQ(d.Zone->AvgFrequencyCounter.Value().size(), 0u);
    d.Zone->AvgFrequencyCounter = full;
    ASSERT_EQ(d.Zone->AvgFrequencyCounter.Value().size(), NPulseLTZone::MaxOnsets);
    for (int i = 0; i < 3; ++i) {
        d.StepTo(1.0f, 2.0f + static_cast<float>(i));
        d.StepTo(0.0f, 2.5f + static_cast<float>(i));
    }
    const FloatList& held = d.Zone->AvgFrequencyCounter.Value();
    EXPECT_EQ(held.size(), NPulseLTZone::MaxOnsets);
    // Three new onsets pushed out entries 0, 1 and 2, so entry 3 is now the oldest. The last onset
    // came at 2 + 2 = 4; the steps at 2.5 and later only end the pulses.
    EXPECT_EQ(held.front(), 3.0f * 1e-4f);
    EXPECT_EQ(held.back(), 4.0f);
}

TEST(NPulseLTZone, RestartForgetsEverything)
{
    Driven d;
    d.StepTo(1.0f, 0.1f);
    // Below the threshold but above zero, so the pulse is still on when the restart comes. If the
    // flag survived, the rise after the restart would not count as a new onset.
    d.StepTo(0.0005f, 0.2f);
    ASSERT_TRUE(d.Zone->Restart());
    EXPECT_EQ(d.Zone->NeuralPotential.Value(), 0.0f);
    EXPECT_EQ(d.Zone->PrePotential.Value(), 0.0f);
    EXPECT_FALSE(d.Zone->PulseFlag.Value());
    EXPECT_TRUE(d.Zone->AvgFrequencyCounter.Value().empty());
    for (std::int32_t o = 0; o < 3; ++o)
        EXPECT_EQ(OutputValue(*d.Zone, o), 0.0f);
    // Onsets recorded after a restart start a fresh list.
    d.StepTo(1.0f, 0.3f);
    EXPECT_EQ(d.Zone->AvgFrequencyCounter.Value(), (FloatList{0.3f}));
}

TEST(NPulseLTZone, NotANumberOnAnInputEndsThePulseAndStaysInTheZone)
{
    Driven d;
    d.StepTo(1.0f, 0.1f);
    d.Input.Set(std::numeric_limits<float>::quiet_NaN());
    // Stepped directly, since StepTo would fail its own check on a pre-potential that is NaN.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(d.Zone->Step());
    EXPECT_EQ(OutputValue(*d.Zone, LTZoneOutput::Pulse), 0.0f);
    EXPECT_FALSE(d.Zone->PulseFlag.Value());
    EXPECT_EQ(OutputValue(*d.Zone, LTZoneOutput::AvgFrequency), 0.0f);
}

TEST(NPulseLTZone, CountsTheReadersOfItsPulseOnTheNeuronThatHoldsIt)
{
    SetModelTime(0.0f);
    NPulseNeuron first("First");
    NPulseNeuron second("Second");
    first.SetDefaults();
    second.SetDefaults();
    auto made = MakeZone();
    // Stays valid while the zone passes from owner to owner, because only the owning pointer
    // moves.
    NPulseLTZone* zone = made.get();
    ASSERT_NE(first.AddChild(std::move(made)), InvalidId);
    first.Activity = true;
    second.Activity = true;

    CountingItem readers[] = {CountingItem("R1"), CountingItem("R2"), CountingItem("R3")};
    for (CountingItem& r : readers) {
        r.SetDefaults();
        ASSERT_TRUE(Feed(*zone, r, 0, LTZoneOutput::Pulse));
    }
    ASSERT_TRUE(zone->Step());
    // No input is linked and no pulse is on, yet the three readers are counted: the zone adds them
    // at each step, pulse or not. Only the zone is stepped, so the neuron's total grows to 6 on
    // the next one.
    EXPECT_EQ(first.NumActiveOutputs.Value(), 3.0f);
    ASSERT_TRUE(zone->Step());
    EXPECT_EQ(first.NumActiveOutputs.Value(), 6.0f);

    // Taken out (which breaks its links to the readers outside), the zone counts nowhere; in
    // another neuron, it counts there.
    std::unique_ptr<NAContainer> out = first.ExtractChild(zone);
    ASSERT_TRUE(out);
    // The readers are linked again, so an unchanged total can only mean that the zone has no
    // neuron to count on.
    for (CountingItem& r : readers)
        ASSERT_TRUE(Feed(*zone, r, 0, LTZoneOutput::Pulse));
    ASSERT_TRUE(zone->Step());
    EXPECT_EQ(first.NumActiveOutputs.Value(), 6.0f);
    ASSERT_NE(second.AddChild(std::move(out)), InvalidId);
    zone->Activity = true;
    ASSERT_TRUE(zone->Step());
    EXPECT_EQ(second.NumActiveOutputs.Value(), 3.0f);
    // The first neuron stays at 6, which shows that the zone let go of it when it moved.
    EXPECT_EQ(first.NumActiveOutputs.Value(), 6.0f);
}

TEST(NPulseLTZone, CountsItsPulseReadersAsTheyComeAndGo)
{
    // The step adds a count kept aside from the lists of readers: every change of the lists
    // must reach it.
    SetModelTime(0.0f);
    NPulseNeuron neuron("Neuron");
    neuron.SetDefaults();
    auto made = MakeZone();
    NPulseLTZone* zone = made.get();
    ASSERT_NE(neuron.AddChild(std::move(made)), InvalidId);
    neuron.Activity = true;
    CountingItem readers[] = {CountingItem("R1"), CountingItem("R2"), CountingItem("R3")};
    for (CountingItem& r : readers)
        r.SetDefaults();

    struct Change {
        const char* Name;
        std::function<void()> Apply;
        float Counted;
    };
    // The changes build on each other, so their order matters. After one reader leaves, two links
    // remain; a link to another output adds nothing, and a second link from the same reader counts
    // again, giving 3. Adding outputs must not lose that count.
    const Change changes[] = {
        {"three read the pulse", [&] {
             for (CountingItem& r : readers)
                 ASSERT_TRUE(Feed(*zone, r, 0, LTZoneOutput::Pulse));
         }, 3.0f},
        {"one leaves", [&] { zone->DisconnectReader(&readers[1]); }, 2.0f},
        {"it reads another output", [&] {
             ASSERT_TRUE(Feed(*zone, readers[1], 0, LTZoneOutput::Potential));
         }, 2.0f},
        {"one reads the pulse twice", [&] {
             ASSERT_TRUE(Feed(*zone, readers[0], 1, LTZoneOutput::Pulse));
         }, 3.0f},
        {"more outputs", [&] { zone->NumOutputs = zone->GetNumOutputs() + 2; }, 3.0f},
        {"all leave", [&] { zone->DisconnectAllReaders(); }, 0.0f},
    };
    for (const Change& c : changes) {
        c.Apply();
        // The neuron's total keeps growing, so each change is judged by what a single step adds to
        // it.
        const float before = neuron.NumActiveOutputs.Value();
        ASSERT_TRUE(zone->Step()) << c.Name;
        EXPECT_EQ(neuron.NumActiveOutputs.Value() - before, c.Counted) << c.Name;
    }
}

}  // namespace
}  // namespace GLIMO::test
