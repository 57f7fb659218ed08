/*
 * Checks how a membrane and its channels compute their values, and how a channel wires the Hebbian
 * synapses put into it. Signals of fixed value are fed to a part, the part is stepped by hand, and
 * the result is compared with one worked out from the step's formula. A channel moves its output
 * towards the mean input less the membrane's feedback, at a pace set by capacity, resistance and
 * the summed conductance of its synapses. The membrane computes that feedback after its channels
 * have stepped. The expected numbers rest on the default electrical values and on 10000 steps per
 * second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "tests/models/pulse/FixedSignal.h"
#include "tests/models/pulse/PulseParts.h"
#include "models/pulse/parts/NPulseLTZone.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NVesplin.h"
#include "tests/Tolerance.h"

namespace GLIMO::test {
namespace {

// Output 0 holds y, which is both the channel's result and the state its next step starts from.
float Y(const NPulseChannel& channel)
{
    return OutputValue(channel, 0);
}

// ---- Membrane

TEST(NPulseMembrane, FeedbackIsTheGainTimesTheSummedInput)
{
    // With no input linked the sum is empty: the feedback is 0 and the step still succeeds.
    auto bare = MakePart<NPulseMembrane>("Membrane");
    bare->Activity = true;
    ASSERT_TRUE(bare->Step());
    EXPECT_EQ(bare->Feedback.Value(), 0.0f);

    FixedSignal pulse{"Pulse"};
    FixedSignal pair{"Pair", 2};
    auto m = MakePart<NPulseMembrane>("Membrane");
    // Index -1 names no particular input, so the pair fed later joins the pulse instead of
    // replacing it.
    ASSERT_TRUE(Feed(pulse, *m, -1));
    m->Activity = true;
    pulse.Set(1.0f);
    ASSERT_TRUE(m->Step());
    EXPECT_FLOAT_EQ(m->Feedback.Value(), 2.0f);

    // Every element of every input counts.
    ASSERT_TRUE(Feed(pair, *m, -1));
    pair.Set({0.5f, 0.25f});
    ASSERT_TRUE(m->Step());
    // The gain of 2 times (1 + 0.5 + 0.25) gives 3.5. This is a plain sum, unlike a channel's
    // input, which is a mean.
    EXPECT_FLOAT_EQ(m->Feedback.Value(), 3.5f);

    ASSERT_TRUE(m->Restart());
    EXPECT_EQ(m->Feedback.Value(), 0.0f);
}

// A refused write leaves the old value in place, here the default gain of 2. Zero is accepted and
// simply switches the feedback off.
TEST(NPulseMembrane, GainRefusesNegativeValues)
{
    auto m = MakePart<NPulseMembrane>("Membrane");
    m->FeedbackGain = -1.0f;
    EXPECT_FLOAT_EQ(m->FeedbackGain.Value(), 2.0f);
    m->FeedbackGain = 0.0f;
    EXPECT_EQ(m->FeedbackGain.Value(), 0.0f);
}

// AddPart returns null when the parent refuses the child; the final count confirms that no refused
// part was kept.
TEST(NPulseMembrane, TakesOnlyChannels)
{
    auto m = MakePart<NPulseMembrane>("Membrane");
    EXPECT_NE(AddPart<NPulseChannel>(*m, "Channel"), nullptr);
    EXPECT_EQ(AddPart<NPulseMembrane>(*m, "Membrane"), nullptr);
    EXPECT_EQ(AddPart<NPulseSynapse>(*m, "Synapse"), nullptr);
    EXPECT_EQ(AddPart<NPulseLTZone>(*m, "LTZone"), nullptr);
    EXPECT_EQ(m->ChildCount(), 1u);
}

// ---- Channel

TEST(NPulseChannel, RefusesNonPositiveElectricalValues)
{
    struct Case {
        const char* Name;
        // A pointer to member lets one loop try the same kind of bad value on different properties
        // of a fresh channel.
        NProperty<float, NPulseChannel> NPulseChannel::*Property;
        float Bad;
    };
    const Case cases[] = {
        {"Capacity 0", &NPulseChannel::Capacity, 0.0f},
        {"Capacity -1", &NPulseChannel::Capacity, -1.0f},
        {"Resistance 0", &NPulseChannel::Resistance, 0.0f},
        {"Resistance NaN", &NPulseChannel::Resistance, std::numeric_limits<float>::quiet_NaN()},
        {"FBResistance 0", &NPulseChannel::FBResistance, 0.0f},
        {"FBResistance -5", &NPulseChannel::FBResistance, -5.0f},
    };
    for (const Case& c : cases) {
        auto ch = MakePart<NPulseChannel>("Channel");
        const float old = ((*ch).*c.Property).Value();
        ((*ch).*c.Property) = c.Bad;
        // The exact comparison also covers the NaN row: a stored NaN would equal nothing, not even
        // itself, and so fail here.
        EXPECT_EQ(((*ch).*c.Property).Value(), old) << c.Name;
    }
    auto ch = MakePart<NPulseChannel>("Channel");
    EXPECT_FLOAT_EQ(ch->Capacity.Value(), 1e-9f);
    EXPECT_FLOAT_EQ(ch->Resistance.Value(), 1e7f);
    EXPECT_FLOAT_EQ(ch->FBResistance.Value(), 1e8f);
    ch->Type = -1.0f;
    EXPECT_FALSE(ch->IsExcitatory());
}

TEST(NPulseChannel, WithoutInputItDecaysWithTimeConstantCapacityTimesResistance)
{
    auto ch = MakePart<NPulseChannel>("Channel");
    ch->Activity = true;
    // The step continues from whatever the output buffer holds, so writing the buffer sets the
    // starting value without any input.
    ch->OutputAt(0)->GetFloats()[0] = 1.0f;
    // C x R = 0.01 s, 100 steps: y loses a hundredth of itself per step.
    for (int n = 1; n <= 300; ++n) {
        ASSERT_TRUE(ch->Step());
        if (n % 100 == 0) {
            EXPECT_TRUE(NearAbsolute(Y(*ch), std::pow(0.99, n), 1e-5)) << "step " << n;
            // The explicit step only approximates the exponential, hence the wider tolerance:
            // after 100 steps 0.99^100 is about 0.366, while exp(-1) is about 0.368.
            EXPECT_TRUE(NearAbsolute(Y(*ch), std::exp(-n / 100.0), 0.01)) << "step " << n;
        }
    }
}

TEST(NPulseChannel, RestingInputSettlesLoweredByTheSynapticConductance)
{
    struct Case {
        float G;
        double Steady;
        double PerStep;
    };
    // Steady value u / (1 + G R); per step the gap shrinks by (1 + G R)(1 / R + G) / (TS C).
    const Case cases[] = {
        {0.0f, -1.0, 0.99},
        {1e-7f, -0.5, 0.96},
        {3e-7f, -0.25, 0.84},
    };
    for (const Case& c : cases) {
        FixedSignal rest{"Rest"};
        rest.Set(-1.0f);
        auto ch = MakePart<NPulseChannel>("Channel");
        // A conductance held at a fixed value keeps a real synapse's own dynamics out of the
        // comparison.
        auto* synapse = AddPart<FixedConductance>(*ch, "Synapse");
        ASSERT_NE(synapse, nullptr);
        synapse->Value = c.G;
        ASSERT_TRUE(Feed(rest, *ch, -1));
        ch->Activity = true;
        for (int n = 1; n <= 2000; ++n) {
            ASSERT_TRUE(ch->Step());
            // The settled value alone would not show a wrong speed, so two early steps are
            // compared as well. For G = 3e-7 the gap after 10 steps is 0.84^10, about 0.17 of the
            // whole, and the output about -0.21.
            if (n == 10 || n == 50) {
                EXPECT_TRUE(NearAbsolute(Y(*ch), c.Steady * (1.0 - std::pow(c.PerStep, n)), 1e-5))
                    << "G " << c.G << " step " << n;
            }
        }
        EXPECT_TRUE(NearAbsolute(Y(*ch), c.Steady, 1e-5)) << "G " << c.G;
    }
}

TEST(NPulseChannel, InputIsTheMeanOfAllElements)
{
    FixedSignal pair{"Pair", 2};
    FixedSignal single{"Single"};
    pair.Set({1.0f, 2.0f});
    single.Set(3.0f);
    auto ch = MakePart<NPulseChannel>("Channel");
    ASSERT_TRUE(Feed(pair, *ch, -1));
    ASSERT_TRUE(Feed(single, *ch, -1));
    ch->Activity = true;
    ASSERT_TRUE(ch->Step());
    // (1 + 2 + 3) / 3 elements, not / 2 inputs; one step from 0 covers a hundredth.
    EXPECT_FLOAT_EQ(Y(*ch), 0.02f);
}

TEST(NPulseChannel, ParametersReachTheStepHoweverTheyAreSet)
{
    auto source = MakePart<NPulseChannel>("Channel");
    std::istringstream text("2e-09");
    // The step has to use the new capacity whichever way it arrived, loaded as text or copied from
    // another channel. If anything derived from it were not brought up to date on one of these
    // paths, that channel would still move by a hundredth per step.
    source->FindParameter("Capacity")->LoadText(text);
    EXPECT_FLOAT_EQ(source->Capacity.Value(), 2e-9f);
    source->Type = 1.0f;
    auto copy = MakePart<NPulseChannel>("Channel");
    ASSERT_TRUE(source->CopyParametersInto(copy.get()));
    EXPECT_TRUE(copy->IsExcitatory());
    FixedSignal one{"One"};
    one.Set(1.0f);
    for (NPulseChannel* ch : {source.get(), copy.get()}) {
        ASSERT_TRUE(Feed(one, *ch, -1));
        ch->Activity = true;
        ASSERT_TRUE(ch->Step());
        // C x R = 0.02 s: a two-hundredth of the way in one step.
        EXPECT_FLOAT_EQ(Y(*ch), 0.005f);
    }
}

TEST(NPulseChannel, FeedbackOfTheMembraneIsSubtractedAndSwitchesTheResistance)
{
    FixedSignal pulse{"Pulse"};
    auto m = MakePart<NPulseMembrane>("Membrane");
    // The membrane owns the channel; ch only points at it and stays valid while the channel passes
    // from the membrane to the extracted pointer further down.
    auto* ch = AddPart<NPulseChannel>(*m, "Channel");
    ASSERT_NE(ch, nullptr);
    ASSERT_TRUE(Feed(pulse, *m, -1));
    m->Activity = true;
    pulse.Set(1.0f);

    // The channel steps before its membrane, so it sees the feedback one step late.
    ASSERT_TRUE(m->Step());
    EXPECT_EQ(Y(*ch), 0.0f);
    EXPECT_FLOAT_EQ(m->Feedback.Value(), 2.0f);
    // u = 0 - 2 with "FBResistance": tau = 0.1 s, 1000 steps.
    ASSERT_TRUE(m->Step());
    // One step covers a thousandth of the way from 0 to -2. With the plain resistance it would be
    // a hundredth, -0.02, so the value also tells which resistance was used.
    EXPECT_FLOAT_EQ(Y(*ch), -0.002f);

    // Taken out of the membrane, the channel reads no feedback any more.
    std::unique_ptr<NAContainer> out = m->ExtractChild(ch);
    ASSERT_TRUE(out);
    // The membrane is destroyed before the next step, so a channel that still kept a pointer to it
    // would read freed memory there.
    m.reset();
    out->Activity = true;
    const float before = Y(*ch);
    ASSERT_TRUE(out->Step());
    // Without feedback the input is 0 and the plain resistance applies again: one step takes away
    // a hundredth of the output.
    EXPECT_FLOAT_EQ(Y(*ch), before - before / 100.0f);
}

TEST(NPulseChannel, TakesOnlySynapses)
{
    auto ch = MakePart<NPulseChannel>("Channel");
    EXPECT_NE(AddPart<NPulseSynapse>(*ch, "Synapse"), nullptr);
    EXPECT_NE(AddPart<NPulseHebbSynapse>(*ch, "HebbSynapse"), nullptr);
    EXPECT_EQ(AddPart<NPulseMembrane>(*ch, "Membrane"), nullptr);
    EXPECT_EQ(AddPart<NPulseLTZone>(*ch, "LTZone"), nullptr);
    EXPECT_EQ(AddPart<NPulseChannel>(*ch, "Channel"), nullptr);
    EXPECT_EQ(ch->ChildCount(), 2u);
}

TEST(NPulseChannel, SumsTheConductancesOfTheSynapsesItHolds)
{
    FixedSignal rest{"Rest"};
    rest.Set(-1.0f);
    auto ch = MakePart<NPulseChannel>("Channel");
    auto* a = AddPart<FixedConductance>(*ch, "Synapse");
    auto* b = AddPart<FixedConductance>(*ch, "Synapse");
    ASSERT_NE(b, nullptr);
    // A name already taken in the parent gets a number, so two parts asked to be called "Synapse"
    // can share one channel.
    EXPECT_EQ(b->GetName(), "Synapse2");
    a->Value = 0.5e-7f;
    b->Value = 0.5e-7f;
    ASSERT_TRUE(Feed(rest, *ch, -1));
    ch->Activity = true;
    for (int n = 0; n < 400; ++n)
        ASSERT_TRUE(ch->Step());
    // The two halves add up to 1e-7, so G R = 1 and the output settles at -1 / 2, as with a single
    // synapse of that conductance.
    EXPECT_TRUE(NearAbsolute(Y(*ch), -0.5, 1e-5));

    // A synapse taken out no longer adds to the sum.
    ASSERT_TRUE(ch->RemoveChild(b, true));
    for (int n = 0; n < 600; ++n)
        ASSERT_TRUE(ch->Step());
    // Only 0.5e-7 is left, so G R = 0.5 and the output moves on from -0.5 to -1 / 1.5.
    EXPECT_TRUE(NearAbsolute(Y(*ch), -1.0 / 1.5, 1e-5));
}

// A pulse neuron that also takes an energy controller, as a life neuron does.
class ControlledNeuron : public NPulseNeuron {
public:
    using NPulseNeuron::NPulseNeuron;

    // Returns the derived type, so that a neuron made from this one accepts a controller too.
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<ControlledNeuron>(name);
    }
    bool AcceptsChild(const NAContainer* component) const override
    {
        return NPulseNeuron::AcceptsChild(component) ||
               dynamic_cast<const NVesplin*>(component) != nullptr;
    }
    // Its controller's outputs are the motivation, as a life neuron's are.
    std::optional<LinkSideT> MotivationSource(bool excitatory) const override
    {
        // The first controller among the children is taken. With none the result is empty, which
        // means that there is no motivation to link.
        for (std::uint32_t i = 0; i < ChildCount(); ++i) {
            if (const auto* controller = dynamic_cast<const NVesplin*>(ChildAt(i)))
                return LinkSideT{controller->PathIdsFrom(this),
                                 excitatory ? VesplinOutput::WearOutExcess
                                            : VesplinOutput::EnergyDeficit};
        }
        return {};
    }
};

TEST(NPulseChannel, LinksHebbianSynapsesToThePulseAndTheMotivation)
{
    struct Case {
        float Type;
        std::int32_t Motivation;
    };
    // Type 0 does not count as excitatory and takes the same controller output as -1.
    const Case cases[] = {{1.0f, VesplinOutput::WearOutExcess},
                          {-1.0f, VesplinOutput::EnergyDeficit},
                          {0.0f, VesplinOutput::EnergyDeficit}};
    for (const Case& c : cases) {
        auto neuron = MakePart<ControlledNeuron>("Neuron");
        // The zone and the controller go in before the synapse: it is linked at the moment it is
        // added, so both sources must already be there.
        auto* zone = AddPart<NPulseLTZone>(*neuron, "LTZone");
        auto* controller = AddPart<NVesplin>(*neuron, "Vesplin");
        ASSERT_NE(controller, nullptr);
        auto* membrane = AddPart<NPulseMembrane>(*neuron, "Membrane");
        auto* channel = AddPart<NPulseChannel>(*membrane, "Channel");
        // Type is set before the synapse is added, because it decides which controller output the
        // motivation input is linked to.
        channel->Type = c.Type;

        // Added to a channel already inside the neuron: linked at once.
        auto* hebb = AddPart<NPulseHebbSynapse>(*channel, "HebbSynapse");
        ASSERT_NE(hebb, nullptr);
        EXPECT_EQ(hebb->InputAt(NPulseHebbSynapse::PostsynapticInput).Item, zone);
        EXPECT_EQ(hebb->InputAt(NPulseHebbSynapse::PostsynapticInput).Index, LTZoneOutput::Pulse);
        EXPECT_EQ(hebb->InputAt(NPulseHebbSynapse::MotivationInput).Item, controller);
        EXPECT_EQ(hebb->InputAt(NPulseHebbSynapse::MotivationInput).Index, c.Motivation);
        // A plain synapse gets no links.
        auto* plain = AddPart<NPulseSynapse>(*channel, "Synapse");
        // It keeps its one input unlinked: the pulse and the motivation are wired only to synapses
        // that learn.
        EXPECT_EQ(plain->GetNumInputs(), 1u);
        EXPECT_EQ(plain->InputAt(0).Item, nullptr);
    }
}

TEST(NPulseChannel, LinksNothingOutsideAPulseNeuron)
{
    auto membrane = MakePart<NPulseMembrane>("Membrane");
    auto* channel = AddPart<NPulseChannel>(*membrane, "Channel");
    auto* hebb = AddPart<NPulseHebbSynapse>(*channel, "HebbSynapse");
    // Having no neuron is not an error: the call succeeds and leaves the synapse with its single
    // input.
    EXPECT_TRUE(channel->LinkSynapses(nullptr));
    EXPECT_EQ(hebb->GetNumInputs(), 1u);

    // The neuron's add hook links the synapses of a membrane built outside it; with no
    // controller there is no motivation link.
    auto neuron = MakePart<NPulseNeuron>("Neuron");
    auto* zone = AddPart<NPulseLTZone>(*neuron, "LTZone");
    // The move hands over ownership and leaves the objects where they are, so hebb still points at
    // the synapse inside the membrane.
    ASSERT_NE(AddPart(*neuron, std::move(membrane)), nullptr);
    EXPECT_EQ(hebb->InputAt(NPulseHebbSynapse::PostsynapticInput).Item, zone);
    // These are the presynaptic input and the link to the zone's pulse.
    EXPECT_EQ(hebb->GetNumInputs(), 2u);
}

// The explicit step contracts only while (G R + 1)^2 < 2 R TS C; beyond, it went to +-inf
// within steps and then NaN. There the output takes its settled value at once.
TEST(NPulseChannel, WhereTheStepWouldDivergeTheOutputSettlesAndStaysFinite)
{
    struct Case {
        float Resistance;
        float G;
        float Input;
    };
    // With R = 1e7 and G = 1e-5, (G R + 1)^2 is 101^2 = 10201, far above 2 R TS C = 200. In the
    // second row G R is 1e8, and its square 1e16 exceeds 2e15. The last two rows add inputs near
    // the top of the float range.
    const Case cases[] = {
        {1e20f, 1e-7f, -1.0f},
        {1e20f, 1e-12f, -1.0f},
        {1e7f, 1e-5f, -1.0f},
        {1e7f, 1e-5f, 3e38f},
        {1e20f, 1e-7f, std::numeric_limits<float>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "R " << c.Resistance << " G " << c.G << " input "
                                        << c.Input);
        FixedSignal rest{"Rest"};
        rest.Set(c.Input);
        auto ch = MakePart<NPulseChannel>("Channel");
        ch->Resistance = c.Resistance;
        ASSERT_EQ(ch->Resistance.Value(), c.Resistance);
        AddPart<FixedConductance>(*ch, "Synapse")->Value = c.G;
        ASSERT_TRUE(Feed(rest, *ch, -1));
        ch->Activity = true;
        for (int n = 1; n <= 2000; ++n) {
            ASSERT_TRUE(ch->Step());
            // Checked at every step, so the message names the first step that went wrong.
            ASSERT_TRUE(std::isfinite(Y(*ch))) << "step " << n;
        }
        // An input of 3e38 with G R = 100 settles at 3e38 / 101, about 2.97e36. Double keeps
        // rounding in the reference well below the tolerance.
        const double settled = static_cast<double>(c.Input) /
                               (static_cast<double>(c.G) * c.Resistance + 1.0);
        EXPECT_TRUE(NearRelative(Y(*ch), settled, 1e-5)) << Y(*ch);
    }

    // Inputs that are not finite leave the output where it was.
    FixedSignal rest{"Rest"};
    rest.Set(-1.0f);
    auto ch = MakePart<NPulseChannel>("Channel");
    ch->Resistance = 1e20f;
    auto* synapse = AddPart<FixedConductance>(*ch, "Synapse");
    synapse->Value = 1e-7f;
    ASSERT_TRUE(Feed(rest, *ch, -1));
    ch->Activity = true;
    ASSERT_TRUE(ch->Step());
    const float before = Y(*ch);
    for (const float input : {std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()}) {
        rest.Set(input);
        ASSERT_TRUE(ch->Step());
        EXPECT_EQ(Y(*ch), before) << "input " << input;
    }
    rest.Set(-1.0f);
    // A conductance that is not a number is treated like such an input: the step succeeds and the
    // output keeps its last value.
    synapse->Value = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(ch->Step());
    EXPECT_EQ(Y(*ch), before);
}

TEST(NPulseChannel, ExtremeConductancesNeverCrashTheStep)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With the default resistance, -1e-7 brings 1 + G R to about zero, where u / (1 + G R) has no
    // usable value. The loop therefore asks only that the step succeeds, not that the output is
    // finite.
    for (float g : {-1e-7f, 1e30f, inf, -inf, nan}) {
        FixedSignal rest{"Rest"};
        rest.Set(-1.0f);
        auto ch = MakePart<NPulseChannel>("Channel");
        AddPart<FixedConductance>(*ch, "Synapse")->Value = g;
        ASSERT_TRUE(Feed(rest, *ch, -1));
        ch->Activity = true;
        for (int n = 0; n < 100; ++n)
            ASSERT_TRUE(ch->Step()) << "G " << g;
        // A restart returns the channel to 0 whatever it diverged to.
        ASSERT_TRUE(ch->Restart());
        EXPECT_EQ(Y(*ch), 0.0f);
    }
}

}  // namespace
}  // namespace GLIMO::test
