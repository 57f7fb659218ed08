/*
 * Checks how a Hebbian synapse learns, first alone and then inside a neuron. A step turns the
 * presynaptic and postsynaptic activity into two decaying traces, Win and Wout; their product
 * feeds Gd, and Gd, gated by motivation, feeds Gs. The weighted sum of Gd and Gs is G, which
 * scales the output of the plain synapse underneath. One helper feeds a single synapse directly,
 * the other builds a neuron with an excitatory and an inhibitory synapse to follow the sums they
 * add to it. The expected numbers rest on the default constants and on 10000 steps per second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "tests/models/pulse/FixedSignal.h"
#include "tests/models/pulse/PulseParts.h"
#include "models/pulse/NPulseNames.h"
#include "tests/Tolerance.h"

namespace GLIMO::test {
namespace {

// A Hebbian synapse fed by a presynaptic, a postsynaptic and (optionally) a motivation signal.
struct FedHebb {
    // The signals are declared before the synapse, so the synapse is destroyed first, while its
    // producers still exist.
    FixedSignal Pre{"Pre"};
    FixedSignal Post{"Post"};
    FixedSignal Motivation{"Motivation"};
    std::unique_ptr<NPulseHebbSynapse> Synapse = MakePart<NPulseHebbSynapse>("HebbSynapse");

    // The first inputs are linked in order: 2 links the presynaptic and postsynaptic signals, 3
    // the motivation as well; more would run past the array. EXPECT is used because gtest's ASSERT
    // macros cannot stand in a constructor.
    explicit FedHebb(int linked = 2)
    {
        FixedSignal* inputs[] = {&Pre, &Post, &Motivation};
        for (int i = 0; i < linked; ++i)
            EXPECT_TRUE(Feed(*inputs[i], *Synapse, i));
        Synapse->Activity = true;
    }
    float Out(std::int32_t i) const { return OutputValue(*Synapse, i); }
    // A failed ASSERT returns only from this helper; the calling test goes on with its next line.
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(Synapse->Step());
    }
};

TEST(NPulseHebbSynapse, DefaultsGiveSixOutputsAndTheLearningConstants)
{
    auto s = MakePart<NPulseHebbSynapse>("HebbSynapse");
    EXPECT_EQ(s->GetNumOutputs(), 6u);
    EXPECT_EQ(s->OutputSize.Get(), (std::vector<std::uint32_t>(6, 1u)));
    EXPECT_FLOAT_EQ(s->Min.Value(), 10.0f);
    EXPECT_FLOAT_EQ(s->ActiveMs.Value(), 0.001f);
    EXPECT_FLOAT_EQ(s->PassiveMs.Value(), 0.001f);
    EXPECT_FLOAT_EQ(s->Kin.Value(), 100.0f);
    EXPECT_FLOAT_EQ(s->GsGain.Value(), 10.0f);
    // The base synapse's defaults follow.
    EXPECT_FLOAT_EQ(s->GetOutputFactor(), 4e-8f);
}

TEST(NPulseHebbSynapse, FirstStepOfCoincidentActivity)
{
    FedHebb f;
    f.Pre.Set(1.0f);
    f.Post.Set(1.0f);
    f.Steps(1);
    const NPulseHebbSynapse& s = *f.Synapse;
    // Win = Wout = 100 / 10000; Gd = Win x Wout / 10000; Gs = Gd / 10000 (motivation 1).
    EXPECT_FLOAT_EQ(s.Win.Value(), 0.01f);
    EXPECT_FLOAT_EQ(s.Wout.Value(), 0.01f);
    EXPECT_TRUE(NearRelative(s.Gd.Value(), 1e-8, 1e-5));
    EXPECT_TRUE(NearRelative(s.Gs.Value(), 1e-12, 1e-5));
    // G is Gd and Gs, each weighted by 10: 1e-7 + 1e-11 = 1.0001e-7.
    EXPECT_TRUE(NearRelative(s.G.Value(), 1.0001e-7, 1e-5));
    // The base output (transmitter 0.1: 0.1 x 0.9 x 4e-8) scaled by G.
    EXPECT_TRUE(NearRelative(f.Out(HebbSynapseOutput::Conductance), 1.0001e-7 * 3.6e-9, 1e-5));
    EXPECT_FLOAT_EQ(f.Out(HebbSynapseOutput::G), s.G.Value());
    // The properties hold the raw Gd and Gs, while the outputs carry them already multiplied by
    // their gain of 10.
    EXPECT_FLOAT_EQ(f.Out(HebbSynapseOutput::Gd), 10.0f * s.Gd.Value());
    EXPECT_FLOAT_EQ(f.Out(HebbSynapseOutput::Gs), 10.0f * s.Gs.Value());
    EXPECT_FLOAT_EQ(f.Out(HebbSynapseOutput::Win), 0.01f);
    EXPECT_FLOAT_EQ(f.Out(HebbSynapseOutput::Wout), 0.01f);
}

TEST(NPulseHebbSynapse, TracesSettleAtGainOverDecay)
{
    FedHebb f;
    f.Pre.Set(1.0f);
    f.Post.Set(0.5f);
    f.Steps(5000);
    // Win relaxes to Kin x a / Min = 10 at a rate of Min / TS per step; Wout to 5.
    EXPECT_TRUE(NearRelative(f.Synapse->Win.Value(), 10.0 * (1.0 - std::pow(0.999, 5000)), 1e-4));
    // 0.999^5000 is about 0.0067, so the traces are still 0.7 % short of their limits. The test
    // compares the curve itself, which would also show a wrong rate.
    EXPECT_TRUE(NearRelative(f.Synapse->Wout.Value(), 5.0 * (1.0 - std::pow(0.999, 5000)), 1e-4));
    // Gd lags behind and then settles at Win x Wout / Md = 5.
    f.Steps(15000);
    // After 20000 steps in all, Win is close to 10 and Wout to 5. Their product of 50 against a
    // decay constant of 10 gives 5.
    EXPECT_TRUE(NearRelative(f.Synapse->Gd.Value(), 5.0, 1e-3));
}

TEST(NPulseHebbSynapse, MotivationGatesTheLongTermTrace)
{
    struct Case {
        const char* Name;
        // The number of linked inputs; with 2, the motivation value of the row reaches nothing.
        int Linked;
        float Motivation;
        bool Grows;
    };
    const Case cases[] = {
        {"unlinked motivation counts as 1", 2, 0.0f, true},
        {"motivation 0", 3, 0.0f, false},
        {"motivation 1", 3, 1.0f, true},
    };
    for (const Case& c : cases) {
        FedHebb f(c.Linked);
        f.Pre.Set(1.0f);
        f.Post.Set(1.0f);
        f.Motivation.Set(c.Motivation);
        f.Steps(100);
        // Gd has to grow in all three rows, since motivation gates only the step from Gd to Gs.
        EXPECT_GT(f.Synapse->Gd.Value(), 0.0f) << c.Name;
        EXPECT_EQ(f.Synapse->Gs.Value() > 0.0f, c.Grows) << c.Name;
    }
    // Motivation 1 linked and motivation unlinked learn alike.
    FedHebb unlinked(2);
    FedHebb one(3);
    for (FedHebb* f : {&unlinked, &one}) {
        f->Pre.Set(1.0f);
        f->Post.Set(1.0f);
        f->Motivation.Set(1.0f);
        f->Steps(50);
    }
    // Exact equality shows that a missing motivation link counts as precisely 1, not as some other
    // default.
    EXPECT_EQ(unlinked.Synapse->Gs.Value(), one.Synapse->Gs.Value());
}

TEST(NPulseHebbSynapse, WithoutPostsynapticInputItActsAsAPlainSynapse)
{
    FedHebb f;
    FixedSignal plainInput{"PlainInput"};
    auto plain = MakePart<NPulseSynapse>("Plain");
    ASSERT_TRUE(Feed(plainInput, *plain, 0));
    plain->Activity = true;

    f.Pre.Set(1.0f);
    f.Post.Set(1.0f);
    plainInput.Set(1.0f);
    f.Steps(3);
    // The plain synapse takes the same input for the same number of steps, so its state matches
    // the base state of the Hebbian one when their outputs are compared later.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(plain->Step());
    // Output i is kept at index i - 1. Output 0, the conductance, is left out because it is the
    // one that must change.
    std::vector<float> learned;
    for (std::int32_t i = 1; i < HebbSynapseOutput::Count; ++i)
        learned.push_back(f.Out(i));

    f.Post.DisconnectReader(f.Synapse.get());
    // The step sees an unlinked input as a null data pointer.
    EXPECT_EQ(f.Synapse->InputDataAt(1), nullptr);
    for (int n = 0; n < 3; ++n) {
        f.Steps(1);
        ASSERT_TRUE(plain->Step());
        // Without the postsynaptic signal the base output goes out unscaled, although G is not 0.
        // The learned values are frozen: they neither decay nor get cleared.
        EXPECT_FLOAT_EQ(f.Out(HebbSynapseOutput::Conductance), OutputValue(*plain, 0));
        for (std::int32_t i = 1; i < HebbSynapseOutput::Count; ++i)
            EXPECT_EQ(f.Out(i), learned[static_cast<std::size_t>(i - 1)]) << "output " << i;
    }
}

TEST(NPulseHebbSynapse, ParametersReachTheStepHoweverTheyAreSet)
{
    // As the parameter tree sets them, by text through the table, and by copying parameters.
    FedHebb f;
    std::istringstream text("200");
    f.Synapse->FindParameter("Kin")->LoadText(text);
    EXPECT_FLOAT_EQ(f.Synapse->Kin.Value(), 200.0f);
    FedHebb g;
    ASSERT_TRUE(f.Synapse->CopyParametersInto(g.Synapse.get()));
    for (FedHebb* h : {&f, &g}) {
        h->Pre.Set(1.0f);
        h->Post.Set(1.0f);
        h->Steps(1);
        // Kin of 200 gives 200 / 10000 = 0.02 in one step. Wout stays at 0.01, so Kin acts on the
        // presynaptic trace alone.
        EXPECT_FLOAT_EQ(h->Synapse->Win.Value(), 0.02f);
        EXPECT_FLOAT_EQ(h->Synapse->Wout.Value(), 0.01f);
    }
}

TEST(NPulseHebbSynapse, RestartClearsTheLearningState)
{
    FedHebb f;
    f.Pre.Set(1.0f);
    f.Post.Set(1.0f);
    f.Steps(20);
    ASSERT_TRUE(f.Synapse->Restart());
    const NPulseHebbSynapse& s = *f.Synapse;
    for (float v : {s.G.Value(), s.Gd.Value(), s.Gs.Value(), s.Win.Value(), s.Wout.Value(),
                    s.PreOutput.Value()})
        EXPECT_EQ(v, 0.0f);
    // The outputs must return to 0 together with the state, or readers would still see values from
    // before the restart.
    for (std::int32_t i = 0; i < HebbSynapseOutput::Count; ++i)
        EXPECT_EQ(f.Out(i), 0.0f);
}

// A neuron with an excitatory and an inhibitory channel, each holding one Hebbian synapse fed
// from outside.
template <class Neuron>
struct HebbNeuron {
    FixedSignal Pre{"Pre"};
    FixedSignal Post{"Post"};
    std::unique_ptr<Neuron> Cell = MakePart<Neuron>("Neuron");
    // These two only point at the synapses, which belong to the tree under Cell.
    NPulseHebbSynapse* Excitatory = nullptr;
    NPulseHebbSynapse* Inhibitory = nullptr;

    HebbNeuron()
    {
        // The tree is built from the inside out and joins the cell last, so the neuron receives a
        // membrane that already holds its channels and synapses. The moves transfer ownership
        // only, which keeps the two synapse pointers valid.
        auto membrane = MakePart<NPulseMembrane>("Membrane");
        auto pos = MakePart<NPulseChannel>("PosChannel");
        pos->Type = 1.0f;
        auto neg = MakePart<NPulseChannel>("NegChannel");
        neg->Type = -1.0f;
        Excitatory = AddPart<NPulseHebbSynapse>(*pos, "HebbSynapse");
        Inhibitory = AddPart<NPulseHebbSynapse>(*neg, "HebbSynapse");
        AddPart(*membrane, std::move(pos));
        AddPart(*membrane, std::move(neg));
        EXPECT_NE(AddPart(*Cell, std::move(membrane)), nullptr);
        for (NPulseHebbSynapse* s : {Excitatory, Inhibitory}) {
            EXPECT_TRUE(Feed(Pre, *s, 0));
            EXPECT_TRUE(Feed(Post, *s, 1));
        }
        Cell->Activity = true;
        Pre.Set(1.0f);
        Post.Set(1.0f);
    }
};

TEST(NPulseHebbSynapse, AddsItsSumsToTheNeuronThatKeepsThem)
{
    // A plain pulse neuron does not clear the sums, so they hold every step's share.
    float posG = 0.0f;
    float posGd = 0.0f;
    float posGs = 0.0f;
    HebbNeuron<SummingNeuron> m;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(m.Cell->Step());
        // The reference adds one share per step in the same order as the neuron, so both float
        // sums round alike. Gd and Gs enter with their gain of 10, as they do on the synapse's
        // outputs.
        posG += m.Excitatory->G.Value();
        posGd += 10.0f * m.Excitatory->Gd.Value();
        posGs += 10.0f * m.Excitatory->Gs.Value();
    }
    EXPECT_FLOAT_EQ(m.Cell->PosG, posG);
    EXPECT_FLOAT_EQ(m.Cell->PosGd, posGd);
    EXPECT_FLOAT_EQ(m.Cell->PosGs, posGs);
    // Both synapses see the same inputs, so the inhibitory side sums the same values.
    EXPECT_FLOAT_EQ(m.Cell->NegG, posG);
    EXPECT_FLOAT_EQ(m.Cell->NegGd, posGd);
    // Each synapse counted itself once per step on its own side.
    EXPECT_EQ(OutputValue(*m.Cell, PulseNeuronOutput::ActivePosInputs), 1.0f);
    // Still 1 after ten steps: these outputs count the active inputs of a single step and do not
    // pile up as the sums do.
    EXPECT_EQ(OutputValue(*m.Cell, PulseNeuronOutput::ActiveNegInputs), 1.0f);
}

TEST(NPulseHebbSynapse, LearnsInAPlainPulseNeuronWithoutSums)
{
    HebbNeuron<NPulseNeuron> n;
    // Null says that this neuron keeps no sums; the synapse has to cope with that and learn all
    // the same.
    EXPECT_EQ(n.Cell->GetHebbSums(true), nullptr);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(n.Cell->Step());
    EXPECT_GT(n.Excitatory->G.Value(), 0.0f);
    EXPECT_EQ(OutputValue(*n.Excitatory, HebbSynapseOutput::G), n.Excitatory->G.Value());
}

TEST(NPulseHebbSynapse, StopsSummingWhenItsMembraneLeavesTheNeuron)
{
    HebbNeuron<SummingNeuron> n;
    ASSERT_TRUE(n.Cell->Step());
    const float before = n.Cell->PosG;
    NAContainer* membrane = n.Cell->ChildByName("Membrane");
    ASSERT_NE(membrane, nullptr);
    // From here the extracted pointer owns the membrane and both synapses, so n.Excitatory is
    // valid only as long as it lives.
    std::unique_ptr<NAContainer> out = n.Cell->ExtractChild(membrane);
    ASSERT_TRUE(out);
    EXPECT_EQ(n.Excitatory->GetRootOwner(), nullptr);
    out->Activity = true;
    ASSERT_TRUE(out->Step());
    // An unchanged sum shows that the synapse no longer reaches its former neuron, although it
    // stepped and both inputs kept their values.
    EXPECT_EQ(n.Cell->PosG, before);
    // Once the neuron is gone, the membrane still steps on its own.
    n.Cell.reset();
    // If the synapse had kept a pointer to the neuron's sums, this step would write into freed
    // memory.
    ASSERT_TRUE(out->Step());
}

}  // namespace
}  // namespace GLIMO::test
