/*
 * Checks how a pulse life neuron gathers the Gd, Gs and G values of its Hebbian synapses into
 * summary outputs and means, and what it needs before it can step. Tests of structure start from a
 * bare neuron made by MakePart and add children to it, while tests of signals take one from
 * LifeStorage that already holds its zone, controller and Hebbian membrane. Signal tests connect
 * the synapses with Feed, set the signal before each Step and read the outputs afterwards, with
 * ExpectPublishedSums as their shared comparison.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/models/pulse/FixedSignal.h"
#include "tests/models/pulse/LifeParts.h"
#include "tests/models/pulse/PulseParts.h"

namespace GLIMO::test {
namespace {

TEST(NPulseLifeNeuron, HasFifteenOutputsAndSixSummaryStates)
{
    auto n = MakePart<NPulseLifeNeuron>("Neuron");
    EXPECT_EQ(n->GetNumOutputs(), 15u);
    EXPECT_EQ(n->OutputSize.Get(), std::vector<std::uint32_t>(15, 1u));
    // The class writes all fifteen, so fewer are refused.
    n->NumOutputs = 3u;
    EXPECT_EQ(n->GetNumOutputs(), 15u);
    EXPECT_EQ(n->Coord.Value(), Math::MVector(0, 0, 0));
    EXPECT_EQ(n->GetVesplin(), nullptr);

    std::map<std::int32_t, std::string> byId;
    for (const NVariable& entry : n->GetStates())
        byId[entry.Id] = entry.Name;
    const std::vector<std::string> states = {"NumActiveOutputs", "NumActivePosInputs",
                                             "NumActiveNegInputs", "SummaryPosGd", "SummaryPosGs",
                                             "SummaryPosG", "SummaryNegGd", "SummaryNegGs",
                                             "SummaryNegG"};
    // Two states sharing an Id would collapse into one map entry and fail here. Stopping also
    // protects the loop, whose operator[] would insert an empty name for a missing Id. Ids start
    // at 1, so states[0] is matched with Id 1 and states[8] with Id 9.
    ASSERT_EQ(byId.size(), states.size());
    for (std::size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(byId[static_cast<std::int32_t>(i + 1)], states[i]);
}

TEST(NPulseLifeNeuron, HoldsOneControllerAtATime)
{
    auto n = MakePart<NPulseLifeNeuron>("Neuron");
    auto* first = AddPart<NVesplin>(*n, "Vesplin");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(n->GetVesplin(), first);
    EXPECT_EQ(AddPart<NVesplin>(*n, "Vesplin"), nullptr);
    EXPECT_EQ(n->ChildCount(), 1u);

    // Removal has to clear the neuron's controller pointer along with the child; otherwise
    // GetVesplin would go on returning the removed part.
    ASSERT_TRUE(n->RemoveChild(first, true));
    EXPECT_EQ(n->GetVesplin(), nullptr);
    auto* second = AddPart<NVesplin>(*n, "Vesplin");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(n->GetVesplin(), second);
    // The pulse neuron's parts are still taken, other things are not.
    EXPECT_NE(AddPart<NPulseLTZone>(*n, "LTZone"), nullptr);
    EXPECT_EQ(AddPart<NPulseChannel>(*n, "Channel"), nullptr);
}

TEST(NPulseLifeNeuron, FailsItsStepWithoutZoneOrController)
{
    struct Case {
        const char* Name;
        bool Zone;
        bool Controller;
        bool Steps;
    };
    // The zone and the controller are each tried alone, so a step that checked for just one of
    // them would succeed where it must fail.
    const Case cases[] = {{"nothing", false, false, false},
                          {"zone only", true, false, false},
                          {"controller only", false, true, false},
                          {"both", true, true, true}};
    for (const Case& c : cases) {
        auto n = MakePart<NPulseLifeNeuron>("Neuron");
        if (c.Zone)
            AddPart<NPulseLTZone>(*n, "LTZone");
        if (c.Controller)
            AddPart<NVesplin>(*n, "Vesplin");
        n->Activity = true;
        EXPECT_EQ(n->Step(), c.Steps) << c.Name;
    }
}

TEST(NPulseLifeNeuron, ZoneGetsThresholdZeroWhileTheControllerIsOutsideANetwork)
{
    LifeStorage s;
    auto* n = s.Obtain<NPulseLifeNeuron>(LifeStorage::NeuronClass);
    NPulseLTZone* zone = n->GetLTZone();
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(n->GetVesplin(), nullptr);
    // The starting threshold is checked because a zone that began at 0 would satisfy the loop
    // without anything having been written to it.
    EXPECT_FLOAT_EQ(zone->Threshold.Value(), 0.001f);
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(n->Step());
        EXPECT_EQ(zone->Threshold.Value(), 0.0f);
    }
}

// Each summary output shows its synapse's value, and the next one its mean over the active
// inputs of that sign: two excitatory (pos and a plain synapse), one inhibitory.
void ExpectPublishedSums(const NPulseLifeNeuron& n, const NPulseHebbSynapse& pos,
                         const NPulseHebbSynapse& neg, const std::string& label)
{
    // Rows name only the sums, since each mean lies at Output + 1. Count is the divisor of that
    // mean, so callers must have exactly one active plain synapse beside pos and none beside neg.
    struct Row {
        std::int32_t Output;
        const NPulseHebbSynapse* Synapse;
        std::int32_t SynapseOutput;
        float Count;
    };
    const Row rows[] = {
        {LifeNeuronOutput::PosGd, &pos, HebbSynapseOutput::Gd, 2.0f},
        {LifeNeuronOutput::PosGs, &pos, HebbSynapseOutput::Gs, 2.0f},
        {LifeNeuronOutput::PosG, &pos, HebbSynapseOutput::G, 2.0f},
        {LifeNeuronOutput::NegGd, &neg, HebbSynapseOutput::Gd, 1.0f},
        {LifeNeuronOutput::NegGs, &neg, HebbSynapseOutput::Gs, 1.0f},
        {LifeNeuronOutput::NegG, &neg, HebbSynapseOutput::G, 1.0f},
    };
    for (const Row& r : rows) {
        const float sum = Out(*r.Synapse, r.SynapseOutput);
        // A positive sum is required first, because with idle synapses both equalities would hold
        // on zeros alone. For a sum of 0.5 the next output must be 0.25 on the excitatory side and
        // 0.5 on the inhibitory side.
        EXPECT_GT(sum, 0.0f) << label << " " << r.Output;
        EXPECT_EQ(Out(n, r.Output), sum) << label << " " << r.Output;
        EXPECT_EQ(Out(n, r.Output + 1), sum / r.Count) << label << " " << r.Output;
    }
}

TEST(NPulseLifeNeuron, PublishesHebbianSumsAndTheirMeansPerActiveSynapse)
{
    LifeStorage s;
    auto* n = s.Obtain<NPulseLifeNeuron>(LifeStorage::NeuronClass);
    const std::string m(LifeNames::HebbMembraneName);
    auto* pos = dynamic_cast<NPulseHebbSynapse*>(n->ChildByPath(m + ".PosHebbChannel.HebbSynapse"));
    auto* neg = dynamic_cast<NPulseHebbSynapse*>(n->ChildByPath(m + ".NegHebbChannel.HebbSynapse"));
    ASSERT_TRUE(pos && neg);
    // A plain synapse beside the Hebbian one counts as active but adds nothing to the sums, so
    // each excitatory mean is half its sum.
    auto* channel = n->ChildByPath(m + ".PosHebbChannel");
    auto* plain = s.Obtain<NPulseSynapse>(PulseNames::SynapseClass);
    ASSERT_NE(channel->AddChild(plain), InvalidId);

    FixedSignal spikes{"Spikes"};
    for (NPulseSynapse* synapse : std::vector<NPulseSynapse*>{pos, neg, plain})
        ASSERT_TRUE(Feed(spikes, *synapse, 0));
    for (int step = 0; step < 200; ++step) {
        // The signal is 1 for two steps in every twenty. The last burst covers steps 180 and 181,
        // so the sums checked afterwards are read 18 low steps later and must still be above zero.
        spikes.Set(step % 20 < 2 ? 1.0f : 0.0f);
        ASSERT_TRUE(n->Step());
    }
    EXPECT_EQ(Out(*n, PulseNeuronOutput::ActivePosInputs), 2.0f);
    EXPECT_EQ(Out(*n, PulseNeuronOutput::ActiveNegInputs), 1.0f);

    ExpectPublishedSums(*n, *pos, *neg, "");
    // The sums live only while the parts step.
    for (float v : {n->SummaryPosGd.Value(), n->SummaryPosGs.Value(), n->SummaryPosG.Value(),
                    n->SummaryNegGd.Value(), n->SummaryNegGs.Value(), n->SummaryNegG.Value()})
        EXPECT_EQ(v, 0.0f);
}

TEST(NPulseLifeNeuron, PublishesWhereItsOutputsLieAfterTheyAreResized)
{
    // The later outputs' contents live inside the neuron while they hold one float; a buffer
    // grown past that lives elsewhere, and the step must then write there.
    struct Case {
        const char* Name;
        std::vector<std::uint32_t> Sizes;
        std::vector<std::uint32_t> ElementSizes;
        std::uint32_t Outputs;
        bool Shrunk;
    };
    const std::vector<std::uint32_t> ones(15, 1u);
    std::vector<std::uint32_t> grown = ones;
    // Outputs 6 and 14 outgrow one float while the other thirteen do not, so a single step has to
    // write to both kinds of place.
    grown[6] = 3u;
    grown[14] = 2u;
    std::vector<std::uint32_t> wide(15, 0u);
    wide[10] = 8u;
    const Case cases[] = {
        {"as made", {}, {}, 15u, false},
        {"two grown", grown, {}, 15u, false},
        {"grown and shrunk again", grown, {}, 15u, true},
        {"all grown", std::vector<std::uint32_t>(15, 2u), {}, 15u, false},
        {"wider element", {}, wide, 15u, false},
        {"more outputs", {}, {}, 20u, false},
    };
    for (const Case& c : cases) {
        LifeStorage s;
        auto* n = s.Obtain<NPulseLifeNeuron>(LifeStorage::NeuronClass);
        const std::string m(LifeNames::HebbMembraneName);
        auto* pos =
            dynamic_cast<NPulseHebbSynapse*>(n->ChildByPath(m + ".PosHebbChannel.HebbSynapse"));
        auto* neg =
            dynamic_cast<NPulseHebbSynapse*>(n->ChildByPath(m + ".NegHebbChannel.HebbSynapse"));
        ASSERT_TRUE(pos && neg) << c.Name;
        // A plain synapse beside the excitatory Hebbian one halves the excitatory means.
        auto* plain = s.Obtain<NPulseSynapse>(PulseNames::SynapseClass);
        ASSERT_NE(n->ChildByPath(m + ".PosHebbChannel")->AddChild(plain), InvalidId) << c.Name;
        n->NumOutputs = c.Outputs;
        ASSERT_EQ(n->GetNumOutputs(), c.Outputs) << c.Name;
        if (!c.Sizes.empty()) {
            ASSERT_TRUE(n->SetOutputSize(c.Sizes)) << c.Name;
        }
        // Shrinking follows growing, so the sizes end as they began but the outputs have been
        // through a larger buffer, which the first case never does.
        if (c.Shrunk) {
            ASSERT_TRUE(n->SetOutputSize(ones)) << c.Name;
        }
        if (!c.ElementSizes.empty()) {
            ASSERT_TRUE(n->SetDataOutputSize(c.ElementSizes)) << c.Name;
        }

        FixedSignal spikes{"Spikes"};
        for (NPulseSynapse* synapse : std::vector<NPulseSynapse*>{pos, neg, plain})
            ASSERT_TRUE(Feed(spikes, *synapse, 0)) << c.Name;
        for (int step = 0; step < 200; ++step) {
            spikes.Set(step % 20 < 2 ? 1.0f : 0.0f);
            ASSERT_TRUE(n->Step()) << c.Name;
        }
        ExpectPublishedSums(*n, *pos, *neg, c.Name);
    }
}

TEST(NPulseLifeNeuron, MeansAreZeroWithoutActiveSynapses)
{
    LifeStorage s;
    auto* n = s.Obtain<NPulseLifeNeuron>(LifeStorage::NeuronClass);
    ASSERT_TRUE(n->Step());
    EXPECT_EQ(Out(*n, PulseNeuronOutput::ActivePosInputs), 0.0f);
    // No synapse is fed, so the means have a count of 0 to divide by. A plain 0 / 0 would give
    // NaN, which never equals 0 and would fail here.
    for (std::int32_t o = LifeNeuronOutput::PosGd; o < LifeNeuronOutput::Count; ++o)
        EXPECT_EQ(Out(*n, o), 0.0f) << o;
}

TEST(NPulseLifeNeuron, CopiesTakeTheSamplePositionAndTheirController)
{
    LifeStorage s;
    auto* sample = dynamic_cast<NPulseLifeNeuron*>(
        s.Storage.SampleOf(s.Storage.ClassIdOf(LifeStorage::NeuronClass)));
    ASSERT_NE(sample, nullptr);
    // This differs from the origin a new neuron starts with, so finding it in the copy shows that
    // it came from the sample.
    sample->Coord = Math::MVector(1, 2, 3);
    auto* copy = s.Obtain<NPulseLifeNeuron>(LifeStorage::NeuronClass);
    EXPECT_EQ(copy->Coord.Value(), Math::MVector(1, 2, 3));
    ASSERT_NE(copy->GetVesplin(), nullptr);
    // The copy must own a controller of its own; a shared one would leave two neurons depending on
    // the same part.
    EXPECT_EQ(copy->GetVesplin()->GetOwner(), copy);
    EXPECT_NE(copy->GetVesplin(), sample->GetVesplin());

    // Made directly, with no defaults taken from anywhere, the position is the origin.
    std::unique_ptr<NAContainer> bare = sample->CreateSame("Bare");
    // The sample still stands at (1, 2, 3), so the origin here shows that CreateSame does not
    // carry its position over. The reference cast throws on a wrong type instead of giving null.
    EXPECT_EQ(dynamic_cast<NPulseLifeNeuron&>(*bare).Coord.Value(), Math::MVector(0, 0, 0));
}

}  // namespace
}  // namespace GLIMO::test
